// A finger on the picture as the pointer latch sees it: on the map the press
// waits for the lift and is made there; on the command panel it is a press
// and a release at their real times; a cancelled touch on the map gives no
// press at all.
#include <gtest/gtest.h>

#include <vector>

#include "platform/web/touch.h"
#include "shell/web/panel_touch.h"

using namespace bw;
using namespace bw::web;

namespace {

struct Step {
    char what;  // 's' start, 'm' move, 'l' lift, 'c' cancel, 'p' the game polls
    int16_t x, y;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    // What each poll reads: buttons, x, y.
    std::vector<PointerInput> polls;
};

TEST(TouchTap, PressesWhereTheGameShouldSeeThem) {
    const Case cases[] = {
        {"map: no press while the finger is down, one where it lifts",
         {{'s', 300, 100}, {'p', 0, 0}, {'m', 420, 140}, {'p', 0, 0}, {'l', 430, 150}, {'p', 0, 0}, {'p', 0, 0}},
         {{0, 300, 100}, {0, 420, 140}, {1, 430, 150}, {0, 430, 150}}},
        {"panel: pressed at once, held while down, let go at the lift",
         {{'s', 40, 279}, {'p', 0, 0}, {'p', 0, 0}, {'l', 40, 279}, {'p', 0, 0}},
         {{1, 40, 279}, {1, 40, 279}, {0, 40, 279}}},
        {"panel: a quick tap between two polls still reads as a press",
         {{'s', 40, 199}, {'l', 40, 199}, {'p', 0, 0}, {'p', 0, 0}},
         {{1, 40, 199}, {0, 40, 199}}},
        {"map: a touch the browser takes away gives no order",
         {{'s', 300, 100}, {'m', 310, 110}, {'c', 0, 0}, {'p', 0, 0}},
         {{0, 310, 110}}},
        {"panel to map: the press made on the panel is let go on the map",
         {{'s', 40, 24}, {'p', 0, 0}, {'m', 200, 100}, {'l', 200, 100}, {'p', 0, 0}},
         {{1, 40, 24}, {0, 200, 100}}},
        {"map to panel: the press is made where it lifts, on the panel",
         {{'s', 300, 100}, {'m', 40, 294}, {'l', 40, 294}, {'p', 0, 0}},
         {{1, 40, 294}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerLatch latch;
        TouchTap touch;
        std::vector<PointerInput> seen;
        for (const Step& s : c.steps) {
            switch (s.what) {
                case 's': touch.start(latch, s.x, s.y); break;
                case 'm': touch.move(latch, s.x, s.y); break;
                case 'l': touch.lift(latch, s.x, s.y); break;
                case 'c': touch.cancel(latch); break;
                default: seen.push_back(latch.poll()); break;
            }
        }
        ASSERT_EQ(seen.size(), c.polls.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].buttons, c.polls[i].buttons);
            EXPECT_EQ(seen[i].x, c.polls[i].x);
            EXPECT_EQ(seen[i].y, c.polls[i].y);
        }
    }
}

}  // namespace

namespace {

TEST(TouchTap, ATouchBesideAButtonTakesTheNearestButton) {
    const TouchTargets t = panelTouchTargets();
    struct {
        const char* name;
        int16_t x, y, wantX, wantY;
    } cases[] = {
        {"left of CREW 1", 4, 24, 12, 24},
        {"right of CREW 1", 80, 24, 68, 24},
        {"above CREW 1, under the status line", 40, 11, 40, 15},
        {"between CREW 1 and CREW 2, nearer CREW 1", 40, 34, 40, 33},
        {"between CREW 1 and CREW 2, nearer CREW 2", 40, 36, 40, 37},
        {"between OPTION and START, beside them", 2, 188, 12, 187},
        {"right of a panel's box", 85, 294, 82, 294},
        {"on a box: where it lands", 40, 294, 40, 294},
        {"on the compass's E label: where it lands", 80, 250, 80, 250},
        {"on the map: where it lands", 300, 100, 300, 100},
        {"the status line: where it lands", 40, 5, 40, 5},
        {"the SECTOR readout: where it lands", 40, 340, 40, 340},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t x = c.x, y = c.y;
        t.enlarge(x, y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
    // Through a tap: the press is made on the button.
    PointerLatch latch;
    TouchTap touch;
    touch.targets = &t;
    touch.start(latch, 4, 24);
    touch.lift(latch, 4, 24);
    PointerInput in = latch.poll();
    EXPECT_EQ(in.buttons, 1);
    EXPECT_EQ(in.x, 12);
    EXPECT_EQ(in.y, 24);
}

}  // namespace
