// The page's picture: 4:3 in black, every colour exact inside areas of one
// colour, crisp edges (whole-number nearest enlargement before the one
// smooth step), and a part drawn again alone exactly as a whole drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/web/scaler.h"

using namespace bw;
using namespace bw::web;

namespace {

constexpr int N = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr uint32_t BLACK_PX = 0xFF000000u;

std::vector<uint32_t> frameOf(uint32_t colour) { return std::vector<uint32_t>(N, colour); }

uint32_t at(const PictureScaler& s, int x, int y) { return s.pixels()[static_cast<size_t>(y) * s.width() + x]; }

}  // namespace

TEST(WebScaler, ThePictureStandsFourByThreeInBlackWithItsColoursExact) {
    const uint32_t green = 0xFF00AA00u;
    std::vector<uint32_t> frame = frameOf(green);
    struct Case { int w, h; Rect want; };
    for (const Case& c : {Case{1000, 600, {100, 0, 800, 600}}, Case{640, 900, {0, 210, 640, 480}},
                          Case{2960, 2250, {0, 15, 2960, 2220}}, Case{321, 241, {0, 0, 321, 240}}}) {
        PictureScaler s;
        s.layout(c.w, c.h, 8192);
        s.renderAll(frame.data());
        const Rect& p = s.picture();
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
        EXPECT_EQ(p.w, c.want.w);
        EXPECT_EQ(p.h, c.want.h);
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                wrong += at(s, x, y) != (inside ? green : BLACK_PX);
            }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
    }
}

TEST(WebScaler, EdgesStayCrisp) {
    // Black left of surface column 320, white from it on.
    std::vector<uint32_t> frame = frameOf(BLACK_PX);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 320; x < SCREEN_WIDTH; ++x) frame[static_cast<size_t>(y) * SCREEN_WIDTH + x] = 0xFFFFFFFFu;
    // Blended canvas pixels across the edge: none at twice the size; at
    // 4.6 times at most two (a smooth enlargement of the 640 pixels straight
    // to that size would blend four).
    struct Case { int w, h, mostBlended; };
    for (const Case& c : {Case{1280, 960, 0}, Case{2960, 2220, 2}, Case{1000, 750, 2}}) {
        PictureScaler s;
        s.layout(c.w, c.h, 8192);
        s.renderAll(frame.data());
        int blended = 0;
        int y = s.picture().y + s.picture().h / 2;
        for (int x = s.picture().x; x < s.picture().x + s.picture().w; ++x) {
            uint32_t p = at(s, x, y);
            blended += p != BLACK_PX && p != 0xFFFFFFFFu;
        }
        EXPECT_LE(blended, c.mostBlended) << c.w << "x" << c.h;
    }
}

TEST(WebScaler, TheFitIsSmoothWhereTheSizeIsNoWholeMultiple) {
    // Columns of one pixel, black and white by turns: at twice the size
    // every canvas pixel is black or white; at 1.56 times the fit blends.
    std::vector<uint32_t> frame(N);
    for (int i = 0; i < N; ++i) frame[static_cast<size_t>(i)] = (i % SCREEN_WIDTH) % 2 ? 0xFFFFFFFFu : BLACK_PX;
    for (auto [w, wantBlended] : {std::pair{1280, false}, std::pair{1000, true}}) {
        PictureScaler s;
        s.layout(w, w * 3 / 4, 8192);
        s.renderAll(frame.data());
        int blended = 0;
        int y = s.picture().h / 2;
        for (int x = 0; x < s.picture().w; ++x) blended += at(s, x, y) != BLACK_PX && at(s, x, y) != 0xFFFFFFFFu;
        EXPECT_EQ(blended > 0, wantBlended) << w << ": " << blended << " blended";
    }
}

TEST(WebScaler, APartDrawnAloneIsWhatAWholeDrawingMakes) {
    std::srand(7);
    for (auto [w, h] : {std::pair{1152, 865}, std::pair{777, 555}, std::pair{320, 240}, std::pair{2960, 2250}}) {
        std::vector<uint32_t> before(N), after(N);
        for (uint32_t& p : before) p = 0xFF000000u | static_cast<uint32_t>(std::rand() & 0xFFFFFF);
        after = before;
        PictureScaler parts, whole;
        parts.layout(w, h, 8192);
        whole.layout(w, h, 8192);
        parts.renderAll(before.data());
        // A few changed rectangles, the corners of the picture among them.
        const Rect changes[] = {{0, 0, 3, 2}, {637, 348, 3, 2}, {100, 40, 1, 1}, {300, 200, 57, 19}, {0, 340, 640, 10}};
        for (const Rect& r : changes)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) after[static_cast<size_t>(y) * SCREEN_WIDTH + x] ^= 0x00FFFFFFu;
        for (const Rect& r : changes) {
            Rect drawn = parts.renderPart(after.data(), r);
            EXPECT_GT(drawn.w, 0);
            EXPECT_GT(drawn.h, 0);
        }
        whole.renderAll(after.data());
        int differ = 0;
        for (int i = 0; i < w * h; ++i) differ += parts.pixels()[i] != whole.pixels()[i];
        EXPECT_EQ(differ, 0) << w << "x" << h;
    }
}
