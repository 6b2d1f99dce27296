// The parts of the picture the page redraws: every changed pixel covered,
// bands of rows taken together, and the shown picture brought up to date.
#include <gtest/gtest.h>

#include <vector>

#include "platform/web/damage.h"

using namespace bw;
using namespace bw::web;

namespace {

// Each case plants changed pixels in one of two equal 64 by 48 pictures and asks changedRects for
// the rectangles to redraw. These must match the expected ones in order and contain each planted
// pixel. The call also updates the shown picture, so a second call on the same pair must find
// nothing.
constexpr int W = 64, H = 48;

struct Pictures {
    std::vector<uint32_t> now = std::vector<uint32_t>(W * H, 7);
    std::vector<uint32_t> shown = std::vector<uint32_t>(W * H, 7);
    // Pixels lie row by row and nothing checks the range, so x must stay below W and y below H.
    void change(int x, int y) { now[y * W + x] = 9; }
    int rects(Rect* out, int maxRects) { return changedRects(now.data(), shown.data(), W, H, out, maxRects); }
};

// Right and bottom edges are exclusive: x 3 with width 18 covers columns 3 to 20.
bool covers(const Rect* r, int n, int x, int y) {
    for (int i = 0; i < n; ++i)
        if (x >= r[i].x && x < r[i].x + r[i].w && y >= r[i].y && y < r[i].y + r[i].h) return true;
    return false;
}

}  // namespace

TEST(WebDamage, ChangedPixelsAreCoveredInBandsOfRows) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changes;
        int maxRects;
        std::vector<Rect> want;
    };
    // In the last case only two rectangles are allowed, so rows 20 and 40 share one: columns 2 to
    // 3 give width 2, rows 20 to 40 height 21.
    const Case cases[] = {
        {"nothing changed", {}, 8, {}},
        {"one pixel", {{5, 6}}, 8, {{5, 6, 1, 1}}},
        {"the corners", {{0, 0}, {W - 1, H - 1}}, 8, {{0, 0, 1, 1}, {W - 1, H - 1, 1, 1}}},
        {"rows within the merge distance", {{3, 10}, {20, 10 + DAMAGE_MERGE_ROWS}}, 8, {{3, 10, 18, DAMAGE_MERGE_ROWS + 1}}},
        {"rows beyond it", {{3, 10}, {20, 11 + DAMAGE_MERGE_ROWS}}, 8, {{3, 10, 1, 1}, {20, 11 + DAMAGE_MERGE_ROWS, 1, 1}}},
        {"more bands than rectangles", {{1, 0}, {2, 20}, {3, 40}}, 2, {{1, 0, 1, 1}, {2, 20, 2, 21}}},
    };
    for (const Case& c : cases) {
        Pictures p;
        for (auto [x, y] : c.changes) p.change(x, y);
        // Must hold the largest maxRects in the table.
        Rect out[8];
        int n = p.rects(out, c.maxRects);
        // A wrong count ends the test here, before the loop indexes want by n.
        ASSERT_EQ(n, static_cast<int>(c.want.size())) << c.what;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].x, c.want[i].x) << c.what << " #" << i;
            EXPECT_EQ(out[i].y, c.want[i].y) << c.what << " #" << i;
            EXPECT_EQ(out[i].w, c.want[i].w) << c.what << " #" << i;
            EXPECT_EQ(out[i].h, c.want[i].h) << c.what << " #" << i;
        }
        for (auto [x, y] : c.changes) EXPECT_TRUE(covers(out, n, x, y)) << c.what << " at " << x << "," << y;
        // What was found is now shown: nothing more to draw.
        EXPECT_EQ(p.shown, p.now) << c.what;
        EXPECT_EQ(p.rects(out, c.maxRects), 0) << c.what;
    }
}
