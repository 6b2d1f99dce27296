// The 8 x 8 font: every printable character has its own glyph, kept inside
// columns 0..6 and rows 0..6 so that characters and lines never touch.
#include <gtest/gtest.h>

#include <cstring>

#include "ui/font8x8.h"
#include "ui/surface.h"

using namespace bw;

TEST(Font, PrintableGlyphsAreDistinctAndLeaveTheirLastRowAndColumnBlank) {
    for (int c = 32; c <= 126; ++c) {
        const uint8_t* g = FONT8X8[c];
        EXPECT_EQ(g[7], 0) << "row 7 of '" << char(c) << "'";
        int set = 0;
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(g[r] & 1, 0) << "column 7 of '" << char(c) << "'";
            set += __builtin_popcount(g[r]);
        }
        if (c == ' ')
            EXPECT_EQ(set, 0);
        else
            EXPECT_GT(set, 0) << "'" << char(c) << "' is blank";
        for (int d = 33; d < c; ++d) EXPECT_NE(std::memcmp(g, FONT8X8[d], 8), 0) << char(c) << " == " << char(d);
    }
}

TEST(Font, CapitalsAndDigitsStandSevenRowsTall) {
    for (const char* set : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"})
        for (const char* p = set; *p; ++p) {
            const uint8_t* g = FONT8X8[static_cast<unsigned char>(*p)];
            EXPECT_NE(g[0], 0) << *p;
            EXPECT_NE(g[6], 0) << *p;
        }
}

TEST(Font, TextDrawsTheGlyphBitsLeftmostColumnFirst) {
    Surface sf;
    sf.setcolor(WHITE);
    sf.outtextxy(100, 50, "L-");
    // L: a two-pixel stem and a full bottom row; '-' one row in the middle.
    EXPECT_EQ(sf.getpixel(100, 50), WHITE);
    EXPECT_EQ(sf.getpixel(101, 50), WHITE);
    EXPECT_EQ(sf.getpixel(102, 50), BLACK);
    EXPECT_EQ(sf.getpixel(106, 56), WHITE);
    EXPECT_EQ(sf.getpixel(107, 56), BLACK);
    EXPECT_EQ(sf.getpixel(100, 57), BLACK);
    EXPECT_EQ(sf.getpixel(110, 53), WHITE);
    EXPECT_EQ(sf.getpixel(110, 52), BLACK);
}
