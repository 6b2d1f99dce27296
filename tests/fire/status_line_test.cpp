// The status line: redrawn once per change of the spread step's time, the
// counters, the game clock and its rollovers, FIRE OUT, and the refuelling
// countdown of landed air units.
#include <gtest/gtest.h>

#include <iterator>

#include "fire_support.h"
#include "named_rows.h"
#include "ui/widgets.h"

using namespace bw;
using namespace bw::test;

TEST(StatusLine, RedrawsOncePerChangeOfTheSpreadTime) {
    TestGame t;
    resetFire(t.game);
    t.s.spread.acresOnFire = 12;
    t.s.spread.acresBurned = 340;
    t.s.status.structuresLost = 1;
    t.s.spread.fireOut = false;
    int16_t counter = t.game.mouse.counter;
    t.s.spread.lastSpreadTime = 5;
    updateStatusLine(t.game);
    EXPECT_EQ(t.s.status.gameMinute, 1);
    EXPECT_EQ(t.s.status.lastStatusTime, 5);
    EXPECT_EQ(t.game.mouse.counter, counter);
    EXPECT_TRUE(showsText(t.sf, 2, 2, "ACRES ON FIRE:12  ACRES BURNED:340  STRUCTURES LOST:1", RED, YELLOW));
    EXPECT_TRUE(showsText(t.sf, 502, 2, "DAY: 1 TIME 00:01", RED, YELLOW));
    EXPECT_EQ(t.px(0, 0), LIGHTRED);
    EXPECT_EQ(t.px(639, 10), LIGHTRED);
    EXPECT_EQ(t.px(460, 5), YELLOW);
    EXPECT_EQ(t.px(460, 11), BLACK);

    uint64_t version = t.sf.version();
    updateStatusLine(t.game);
    EXPECT_EQ(t.sf.version(), version);
    EXPECT_EQ(t.s.status.gameMinute, 1);
    EXPECT_FALSE(t.s.spread.fireOut);
}

namespace {
struct ClockRollRow {
    uint16_t day;
    uint8_t hour, minute;
    uint16_t dayAfter;
    uint8_t hourAfter, minuteAfter;
    const char* text;
};
const ClockRollRow CLOCK_ROLL_ROWS[] = {
    {1, 0, 0, 1, 0, 1, "DAY: 1 TIME 00:01"},
    {1, 7, 4, 1, 7, 5, "DAY: 1 TIME 07:05"},
    {1, 0, 8, 1, 0, 9, "DAY: 1 TIME 00:09"},
    {1, 9, 9, 1, 9, 10, "DAY: 1 TIME 09:10"},
    {1, 0, 59, 1, 1, 0, "DAY: 1 TIME 01:00"},
    {3, 10, 5, 3, 10, 6, "DAY: 3 TIME 10:06"},
    {1, 23, 59, 2, 0, 0, "DAY: 2 TIME 00:00"},
    // No wrap after day 255; the text runs off the right edge of the screen
    // from day 10 on, so only what fits inside the strip's outline is compared.
    {255, 23, 59, 256, 0, 0, "DAY: 256 TIME 00:"},
};
class ClockRoll : public ::testing::TestWithParam<ClockRollRow> {};
TEST_P(ClockRoll, GameClockRollsOverMinutesHoursAndDays) {
    const ClockRollRow& c = GetParam();
    SCOPED_TRACE(c.text);
    TestGame t;
    resetFire(t.game);
    t.s.spread.acresOnFire = 1;
    t.s.status.gameDay = c.day;
    t.s.status.gameHour = c.hour;
    t.s.status.gameMinute = c.minute;
    t.s.spread.lastSpreadTime = 1;
    updateStatusLine(t.game);
    EXPECT_EQ(t.s.status.gameDay, c.dayAfter);
    EXPECT_EQ(t.s.status.gameHour, c.hourAfter);
    EXPECT_EQ(t.s.status.gameMinute, c.minuteAfter);
    EXPECT_TRUE(showsText(t.sf, 502, 2, c.text, RED, YELLOW));
}
INSTANTIATE_TEST_SUITE_P(StatusLine, ClockRoll, ::testing::ValuesIn(CLOCK_ROLL_ROWS),
                         [](const auto& row) { return testrows::testName(row.param.text); });
}  // namespace

TEST(StatusLine, NothingBurningShowsFireOutOnceWithTheFallingCue) {
    TestGame t;
    resetFire(t.game);
    t.s.spread.fireOut = false;
    t.s.spread.acresOnFire = 0;
    t.s.spread.acresBurned = 77;
    t.s.spread.lastSpreadTime = 30;
    updateStatusLine(t.game);
    EXPECT_TRUE(t.s.spread.fireOut);
    EXPECT_TRUE(showsText(t.sf, 2, 2, "    FIRE OUT", DARKGRAY, YELLOW));
    for (int y = 2; y <= 9; ++y) {
        EXPECT_EQ(t.px(0, y), YELLOW);
        for (int x = 98; x <= 130; ++x) ASSERT_EQ(t.px(x, y), YELLOW) << x << "," << y;
    }
    // Beyond the patch the counters go on.
    EXPECT_TRUE(showsText(t.sf, 138, 2, "ACRES BURNED:77  STRUCTURES LOST:0", RED, YELLOW));
    auto hz = t.toneHz();
    ASSERT_EQ(hz.size(), 101u);
    EXPECT_EQ(hz.front(), 900);
    EXPECT_EQ(hz.back(), 800);
    updateStatusLine(t.game);
    EXPECT_EQ(t.toneHz().size(), 101u);
}

TEST(StatusLine, LandedAirUnitsCountDownTheirRefuellingOneMinutePerRedraw) {
    TestGame t;
    resetFire(t.game);
    t.s.spread.acresOnFire = 5;
    t.s.shell.selectedPanel = Panel::Air, t.s.shell.selectedUnit = 5;
    Unit& air1 = t.game.units[5];
    air1.flightLeg = 3;
    air1.refuelMinutes = 2;
    Unit& air2 = t.game.units[6];
    air2.flightLeg = 3;
    air2.refuelMinutes = 4;
    air2.destroyed = true;

    t.s.spread.lastSpreadTime = 1;
    updateStatusLine(t.game);
    EXPECT_EQ(air1.refuelMinutes, 1);
    EXPECT_TRUE(showsText(t.sf, 2, 242, "GO IN 1", DARKGRAY, LIGHTCYAN));
    EXPECT_EQ(t.px(1, 251), LIGHTCYAN);
    EXPECT_EQ(t.px(85, 242), LIGHTCYAN);
    EXPECT_EQ(t.px(30, 110), BLACK);  // the button keeps its refuelling look

    t.s.spread.lastSpreadTime = 2;
    updateStatusLine(t.game);
    EXPECT_EQ(air1.refuelMinutes, 0);
    EXPECT_EQ(air2.refuelMinutes, 4);
    // The AIR 1 button is back in its normal look; AIR 2's is untouched.
    TestGame expected;
    drawBevelButton(expected.game.surface, 12, 103, LIGHTCYAN, RED, "AIR  1");
    for (int y = 103; y <= 147; ++y)
        for (int x = 12; x <= 68; ++x) ASSERT_EQ(t.px(x, y), expected.px(x, y)) << x << "," << y;

    t.s.spread.lastSpreadTime = 3;
    updateStatusLine(t.game);
    EXPECT_EQ(air1.refuelMinutes, 0);  // ready: no further countdown
}

// Redraw after redraw on one game, the status line's rows are what a single
// redraw of the same minute draws on a fresh screen: through counters that
// grow and shrink by a digit, the clock's rollovers, a clock that runs off
// the screen's edge, counters long enough to reach the clock, FIRE OUT, and
// something else drawn over the line between two redraws.
TEST(StatusLine, EachRedrawLeavesTheRowsASingleRedrawDraws) {
    struct Minute {
        int16_t onFire;
        int32_t burned;
        int16_t lost;
        uint16_t day;
        uint8_t hour, minute;
    };
    const Minute minutes[] = {
        {9, 9, 0, 1, 0, 0},           {10, 19, 0, 1, 0, 1},       {100, 119, 1, 1, 0, 2},
        {99, 120, 1, 1, 0, 59},       {98, 121, 1, 1, 1, 0},      {5, 1000, 12, 9, 23, 59},
        {5, 1001, 12, 10, 0, 0},      {0, 1001, 12, 10, 0, 1},    {3, 1004, 12, 1, 2, 3},
        {3, 1004, 12, 1, 2, 4},       {12345, 1234567, 321, 1, 2, 5},
        {12345, 1234567890, 32000, 1, 2, 6}, {7, 8, 9, 1, 2, 7},  {7, 9, 9, 1, 2, 8},
        {7, 9, 9, 1, 2, 9},  // drawn over first (below)
    };
    auto setMinute = [](TestGame& t, const Minute& m) {
        t.s.spread.acresOnFire = m.onFire;
        t.s.spread.acresBurned = m.burned;
        t.s.status.structuresLost = m.lost;
        t.s.status.gameDay = m.day;
        t.s.status.gameHour = m.hour;
        t.s.status.gameMinute = m.minute;
        t.s.spread.fireOut = false;
    };
    TestGame t;
    resetFire(t.game);
    int32_t time = 0;
    for (const Minute& m : minutes) {
        SCOPED_TRACE(testing::Message() << m.onFire << " on fire, " << m.burned << " burned, day " << m.day << " "
                                        << int(m.hour) << ":" << int(m.minute));
        setMinute(t, m);
        if (&m == &minutes[std::size(minutes) - 1]) t.paint(300, 5, GREEN);
        t.s.spread.lastSpreadTime = ++time;
        updateStatusLine(t.game);

        TestGame fresh;
        resetFire(fresh.game);
        setMinute(fresh, m);
        fresh.s.spread.lastSpreadTime = 1;
        updateStatusLine(fresh.game);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                ASSERT_EQ(t.px(x, y), fresh.px(x, y)) << "at " << x << "," << y;
                ASSERT_EQ(t.sf.viewpixel(x, y), fresh.sf.viewpixel(x, y)) << "at " << x << "," << y;
            }
        EXPECT_EQ(t.s.status.gameMinute, fresh.s.status.gameMinute);
        EXPECT_EQ(t.s.spread.fireOut, fresh.s.spread.fireOut);
    }
}
