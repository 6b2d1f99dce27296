// The spread step on hand-painted 3 x 3 fixtures: which colours catch, when
// (delay table, wind bands, adjustments), in which colour, what they leave,
// the order of the random draws, burn-out, and the losses it causes.
#include <gtest/gtest.h>

#include <vector>

#include "fire_support.h"
#include "named_rows.h"
#include "platform/forwarding_platform.h"
#include "units/air_flight.h"
#include "units/path.h"
#include "units/sprites.h"

using namespace bw;
using namespace bw::test;

namespace {

constexpr int PX = 100, PY = 100;  // the burning point of the fixtures

int neighbourX(int j) { return PX + (j - 1) % 3 - 1; }
int neighbourY(int j) { return PY + (j - 1) / 3 - 1; }

struct ThresholdCase {
    const char* name;
    int fireSpeed, windDirection, windSpeed;
    uint8_t colour;
    int position;                  // 1..9 in scan order
    std::vector<uint32_t> script;  // random values for each step
    int firstTime;                 // SimTime of ignition; -1: never (up to burn-out)
    uint8_t fireColour, burnOut;
    uint8_t pendingAfter;          // pendingBurnOutColour after a step
    int drawsPerStep;
    uint16_t toneHz;               // a tone played on ignition, 0 for none
};

const ThresholdCase THRESHOLD_CASES[] = {
    // NORMAL speed, wind from S: N is the head neighbour (delay 7).
    {"head band 30-39, a -1", 7, 1, 35, GREEN, 2, {0}, 4, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head band 30-39, a 0", 7, 1, 35, GREEN, 2, {1}, 5, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head below 20 knots, a -1", 7, 1, 10, GREEN, 2, {0}, 6, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head below 20 knots, a 0", 7, 1, 10, GREEN, 2, {1}, 7, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head band 20-29", 7, 1, 25, GREEN, 2, {1}, 6, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head band 40-49", 7, 1, 45, GREEN, 2, {1}, 4, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head band 50-99", 7, 1, 55, GREEN, 2, {0}, 2, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    // The edges of the wind bands: 19/20, 29/30, 39/40, 49/50 knots.
    {"head at 19 knots", 7, 1, 19, GREEN, 2, {1}, 7, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head at 20 knots", 7, 1, 20, GREEN, 2, {1}, 6, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head at 29 knots", 7, 1, 29, GREEN, 2, {1}, 6, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head at 30 knots", 7, 1, 30, GREEN, 2, {1}, 5, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head at 39 knots", 7, 1, 39, GREEN, 2, {1}, 5, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head at 40 knots", 7, 1, 40, GREEN, 2, {1}, 4, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head at 49 knots", 7, 1, 49, GREEN, 2, {1}, 4, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head at 50 knots", 7, 1, 50, GREEN, 2, {1}, 3, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"head at 60 knots", 7, 1, 60, GREEN, 2, {1}, 3, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"beside the head", 7, 1, 35, GREEN, 3, {1, 0}, 8, LIGHTRED, LIGHTGRAY, LIGHTGRAY, 2, 0},
    {"beside the head, one in ten", 7, 1, 35, GREEN, 1, {0, 3}, 6, LIGHTRED, LIGHTGRAY, LIGHTGRAY, 2, 0},
    // SLOW: no delay equals 7, so nothing is a head and the wind band is unused.
    {"slow, downwind", 8, 1, 35, GREEN, 2, {1, 0}, 8, LIGHTRED, LIGHTGRAY, LIGHTGRAY, 2, 0},
    {"slow, downwind, one in ten", 8, 1, 35, GREEN, 2, {0, 3}, 6, LIGHTRED, LIGHTGRAY, LIGHTGRAY, 2, 0},
    // FAST: the delay-7 neighbours are the two beside the downwind one.
    {"fast, NW is a head", 6, 1, 35, GREEN, 1, {1}, 5, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"fast, NE is a head", 6, 1, 35, GREEN, 3, {0}, 4, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"fast, N is not", 6, 1, 35, GREEN, 2, {1, 0}, 6, LIGHTRED, LIGHTGRAY, LIGHTGRAY, 2, 0},
    {"fast, N is not, one in ten", 6, 1, 35, GREEN, 2, {1, 3}, 5, LIGHTRED, LIGHTGRAY, LIGHTGRAY, 2, 0},
    // Each wind direction's head neighbour.
    {"wind from SE", 7, 0, 10, GREEN, 1, {0}, 6, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"wind from SW", 7, 2, 10, GREEN, 3, {0}, 6, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"wind from W", 7, 3, 10, CYAN, 6, {1}, 7, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"wind from NW", 7, 4, 10, RED, 9, {0}, 6, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 1000},
    {"wind from N", 7, 5, 10, GREEN, 8, {0}, 6, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"wind from NE", 7, 6, 10, LIGHTCYAN, 7, {1}, 7, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 1000},
    {"wind from E", 7, 7, 10, GREEN, 4, {0}, 6, YELLOW, LIGHTGRAY, LIGHTGRAY, 1, 0},
    {"upwind needs the last visit and a -2", 7, 1, 10, GREEN, 8, {0, 3}, 9, LIGHTRED, LIGHTGRAY, LIGHTGRAY, 2, 0},
    {"upwind with a -1 never", 7, 1, 10, GREEN, 8, {0, 0}, -1, 0, 0, LIGHTGRAY, 2, 0},
    // Roads and edge lines need wind.
    {"road below 20 knots", 7, 1, 19, WHITE, 2, {}, -1, 0, 0, DARKGRAY, 0, 0},
    {"road at 20 knots", 7, 1, 20, WHITE, 2, {}, 7, YELLOW, BLACK, BLACK, 0, 0},
    {"road off the head at 20 knots", 7, 1, 20, WHITE, 4, {0}, -1, 0, 0, BLACK, 1, 0},
    {"edge line below 40 knots", 7, 1, 39, LIGHTBLUE, 2, {}, -1, 0, 0, DARKGRAY, 0, 0},
    {"edge line at 40 knots", 7, 1, 40, LIGHTBLUE, 2, {}, 6, YELLOW, BLUE, BLUE, 0, 0},
    // Structures and fast fuel.
    {"structure block upwind", 7, 1, 35, BROWN, 8, {0}, 9, LIGHTRED, LIGHTMAGENTA, LIGHTMAGENTA, 1, 0},
    {"structure block upwind, one in ten", 7, 1, 35, BROWN, 8, {3}, 8, LIGHTRED, LIGHTMAGENTA, LIGHTMAGENTA, 1, 0},
    {"structure centre", 7, 1, 10, MAGENTA, 1, {0}, 6, LIGHTRED, LIGHTMAGENTA, LIGHTMAGENTA, 1, 80},
    {"fast fuel, a -2", 7, 1, 10, LIGHTGREEN, 4, {0, 0}, 9, LIGHTRED, DARKGRAY, DARKGRAY, 2, 0},
    {"fast fuel, a -1", 7, 1, 10, LIGHTGREEN, 4, {1, 0}, -1, 0, 0, DARKGRAY, 2, 0},
    {"fast fuel, a -2, one in ten", 7, 1, 10, LIGHTGREEN, 4, {0, 3}, 8, LIGHTRED, DARKGRAY, DARKGRAY, 2, 0},
    // Colours that never catch, in the strongest wind.
    {"BLACK", 7, 1, 60, BLACK, 2, {}, -1, 0, 0, DARKGRAY, 0, 0},
    {"BLUE", 7, 1, 60, BLUE, 2, {}, -1, 0, 0, DARKGRAY, 0, 0},
    {"LIGHTGRAY", 7, 1, 60, LIGHTGRAY, 2, {}, -1, 0, 0, DARKGRAY, 0, 0},
    {"DARKGRAY", 7, 1, 60, DARKGRAY, 2, {}, -1, 0, 0, DARKGRAY, 0, 0},
    {"LIGHTRED", 7, 1, 60, LIGHTRED, 2, {}, -1, 0, 0, DARKGRAY, 0, 0},
    {"LIGHTMAGENTA", 7, 1, 60, LIGHTMAGENTA, 2, {}, -1, 0, 0, DARKGRAY, 0, 0},
    {"YELLOW", 7, 1, 60, YELLOW, 2, {}, -1, 0, 0, DARKGRAY, 0, 0},
};

}  // namespace

namespace {
class Threshold : public ::testing::TestWithParam<ThresholdCase> {};
TEST_P(Threshold, EachColourCatchesAtItsThresholdInItsColourAndBurnsOutInItsColour) {
    const ThresholdCase& c = GetParam();
    SCOPED_TRACE(c.name);
    TestGame t;
    Game& g = t.game;
    resetFire(g, c.windDirection, c.windSpeed, c.fireSpeed);
    const int nx = neighbourX(c.position), ny = neighbourY(c.position);
    t.paint(nx, ny, c.colour);
    ASSERT_EQ(startFireAt(g, PX, PY), 1);
    t.platform.clearTones();

    int caught = -1;
    for (int time = 0; time <= BURN_OUT_AGE; ++time) {
        advanceToSimTime(t, time);
        g.rng.script(c.script.data(), c.script.size());
        uint64_t before = g.rng.draws();
        spreadFromPoint(g, 1);
        // Once burning, the neighbour is a colour that draws nothing.
        uint64_t draws = caught < 0 ? static_cast<uint64_t>(c.drawsPerStep) : 0;
        EXPECT_EQ(g.rng.draws() - before, draws) << "time " << time;
        EXPECT_EQ(t.s.spread.lastSpreadTime, time);
        if (caught < 0 && t.px(nx, ny) != c.colour) {
            caught = time;
            EXPECT_EQ(t.px(nx, ny), c.fireColour);
        }
    }
    g.rng.clearScript();
    EXPECT_EQ(caught, c.firstTime);
    EXPECT_EQ(t.s.spread.pendingBurnOutColour, c.pendingAfter);
    // The point itself burns out at t0 + 9 whatever its neighbours did.
    EXPECT_EQ(g.fire.slot[1].row, FREE_SLOT);
    EXPECT_EQ(t.px(PX, PY), DARKGRAY);
    if (c.firstTime < 0) {
        EXPECT_EQ(t.px(nx, ny), c.colour);
        EXPECT_EQ(t.s.spread.acresOnFire, 0);
        EXPECT_TRUE(t.platform.tones().empty());
        return;
    }
    ASSERT_EQ(t.s.spread.acresOnFire, 1);
    EXPECT_EQ(t.s.spread.acresBurned, 2);
    EXPECT_EQ(t.s.status.structuresLost, c.colour == MAGENTA ? 1 : 0);
    if (c.toneHz != 0) {
        ASSERT_EQ(t.platform.tones().size(), 1u);
        const ToneRecord& tone = t.platform.tones()[0];
        EXPECT_EQ(tone.hz, c.toneHz);
        EXPECT_EQ(tone.endUs - tone.startUs, 20000u);
    } else {
        EXPECT_TRUE(t.platform.tones().empty());
    }
    // The new point (slot 2: slot 1 was busy when it caught) burns out in
    // its class's colour.
    const FirePoint& added = g.fire.slot[2];
    ASSERT_EQ(added.column, nx);
    ASSERT_EQ(added.row, ny);
    EXPECT_EQ(added.ignitionTime, c.firstTime);
    advanceToSimTime(t, added.ignitionTime + BURN_OUT_AGE);
    spreadFromPoint(g, 2);
    EXPECT_EQ(t.px(nx, ny), c.burnOut);
    EXPECT_EQ(t.s.spread.acresOnFire, 0);
}
INSTANTIATE_TEST_SUITE_P(Spread, Threshold, ::testing::ValuesIn(THRESHOLD_CASES), testrows::byName);
}  // namespace

// Per neighbour in scan order: the class draw, then the one-in-ten draw for a
// neighbour off the head. Scripted values land on the neighbours they were
// meant for only if the order is exactly that.
TEST(Spread, RandomDrawsFollowScanOrderAndSeveralNeighboursCatchInOneStep) {
    TestGame t;
    Game& g = t.game;
    resetFire(g, 1, 10, 7);
    t.fill(PX - 1, PY - 1, PX + 1, PY + 1, GREEN);
    startFireAt(g, PX, PY);
    advanceToSimTime(t, 7);
    const uint32_t script[] = {
        0, 5,  // NW: a -1, threshold 7: catches
        1,     // N, the head: a 0, threshold 7: catches
        1, 3,  // NE: a 0, one in ten, threshold 7: catches
        0, 3,  // W: threshold 9: not yet
        1, 0,  // E
        0, 0,  // SW
        0, 0,  // S
        0, 0,  // SE
    };
    g.rng.script(script, std::size(script));
    spreadFromPoint(g, 1);
    EXPECT_EQ(g.rng.scriptRemaining(), 0u);
    EXPECT_EQ(g.rng.draws(), std::size(script));
    const uint8_t expected[9] = {LIGHTRED, YELLOW, LIGHTRED, GREEN, LIGHTRED, GREEN, GREEN, GREEN, GREEN};
    for (int j = 1; j <= 9; ++j) EXPECT_EQ(t.px(neighbourX(j), neighbourY(j)), expected[j - 1]) << "position " << j;
    // New points take the lowest free slots in scan order.
    EXPECT_EQ(g.fire.slot[2].column, PX - 1);
    EXPECT_EQ(g.fire.slot[3].column, PX);
    EXPECT_EQ(g.fire.slot[4].column, PX + 1);
    EXPECT_EQ(t.s.spread.acresOnFire, 4);
}

TEST(Spread, APointIgnitedAt50IsRetiredByTheFirstStepReading59) {
    TestGame t;
    Game& g = t.game;
    resetFire(g);
    advanceToSimTime(t, 50);
    t.s.spread.pendingBurnOutColour = LIGHTGRAY;
    startFireAt(g, PX, PY);
    advanceToSimTime(t, 58);
    spreadFromPoint(g, 1);
    EXPECT_EQ(g.fire.slot[1].row, PY);
    EXPECT_EQ(t.px(PX, PY), LIGHTRED);
    advanceToSimTime(t, 59);
    spreadFromPoint(g, 1);
    EXPECT_EQ(g.fire.slot[1].row, FREE_SLOT);
    EXPECT_EQ(t.px(PX, PY), LIGHTGRAY);
    EXPECT_EQ(t.s.spread.acresOnFire, 0);
    EXPECT_EQ(findFreeSlot(g), 1);
}

// With the fire out nothing at all happens; a free slot lets the wind drift
// in AUTO (one draw, which here veers it) and does nothing else; in MANUAL
// not even that.
namespace {

struct FireOutOrAFreeSlotLeavesEverythingButTheDriftAsItWasRow {
    const char* name;
    bool fireOut, windAuto;
    uint64_t draws;
    int directionAfter;
};
const FireOutOrAFreeSlotLeavesEverythingButTheDriftAsItWasRow
    FireOutOrAFreeSlotLeavesEverythingButTheDriftAsItWasRows[] = {
        {"fire out", true, true, 0, 2},
        {"free slot, AUTO", false, true, 1, 3},
        {"free slot, MANUAL", false, false, 0, 2},
};
class FireOutOrAFreeSlotLeavesEverythingButTheDriftAsItWas
    : public ::testing::TestWithParam<FireOutOrAFreeSlotLeavesEverythingButTheDriftAsItWasRow> {};
TEST_P(FireOutOrAFreeSlotLeavesEverythingButTheDriftAsItWas, Row) {
    const FireOutOrAFreeSlotLeavesEverythingButTheDriftAsItWasRow& c = GetParam();
    TestGame t;
    Game& g = t.game;
    resetFire(g, 2, 10);
    t.s.wind.windAuto = c.windAuto;
    t.fill(PX - 1, PY - 1, PX + 1, PY + 1, GREEN);
    startFireAt(g, PX, PY);
    int slot = 1;
    if (c.fireOut)
        t.s.spread.fireOut = true;
    else
        slot = 2;  // a free slot
    advanceToSimTime(t, 8);
    t.s.spread.lastSpreadTime = 1234;
    uint64_t version = t.sf.version();
    const uint32_t veer[] = {100};  // the drift's draw that veers the wind
    g.rng.script(veer, 1);
    const uint64_t before = g.rng.draws();
    spreadFromPoint(g, slot);
    g.rng.clearScript();
    EXPECT_EQ(t.s.spread.lastSpreadTime, 1234);
    EXPECT_EQ(t.sf.version(), version);
    EXPECT_EQ(t.s.spread.acresOnFire, 1);
    EXPECT_EQ(g.rng.draws() - before, c.draws);
    EXPECT_EQ(t.s.wind.windDirection, c.directionAfter);
}
INSTANTIATE_TEST_SUITE_P(Spread, FireOutOrAFreeSlotLeavesEverythingButTheDriftAsItWas,
                         ::testing::ValuesIn(FireOutOrAFreeSlotLeavesEverythingButTheDriftAsItWasRows),
                         testrows::byName);

}  // namespace

// A unit standing with its CYAN centre next to the fire is lost when that
// pixel catches: its sprite gives way to the ground saved under it and the
// rising sweep plays.
TEST(Spread, AUnitIsDestroyedWhenItsCentrePixelCatches) {
    for (int u : {1, 5}) {
        SCOPED_TRACE(u);
        TestGame t;
        Game& g = t.game;
        resetFire(g, 3, 50, 7);  // wind from W: the pixel east of the point is the head
        t.fill(0, 20, 639, 349, GREEN);
        placeUnitsAtHome(g);
        const int ux = g.units[u].position.x, uy = g.units[u].position.y;
        ASSERT_EQ(t.px(ux, uy), CYAN);
        startFireAt(g, ux - 1, uy);  // on the sprite, beside its centre
        t.platform.clearTones();
        advanceToSimTime(t, 1);
        spreadFromPoint(g, 1);
        EXPECT_FALSE(g.units[u].destroyed);
        advanceToSimTime(t, 3);  // threshold 7 + (-1 or 0) - 4
        spreadFromPoint(g, 1);
        EXPECT_TRUE(g.units[u].destroyed);
        EXPECT_TRUE(g.units[u].stopRequested);
        // The sprite is replaced by the ground saved under it, and that ground
        // keeps the fire that caught there: the start and the centre burn.
        EXPECT_TRUE(groundOrFireOnly(t, ux - 5, uy - 4, ux + 5, uy + 4, GREEN));
        EXPECT_EQ(t.px(ux - 1, uy), LIGHTRED);
        EXPECT_EQ(t.px(ux, uy), YELLOW);
        const auto hz = t.toneHz();
        ASSERT_EQ(hz.size(), 101u);
        for (int i = 0; i <= 100; ++i) EXPECT_EQ(hz[i], 3000 + i);
        for (int other = 1; other <= UNIT_COUNT; ++other)
            if (other != u) {
                EXPECT_FALSE(g.units[other].destroyed) << other;
            }
    }
}

TEST(Spread, AnAirUnitInFlightShowsNoCentreMarkAndIsNotHarmed) {
    TestGame t;
    Game& g = t.game;
    resetFire(g, 3, 50, 7);
    t.fill(0, 20, 639, 349, GREEN);
    Unit& air = g.units[5];
    air.flying = true;
    air.flightLeg = 0;
    air.position = {300, 200};
    startFireAt(g, 299, 200);
    advanceToSimTime(t, 3);
    spreadFromPoint(g, 1);
    EXPECT_EQ(t.px(300, 200), YELLOW);  // the pixel under it burns
    EXPECT_FALSE(air.destroyed);
    EXPECT_FALSE(air.stopRequested);
    EXPECT_TRUE(t.platform.tones().empty());
}

// Two units stand on one pixel and the CYAN there catches: every unit there
// whose own sprite has that mark is lost, the crew hidden under the one drawn
// too, but not an aircraft in flight beneath it (the flying look has none).
namespace {
struct OnTheMarkRow {
    const char* name;
    int under;  // the other unit on the pixel
    bool lost;
};
const OnTheMarkRow ON_THE_MARK_ROWS[] = {{"an aircraft in flight", 5, false}, {"a crew hidden under another", 2, true}};
class OnTheMark : public ::testing::TestWithParam<OnTheMarkRow> {};
TEST_P(OnTheMark, EveryUnitOnTheCaughtMarkIsLostButAnAircraftInFlight) {
    const OnTheMarkRow& c = GetParam();
    TestGame t;
    Game& g = t.game;
    resetFire(g, 3, 50, 7);  // wind from W: the pixel east of the point is the head
    t.fill(0, 20, 639, 349, GREEN);
    placeUnitsAtHome(g);
    Unit& under = g.units[c.under];
    if (c.under == 5) {
        makeFlyingSprite(g, 5);
        under.flying = true;
        under.flightLeg = 0;
    }
    moveUnitTo(g, c.under, 300, 200);
    // Crew 1 comes onto the same pixel: during a prompt the aircraft
    // stays drawn beneath it; outside one the crew passed over is hidden.
    g.s.shell.choosingDestination = c.under == 5;
    moveUnitTo(g, 1, 300, 200);
    ASSERT_EQ(t.px(300, 200), CYAN);
    ASSERT_EQ(under.spriteHidden, c.under == 2);
    startFireAt(g, 299, 200);
    advanceToSimTime(t, 3);
    spreadFromPoint(g, 1);
    EXPECT_TRUE(g.units[1].destroyed);
    EXPECT_EQ(under.destroyed, c.lost);
}
INSTANTIATE_TEST_SUITE_P(Spread, OnTheMark, ::testing::ValuesIn(ON_THE_MARK_ROWS), testrows::byName);
}  // namespace

// A machine without a live count, whose count moves on by one unit of
// SimTime at each reading up to the `movingReads`-th (the answers a demo
// gives may move so), and then stands.
struct MovingCount : ForwardingPlatform {
    HeadlessPlatform& headless;
    int reads = 0, movingReads = 1 << 30;
    explicit MovingCount(HeadlessPlatform& p) : ForwardingPlatform(p, TickReads::Asked), headless(p) {}
    uint32_t ticks() override {
        if (++reads <= movingReads)
            for (int i = 0; i < 16; ++i) nextTick(headless);
        return headless.ticks();
    }
};

namespace {

struct EveryReadingOfAStepTakesTheCountAsItIsThenRow {
    const char* name;
    uint8_t north;  // the head neighbour, wind from S
    int reads;      // in the step: nine positions, and one per ignition
    int moving;     // of them, those at which the count moves on
};
const EveryReadingOfAStepTakesTheCountAsItIsThenRow EveryReadingOfAStepTakesTheCountAsItIsThenRows[] = {
    {"nothing catches", BLACK, 9, 9},
    {"the head catches", GREEN, 10, 10},
    {"the count stands from the ignition's reading on", GREEN, 10, 3},
};
class EveryReadingOfAStepTakesTheCountAsItIsThen
    : public ::testing::TestWithParam<EveryReadingOfAStepTakesTheCountAsItIsThenRow> {};
TEST_P(EveryReadingOfAStepTakesTheCountAsItIsThen, Row) {
    const EveryReadingOfAStepTakesTheCountAsItIsThenRow& c = GetParam();
    HeadlessPlatform inner(10 * 3600.0);
    MovingCount machine(inner);
    auto owned = std::make_unique<Game>(machine);
    Game& g = *owned;
    resetFire(g, 1, 10, 7);
    g.surface.putpixel(PX, PY - 1, c.north);
    const int slot = startFireAt(g, PX, PY);
    for (int i = 0; i < 10; ++i) updateSimClock(g);  // old enough for the head to catch
    const int32_t before = updateSimClock(g);
    const int readsBefore = machine.reads;
    machine.movingReads = readsBefore + c.moving;
    spreadFromPoint(g, slot);
    EXPECT_EQ(machine.reads - readsBefore, c.reads);
    EXPECT_EQ(g.s.spread.lastSpreadTime, before + c.moving);
    if (c.north == GREEN) {
        // Read after the positions NW and N: the third reading of the step.
        const FirePoint& head = g.fire.slot[slot + 1];
        ASSERT_EQ(head.row, PY - 1);
        EXPECT_EQ(head.ignitionTime, before + 3);
    }
}
INSTANTIATE_TEST_SUITE_P(Spread, EveryReadingOfAStepTakesTheCountAsItIsThen,
                         ::testing::ValuesIn(EveryReadingOfAStepTakesTheCountAsItIsThenRows), testrows::byName);

}  // namespace
