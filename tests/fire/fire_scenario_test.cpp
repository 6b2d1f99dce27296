// Whole fires on hand-painted fuel, run tick by tick on the virtual clock (one
// tick per 1 ms pass, as the main loop makes them): the wind shapes the fire,
// barriers hold or are crossed by their colour classes, the clock's turns do
// not freeze it, and a full table still burns out to FIRE OUT.
#include <gtest/gtest.h>

#include <string>

#include "fire_support.h"
#include "map/terrain.h"
#include "named_rows.h"

using namespace bw;
using namespace bw::test;

namespace {

constexpr long MAX_TICKS = 3000000;  // 50 virtual minutes: far beyond any fixture here

bool isBurning(uint8_t c) { return c == LIGHTRED || c == YELLOW; }

// Runs ticks until the status line reports the fire out; every tick the
// acres on fire must equal the active slots. Returns false on running out.
bool runUntilFireOut(TestGame& t) {
    for (long i = 0; i < MAX_TICKS; ++i) {
        fireTick(t);
        if (t.s.spread.acresOnFire != t.game.fire.activeCount) {
            ADD_FAILURE() << "acresOnFire " << t.s.spread.acresOnFire << " active " << t.game.fire.activeCount;
            return false;
        }
        if (t.s.spread.fireOut) return true;
    }
    return false;
}

}  // namespace

TEST(WholeFire, RunsFurtherDownwindThanUpwindIn20GameMinutes) {
    TestGame t;
    Game& g = t.game;
    g.rng.seed(2024);
    resetFire(g, 3, 30, 7);  // wind from W at 30 knots: the fire runs east
    t.fill(100, 100, 299, 199, GREEN);
    const int x0 = 200, y0 = 150;
    startFireAt(g, x0, y0);
    while (gameMinutes(t.s) < 20) fireTick(t);
    int east = 0, west = 0;
    for (int y = 100; y <= 199; ++y)
        for (int x = 100; x <= 299; ++x) {
            if (t.px(x, y) == GREEN) continue;
            if (x > x0) east = std::max(east, x - x0);
            if (x < x0) west = std::max(west, x0 - x);
        }
    EXPECT_GE(east, 3);
    EXPECT_GE(east, 2 * west) << "east " << east << " west " << west;
    EXPECT_GT(t.s.spread.acresBurned, 3);
}

// A fuel strip with a barrier across the whole of it, downwind of the fire.
namespace {

struct BarriersHoldOrAreCrossedByTheirColourClassRow {
    const char* name;
    uint8_t colour;
    int width;
    int windSpeed;
    bool crossed;
    uint8_t burntBarrier;  // colour a crossed barrier pixel is left in
};
const BarriersHoldOrAreCrossedByTheirColourClassRow BarriersHoldOrAreCrossedByTheirColourClassRows[] = {
    {"fire line", LIGHTGRAY, 1, 35, false, 0},
    {"road at 10 knots", WHITE, 1, 10, false, 0},
    {"road at 25 knots", WHITE, 1, 25, true, BLACK},
    {"edge line at 30 knots", LIGHTBLUE, 1, 30, false, 0},
    {"edge line at 45 knots", LIGHTBLUE, 1, 45, true, BLUE},
    {"lake shore at 60 knots", BLUE, 3, 60, false, 0},
};
class BarriersHoldOrAreCrossedByTheirColourClass
    : public ::testing::TestWithParam<BarriersHoldOrAreCrossedByTheirColourClassRow> {};
TEST_P(BarriersHoldOrAreCrossedByTheirColourClass, Row) {
    const BarriersHoldOrAreCrossedByTheirColourClassRow& c = GetParam();
    TestGame t;
    Game& g = t.game;
    g.rng.seed(99);
    resetFire(g, 3, c.windSpeed, 7);
    t.fill(100, 100, 179, 139, GREEN);
    const int bx = 116;
    t.fill(bx, 100, bx + c.width - 1, 139, c.colour);
    startFireAt(g, 110, 120);
    ASSERT_TRUE(runUntilFireOut(t));
    EXPECT_EQ(countWhere(t.sf, 100, 100, 179, 139, isBurning), 0);
    // The fire reached the barrier.
    EXPECT_GT(countWhere(t.sf, bx - 1, 100, bx - 1, 139, [](uint8_t px) { return px == LIGHTGRAY; }), 0);
    int beyondBurnt = countWhere(t.sf, bx + c.width, 100, 179, 139, [](uint8_t px) { return px != GREEN; });
    if (c.crossed) {
        EXPECT_GT(beyondBurnt, 100);
        EXPECT_GT(countWhere(t.sf, bx, 100, bx, 139, [](uint8_t px) { return px != WHITE && px != LIGHTBLUE; }), 0);
        for (int y = 100; y <= 139; ++y) {
            uint8_t px = t.px(bx, y);
            EXPECT_TRUE(px == c.colour || px == c.burntBarrier) << y;
        }
    } else {
        EXPECT_EQ(beyondBurnt, 0);
        for (int y = 100; y <= 139; ++y)
            for (int x = bx; x < bx + c.width; ++x) ASSERT_EQ(t.px(x, y), c.colour) << x << "," << y;
    }
}
INSTANTIATE_TEST_SUITE_P(WholeFire, BarriersHoldOrAreCrossedByTheirColourClass,
                         ::testing::ValuesIn(BarriersHoldOrAreCrossedByTheirColourClassRows), testrows::byName);

}  // namespace

TEST(WholeFire, GoesAroundALakeButNeverIntoIt) {
    TestGame t;
    Game& g = t.game;
    g.rng.seed(7);
    resetFire(g, 3, 40, 7);
    t.fill(100, 100, 199, 159, GREEN);
    t.fill(120, 120, 134, 139, BLUE);
    startFireAt(g, 110, 130);
    ASSERT_TRUE(runUntilFireOut(t));
    EXPECT_EQ(countWhere(t.sf, 120, 120, 134, 139, [](uint8_t px) { return px != BLUE; }), 0);
    // Beyond the lake, in its lee, the fuel burned all the same.
    EXPECT_GT(countWhere(t.sf, 140, 120, 160, 139, [](uint8_t px) { return px == LIGHTGRAY; }), 200);
}

// The tick count's low word turns every hour and the whole count turns at
// midnight; a fire burning across either turn keeps spreading and burns out.
namespace {

struct KeepsSpreadingAndBurnsOutAcrossTheClockTurnsRow {
    const char* name;
    uint32_t startTick;
    uint32_t turnMask;  // the part of the count that turns back
};
const KeepsSpreadingAndBurnsOutAcrossTheClockTurnsRow KeepsSpreadingAndBurnsOutAcrossTheClockTurnsRows[] = {
    {"hourly turn of the low word", 9 * 65536 - 16 * 12, 0xFFFF},
    {"midnight", TICKS_PER_DAY - 16 * 12, 0xFFFFFFFF},
};
class KeepsSpreadingAndBurnsOutAcrossTheClockTurns
    : public ::testing::TestWithParam<KeepsSpreadingAndBurnsOutAcrossTheClockTurnsRow> {};
TEST_P(KeepsSpreadingAndBurnsOutAcrossTheClockTurns, Row) {
    const KeepsSpreadingAndBurnsOutAcrossTheClockTurnsRow& c = GetParam();
    TestGame t;
    Game& g = t.game;
    g.rng.seed(5);
    setTick(t.platform, c.startTick);
    resetFire(g, 3, 30, 7);
    t.fill(100, 100, 159, 129, GREEN);
    startFireAt(g, 105, 115);
    // Run past the turn, then note what burns at that moment.
    uint32_t last = t.platform.ticks();
    while ((t.platform.ticks() & c.turnMask) >= (last & c.turnMask)) {
        last = t.platform.ticks();
        fireTick(t);
    }
    int32_t timeAtTurn = updateSimClock(g);
    int burnedAtTurn = t.s.spread.acresBurned;
    EXPECT_GT(t.s.spread.acresOnFire, 0);
    EXPECT_GE(timeAtTurn, 11);
    ASSERT_TRUE(runUntilFireOut(t));
    EXPECT_GT(t.s.spread.acresBurned, burnedAtTurn + 500);
    EXPECT_EQ(countWhere(t.sf, 100, 100, 159, 129, isBurning), 0);
    EXPECT_GT(t.s.spread.lastSpreadTime, timeAtTurn);
}
INSTANTIATE_TEST_SUITE_P(WholeFire, KeepsSpreadingAndBurnsOutAcrossTheClockTurns,
                         ::testing::ValuesIn(KeepsSpreadingAndBurnsOutAcrossTheClockTurnsRows), testrows::byName);

}  // namespace

TEST(WholeFire, AFullTableOverwritesNothingAndStillBurnsOutToFireOut) {
    TestGame t;
    Game& g = t.game;
    g.rng.seed(11);
    resetFire(g, 1, 10, 7);
    t.fill(200, 100, 339, 219, GREEN);
    // 100 x 80 burning pixels fill all 8000 slots.
    for (int y = 120; y < 200; ++y)
        for (int x = 220; x < 320; ++x) startFireAt(g, x, y);
    ASSERT_EQ(t.s.spread.acresOnFire, MAX_FIRE_POINTS);
    ASSERT_EQ(findFreeSlot(g), 0);

    // Aged out, the point in the top-left corner would ignite its N neighbour
    // (the head) at once, but there is no slot: the neighbour waits, and the
    // last slot keeps its own point.
    advanceToSimTime(t, BURN_OUT_AGE);
    spreadFromPoint(g, 1);
    EXPECT_EQ(t.px(220, 119), GREEN);
    EXPECT_EQ(t.px(220, 120), DARKGRAY);
    EXPECT_EQ(g.fire.slot[MAX_FIRE_POINTS].column, 319);
    EXPECT_EQ(g.fire.slot[MAX_FIRE_POINTS].row, 199);
    EXPECT_EQ(t.px(319, 199), LIGHTRED);
    EXPECT_EQ(t.s.spread.acresOnFire, MAX_FIRE_POINTS - 1);
    EXPECT_EQ(t.s.spread.acresBurned, MAX_FIRE_POINTS);

    t.s.spread.currentFirePoint = 1;
    ASSERT_TRUE(runUntilFireOut(t));
    EXPECT_EQ(t.s.spread.acresOnFire, 0);
    EXPECT_EQ(g.fire.activeCount, 0);
    EXPECT_GT(t.s.spread.acresBurned, MAX_FIRE_POINTS + 1000);  // the surrounding fuel caught later
    EXPECT_EQ(countWhere(t.sf, 200, 100, 339, 219, isBurning), 0);
    EXPECT_TRUE(showsText(t.sf, 2, 2, "    FIRE OUT", DARKGRAY, YELLOW));
    EXPECT_EQ(t.px(120, 5), YELLOW);
}

// A fire on the shipped map, wind from W at 15 knots: it burns east of its
// start further than west, never turns water, roads or edge lines into
// anything else, burns out, and the status line ends with FIRE OUT.
TEST(WholeFire, OnTheShippedMapStopsWhereTheColoursSayAndBurnsOut) {
    const std::string mapPath = std::string(BURNWATCH_SOURCE_DIR) + "/fmap.dat";
    TestGame t;
    Game& g = t.game;
    g.mapPath = mapPath.c_str();
    ASSERT_EQ(loadTerrainMap(g), MapLoad::Drawn);
    g.rng.seed(31);
    resetFire(g, 3, 15, 7);
    // The GREEN pixel nearest the middle of the map.
    int x0 = -1, y0 = -1;
    for (int r = 0; r < 150 && x0 < 0; ++r)
        for (int dy = -r; dy <= r && x0 < 0; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (t.px(360 + dx, 180 + dy) == GREEN) {
                    x0 = 360 + dx, y0 = 180 + dy;
                    break;
                }
    ASSERT_GE(x0, 0);
    static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) before[y][x] = t.px(x, y);
    startFireAt(g, x0, y0);
    for (long i = 0; i < 40000000 && !t.s.spread.fireOut; ++i) fireTick(t);
    ASSERT_TRUE(t.s.spread.fireOut);
    EXPECT_GT(t.s.spread.acresBurned, 200);
    int east = 0, west = 0, burning = 0;
    for (int y = 11; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            uint8_t was = before[y][x], now = t.px(x, y);
            burning += isBurning(now) ? 1 : 0;
            if (was == BLUE || was == WHITE || was == LIGHTBLUE || was == LIGHTGRAY) {
                ASSERT_EQ(now, was) << x << "," << y;
            }
            if (was != now && now == LIGHTGRAY) {
                east = std::max(east, x - x0);
                west = std::max(west, x0 - x);
            }
        }
    EXPECT_EQ(burning, 0);
    EXPECT_GT(east, west);
    EXPECT_TRUE(showsText(t.sf, 2, 2, "    FIRE OUT", DARKGRAY, YELLOW));
}
