// The fire point table (lowest free slot, the cursor's slot order, the full
// table) and the simulation clock (SimTime across the hourly and midnight
// turns of the tick count, the crew and air clocks).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fire_support.h"
#include "named_rows.h"

using namespace bw;
using namespace bw::test;

TEST(FireTable, FreeSlotsAreTakenLowestFirstAndRaiseTheHighest) {
    TestGame t;
    Game& g = t.game;
    resetFire(g);
    EXPECT_EQ(findFreeSlot(g), 1);
    EXPECT_EQ(t.s.spread.highestFirePoint, 1);
    EXPECT_EQ(findFreeSlot(g), 1);  // finding does not take the slot
    for (int i = 0; i < 3; ++i) startFireAt(g, 10 + i, 20);
    EXPECT_EQ(t.s.spread.highestFirePoint, 3);
    retireFirePoint(g, 2);
    EXPECT_EQ(findFreeSlot(g), 2);
    EXPECT_EQ(t.s.spread.highestFirePoint, 3);
    EXPECT_EQ(t.s.spread.acresOnFire, 2);
    EXPECT_EQ(g.fire.activeCount, 2);
    EXPECT_EQ(t.px(11, 20), DARKGRAY);  // a fire start burns out DARKGRAY
}

TEST(FireTable, IgnitionRecordsPaintsAndCounts) {
    TestGame t;
    Game& g = t.game;
    resetFire(g);
    advanceToSimTime(t, 3);
    igniteFirePoint(g, 200, 150, 1, LIGHTRED, LIGHTMAGENTA);
    const FirePoint& p = g.fire.slot[1];
    EXPECT_EQ(p.row, 150);
    EXPECT_EQ(p.column, 200);
    EXPECT_EQ(p.ignitionTime, 3);
    EXPECT_EQ(g.fire.burnOutColour[1], LIGHTMAGENTA);
    EXPECT_EQ(t.px(200, 150), LIGHTRED);
    EXPECT_EQ(t.s.spread.acresOnFire, 1);
    EXPECT_EQ(t.s.spread.acresBurned, 1);
    EXPECT_FALSE(t.s.spread.fireOut);
}

// The cursor visits the active slots in slot order and wraps at the highest.
namespace {

struct CursorRow {
    const char* name;
    std::vector<int> active;
    int highest, current, expected;
};
const CursorRow CURSOR_ROWS[] = {
    {"8 and 9 free then wraps to 1", {3, 7}, 9, 7, 3},
    {"nothing burns: once around back at 5", {}, 9, 5, 5},
    {"the only point is the cursor's own", {5}, 9, 5, 5},
    {"the highest slot itself wraps", {2, 4}, 4, 4, 2},
    {"one slot", {1}, 1, 1, 1},
    {"within a 64-slot word", {64, 65, 128}, 200, 64, 65},
    {"across empty 64-slot words", {63, 130}, 200, 64, 130},
    {"the last slot", {8000}, 8000, 7999, 8000},
    {"from the last slot to the first", {1, 8000}, 8000, 8000, 1},
    {"a slot above the highest is never visited", {10, 300}, 100, 10, 10},
};
class Cursor : public ::testing::TestWithParam<CursorRow> {};
TEST_P(Cursor, VisitsActiveSlotsInSlotOrderAndWrapsAtTheHighest) {
    const CursorRow& c = GetParam();
    TestGame t;
    Game& g = t.game;
    resetFire(g);
    for (int slot : c.active) igniteFirePoint(g, slot % 600, 20 + slot / 600, slot, LIGHTRED, DARKGRAY);
    t.s.spread.highestFirePoint = static_cast<int16_t>(c.highest);
    t.s.spread.currentFirePoint = static_cast<int16_t>(c.current);
    advanceFirePoint(g);
    EXPECT_EQ(t.s.spread.currentFirePoint, c.expected);
}
INSTANTIATE_TEST_SUITE_P(FireTable, Cursor, ::testing::ValuesIn(CURSOR_ROWS), testrows::byName);

}  // namespace

// The bit index must give exactly what the plain walk over the slots gives,
// through long random runs that fill, drain and refill the table.
TEST(FireTable, SlotIndexAgreesWithTheSlotWalkThroughRandomRuns) {
    TestGame t;
    Game& g = t.game;
    resetFire(g);
    SimState& s = t.s;
    std::mt19937 gen(12345);
    auto walkFree = [&]() {
        for (int i = 1; i <= MAX_FIRE_POINTS; ++i)
            if (g.fire.slot[i].row == FREE_SLOT) return i;
        return 0;
    };
    auto walkAdvance = [&](int start) {
        int c = start;
        do {
            ++c;
            if (c > s.spread.highestFirePoint) c = 1;
        } while (g.fire.slot[c].row == FREE_SLOT && c != start);
        return c;
    };
    std::vector<int> active;
    for (int phase = 0; phase < 6; ++phase) {
        // Odd phases fill the table up to full; even ones drain most of it.
        int target = phase % 2 == 1 ? MAX_FIRE_POINTS : static_cast<int>(gen() % 400);
        for (int op = 0; op < 30000; ++op) {
            bool grow = static_cast<int>(active.size()) < target ? gen() % 4 != 0 : gen() % 4 == 0;
            if (grow) {
                int expected = walkFree();
                int slot = findFreeSlot(g);
                ASSERT_EQ(slot, expected);
                if (slot == 0) continue;
                igniteFirePoint(g, static_cast<int>(gen() % 640), 20 + static_cast<int>(gen() % 300), slot, LIGHTRED,
                                DARKGRAY);
                active.push_back(slot);
            } else if (!active.empty()) {
                size_t i = gen() % active.size();
                retireFirePoint(g, active[i]);
                active[i] = active.back();
                active.pop_back();
            }
            int expected = walkAdvance(s.spread.currentFirePoint);
            advanceFirePoint(g);
            ASSERT_EQ(s.spread.currentFirePoint, expected);
            ASSERT_EQ(g.fire.activeCount, static_cast<int>(active.size()));
            ASSERT_EQ(s.spread.acresOnFire, static_cast<int>(active.size()));
        }
    }
}

TEST(FireTable, AFullTableHandsOutNoSlotAndOverwritesNothing) {
    TestGame t;
    Game& g = t.game;
    resetFire(g);
    for (int i = 0; i < MAX_FIRE_POINTS; ++i) startFireAt(g, i % 400, 20 + i / 400);
    EXPECT_EQ(t.s.spread.highestFirePoint, MAX_FIRE_POINTS);
    EXPECT_EQ(t.s.spread.acresOnFire, MAX_FIRE_POINTS);
    EXPECT_EQ(findFreeSlot(g), 0);
    igniteFirePoint(g, 500, 300, findFreeSlot(g), LIGHTRED, DARKGRAY);
    EXPECT_EQ(t.px(500, 300), BLACK);
    EXPECT_EQ(g.fire.slot[MAX_FIRE_POINTS].column, (MAX_FIRE_POINTS - 1) % 400);
    EXPECT_EQ(t.s.spread.acresOnFire, MAX_FIRE_POINTS);
    EXPECT_EQ(t.s.spread.acresBurned, MAX_FIRE_POINTS);
    retireFirePoint(g, 4711);
    EXPECT_EQ(findFreeSlot(g), 4711);
    EXPECT_EQ(t.s.spread.acresOnFire, MAX_FIRE_POINTS - 1);
}

TEST(SimClock, StartClockRecordsTheStartAndSetsTheGameClock) {
    TestGame t;
    setTick(t.platform, 3 * 65536 + 1600 + 5);
    ASSERT_EQ(t.platform.ticks(), 3u * 65536 + 1605);
    t.s.status.gameDay = 7;
    t.s.status.gameHour = 5;
    t.s.status.gameMinute = 33;
    startClock(t.game);
    EXPECT_EQ(t.s.spread.simStartTime, 100);
    EXPECT_EQ(t.s.status.gameDay, 1);
    EXPECT_EQ(t.s.status.gameHour, 0);
    EXPECT_EQ(t.s.status.gameMinute, 0);
    EXPECT_EQ(updateSimClock(t.game), 0);
    // A new start at the count of the last reading: the time starts again
    // from 0, not from what that reading gave.
    setTick(t.platform, 3 * 65536 + 1605 + 40);
    EXPECT_EQ(updateSimClock(t.game), 2);  // 1645 / 16 - 1605 / 16
    startClock(t.game);
    EXPECT_EQ(updateSimClock(t.game), 0);
}

TEST(SimClock, CrewAndAirClocksDivideTheLowWordOfTheTickCount) {
    struct Case {
        uint8_t crewSpeed, airSpeed;
        uint16_t crewClock, airClock;
    };
    const Case cases[] = {{8, 2, 100, 400}, {10, 3, 80, 266}, {6, 1, 133, 800}};
    for (const Case& c : cases) {
        TestGame t;
        setTick(t.platform, 5 * 65536 + 800);
        t.s.options.crewSpeed = c.crewSpeed;
        t.s.options.airSpeed = c.airSpeed;
        startClock(t.game);
        updateSimClock(t.game);
        EXPECT_EQ(t.s.spread.crewClock, c.crewClock);
        EXPECT_EQ(t.s.spread.airClock, c.airClock);
    }
    // While the count stands, each reading still divides by the options as
    // they are now, and sets both clocks whatever they were set to between.
    TestGame t;
    setTick(t.platform, 5 * 65536 + 800);
    startClock(t.game);
    for (const Case& c : cases) {
        t.s.options.crewSpeed = c.crewSpeed;
        t.s.options.airSpeed = c.airSpeed;
        for (int reading = 0; reading < 2; ++reading) {
            t.s.spread.crewClock = t.s.spread.airClock = 7;
            EXPECT_EQ(updateSimClock(t.game), 0);
            EXPECT_EQ(t.s.spread.crewClock, c.crewClock) << "crew speed " << int{c.crewSpeed} << ", reading " << reading;
            EXPECT_EQ(t.s.spread.airClock, c.airClock) << "air speed " << int{c.airSpeed} << ", reading " << reading;
        }
    }
}

// SimTime steps by one every 16 ticks of the count, on the same tick
// boundaries as the count itself, and runs on through the hourly turn of
// the count's low word and through midnight, tick for tick, without
// starting over.
TEST(SimClock, SimTimeRunsOnThroughTheHourlyTurnOfTheLowWordAndMidnight) {
    // The second start has a low word of 65526 (tick value 4095); the last
    // is 40 ticks before midnight.
    const uint32_t starts[] = {2 * 65536 - 40, 4 * 65536 - 10, 7 * 65536 + 15, 100, TICKS_PER_DAY - 40};
    for (uint32_t k0 : starts) {
        TestGame t;
        setTick(t.platform, k0);
        ASSERT_EQ(t.platform.ticks(), k0);
        startClock(t.game);
        for (uint32_t e = 0; e <= 300; ++e) {
            int32_t expected = static_cast<int32_t>((k0 + e) / 16 - k0 / 16);
            ASSERT_EQ(updateSimClock(t.game), expected) << "start " << k0 << " after " << e << " ticks";
            nextTick(t.platform);
        }
    }
}

TEST(SimClock, SimTimeRunsOnThroughMidnight) {
    TestGame t;
    setTick(t.platform, TICKS_PER_DAY - 100);
    startClock(t.game);
    int32_t last = updateSimClock(t.game);
    bool turned = false;
    for (int e = 1; e <= 400; ++e) {
        uint32_t before = t.platform.ticks();
        nextTick(t.platform);
        if (t.platform.ticks() < before) turned = true;
        int32_t now = updateSimClock(t.game);
        ASSERT_GE(now, last);
        ASSERT_LE(now, last + 1);
        last = now;
    }
    EXPECT_TRUE(turned);
    // 400 ticks are 25 units; the machine's count may run a few ticks past the
    // nominal end of the day before it turns, which the clock does not count.
    EXPECT_GE(last, 24);
    EXPECT_LE(last, 25);
}
