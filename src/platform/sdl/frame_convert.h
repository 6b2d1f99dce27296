// Turning the surface's colour indices into the window's 32-bit pixels, with
// our own arrow pointer laid over the result (never into the surface).
#pragma once
#include <cstdint>

namespace bw {

// The arrow's size in surface pixels; its hot spot is the top-left corner.
constexpr int ARROW_WIDTH = 8;
constexpr int ARROW_HEIGHT = 11;

// Converts the 640 x 350 indices to 0xAARRGGBB through the EGA palette, into
// rows of pitchPixels pixels, then draws the arrow with its tip at
// (pointerX, pointerY) when pointerVisible.
void convertFrame(const uint8_t* indices, uint32_t* out, int pitchPixels, int pointerX, int pointerY,
                  bool pointerVisible);

}  // namespace bw
