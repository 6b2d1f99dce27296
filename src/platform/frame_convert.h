// Turning the surface's colour indices into the window's 32-bit pixels, with
// our own arrow pointer laid over the result (never into the surface). No
// SDL: the tools use it too.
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

// The same in pieces, in any 32-bit pixel format: lut holds the 16 colours,
// and only columns x0..x1 of rows y0..y1 (inclusive) are written.
void convertRect(const uint8_t* indices, uint32_t* out, int pitchPixels, const uint32_t lut[16], int x0, int y0,
                 int x1, int y1);
// The arrow with its tip at (pointerX, pointerY), in black and white, drawn
// only inside columns x0..x1 of rows y0..y1.
void drawArrow(uint32_t* out, int pitchPixels, int pointerX, int pointerY, uint32_t black, uint32_t white, int x0,
               int y0, int x1, int y1);

}  // namespace bw
