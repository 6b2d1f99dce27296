// A finger on the picture as the pointer latch sees it: on the map the press
// waits for the lift and is made there; on the command panel it is a press
// and a release at their real times; a cancelled touch on the map gives no
// press at all.
#include <gtest/gtest.h>

#include <vector>

#include "platform/web/touch.h"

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
