// What the tests read off the screen: colours counted in a rectangle (in the
// world, or as shown), rectangles compared, captions checked against a
// scratch rendering or read back through the font, areas that show exactly
// some lines of text.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ui/font8x8.h"
#include "ui/surface.h"

namespace bw::test {

// Pixels of the world in the inclusive rectangle that have the colour.
inline int countColour(const Surface& sf, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += sf.getpixel(x, y) == colour;
    return n;
}

// The same, in the picture as the player sees it (the lines over the world
// included).
inline int countShown(const Surface& sf, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += sf.viewpixel(x, y) == colour;
    return n;
}

// Pixels of the world in the rectangle whose colour passes the test.
inline int countWhere(const Surface& sf, int x1, int y1, int x2, int y2, bool (*pass)(uint8_t)) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += pass(sf.getpixel(x, y)) ? 1 : 0;
    return n;
}

// Two worlds agree on every pixel of the rectangle.
inline bool sameRect(const Surface& a, const Surface& b, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (a.getpixel(x, y) != b.getpixel(x, y)) return false;
    return true;
}

// Reads back up to maxChars characters written at (x, y) in the given colour,
// matching each 8 x 8 cell against the font; trailing blanks are dropped.
inline std::string readText(const Surface& sf, int x, int y, int colour, int maxChars = 10) {
    std::string out;
    for (int i = 0; i < maxChars; ++i) {
        uint8_t rows[8];
        for (int r = 0; r < 8; ++r) {
            rows[r] = 0;
            for (int c = 0; c < 8; ++c)
                if (sf.getpixel(x + 8 * i + c, y + r) == colour) rows[r] |= static_cast<uint8_t>(0x80 >> c);
        }
        char found = '?';
        for (int code = 32; code < 127; ++code) {
            bool same = true;
            for (int r = 0; r < 8 && same; ++r) same = FONT8X8[code][r] == rows[r];
            if (same) {
                found = static_cast<char>(code);
                break;
            }
        }
        out += found;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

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

// Every pixel of the text's glyphs at (x, y) shows colour on sf (the pixels
// between the glyphs are not looked at).
inline ::testing::AssertionResult textShown(const Surface& sf, int x, int y, const char* text, int colour) {
    auto scratch = std::make_unique<Surface>();
    scratch->setcolor(WHITE);
    scratch->outtextxy(x, y, text);
    int width = 8 * static_cast<int>(std::strlen(text));
    int glyphPixels = 0;
    for (int yy = y; yy < y + 8; ++yy) {
        for (int xx = x; xx < x + width; ++xx) {
            if (scratch->getpixel(xx, yy) != WHITE) continue;
            ++glyphPixels;
            if (sf.getpixel(xx, yy) != colour)
                return ::testing::AssertionFailure() << "\"" << text << "\" at (" << x << "," << y << "): pixel (" << xx
                                                     << "," << yy << ") is " << int(sf.getpixel(xx, yy)) << ", not "
                                                     << colour;
        }
    }
    if (glyphPixels == 0 && width > 0) return ::testing::AssertionFailure() << "no glyph pixels in \"" << text << "\"";
    return ::testing::AssertionSuccess();
}

struct TextLine {
    int y;
    std::string text;
};

// The area (x1, y1)-(x2, y2) of sf is exactly a fill of colour fill with the
// given lines written at x 2 in colour ink, and nothing else.
inline ::testing::AssertionResult areaShows(const Surface& sf, int x1, int y1, int x2, int y2, int fill, int ink,
                                            const std::vector<TextLine>& lines) {
    auto expected = std::make_unique<Surface>();
    expected->setfillstyle(SOLID_FILL, fill);
    expected->bar(x1, y1, x2, y2);
    expected->setcolor(ink);
    for (const TextLine& l : lines) expected->outtextxy(2, l.y, l.text.c_str());
    int inked = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) inked += expected->getpixel(x, y) == ink;
    if (!lines.empty() && inked == 0)
        return ::testing::AssertionFailure() << "the expected lines draw no pixel: no font glyphs";
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (sf.getpixel(x, y) != expected->getpixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << int(sf.getpixel(x, y))
                                                     << ", expected " << int(expected->getpixel(x, y));
    return ::testing::AssertionSuccess();
}

}  // namespace bw::test
