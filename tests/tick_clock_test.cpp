// The window's live tick count: the same count as converting the time of
// day at every read, however the refreshes fall, across hours and midnight.
#include <gtest/gtest.h>

#include "platform/sdl/tick_clock.h"

using namespace bw;

namespace {
constexpr uint64_t HOUR_US = 3600ull * 1000000ull;
}

TEST(TickClock, NextChangeIsTheFirstMicrosecondWithAnotherCount) {
    const uint64_t times[] = {0, 1, 54924, 54925, HOUR_US - 1, HOUR_US, 12 * HOUR_US + 777, US_PER_DAY - 54926,
                              US_PER_DAY - 2, US_PER_DAY - 1};
    for (uint64_t tod : times) {
        uint64_t next = nextTickChangeUs(tod);
        ASSERT_GT(next, tod);
        EXPECT_EQ(ticksAtMicrosecondOfDay(next - 1), ticksAtMicrosecondOfDay(tod)) << tod;
        if (next < US_PER_DAY) {
            EXPECT_EQ(ticksAtMicrosecondOfDay(next), ticksAtMicrosecondOfDay(tod) + 1) << tod;
        }
    }
    // The last tick of the day lasts until midnight and never passes
    // TICKS_PER_DAY - 1.
    EXPECT_EQ(ticksAtMicrosecondOfDay(US_PER_DAY - 1), TICKS_PER_DAY - 1);
    uint64_t lastTickStart = (static_cast<uint64_t>(TICKS_PER_DAY - 1) * 65536000000ull + 1193181) / 1193182;
    EXPECT_EQ(ticksAtMicrosecondOfDay(lastTickStart), TICKS_PER_DAY - 1);
    EXPECT_EQ(ticksAtMicrosecondOfDay(lastTickStart - 1), TICKS_PER_DAY - 2);
    EXPECT_EQ(nextTickChangeUs(lastTickStart), US_PER_DAY);
}

TEST(TickClock, RefreshedAtAnyStepsItReadsWhatTheClockSays) {
    struct Case { uint64_t startUsOfDay; int64_t stepNs; int steps; };
    const Case cases[] = {
        {10 * HOUR_US, 997003, 200000},               // a pass or so at a time
        {US_PER_DAY - 30 * 1000000ull, 16666667, 4000},  // frame slots across midnight
        {HOUR_US - 1000000, 333, 6000000},           // sub-microsecond steps over the hour's wrap
        {5, 55000000 - 1, 3000},                    // just under a tick each
        {20 * HOUR_US, 1000, 3000000},              // every microsecond: each change read on its first one
    };
    for (const Case& c : cases) {
        const int64_t mono0 = 123456789;
        TickClock clock;
        clock.start(c.startUsOfDay, mono0);
        int bad = 0;
        for (int i = 0; i <= c.steps && bad < 5; ++i) {
            int64_t now = mono0 + static_cast<int64_t>(i) * c.stepNs;
            clock.refresh(now);
            uint64_t tod = (c.startUsOfDay + static_cast<uint64_t>((now - mono0) / 1000)) % US_PER_DAY;
            if (clock.ticks != ticksAtMicrosecondOfDay(tod)) {
                ADD_FAILURE() << "start " << c.startUsOfDay << " step " << i << ": " << clock.ticks << " vs "
                              << ticksAtMicrosecondOfDay(tod);
                ++bad;
            }
        }
    }
}
