// The time-of-day tick count: the window's live count reads the same as
// converting the time of day at every read, however the refreshes fall,
// across hours and midnight; and the window and the headless machine count
// alike, the last seconds before midnight included.
#include <gtest/gtest.h>

#include "named_rows.h"
#include "platform/headless/headless_platform.h"
#include "platform/tick_clock.h"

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

// Refreshed at any steps, the clock reads what the time of day says.
namespace {

struct RefreshRow {
    const char* name;
    uint64_t startUsOfDay;
    int64_t stepNs;
    int steps;
};
const RefreshRow REFRESH_ROWS[] = {
    {"a pass or so at a time", 10 * HOUR_US, 997003, 200000},
    {"frame slots across midnight", US_PER_DAY - 30 * 1000000ull, 16666667, 4000},
    {"sub-microsecond steps over the hour's wrap", HOUR_US - 1000000, 333, 6000000},
    {"just under a tick each", 5, 55000000 - 1, 3000},
    {"every microsecond: each change read on its first one", 20 * HOUR_US, 1000, 3000000},
};
class Refreshed : public ::testing::TestWithParam<RefreshRow> {};
TEST_P(Refreshed, AtAnyStepsItReadsWhatTheClockSays) {
    const RefreshRow& c = GetParam();
    const int64_t mono0 = 123456789;
    TickClock clock;
    clock.start(c.startUsOfDay, mono0);
    int bad = 0;
    for (int i = 0; i <= c.steps && bad < 5; ++i) {
        int64_t now = mono0 + static_cast<int64_t>(i) * c.stepNs;
        clock.refresh(now);
        uint64_t tod = (c.startUsOfDay + static_cast<uint64_t>((now - mono0) / 1000)) % US_PER_DAY;
        if (clock.ticks != ticksAtMicrosecondOfDay(tod)) {
            ADD_FAILURE() << "step " << i << ": " << clock.ticks << " vs " << ticksAtMicrosecondOfDay(tod);
            ++bad;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(TickClock, Refreshed, ::testing::ValuesIn(REFRESH_ROWS), testrows::byName);

}  // namespace

// Around midnight the count of the day's last seconds stays within the day
// (never TICKS_PER_DAY or beyond) and both machines give the same count at
// every second and within it, started there or run across the turn.
TEST(TickClock, AroundMidnightTheWindowAndTheHeadlessMachineCountAlike) {
    const int64_t mono0 = 987654321;
    TickClock across;
    across.start(US_PER_DAY - 5 * 1000000ull, mono0);
    HeadlessPlatform runningAcross(86400.0 - 5);
    uint32_t lastBeforeMidnight = 0;
    for (int second = -5; second <= 3; ++second) {
        for (uint64_t within : {0ull, 1ull, 500000ull, 999999ull}) {
            const uint64_t tod = (US_PER_DAY + static_cast<uint64_t>(second) * 1000000ull + within) % US_PER_DAY;
            TickClock window;
            window.start(tod, mono0);
            HeadlessPlatform headless(static_cast<double>(tod) / 1e6 + 1e-7);
            EXPECT_EQ(window.ticks, headless.ticks()) << "second " << second << " + " << within << " us";
            EXPECT_LT(window.ticks, TICKS_PER_DAY) << "second " << second << " + " << within << " us";
            if (second < 0) lastBeforeMidnight = window.ticks;

            const uint64_t sinceStart = static_cast<uint64_t>(second + 5) * 1000000ull + within;
            across.refresh(mono0 + static_cast<int64_t>(sinceStart) * 1000);
            runningAcross.advanceUs(sinceStart - (runningAcross.nowUs()));
            EXPECT_EQ(across.ticks, runningAcross.ticks()) << "run across midnight, second " << second;
        }
    }
    EXPECT_EQ(lastBeforeMidnight, TICKS_PER_DAY - 1);
    EXPECT_EQ(ticksAtMicrosecondOfDay(0), 0u);
}
