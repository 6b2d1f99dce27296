// A demo's playback speed in the page: passes and waits handed to the display
// at the chosen speed, and a speed changed while it plays taken at once, also
// in the middle of a long wait.
#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/headless_platform.h"
#include "platform/web/playback_speed.h"

using namespace bw;
using namespace bw::web;

namespace {

// The display: counts the passes and the milliseconds it is asked to wait,
// and may act (as the player does) in the middle of a wait.
struct Display : HeadlessPlatform {
    int passes = 0;
    uint64_t waitedMs = 0;
    int waits = 0;
    std::function<void()> duringWait;
    void endPass() override { ++passes; }
    void waitMs(uint32_t ms) override {
        waitedMs += ms;
        ++waits;
        if (duringWait) duringWait();
    }
};

TEST(PlaybackSpeed, PassesAndWaitsAtTheSpeed) {
    struct {
        const char* name;
        double speed;
        int passes;         // recorded passes
        uint32_t waitMs;    // and recorded waits of this many ms
        int waitCount;
        int wantPasses;     // what the display is handed
        uint64_t wantWaitedMs;
    } cases[] = {
        {"as recorded", 1, 100, 30, 4, 100, 120},
        {"twice as fast: every other pass", 2, 100, 30, 4, 50, 60},
        {"a thousand times: one pass in a thousand", 1000, 5000, 1000, 3, 5, 3},
        {"a tenth: ten passes a pass, waits ten times as long", 0.1, 7, 30, 2, 70, 600},
        {"short waits that round off still add up", 3, 0, 1, 300, 0, 100},
        {"a quotient that comes out just below a whole number (33 / 1.1)", 1.1, 33, 0, 0, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display display;
        PlaybackSpeed pace(display, c.speed);
        for (int i = 0; i < c.passes; ++i) pace.endPass();
        for (int i = 0; i < c.waitCount; ++i) pace.waitMs(c.waitMs);
        EXPECT_EQ(display.passes, c.wantPasses);
        // Within a millisecond of rounding.
        EXPECT_NEAR(static_cast<double>(display.waitedMs), static_cast<double>(c.wantWaitedMs), 1.0);
    }
}

TEST(PlaybackSpeed, ANewSpeedCountsFromTheNextPass) {
    Display display;
    PlaybackSpeed pace(display, 0.5);
    for (int i = 0; i < 10; ++i) pace.endPass();
    EXPECT_EQ(display.passes, 20);
    ASSERT_TRUE(pace.setSpeed(4));
    for (int i = 0; i < 8; ++i) pace.endPass();
    EXPECT_EQ(display.passes, 22);
    // Half a display pass owed at the change is kept: two passes at 4, then
    // one at 2 make one display pass.
    for (int i = 0; i < 2; ++i) pace.endPass();
    ASSERT_TRUE(pace.setSpeed(2));
    pace.endPass();
    EXPECT_EQ(display.passes, 23);
    // Out of range: refused, the speed stays.
    for (double wrong : {0.05, 0.0, -1.0, 1000.5}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(pace.setSpeed(wrong));
        EXPECT_EQ(pace.speed(), 2);
    }
}

// A tone of 2 s in the recording at a tenth of the speed is 20 s of the
// display; the player sets 1000 after its first slice: the rest passes in
// 2 ms, not in the 20 s the old speed would have taken.
TEST(PlaybackSpeed, AFasterSpeedShortensAWaitUnderWay) {
    Display display;
    PlaybackSpeed pace(display, 0.1);
    display.duringWait = [&] {
        if (display.waits == 1) pace.setSpeed(1000);
    };
    pace.waitMs(2000);
    EXPECT_EQ(display.waits, 2);
    EXPECT_NEAR(static_cast<double>(display.waitedMs), PlaybackSpeed::WAIT_SLICE_MS + 2, 1.0);
    // And slower in the middle of a wait at full speed: the rest waits longer.
    Display slow;
    PlaybackSpeed later(slow, 1);
    slow.duringWait = [&] {
        if (slow.waits == 1) later.setSpeed(0.5);
    };
    later.waitMs(100);
    EXPECT_NEAR(static_cast<double>(slow.waitedMs), PlaybackSpeed::WAIT_SLICE_MS + 2 * 80, 1.0);
}

}  // namespace
