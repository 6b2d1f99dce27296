// Writing the surface as a PNG, the way the window shows it: EGA colours,
// optionally stretched to the 4:3 picture and with the arrow pointer.
#pragma once
#include <cstdint>

#include "ui/surface.h"

namespace bw {

struct PngOptions {
    bool aspect43 = false;  // 640 x 480, each surface row repeated as the window does
    bool pointer = false;   // draw the arrow at (pointerX, pointerY)
    int16_t pointerX = 0;
    int16_t pointerY = 0;
};

// Returns false (and writes no file) when the PNG cannot be written.
bool writeSurfacePng(const char* path, const Surface& surface, const PngOptions& options = {});

}  // namespace bw
