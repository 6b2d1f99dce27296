// Writing the surface as a PNG, the way the window shows it: EGA colours,
// optionally stretched to the 4:3 picture and with the arrow pointer.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/surface.h"

namespace bw {

// The height of the picture on the 4:3 screens the game was made for.
constexpr int ASPECT_HEIGHT = 480;

struct PngOptions {
    bool aspect43 = false;  // 640 x 480, each surface row repeated as the window does
    bool pointer = false;   // draw the arrow at (pointerX, pointerY)
    int16_t pointerX = 0;
    int16_t pointerY = 0;
};

// The PNG bytes (8-bit RGB); empty if it cannot be encoded.
std::vector<uint8_t> encodeSurfacePng(const Surface& surface, const PngOptions& options = {});

// Returns false (and leaves the path as it was) when the PNG cannot be
// written; replaces only a regular file.
bool writeSurfacePng(const char* path, const Surface& surface, const PngOptions& options = {});

}  // namespace bw
