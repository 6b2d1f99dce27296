// Air units: the panel and its ENTER box, the run clicks, the flight with its
// three legs, the borate trail over each kind of ground, landing and the
// parked and flying looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "click_rows.h"
#include "fire_support.h"
#include "map/colour_classes.h"
#include "named_rows.h"
#include "screen_checks.h"
#include "test_support.h"
#include "ui/widgets.h"
#include "shell/game_loop.h"
#include "shell_fixture.h"
#include "units/air_flight.h"
#include "units/air_panel.h"
#include "units/path.h"
#include "units/sprites.h"

using namespace bw;
using bw::test::TestGame;
using bw::test::countColour;
using bw::test::countShown;
using bw::test::readText;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The L of three pixels that a step leaves at each position of a run.
PixelSet trailOf(const std::vector<std::pair<int, int>>& positions) {
    PixelSet set;
    for (auto [x, y] : positions) {
        set.insert({x, y});
        set.insert({x + 1, y});
        set.insert({x, y + 1});
    }
    return set;
}

PixelSet pixelsOf(const Surface& sf, int colour) {
    PixelSet set;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (sf.getpixel(x, y) == colour) set.insert({x, y});
    return set;
}

// A running game on an all-GREEN map with every unit at home.
struct AirGame : TestGame {
    Unit& air1 = game.units[5];
    Unit& air2 = game.units[6];

    AirGame() {
        fill(0, 0, 639, 349, GREEN);
        placeUnitsAtHome(game);
        s.shell.running = true;
        s.shell.simStarted = true;
    }

    // One change of the air clock and the movement step that follows it
    // (whatever else has refreshed the clock from the tick count meanwhile).
    void step() {
        s.spread.airClock = static_cast<uint16_t>(s.pacing.lastAirClock + 1);
        moveAirUnits(game);
    }
    template <class Pred>
    int stepUntil(Pred pred, int maxSteps = 2000) {
        int n = 0;
        while (!pred() && n < maxSteps) {
            step();
            ++n;
        }
        return n;
    }

    // What the order does once the run's end is clicked: the flying look,
    // then the outbound leg from the airport.
    void takeOff(int u, int sx, int sy, int ex, int ey) {
        Unit& unit = game.units[u];
        unit.runStart = {static_cast<int16_t>(sx), static_cast<int16_t>(sy)};
        unit.runEnd = {static_cast<int16_t>(ex), static_cast<int16_t>(ey)};
        unit.flightLeg = 0;
        makeFlyingSprite(game, u);
        unit.flying = true;
        planPath(game.units[u], UNIT_HOMES[u].x, UNIT_HOMES[u].y, sx, sy);
    }

    // Flies the outbound leg; returns the number of steps of the run itself.
    int flyRun(int u) {
        Unit& unit = game.units[u];
        stepUntil([&] { return unit.flightLeg >= 1; });
        EXPECT_EQ(unit.flightLeg, 1);
        return stepUntil([&] { return unit.flightLeg >= 2; });
    }
    void land(int u) {
        Unit& unit = game.units[u];
        stepUntil([&] { return !unit.flying; });
        ASSERT_FALSE(unit.flying);
    }
};

// ---------------------------------------------------------------------------
// Flight and borate

struct TrailCase {
    const char* name;
    int dx, dy;         // direction of the run, one pixel per step
    int length;         // steps from runStart to runEnd
    uint8_t bombTime;
    int painted;        // positions that get borate
};

const TrailCase TRAIL_CASES[] = {
    {"horizontal SHORT", 1, 0, 100, 45, 22},  {"horizontal NORMAL", 1, 0, 100, 65, 32},
    {"horizontal LONG", 1, 0, 100, 85, 42},   {"vertical SHORT", 0, 1, 100, 45, 14},
    {"vertical NORMAL", 0, 1, 100, 65, 21},   {"vertical LONG", 0, 1, 100, 85, 28},
    {"diagonal SHORT", 1, 1, 60, 45, 8},      {"diagonal NORMAL", 1, 1, 60, 65, 12},
    {"diagonal LONG", 1, 1, 60, 85, 16},      {"leftward NORMAL", -1, 0, 100, 65, 32},
    {"upward LONG", 0, -1, 100, 85, 28},      {"up-left NORMAL", -1, -1, 60, 65, 12},
};
class Trail : public ::testing::TestWithParam<TrailCase> {};
TEST_P(Trail, LengthFollowsBombTimeAndDirection) {
    const TrailCase& c = GetParam();
    AirGame t;
    t.s.options.bombTime = c.bombTime;
    const int sx = 330, sy = 190;
    t.takeOff(5, sx, sy, sx + c.dx * c.length, sy + c.dy * c.length);
    t.flyRun(5);
    t.land(5);
    std::vector<std::pair<int, int>> positions;
    for (int k = 0; k < c.painted; ++k) positions.push_back({sx + c.dx * k, sy + c.dy * k});
    // Exactly the expected trail and nothing else: the outbound and
    // homebound legs lay nothing.
    EXPECT_EQ(pixelsOf(t.sf, BORATE_COLOUR), trailOf(positions));
}
INSTANTIATE_TEST_SUITE_P(AirFlight, Trail, ::testing::ValuesIn(TRAIL_CASES), testrows::byName);

// A second run from the same airport carries a whole load again: the count
// of borate laid starts anew at each run, so its trail is as long as the
// first one's (NORMAL load, 100 pixels east: borate on 32 positions).
TEST(AirFlight, ASecondRunFromTheSameAirportLaysAWholeLoadAgain) {
    AirGame t;
    t.s.options.fuelTime = 0;  // ready again at once on landing
    std::vector<std::pair<int, int>> first, second;
    for (int k = 0; k < 32; ++k) {
        first.push_back({300 + k, 100});
        second.push_back({300 + k, 250});
    }
    t.takeOff(5, 300, 100, 400, 100);
    t.flyRun(5);
    t.land(5);
    ASSERT_EQ(pixelsOf(t.sf, BORATE_COLOUR), trailOf(first));
    t.takeOff(5, 300, 250, 400, 250);
    t.flyRun(5);
    t.land(5);
    PixelSet both = trailOf(first);
    both.merge(trailOf(second));
    EXPECT_EQ(pixelsOf(t.sf, BORATE_COLOUR), both);
}

struct HundredPixelRunRow {
    const char* name;
    uint8_t bombTime;
    int steps;
};
const HundredPixelRunRow HUNDRED_PIXEL_RUN_ROWS[] = {{"NORMAL load 65", 65, 33}, {"LONG load 85", 85, 43}};
class HundredPixelRun : public ::testing::TestWithParam<HundredPixelRunRow> {};
TEST_P(HundredPixelRun, EndsWhenTheLoadIsSpentAndTurnsHome) {
    const HundredPixelRunRow& c = GetParam();
    AirGame t;
    t.s.options.bombTime = c.bombTime;
    t.takeOff(5, 300, 200, 400, 200);
    int steps = t.flyRun(5);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(t.air1.borateUsed, 2 * c.steps);
    // The homebound leg starts where the load ran out.
    EXPECT_EQ(t.air1.position, (Point16{static_cast<int16_t>(300 + c.steps), 200}));
    EXPECT_EQ(t.air1.destination, (Point16{102, 309}));
    EXPECT_TRUE(t.air1.xIncreasing == false && t.air1.yIncreasing == true);
    // The sprite stands there: its flying body, not the map, is drawn.
    EXPECT_EQ(t.px(300 + c.steps - 4, 200), BLUE);
    EXPECT_EQ(t.px(300 + c.steps + 5, 200), DARKGRAY);
    // Borate at runStart and every later place left with load remaining.
    t.land(5);
    std::vector<std::pair<int, int>> positions;
    for (int k = 0; k < c.steps - 1; ++k) positions.push_back({300 + k, 200});
    EXPECT_EQ(pixelsOf(t.sf, BORATE_COLOUR), trailOf(positions));
}
INSTANTIATE_TEST_SUITE_P(AirFlight, HundredPixelRun, ::testing::ValuesIn(HUNDRED_PIXEL_RUN_ROWS), testrows::byName);

// A shallow slanted run: x is the major axis and y steps every fifth step.
// Each y pixel counts 3 and each x pixel 2, so the NORMAL load of 65 is spent
// after 25 steps (25 x 2 + 5 x 3), borate laid at the 24 positions before.
TEST(AirFlight, AShallowSlantedRunCountsThreeForEachPixelInY) {
    AirGame t;
    t.s.options.bombTime = 65;
    t.takeOff(5, 300, 200, 400, 220);
    EXPECT_EQ(t.flyRun(5), 25);
    EXPECT_EQ(t.air1.borateUsed, 65);
    t.land(5);
    // The last L laid is that of the 24th position, x 323.
    int east = 0;
    for (const auto& [x, y] : pixelsOf(t.sf, BORATE_COLOUR)) east = std::max(east, x);
    EXPECT_EQ(east, 324);
}

struct LoadRow {
    const char* name;
    uint8_t bombTime;
};
const LoadRow LOAD_ROWS[] = {{"SHORT load 45", 45}, {"NORMAL load 65", 65}, {"LONG load 85", 85}};
class ShortRun : public ::testing::TestWithParam<LoadRow> {};
TEST_P(ShortRun, EndsOnRunEndWithBorateOverTheTwentyPositionsBeforeIt) {
    const uint8_t bombTime = GetParam().bombTime;
    AirGame t;
    t.s.options.bombTime = bombTime;
    t.takeOff(5, 300, 200, 320, 200);
    // The arrival test completes the leg one pixel short of runEnd; the
    // settling move puts the unit on runEnd and lays the last L.
    EXPECT_EQ(t.flyRun(5), 19);
    EXPECT_EQ(t.air1.position, (Point16{320, 200}));
    EXPECT_EQ(t.air1.borateUsed, 38);
    t.land(5);
    std::vector<std::pair<int, int>> positions;
    for (int k = 0; k < 20; ++k) positions.push_back({300 + k, 200});
    EXPECT_EQ(pixelsOf(t.sf, BORATE_COLOUR), trailOf(positions));
}
INSTANTIATE_TEST_SUITE_P(AirFlight, ShortRun, ::testing::ValuesIn(LOAD_ROWS), testrows::byName);

TEST(AirFlight, BorateTakesTheColourOfWhatItCovers) {
    // A horizontal run over a strip of every kind of ground, three rows high
    // so that both rows of the trail cross the same kind.
    struct Ground {
        uint8_t colour;
        uint8_t painted;
    } grounds[] = {
        {WHITE, BLACK},          {BLACK, BLACK},        {BLUE, BLUE},
        {LIGHTBLUE, BLUE},       {LIGHTGRAY, BORATE_COLOUR}, {DARKGRAY, BORATE_COLOUR},
        {LIGHTRED, BORATE_COLOUR}, {YELLOW, BORATE_COLOUR}, {GREEN, BORATE_COLOUR},
        {LIGHTGREEN, BORATE_COLOUR}, {BROWN, BORATE_COLOUR},
    };
    AirGame t;
    t.s.options.bombTime = 85;  // 42 positions: 300..341
    int x = 300;
    for (const Ground& g : grounds) {
        t.fill(x, 199, x + 2, 202, g.colour);
        x += 3;
    }
    t.takeOff(5, 300, 200, 400, 200);
    t.flyRun(5);
    t.land(5);
    x = 300;
    for (const Ground& g : grounds) {
        SCOPED_TRACE(static_cast<int>(g.colour));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t.px(x + i, 200), g.painted);
            EXPECT_EQ(t.px(x + i, 201), g.painted);
            EXPECT_EQ(t.px(x + i, 199), g.colour);  // rows outside the trail untouched
            EXPECT_EQ(t.px(x + i, 202), g.colour);
        }
        x += 3;
    }
}

TEST(AirFlight, OneStepPerChangeOfTheAirClock) {
    AirGame t;
    t.takeOff(5, 300, 200, 400, 200);
    t.s.pacing.lastAirClock = t.s.spread.airClock = 7;
    const Point16 before = t.air1.position;
    for (int i = 0; i < 5; ++i) moveAirUnits(t.game);
    EXPECT_EQ(t.air1.position, before);
    t.s.spread.airClock = 9;  // two changes late: still a single step
    moveAirUnits(t.game);
    moveAirUnits(t.game);
    EXPECT_EQ(t.air1.stepPoint.x, before.x + 1);
    EXPECT_EQ(t.s.pacing.lastAirClock, 9);
}

TEST(AirFlight, BothUnitsFlyInTheSameStepAndLandAtTheirOwnAirports) {
    AirGame t;
    t.s.options.fuelTime = 15;
    t.takeOff(5, 300, 200, 340, 200);
    t.takeOff(6, 450, 100, 450, 140);
    t.step();
    EXPECT_NE(t.air1.position, (Point16{102, 309}));
    EXPECT_NE(t.air2.position, (Point16{362, 42}));
    t.land(5);
    t.land(6);
    for (int u : {5, 6}) {
        SCOPED_TRACE(u);
        const Unit& unit = t.game.units[u];
        EXPECT_EQ(unit.flightLeg, 3);
        EXPECT_EQ(unit.refuelMinutes, 15);
        EXPECT_EQ(unit.position, (Point16{UNIT_HOMES[u].x, UNIT_HOMES[u].y}));
        // The parked look is back, its CYAN mark on the airport.
        EXPECT_EQ(t.px(UNIT_HOMES[u].x, UNIT_HOMES[u].y), UNIT_MARK_COLOUR);
        EXPECT_EQ(t.px(UNIT_HOMES[u].x - 5, UNIT_HOMES[u].y - 4), LIGHTCYAN);
        // The refuelling look of the button: a CYAN face.
        EXPECT_EQ(t.px(12 + 30, (u == 5 ? 103 : 125) + 4), CYAN);
    }
    // Nothing of the flights is left on the map but the two trails.
    EXPECT_EQ(countColour(t.sf, 87, 11, 639, 349, BLUE), 0);
    EXPECT_EQ(countColour(t.sf, 87, 11, 639, 349, DARKGRAY), 0);
}

TEST(AirFlight, LandingWithNoFuelTimeIsReadyAtOnceWithTheNormalButton) {
    AirGame t;
    t.s.options.fuelTime = 0;
    // The normal look the reset draws.
    drawBevelButton(t.game.surface, 12, 103, LIGHTCYAN, RED, "AIR  1");
    t.takeOff(5, 300, 200, 320, 200);
    t.land(5);
    EXPECT_EQ(t.air1.refuelMinutes, 0);
    EXPECT_EQ(t.px(42, 107), LIGHTCYAN);
    // Ready again: ENTER is taken.
    t.s.shell.selectedPanel = Panel::Air, t.s.shell.selectedUnit = 5;
    t.s.shell.clickX = 40;
    t.s.shell.clickY = 230;
    EXPECT_TRUE(takeFirstRow(t.game, AIR_PANEL_ROWS));
}

TEST(AirFlight, LegsOfLengthZeroEndAtTheirNextStep) {
    // Run start on the airport's own centre, run end on the run start, and a
    // run that ends on the airport: every leg is accepted and the unit lands.
    AirGame t;
    t.takeOff(5, 102, 309, 102, 309);
    EXPECT_EQ(t.air1.stepRatio, 0.0);
    int steps = t.stepUntil([&] { return !t.air1.flying; }, 10);
    EXPECT_FALSE(t.air1.flying);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(t.air1.position, (Point16{102, 309}));
    EXPECT_EQ(t.px(102, 309), UNIT_MARK_COLOUR);
}

TEST(AirFlight, TakeOffGivesTheFlyingLookOverTheAirport) {
    AirGame t;
    makeFlyingSprite(t.game, 6);
    const int hx = 362, hy = 42;
    EXPECT_EQ(t.px(hx - 5, hy - 4), DARKGRAY);
    EXPECT_EQ(t.px(hx + 5, hy + 4), DARKGRAY);
    EXPECT_EQ(t.px(hx - 4, hy), BLUE);
    EXPECT_GT(countColour(t.sf, hx - 3, hy - 3, hx + 4, hy + 4, LIGHTRED), 0);
    // No CYAN mark: the fire cannot take an aircraft in flight.
    EXPECT_EQ(countColour(t.sf, hx - 5, hy - 4, hx + 5, hy + 4, CYAN), 0);
    // The saved ground is the airport's: flying off restores it.
    t.game.units[6].flightLeg = 0;
    t.game.units[6].flying = true;
    planPath(t.game.units[6], hx, hy, 450, 42);
    for (int i = 0; i < 20; ++i) t.step();
    EXPECT_EQ(countColour(t.sf, hx - 5, hy - 4, hx + 5, hy + 4, GREEN), 11 * 9);
}

// ---------------------------------------------------------------------------
// The run clicks

// A game on the fixture map, running after one fire was started by hand far
// from where the aircraft fly.
void startGameWithOneFire(TestGame& t) {
    bw::test::startOnFixtureMap(t);
    t.pass();
    bw::test::playOpening(t, {.fires = {{600, 40}}});
}

TEST(AirRunClicks, EnterThenStartAndEndClicksLaunchTheRunAndLeaveNoBandBehind) {
    TestGame t;
    startGameWithOneFire(t);
    t.click(rowPoint(MAIN_BUTTON_ROWS, "AIR 1"));
    ASSERT_EQ(t.s.shell.selectedUnit, 5);
    bw::test::Picture before(t.sf);

    t.click(rowPoint(AIR_PANEL_ROWS, "ENTER"));
    EXPECT_TRUE(t.s.shell.choosingDestination);
    EXPECT_TRUE(t.s.shell.choosingRunStart);
    EXPECT_EQ(readText(t.sf, 2, 270, BLACK), "START");
    t.moveTo(200, 150);
    t.pass();  // the band follows the pointer
    EXPECT_GT(countShown(t.sf, 100, 150, 200, 309, LIGHTRED), 0);
    t.click(200, 150);
    EXPECT_EQ(t.game.units[5].runStart, (Point16{200, 150}));
    EXPECT_TRUE(t.s.shell.choosingDestination);
    EXPECT_FALSE(t.s.shell.choosingRunStart);
    EXPECT_FALSE(t.game.units[5].flying);
    EXPECT_EQ(readText(t.sf, 2, 270, BLACK), "END");
    t.moveTo(260, 120);
    t.pass();
    // The line from the airport to the run start stays, the band of the END
    // prompt starts at the run start: both over the map, not in it.
    EXPECT_TRUE(bw::test::showsWorldWithLines(t.sf, {{102, 309, 200, 150}, {200, 150, 260, 120}}));
    t.click(260, 120);

    const Unit& air = t.game.units[5];
    EXPECT_FALSE(t.s.shell.choosingDestination);
    EXPECT_TRUE(air.flying);
    EXPECT_EQ(air.runEnd, (Point16{260, 120}));
    EXPECT_EQ(t.game.mouse.xMax, 86);
    // The flying look: BLUE body, DARKGRAY border, LIGHTRED number, no mark.
    // (The tick of the same pass may already have moved it one pixel.)
    const Image& look = t.game.sprites[5].image;
    EXPECT_EQ(look.px[0][0], DARKGRAY);
    EXPECT_EQ(look.px[8][10], DARKGRAY);
    EXPECT_EQ(look.px[4][1], BLUE);
    int digit = 0, mark = 0;
    for (const auto& row : look.px)
        for (uint8_t c : row) digit += c == LIGHTRED, mark += c == CYAN;
    EXPECT_GT(digit, 0);
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(t.px(air.position.x - 4, air.position.y), BLUE);
    // Both yellow lines are gone from the map: away from the aircraft and the
    // fire, it is as it was before ENTER.
    int changed = 0;
    for (int y = 11; y < 349; ++y)
        for (int x = 87; x < 560; ++x) {
            bool airport = x >= 92 && x <= 112 && y >= 300 && y <= 318;
            if (!airport && t.px(x, y) != before.px[y][x]) ++changed;
        }
    EXPECT_EQ(changed, 0);

    // The flight: out, the run, home; ready to fly again after refuelling.
    ASSERT_TRUE(t.runUntil([&] { return !air.flying; }, 400000));
    EXPECT_EQ(air.flightLeg, 3);
    EXPECT_EQ(air.refuelMinutes > 0, t.s.options.fuelTime > 0);
    EXPECT_EQ(t.px(102, 309), UNIT_MARK_COLOUR);
    EXPECT_EQ(t.px(200, 150), BORATE_COLOUR);
    EXPECT_GT(countColour(t.sf, 195, 115, 265, 155, BORATE_COLOUR), 30);
    ASSERT_TRUE(t.runUntil([&] { return air.refuelMinutes == 0; }, 4000000));
    EXPECT_EQ(t.px(42, 107), LIGHTCYAN);
    t.click(rowPoint(AIR_PANEL_ROWS, "ENTER"));  // ENTER again
    EXPECT_TRUE(t.s.shell.choosingDestination);
}

// STOP in the middle of a run leaves the aircraft where it is; RESUME goes
// on with the run from there, and it lays the same trail as a run never
// stopped.
struct ResumeRow {
    const char* name;
    bool stopHalfway;
};
const ResumeRow RESUME_ROWS[] = {{"stopped halfway", true}, {"never stopped", false}};
class ResumedRun : public ::testing::TestWithParam<ResumeRow> {};
TEST_P(ResumedRun, ContinuesARunStoppedHalfway) {
    const bool stopHalfway = GetParam().stopHalfway;
    TestGame t;
    startGameWithOneFire(t);
    t.click(rowPoint(MAIN_BUTTON_ROWS, "AIR 1"));
    t.click(rowPoint(AIR_PANEL_ROWS, "ENTER"));
    t.click(150, 260);
    t.click(250, 260);
    const Unit& air = t.game.units[5];
    ASSERT_TRUE(air.flying);
    ASSERT_TRUE(t.runUntil([&] { return air.flightLeg == 1 && air.position.x >= 165; }, 400000));
    if (stopHalfway) {
        t.click(rowPoint(MAIN_BUTTON_ROWS, "STOP"));
        ASSERT_EQ(t.s.shell.selectedPanel, Panel::Stop);
        const Point16 stoppedAt = air.position;
        t.passes(5000);
        EXPECT_EQ(air.position, stoppedAt);
        t.click(rowPoint(STOP_PANEL_ROWS, "RESUME"));
        ASSERT_TRUE(t.s.shell.running);
        ASSERT_TRUE(t.runUntil([&] { return !(air.position == stoppedAt); }, 100000));
        EXPECT_LE(std::abs(air.position.x - stoppedAt.x), 1);  // one step on from where it stood
        EXPECT_EQ(air.flightLeg, 1);
    }
    ASSERT_TRUE(t.runUntil([&] { return !air.flying; }, 400000));
    std::vector<std::pair<int, int>> positions;
    for (int k = 0; k < 32; ++k) positions.push_back({150 + k, 260});
    EXPECT_EQ(pixelsOf(t.sf, BORATE_COLOUR), trailOf(positions));
}
INSTANTIATE_TEST_SUITE_P(AirRunClicks, ResumedRun, ::testing::ValuesIn(RESUME_ROWS), testrows::byName);

// ---------------------------------------------------------------------------
// The panel and the ENTER box

TEST(AirPanel, DrawsNothingUnlessItsPanelIsShown) {
    AirGame t;
    t.s.shell.selectedPanel = Panel::Air, t.s.shell.selectedUnit = 6;
    uint64_t version = t.sf.version();
    t.platform.clearTones();
    showAirPanel(t.game, 5);
    EXPECT_EQ(t.sf.version(), version);
    EXPECT_TRUE(t.platform.tones().empty());
    showAirPanel(t.game, 6);
    EXPECT_NE(t.sf.version(), version);
    EXPECT_EQ(t.toneHz(), (std::vector<uint16_t>{300}));
}

struct PanelCase {
    const char* name;
    int u;
    bool flying, destroyed;
    uint8_t leg;
    uint16_t refuel;
    std::vector<std::pair<int, std::string>> lines;  // DARKGRAY lines at x 2
};

const PanelCase PANEL_CASES[] = {
    {"ready", 5, false, false, 3, 0,
     {{240, "  START"}, {250, "  SECTOR"}, {260, "  OF"}, {270, "  BORATE"}, {280, "  BOMBING"}, {290, "  RUN"}}},
    {"outbound", 5, true, false, 0, 0,
     {{225, "PROCEEDING"}, {235, "TO SECTOR"}, {245, "300-200"}, {255, "FOR BORATE"}, {265, "BOMBING"}, {275, "RUN"}}},
    {"bombing", 6, true, false, 1, 0, {{222, "COMMENCING"}, {232, "BOMB RUN"}}},
    {"homebound AIR 2", 6, true, false, 2, 0,
     {{222, "RETURNING"}, {232, "TO AIRPORT"}, {242, "AT SECTOR"}, {252, "362-42"}}},
    {"homebound AIR 1", 5, true, false, 2, 0,
     {{222, "RETURNING"}, {232, "TO AIRPORT"}, {242, "AT SECTOR"}, {252, "102-309"}}},
    {"refuelling", 5, false, false, 3, 12,
     {{222, "REFUELING"}, {232, "READY TO"}, {242, "GO IN 12"}, {252, "MINUTES"}}},
    {"lost", 6, false, true, 3, 7, {}},
};

void showCase(AirGame& t, const PanelCase& c) {
    Unit& unit = t.game.units[c.u];
    unit.flying = c.flying;
    unit.destroyed = c.destroyed;
    unit.flightLeg = c.leg;
    unit.refuelMinutes = c.refuel;
    unit.runStart = {300, 200};
    t.s.shell.selectedPanel = unitPanel(c.u), t.s.shell.selectedUnit = static_cast<uint8_t>(c.u);
    showAirPanel(t.game, c.u);
}

class AirPanelState : public ::testing::TestWithParam<PanelCase> {};

TEST_P(AirPanelState, OnlyTheReadyStateOffersTheEnterBox) {
    const PanelCase& c = GetParam();
    AirGame t;
    showCase(t, c);
    EXPECT_EQ(t.px(0, 212), LIGHTGRAY);
    EXPECT_EQ(t.px(86, 326), LIGHTGRAY);
    EXPECT_EQ(t.px(80, 320), LIGHTCYAN);
    bool ready = c.name == std::string("ready");
    EXPECT_EQ(t.px(60, 227) == LIGHTGREEN, ready);
    EXPECT_EQ(t.px(0, 225) == DARKGRAY, ready);
}

TEST_P(AirPanelState, TextsOfEveryDisplayState) {
    const PanelCase& c = GetParam();
    AirGame t;
    showCase(t, c);
    EXPECT_EQ(readText(t.sf, 2, 214, RED), "AIR CREW " + std::to_string(c.u - 4));
    for (const auto& [y, text] : c.lines) EXPECT_EQ(readText(t.sf, 2, y, DARKGRAY), text) << "line " << y;
    // Exactly those lines: no other DARKGRAY text in the panel body.
    int expected = 0;
    for (const auto& [y, text] : c.lines)
        expected += countColour(t.sf, 2, y, 2 + 8 * static_cast<int>(text.size()) - 1, y + 7, DARKGRAY);
    int boxOutline = c.name == std::string("ready") ? 2 * 87 + 2 * 11 : 0;
    EXPECT_EQ(countColour(t.sf, 0, 222, 86, 325, DARKGRAY), expected + boxOutline);
    if (c.name == std::string("ready")) {
        EXPECT_EQ(readText(t.sf, 4, 228, RED), "  ENTER");
    }
}

INSTANTIATE_TEST_SUITE_P(AirPanel, AirPanelState, ::testing::ValuesIn(PANEL_CASES), testrows::byName);

struct EnterRow {
    const char* name;
    bool flying, destroyed, running;
    uint16_t refuel;
    int x, y;
    bool taken;
};
const EnterRow ENTER_ROWS[] = {
    {"ready", false, false, true, 0, 40, 230, true},
    {"top-left corner", false, false, true, 0, 1, 225, true},
    {"bottom-right corner", false, false, true, 0, 81, 236, true},
    {"left of the box", false, false, true, 0, 0, 230, false},
    {"below the box", false, false, true, 0, 40, 237, false},
    {"flying", true, false, true, 0, 40, 230, false},
    {"refuelling", false, false, true, 3, 40, 230, false},
    {"lost", false, true, true, 0, 40, 230, false},
    {"stopped", false, false, false, 0, 40, 230, false},
};
class EnterBox : public ::testing::TestWithParam<EnterRow> {};
TEST_P(EnterBox, IsTakenOnlyFromAReadyUnitWhileRunning) {
    const EnterRow& c = GetParam();
    AirGame t;
    Unit& unit = t.air2;
    unit.flying = c.flying;
    unit.destroyed = c.destroyed;
    unit.refuelMinutes = c.refuel;
    t.s.shell.running = c.running;
    t.s.shell.selectedPanel = Panel::Air, t.s.shell.selectedUnit = 6;
    t.s.shell.clickX = static_cast<int16_t>(c.x);
    t.s.shell.clickY = static_cast<int16_t>(c.y);
    t.platform.clearTones();
    EXPECT_EQ(takeFirstRow(t.game, AIR_PANEL_ROWS), c.taken);
    EXPECT_EQ(t.s.shell.choosingRunStart, c.taken);
    EXPECT_EQ(t.platform.tones().empty(), !c.taken);
}
INSTANTIATE_TEST_SUITE_P(AirPanel, EnterBox, ::testing::ValuesIn(ENTER_ROWS), testrows::byName);

TEST(AirPanel, ACrewsPanelHasNoEnterBox) {
    AirGame t;
    t.s.shell.selectedPanel = Panel::Crew, t.s.shell.selectedUnit = 2;
    t.s.shell.clickX = 40;
    t.s.shell.clickY = 230;
    EXPECT_FALSE(takeFirstRow(t.game, AIR_PANEL_ROWS));
}

TEST(AirPanel, PanelFollowsTheFlightFromTakeOffToRefuelling) {
    AirGame t;
    t.s.shell.selectedPanel = Panel::Air, t.s.shell.selectedUnit = 5;
    t.s.options.fuelTime = 30;
    t.takeOff(5, 300, 200, 330, 200);
    // Each leg redraws the panel with its click cue: outbound, bombing,
    // homebound, then refuelling on landing.
    t.platform.clearTones();
    t.flyRun(5);
    t.land(5);
    EXPECT_EQ(t.toneHz(), (std::vector<uint16_t>{300, 300, 300}));
    EXPECT_EQ(t.px(60, 227), LIGHTCYAN);  // no ENTER while refuelling
    EXPECT_EQ(readText(t.sf, 2, 222, DARKGRAY), "REFUELING");
    EXPECT_EQ(readText(t.sf, 2, 242, DARKGRAY), "GO IN 30");
}

// ---------------------------------------------------------------------------
// Refuelling and the fire

// One redraw of the status line: one game minute.
void gameMinute(AirGame& t) {
    ++t.s.spread.lastSpreadTime;
    updateStatusLine(t.game);
}

TEST(AirRefuelling, CountdownShowsOneAMinuteBeforeReadyAndNeverLeavesZero) {
    AirGame t;
    bw::test::resetFire(t.game);
    t.s.spread.acresOnFire = 5;
    t.s.spread.fireOut = false;
    t.s.shell.selectedPanel = Panel::Air, t.s.shell.selectedUnit = 5;
    t.s.options.fuelTime = 15;
    t.takeOff(5, 300, 200, 330, 200);
    t.flyRun(5);
    t.land(5);
    ASSERT_EQ(t.air1.refuelMinutes, 15);
    for (int minute = 1; minute <= 14; ++minute) gameMinute(t);
    EXPECT_EQ(t.air1.refuelMinutes, 1);
    EXPECT_EQ(t.px(42, 107), CYAN);  // still the refuelling look
    t.s.shell.clickX = 40;
    t.s.shell.clickY = 230;
    EXPECT_FALSE(takeFirstRow(t.game, AIR_PANEL_ROWS));
    EXPECT_EQ(readText(t.sf, 2, 222, DARKGRAY), "REFUELING");
    EXPECT_EQ(readText(t.sf, 2, 242, DARKGRAY), "GO IN 1");
    gameMinute(t);
    EXPECT_EQ(t.air1.refuelMinutes, 0);
    // Ready: the whole panel is drawn again, the 0 does not stay.
    EXPECT_EQ(t.px(42, 107), LIGHTCYAN);
    EXPECT_EQ(t.px(60, 227), LIGHTGREEN);
    EXPECT_EQ(readText(t.sf, 2, 240, DARKGRAY), "  START");
    EXPECT_EQ(countColour(t.sf, 1, 238, 85, 239, DARKGRAY), 0);
    EXPECT_TRUE(takeFirstRow(t.game, AIR_PANEL_ROWS));
}

TEST(AirRefuelling, ParkedAircraftIsLostToTheFireAndTakesNoMoreOrders) {
    AirGame t;
    bw::test::resetFire(t.game, 3, 50, 7);  // wind from the west
    t.s.shell.selectedPanel = Panel::Air, t.s.shell.selectedUnit = 6;
    t.s.options.fuelTime = 30;
    t.takeOff(6, 450, 100, 470, 100);
    t.flyRun(6);
    t.land(6);
    ASSERT_EQ(t.px(362, 42), UNIT_MARK_COLOUR);
    // A fire on the parked sprite, beside its centre.
    bw::test::startFireAt(t.game, 361, 42);
    for (int time = 1; time <= 20 && !t.air2.destroyed; ++time) {
        bw::test::advanceToSimTime(t, time);
        spreadFromPoint(t.game, 1);
    }
    ASSERT_TRUE(t.air2.destroyed);
    // The panel shows the loss: no ENTER box, no refuelling lines.
    EXPECT_NE(t.px(60, 227), LIGHTGREEN);
    EXPECT_EQ(readText(t.sf, 2, 214, RED), "AIR CREW 2");
    EXPECT_EQ(countColour(t.sf, 1, 222, 85, 325, DARKGRAY), 0);
    EXPECT_EQ(readText(t.sf, 2, 225, YELLOW), "HAS BEEN");
    EXPECT_EQ(readText(t.sf, 2, 235, YELLOW), "DESTROYED");
    EXPECT_EQ(readText(t.sf, 2, 245, YELLOW), "BY FIRE!");
    // The countdown stops and ENTER is refused even at 0.
    uint16_t left = t.air2.refuelMinutes;
    gameMinute(t);
    EXPECT_EQ(t.air2.refuelMinutes, left);
    t.air2.refuelMinutes = 0;
    t.s.shell.clickX = 40;
    t.s.shell.clickY = 230;
    EXPECT_FALSE(takeFirstRow(t.game, AIR_PANEL_ROWS));
}

TEST(AirRefuelling, AircraftFlyingThroughTheFireIsUnharmed) {
    AirGame t;
    bw::test::resetFire(t.game, 0, 1, 7);
    // A burning block across the outbound leg.
    for (int x = 200; x <= 240; ++x)
        for (int y = 225; y <= 295; ++y) bw::test::startFireAt(t.game, x, y);
    bw::test::advanceToSimTime(t, 8);
    t.takeOff(5, 300, 200, 340, 200);
    // After every step every burning pixel tries its neighbours, the sprite's
    // own pixels among them while it is over the block.
    int stepsOverFire = 0;
    while (t.air1.flying && !t.air1.destroyed) {
        t.step();
        const Point16 p = t.air1.position;
        stepsOverFire += p.x >= 200 && p.x <= 240 && p.y >= 225 && p.y <= 295;
        for (int slot = 1; slot <= t.s.spread.highestFirePoint; ++slot) spreadFromPoint(t.game, slot);
    }
    EXPECT_GT(stepsOverFire, 20);
    EXPECT_FALSE(t.air1.destroyed);
    EXPECT_FALSE(t.air1.flying);
    EXPECT_EQ(t.px(102, 309), UNIT_MARK_COLOUR);
}

// A wind-driven fire in a strip of fuel closed by water runs east; a borate
// run laid across the strip ahead of it holds it there. Without the run the
// fire goes on past the same place.
TEST(AirScenario, BorateRunAcrossTheHeadOfAWindDrivenFireStopsIt) {
    for (bool bomb : {true, false}) {
        SCOPED_TRACE(bomb ? "with the run" : "without the run");
        AirGame t;
        t.fill(87, 11, 639, 349, BLUE);
        t.fill(140, 180, 600, 200, GREEN);
        placeUnitsAtHome(t.game);
        bw::test::resetFire(t.game, 3, 15, 6);  // from the west, fast fire
        t.s.options.bombTime = 85;
        t.s.options.airSpeed = 1;
        bw::test::startFireAt(t.game, 150, 190);
        t.s.shell.running = true;
        // A vertical run across the strip, 28 positions from y 176.
        if (bomb) t.takeOff(5, 300, 176, 300, 215);
        bool crossed = false;
        for (long pass = 0; pass < 2000000 && !t.s.spread.fireOut && !crossed; ++pass) {
            t.pass();
            crossed = t.px(320, 190) == LIGHTRED || t.px(320, 190) == YELLOW || t.px(320, 190) == LIGHTGRAY;
        }
        if (bomb) {
            EXPECT_TRUE(t.s.spread.fireOut);
            EXPECT_FALSE(crossed);
            // The fire reached the trail and burned up to it...
            EXPECT_EQ(t.px(298, 190), LIGHTGRAY);
            for (int y = 180; y <= 200; ++y) EXPECT_EQ(t.px(300, y), BORATE_COLOUR) << y;
            // ...and nothing east of it caught.
            EXPECT_EQ(countColour(t.sf, 302, 180, 600, 200, GREEN), 299 * 21);
            EXPECT_FALSE(t.air1.flying);
        } else {
            EXPECT_TRUE(crossed);
        }
    }
}

}  // namespace
