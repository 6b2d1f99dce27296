// A new simulation: its starting values, the main screen, the pointer held in
// the command panel, and a reset that finds no map.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "screen_checks.h"
#include "fire/fire_table.h"
#include "shell/dispatch.h"
#include "shell_fixture.h"
#include "ui/widgets.h"

using namespace bw;
using namespace bw::test;

namespace {

// A simulation played for a while: every field away from its start.
void dirtyState(Game& g) {
    SimState& s = g.s;
    s.shell.selectedPanel = Panel::Air, s.shell.selectedUnit = 5, s.shell.running = true, s.shell.simStarted = true, s.shell.exitConfirmed = true;
    s.shell.choosingDestination = true, s.shell.choosingRunStart = true, s.shell.readoutX = 300, s.shell.readoutY = 200;
    s.shell.exitPending = true, s.shell.newPending = true, s.shell.mapMissing = true, s.shell.selectedOption = 3;
    s.shell.request = ShellRequest::NewSimulation, s.shell.pointerX = 120, s.shell.pointerY = 130;
    s.shell.clickX = 140, s.shell.clickY = 150, s.shell.clickColour = GREEN;
    s.starts.firesPlaced = true, s.starts.firesToPlace = 3, s.starts.fireCount = 4, s.starts.markerCount = 2;
    s.wind.windAuto = false, s.wind.gustUpStep = 4, s.wind.gustDownStep = 3;
    s.wind.drawnWindDirection = 2, s.wind.drawnWindSpeed = 33;
    s.spread.pendingBurnOutColour = LIGHTGRAY, s.spread.currentFirePoint = 77, s.spread.highestFirePoint = 90;
    s.status.lastStatusTime = 55, s.pacing.lastCrewClock = 9, s.pacing.lastAirClock = 7, s.spread.fireOut = false;
    s.spread.acresOnFire = 12, s.spread.acresBurned = 340, s.status.structuresLost = 2;
    s.spread.simStartTime = 11, s.spread.clockStartTicks = 12, s.spread.clockLastTicks = 13, s.spread.clockElapsedTicks = 14;
    s.spread.lastSpreadTime = 15, s.spread.crewClock = 16, s.spread.airClock = 17;
    s.spread.clockReading = {18, 19, 20, 6, 1};
    s.spread.spreadDelays[3][4] = 99;
    s.status.gameDay = 3, s.status.gameHour = 4, s.status.gameMinute = 5;
    s.options = {8, 10, 3, 85, 30};
    for (int u = 1; u <= UNIT_COUNT; ++u) {
        Unit& unit = g.units[u];
        unit.roadDrive = 2, unit.active = unit.moving = unit.cuttingLine = unit.stopRequested = true;
        unit.stopOnRoad = unit.destroyed = unit.spriteHidden = unit.flying = true;
        unit.refuelMinutes = 12;
        for (bool& open : unit.roadOpen) open = true;
    }
}

// Every record of SimState, compared whole with its defaults after a new
// simulation; what stays is named with its reason.
TEST(Reset, EveryRecordIsBackToItsDefaultsSaveWhatIsKeptOnPurpose) {
    TestGame fresh;
    startOnFixtureMap(fresh);
    TestGame t;
    startOnFixtureMap(t);
    dirtyState(t.game);
    t.s.starts.fireStarts[2] = {300, 200}, t.s.starts.markers[1] = {310, 210};
    t.s.pacing.crewHalfStep = true;
    t.s.shell.mapReadFailed = true;
    startOnFixtureMap(t);
    // One name per record: a record added to SimState stops this line from
    // compiling until it is compared below.
    const auto& [shell, spread, status, wind, options, starts, pacing] = t.s;

    ShellState shellKept;
    // Kept: the stop panel clears NEW's and EXIT's questions whenever it is
    // shown, the options panel chooses no row whenever it is shown, the
    // pointer and the last click are written by the next pass before they are
    // read, a failed read has ended the program, and the dispatch takes its
    // request before it starts a new simulation.
    shellKept.exitPending = shellKept.newPending = true, shellKept.selectedOption = 3;
    shellKept.pointerX = 120, shellKept.pointerY = 130;
    shellKept.clickX = 140, shellKept.clickY = 150, shellKept.clickColour = GREEN;
    shellKept.request = ShellRequest::NewSimulation, shellKept.mapReadFailed = true;
    EXPECT_TRUE(shell == shellKept);

    SpreadState spreadKept;
    // From the tick count at the reset: the clock starts there.
    spreadKept.simStartTime = spread.simStartTime, spreadKept.clockStartTicks = spread.clockStartTicks;
    spreadKept.clockLastTicks = spread.clockLastTicks;
    EXPECT_EQ(spread.clockStartTicks, t.platform.ticks());
    // Kept: the fire writes its last reading and the crew and air clocks at
    // its first reading of the time, before they are read.
    spreadKept.lastSpreadTime = 15, spreadKept.crewClock = 16, spreadKept.airClock = 17;
    // Rebuilt: the delay table of the default fire speed, as a fresh game's.
    std::memcpy(spreadKept.spreadDelays, fresh.s.spread.spreadDelays, sizeof spreadKept.spreadDelays);
    EXPECT_TRUE(spread == spreadKept);
    EXPECT_NE(spread.spreadDelays[3][4], 99);

    EXPECT_TRUE(status == StatusClock{});
    EXPECT_TRUE(options == OptionSettings{});

    FireStarts startsKept;
    // Kept: MANUAL and RANDOM write the count and the points before they are
    // read, and no marker beyond markerCount is read.
    startsKept.fireCount = 4, startsKept.fireStarts[2] = {300, 200}, startsKept.markers[1] = {310, 210};
    EXPECT_TRUE(starts == startsKept);
    UnitPacing pacingKept;
    pacingKept.crewHalfStep = true;  // kept: the crews' half step runs on from the last simulation
    EXPECT_TRUE(pacing == pacingKept);
    WindState windDrawn;
    // Drawn: the starting wind, never E and never 60 knots.
    windDrawn.windDirection = wind.windDirection, windDrawn.windSpeed = wind.windSpeed;
    EXPECT_TRUE(wind == windDrawn);
    EXPECT_NE(wind.windDirection, 7);
    EXPECT_LT(wind.windSpeed, 60);
}

TEST(Reset, GivesEveryFieldItsStartingValue) {
    TestGame t;
    startOnFixtureMap(t);
    dirtyState(t.game);
    startOnFixtureMap(t);
    const SimState& s = t.s;
    EXPECT_FALSE(s.shell.mapMissing);
    EXPECT_EQ(s.shell.selectedPanel, Panel::Wind);
    EXPECT_EQ(s.shell.selectedUnit, NO_UNIT);
    EXPECT_FALSE(s.shell.running || s.shell.simStarted || s.shell.exitConfirmed || s.shell.choosingDestination || s.shell.choosingRunStart);
    EXPECT_EQ(s.shell.readoutX, 0);
    EXPECT_EQ(s.shell.readoutY, 0);
    EXPECT_FALSE(s.starts.firesPlaced);
    EXPECT_EQ(s.starts.firesToPlace, 0);
    EXPECT_EQ(s.starts.markerCount, 0);
    EXPECT_EQ(s.starts.fireCount, 4);  // kept: written when MANUAL or RANDOM is chosen
    EXPECT_TRUE(s.wind.windAuto);
    EXPECT_EQ(s.wind.gustUpStep, 1);
    EXPECT_EQ(s.wind.gustDownStep, 1);
    EXPECT_EQ(s.wind.drawnWindDirection, NO_DIRECTION_DRAWN);
    EXPECT_EQ(s.wind.drawnWindSpeed, 0);
    EXPECT_EQ(s.spread.pendingBurnOutColour, DARKGRAY);
    EXPECT_EQ(s.spread.currentFirePoint, 1);
    EXPECT_EQ(s.spread.highestFirePoint, 1);
    EXPECT_EQ(s.status.lastStatusTime, 0);
    EXPECT_EQ(s.pacing.lastCrewClock, 0);
    EXPECT_EQ(s.pacing.lastAirClock, 0);
    EXPECT_TRUE(s.spread.fireOut);
    EXPECT_EQ(s.spread.acresOnFire, 0);
    EXPECT_EQ(s.spread.acresBurned, 0);
    EXPECT_EQ(s.status.structuresLost, 0);
    EXPECT_EQ(s.options.crewSpeed, 8);
    EXPECT_EQ(s.options.airSpeed, 2);
    EXPECT_EQ(s.options.bombTime, 65);
    EXPECT_EQ(s.options.fuelTime, 15);
    for (int u = 1; u <= UNIT_COUNT; ++u) {
        const Unit& unit = t.game.units[u];
        EXPECT_EQ(unit.roadDrive, 0) << u;
        EXPECT_FALSE(unit.active || unit.moving || unit.cuttingLine || unit.stopRequested || unit.stopOnRoad ||
                     unit.destroyed || unit.spriteHidden)
            << u;
        EXPECT_EQ(unit.position, (Point16{UNIT_HOMES[u].x, UNIT_HOMES[u].y})) << u;
        if (isCrew(u)) {
            // At home only the road north is open.
            EXPECT_TRUE(unit.roadOpen[ROAD_NORTH]) << u;
            EXPECT_FALSE(unit.roadOpen[ROAD_SOUTH] || unit.roadOpen[ROAD_WEST] || unit.roadOpen[ROAD_EAST]) << u;
        }
    }
    for (int u = 5; u <= UNIT_COUNT; ++u) {
        EXPECT_FALSE(t.game.units[u].flying);
        EXPECT_EQ(t.game.units[u].refuelMinutes, 0);
    }
    // The pointer is visible again after the two hides.
    EXPECT_EQ(t.game.mouse.counter, 0);
}

TEST(Reset, StartingWindIsNeverEastNorSixtyKnotsAndVariesFromResetToReset) {
    TestGame t;
    std::set<int> directions, speeds;
    for (int i = 0; i < 400; ++i) {
        t.platform.setTimeOfDay(8 * 3600.0 + i * 0.01);  // several resets within one tick
        startOnFixtureMap(t);
        directions.insert(t.s.wind.windDirection);
        speeds.insert(t.s.wind.windSpeed);
    }
    EXPECT_EQ(*directions.begin(), 0);
    EXPECT_EQ(*directions.rbegin(), 6);
    EXPECT_EQ(directions.size(), 7u);
    EXPECT_GE(*speeds.begin(), 1);
    EXPECT_LE(*speeds.rbegin(), 59);
    EXPECT_GT(speeds.size(), 40u);
}

TEST(Reset, WindDrawsAreDirectionThenSpeed) {
    TestGame t;
    const uint32_t highest[] = {6, 58};
    t.game.rng.script(highest, 2);
    startOnFixtureMap(t);
    EXPECT_EQ(t.s.wind.windDirection, 6);
    EXPECT_EQ(t.s.wind.windSpeed, 59);
    const uint32_t lowest[] = {7, 59};  // taken modulo 7 and 59
    t.game.rng.script(lowest, 2);
    startOnFixtureMap(t);
    EXPECT_EQ(t.s.wind.windDirection, 0);
    EXPECT_EQ(t.s.wind.windSpeed, 1);
}

struct ButtonRow {
    int y, fill, text;
    const char* caption;
};

TEST(Reset, DrawsTheMainScreen) {
    TestGame t;
    startOnFixtureMap(t);
    // The nine buttons of the column, each a bevel around its face with its
    // caption: LIGHTGRAY edges, a WHITE upper and left rim, a DARKGRAY lower
    // and right rim.
    const ButtonRow buttons[] = {
        {15, RED, LIGHTCYAN, "CREW 1"},  {37, RED, LIGHTCYAN, "CREW 2"},  {59, RED, LIGHTCYAN, "CREW 3"},
        {81, RED, LIGHTCYAN, "CREW 4"},  {103, LIGHTCYAN, RED, "AIR  1"}, {125, LIGHTCYAN, RED, "AIR  2"},
        {147, WHITE, BLACK, " WIND"},    {169, YELLOW, BLACK, "OPTION"},  {190, LIGHTRED, BLACK, "START"},
    };
    for (const ButtonRow& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_TRUE(showsText(t.sf, 17, b.y + 6, b.caption, b.text, b.fill));
        EXPECT_TRUE(allColour(t.sf, 16, b.y + 4, 64, b.y + 5, b.fill));  // the face above the caption
        EXPECT_EQ(t.px(12, b.y), LIGHTGRAY);
        EXPECT_EQ(t.px(68, b.y + 18), LIGHTGRAY);
        EXPECT_EQ(t.px(30, b.y + 1), WHITE);
        EXPECT_EQ(t.px(13, b.y + 9), WHITE);
        EXPECT_EQ(t.px(30, b.y + 17), DARKGRAY);
        EXPECT_EQ(t.px(67, b.y + 9), DARKGRAY);
        EXPECT_EQ(t.px(15, b.y + 9), LIGHTGRAY);  // the face's outline
    }
    EXPECT_TRUE(showsText(t.sf, 12, 330, "SECTOR", YELLOW, GREEN));  // over the map
    // The title line's glyphs, over the map.
    Surface title;
    title.setcolor(LIGHTGREEN);
    title.outtextxy(102, 341, "BURNWATCH 1.1");
    int glyphs = 0;
    for (int y = 341; y <= 348; ++y)
        for (int x = 102; x < 102 + 13 * 8; ++x)
            if (title.getpixel(x, y) == LIGHTGREEN) {
                ++glyphs;
                ASSERT_EQ(t.px(x, y), LIGHTGREEN) << x << "-" << y;
            }
    EXPECT_GT(glyphs, 100);
    // The lower command area is plain blue.
    for (int y = 209; y <= 326; ++y)
        for (int x = 0; x <= 86; ++x) ASSERT_EQ(t.px(x, y), BLUE) << x << "-" << y;
    EXPECT_EQ(t.px(0, 208), GREEN);
    EXPECT_EQ(t.px(87, 250), GREEN);
}

TEST(Reset, DrawsTheCompassRose) {
    TestGame t;
    startOnFixtureMap(t);
    // The tall and the wide diamond, tips and centre; ground just outside.
    for (auto [x, y] : {std::pair{602, 287}, {602, 313}, {606, 300}, {598, 300}, {585, 300}, {619, 300},
                        {602, 300}, {602, 297}, {602, 303}})
        EXPECT_EQ(t.px(x, y), LIGHTGREEN) << x << "-" << y;
    for (auto [x, y] : {std::pair{610, 290}, {602, 324}, {608, 294}, {595, 306}, {612, 305}, {590, 296}})
        EXPECT_EQ(t.px(x, y), GREEN) << x << "-" << y;
}

TEST(Reset, PointerIsHeldInTheCommandPanelAndTheReadoutDrawsAtTheFirstPass) {
    TestGame t;
    startOnFixtureMap(t);
    const std::pair<int, int> tries[] = {{500, 20}, {0, 0}, {639, 349}, {40, 200}};
    const std::pair<int, int> held[] = {{86, 20}, {0, 10}, {86, 330}, {40, 200}};
    for (int i = 0; i < 4; ++i) {
        t.moveTo(tries[i].first, tries[i].second);
        t.pass();
        EXPECT_EQ(t.game.mouse.x, held[i].first);
        EXPECT_EQ(t.game.mouse.y, held[i].second);
        EXPECT_EQ(t.s.shell.readoutX, held[i].first);
        EXPECT_EQ(t.s.shell.readoutY, held[i].second);
    }
}

TEST(Reset, MissingMapRecordsItAndTouchesNothingElse) {
    TestGame t;
    startOnFixtureMap(t);
    dirtyState(t.game);
    t.game.mapPath = "/nonexistent/burnwatch/fmap.dat";
    SimState before = t.s;
    Unit unit3 = t.game.units[3];
    resetSimulation(t.game);
    EXPECT_TRUE(t.s.shell.mapMissing);
    // Field by field: everything but mapMissing is as it was.
    EXPECT_EQ(t.s.shell.selectedPanel, before.shell.selectedPanel);
    EXPECT_EQ(t.s.shell.running, before.shell.running);
    EXPECT_EQ(t.s.shell.simStarted, before.shell.simStarted);
    EXPECT_EQ(t.s.starts.firesToPlace, before.starts.firesToPlace);
    EXPECT_EQ(t.s.starts.firesPlaced, before.starts.firesPlaced);
    EXPECT_EQ(t.s.starts.markerCount, before.starts.markerCount);
    EXPECT_EQ(t.s.spread.fireOut, before.spread.fireOut);
    EXPECT_EQ(t.s.spread.acresBurned, before.spread.acresBurned);
    EXPECT_EQ(t.s.spread.currentFirePoint, before.spread.currentFirePoint);
    EXPECT_EQ(t.s.wind.windAuto, before.wind.windAuto);
    EXPECT_EQ(t.s.wind.windDirection, before.wind.windDirection);
    EXPECT_EQ(t.s.wind.windSpeed, before.wind.windSpeed);
    EXPECT_EQ(t.s.options.fireSpeed, before.options.fireSpeed);
    EXPECT_EQ(t.s.options.crewSpeed, before.options.crewSpeed);
    EXPECT_EQ(t.s.options.fuelTime, before.options.fuelTime);
    EXPECT_EQ(t.s.shell.choosingDestination, before.shell.choosingDestination);
    EXPECT_EQ(t.game.units[3].refuelMinutes, unit3.refuelMinutes);
    EXPECT_TRUE(t.game.units[3].destroyed);
    EXPECT_FALSE(t.s.shell.mapReadFailed);
    // Record by record, whole.
    ShellState shell = before.shell;
    shell.mapMissing = true;
    EXPECT_TRUE(t.s.shell == shell);
    EXPECT_TRUE(t.s.spread == before.spread && t.s.status == before.status && t.s.wind == before.wind);
    EXPECT_TRUE(t.s.options == before.options && t.s.starts == before.starts && t.s.pacing == before.pacing);
    // The pointer stays hidden.
    EXPECT_LT(t.game.mouse.counter, 0);
}

TEST(Reset, MissingMapEndsTheProgramWithItsMessage) {
    TestGame t;
    t.game.mapPath = "/nonexistent/burnwatch/fmap.dat";
    t.platform.keyAt(0);  // dismisses the title screen
    t.platform.pressAt(0);
    t.platform.releaseAt(1000);
    t.platform.setTimeLimitUs(600'000'000);
    runProgram(t.game);
    ASSERT_FALSE(t.platform.consoleLines().empty());
    EXPECT_EQ(t.platform.consoleLines().back(), "Program terminated - Map file missing");
}

// A new simulation that reads the fixture map file itself.
void resetFromFixtureFile(TestGame& t) {
    static std::string path = writeFixtureMapFile("burnwatch_reset_fixture.dat");
    t.game.mapPath = path.c_str();
    resetSimulation(t.game);
    ASSERT_FALSE(t.s.shell.mapMissing);
}

TEST(Reset, ReadsTheMapFileAndDrawsTheSameScreen) {
    TestGame t;
    resetFromFixtureFile(t);
    TestGame painted;
    startOnFixtureMap(painted);
    // The map reader draws what the fixture paints.
    EXPECT_TRUE(sameRect(t.sf, painted.sf, 0, 0, 639, 349));
}

TEST(Reset, NewYesPutsEveryOptionBackToItsDefault) {
    TestGame t;
    resetFromFixtureFile(t);
    t.s.options = {8, 10, 3, 85, 30};
    t.s.shell.simStarted = true;
    t.s.shell.selectedPanel = Panel::Stop;
    t.s.shell.newPending = true;
    t.s.shell.clickX = 20, t.s.shell.clickY = 316;
    dispatchClick(t.game);
    EXPECT_FALSE(t.s.shell.mapMissing);
    EXPECT_FALSE(t.s.shell.simStarted);
    EXPECT_EQ(t.s.options.crewSpeed, 8);
    EXPECT_EQ(t.s.options.airSpeed, 2);
    EXPECT_EQ(t.s.options.bombTime, 65);
    EXPECT_EQ(t.s.options.fuelTime, 15);
    EXPECT_EQ(t.s.options.fireSpeed, 7);
    // STOP is START again.
    EXPECT_TRUE(showsText(t.sf, 17, 196, "START", BLACK, LIGHTRED));
}

}  // namespace
