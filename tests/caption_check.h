// Checks of drawn captions and filled areas, for the panel tests: a caption is
// rendered on a scratch surface and compared pixel for pixel.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "ui/surface.h"

namespace bw::test {

// The surface shows exactly `text` in `colour` on `background` at (x, y): every
// pixel of the text's 8 x 8 cells matches a scratch rendering.
inline ::testing::AssertionResult showsText(const Surface& sf, int x, int y, const char* text, int colour,
                                            int background) {
    Surface expected;
    expected.setfillstyle(SOLID_FILL, background);
    expected.bar(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    expected.setcolor(colour);
    expected.outtextxy(x, y, text);
    int width = 8 * static_cast<int>(std::strlen(text));
    bool anyGlyph = false;
    for (int py = y; py < y + 8; ++py)
        for (int px = x; px < x + width; ++px) anyGlyph = anyGlyph || expected.getpixel(px, py) == colour;
    if (!anyGlyph && std::strspn(text, " ") != std::strlen(text))
        return ::testing::AssertionFailure() << "\"" << text << "\" renders no pixel: the font has no glyphs";
    for (int py = y; py < y + 8; ++py) {
        for (int px = x; px < x + width; ++px) {
            if (sf.getpixel(px, py) != expected.getpixel(px, py)) {
                return ::testing::AssertionFailure()
                       << "\"" << text << "\" at (" << x << "," << y << "): pixel (" << px << "," << py
                       << ") is " << int(sf.getpixel(px, py)) << ", expected " << int(expected.getpixel(px, py));
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Every pixel of the inclusive rectangle has the given colour.
inline ::testing::AssertionResult allColour(const Surface& sf, int x1, int y1, int x2, int y2, int colour) {
    for (int py = y1; py <= y2; ++py) {
        for (int px = x1; px <= x2; ++px) {
            if (sf.getpixel(px, py) != colour) {
                return ::testing::AssertionFailure() << "pixel (" << px << "," << py << ") is "
                                                     << int(sf.getpixel(px, py)) << ", expected " << colour;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace bw::test
