// The click table: which row takes a click in which state, the fall-through to
// the map click, panel selection, the sector readout and the rubber band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <ostream>

#include "named_rows.h"
#include "screen_checks.h"
#include "map/colour_classes.h"
#include "shell/dispatch.h"
#include "shell_fixture.h"
#include "ui/widgets.h"

using namespace bw;
using namespace bw::test;

namespace {

// What a click can change, as far as the shell's own rows show it.
struct Outcome {
    Panel panel;
    int unit, option;
    bool running, simStarted, exitPending, newPending, exitConfirmed, firesPlaced;
    int firesToPlace, fireCount, markerCount;
    int xMin, xMax, yMin, yMax;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{panel " << int(o.panel) << " unit " << o.unit << " option " << o.option << " running " << o.running << " started "
              << o.simStarted << " exitP " << o.exitPending << " newP " << o.newPending << " exitC "
              << o.exitConfirmed << " placed " << o.firesPlaced << " toPlace " << o.firesToPlace << " count "
              << o.fireCount << " markers " << o.markerCount << " range " << o.xMin << ".." << o.xMax << " x "
              << o.yMin << ".." << o.yMax << "}";
}

Outcome outcomeOf(const Game& g) {
    const SimState& s = g.s;
    return {s.shell.selectedPanel, s.shell.selectedUnit, s.shell.selectedOption, s.shell.running,       s.shell.simStarted,   s.shell.exitPending,
            s.shell.newPending,    s.shell.exitConfirmed,  s.starts.firesPlaced,   s.starts.firesToPlace, s.starts.fireCount,
            s.starts.markerCount,   g.mouse.xMin,     g.mouse.xMax,    g.mouse.yMin,   g.mouse.yMax};
}

struct DispatchCase {
    const char* name;
    std::function<void(SimState&)> state;
    int x, y;
    std::function<void(Outcome&)> change;  // what the click changes; empty: nothing
    // The stop panel's own drawing confines the pointer while YES or NO is
    // awaited; that range is not the table's business.
    bool rangeSetByPanel = false;
};

void panelRange(Outcome& o) { o.xMin = 0, o.xMax = 86, o.yMin = 10, o.yMax = 330; }

auto onPanel(Panel p) {
    return [p](SimState& s) { s.shell.selectedPanel = p; };
}

const DispatchCase CASES[] = {
    // Option rows and values, only before GO.
    {"option row 1, top-left corner", onPanel(Panel::Options), 1, 212,
     [](Outcome& o) { o.option = 1, o.xMin = 62, o.xMax = 86, o.yMin = 290, o.yMax = 324; }},
    {"option row 1, bottom-right corner", onPanel(Panel::Options), 81, 222,
     [](Outcome& o) { o.option = 1, o.xMin = 62, o.xMax = 86, o.yMin = 290, o.yMax = 324; }},
    {"option row 5", onPanel(Panel::Options), 81, 270,
     [](Outcome& o) { o.option = 5, o.xMin = 62, o.xMax = 86, o.yMin = 290, o.yMax = 324; }},
    {"beside the option rows", onPanel(Panel::Options), 82, 212, {}},
    {"between option rows", onPanel(Panel::Options), 40, 223, {}},
    {"option row after GO", [](SimState& s) { s.shell.selectedPanel = Panel::Options, s.shell.simStarted = true; }, 40, 215, {}},
    {"option row while a value is awaited", [](SimState& s) { s.shell.selectedPanel = Panel::Options, s.shell.selectedOption = 2; }, 40,
     215, {}},
    {"first option value", [](SimState& s) { s.shell.selectedPanel = Panel::Options, s.shell.selectedOption = 2; }, 1, 290,
     [](Outcome& o) { o.option = 0, panelRange(o); }},
    {"third option value, bottom edge", [](SimState& s) { s.shell.selectedPanel = Panel::Options, s.shell.selectedOption = 5; }, 81, 324,
     [](Outcome& o) { o.option = 0, panelRange(o); }},
    {"option value with no row chosen", onPanel(Panel::Options), 40, 295, {}},
    {"option value after GO", [](SimState& s) { s.shell.selectedPanel = Panel::Options, s.shell.selectedOption = 1, s.shell.simStarted = true; },
     40, 295, {}},
    // The stop panel.
    {"RESUME", [](SimState& s) { s.shell.selectedPanel = Panel::Stop, s.shell.simStarted = true, s.spread.fireOut = false; }, 1, 212,
     [](Outcome& o) { o.running = true, o.panel = Panel::Wind, panelRange(o); }},
    {"RESUME refused while the fire is out", [](SimState& s) { s.shell.selectedPanel = Panel::Stop, s.shell.simStarted = true; }, 81,
     222, {}},
    {"RESUME refused while EXIT awaits YES",
     [](SimState& s) { s.shell.selectedPanel = Panel::Stop, s.spread.fireOut = false, s.shell.exitPending = true; }, 40, 215, {}},
    {"EXIT", onPanel(Panel::Stop), 81, 246, [](Outcome& o) { o.exitPending = true; }, true},
    {"NEW", onPanel(Panel::Stop), 1, 224, [](Outcome& o) { o.newPending = true; }, true},
    {"YES after EXIT", [](SimState& s) { s.shell.selectedPanel = Panel::Stop, s.shell.exitPending = true; }, 40, 312,
     [](Outcome& o) { o.exitConfirmed = true; }},
    {"YES with nothing pending", onPanel(Panel::Stop), 1, 322, {}},
    {"NO after EXIT", [](SimState& s) { s.shell.selectedPanel = Panel::Stop, s.shell.exitPending = true; }, 41, 322,
     [](Outcome& o) { o.exitPending = false, panelRange(o); }},
    {"NO after NEW", [](SimState& s) { s.shell.selectedPanel = Panel::Stop, s.shell.newPending = true; }, 80, 312,
     [](Outcome& o) { o.newPending = false, panelRange(o); }},
    {"beside NO", [](SimState& s) { s.shell.selectedPanel = Panel::Stop, s.shell.exitPending = true; }, 81, 315, {}},
    // The start panel.
    {"# FIRES= from 0", onPanel(Panel::Start), 1, 310, [](Outcome& o) { o.firesToPlace = 1; }},
    {"# FIRES= after 5", [](SimState& s) { s.shell.selectedPanel = Panel::Start, s.starts.firesToPlace = 5; }, 81, 320,
     [](Outcome& o) { o.firesToPlace = 1; }},
    {"# FIRES= once placed", [](SimState& s) { s.shell.selectedPanel = Panel::Start, s.starts.firesPlaced = true; }, 40, 315, {}},
    {"MANUAL at 0", onPanel(Panel::Start), 40, 300, {}},
    {"RANDOM at 0", onPanel(Panel::Start), 40, 290, {}},
    {"MANUAL with 2", [](SimState& s) { s.shell.selectedPanel = Panel::Start, s.starts.firesToPlace = 2; }, 1, 308,
     [](Outcome& o) { o.fireCount = 2, o.xMin = 83, o.xMax = 610, o.yMin = 11, o.yMax = 330; }},
    {"GO before the fires are placed", [](SimState& s) { s.shell.selectedPanel = Panel::Start, s.starts.firesToPlace = 2; }, 40, 280, {}},
    {"GO", [](SimState& s) { s.shell.selectedPanel = Panel::Start, s.starts.firesPlaced = true; }, 81, 274,
     [](Outcome& o) { o.running = true, o.simStarted = true, o.panel = Panel::Wind, panelRange(o); }},
    {"start rows on another panel", [](SimState& s) { s.shell.selectedPanel = Panel::Wind, s.starts.firesToPlace = 2; }, 40, 315, {}},
    // The button column, on its border pixels.
    {"CREW 1 top-left", onPanel(Panel::Wind), 12, 15, [](Outcome& o) { o.panel = Panel::Crew, o.unit = 1; }},
    {"CREW 1 bottom-right", onPanel(Panel::Wind), 68, 33, [](Outcome& o) { o.panel = Panel::Crew, o.unit = 1; }},
    {"between CREW 1 and CREW 2", onPanel(Panel::Wind), 40, 34, {}},
    {"beside CREW 1", onPanel(Panel::Wind), 69, 20, {}},
    {"CREW 2", onPanel(Panel::Wind), 12, 37, [](Outcome& o) { o.panel = Panel::Crew, o.unit = 2; }},
    {"CREW 3", onPanel(Panel::Wind), 68, 77, [](Outcome& o) { o.panel = Panel::Crew, o.unit = 3; }},
    {"CREW 4", onPanel(Panel::Wind), 12, 99, [](Outcome& o) { o.panel = Panel::Crew, o.unit = 4; }},
    {"AIR 1", onPanel(Panel::Wind), 12, 103, [](Outcome& o) { o.panel = Panel::Air, o.unit = 5; }},
    {"AIR 2", onPanel(Panel::Wind), 68, 143, [](Outcome& o) { o.panel = Panel::Air, o.unit = 6; }},
    {"WIND", onPanel(Panel::Options), 12, 147, [](Outcome& o) { o.panel = Panel::Wind; }},
    {"WIND from a crew's panel selects no unit", [](SimState& s) { s.shell.selectedPanel = Panel::Crew, s.shell.selectedUnit = 2; },
     12, 147, [](Outcome& o) { o.panel = Panel::Wind, o.unit = NO_UNIT; }},
    {"OPTION", [](SimState& s) { s.shell.selectedOption = 3; }, 68, 187, [](Outcome& o) { o.panel = Panel::Options, o.option = 0; }},
    {"START before GO", onPanel(Panel::Wind), 12, 190, [](Outcome& o) { o.panel = Panel::Start; }},
    {"STOP after GO", [](SimState& s) { s.shell.simStarted = true, s.shell.running = true, s.shell.exitPending = true; }, 68, 208,
     [](Outcome& o) {
         o.panel = Panel::Stop, o.running = false, o.exitPending = false, o.xMin = 1, o.xMax = 630, o.yMin = 1, o.yMax = 340;
     }},
    {"between OPTION and START", onPanel(Panel::Wind), 40, 188, {}},
    {"between OPTION and START, lower", onPanel(Panel::Wind), 40, 189, {}},
    // Map clicks.
    {"fire start on GREEN", [](SimState& s) { s.shell.selectedPanel = Panel::Start, s.starts.firesToPlace = 2; }, 200, 100,
     [](Outcome& o) { o.firesToPlace = 1, o.markerCount = 1; }},
    {"fire start on LIGHTGREEN", [](SimState& s) { s.shell.selectedPanel = Panel::Start, s.starts.firesToPlace = 2; }, 410, 160,
     [](Outcome& o) { o.firesToPlace = 1, o.markerCount = 1; }},
    {"fire start on BLUE", [](SimState& s) { s.shell.selectedPanel = Panel::Start, s.starts.firesToPlace = 2; }, 320, 100, {}},
    {"fire start with 0 to place", onPanel(Panel::Start), 200, 100, {}},
    {"fire start on another panel", [](SimState& s) { s.starts.firesToPlace = 2; }, 200, 100, {}},
    {"GREEN beside the panel rows takes a start", [](SimState& s) { s.shell.selectedPanel = Panel::Start, s.starts.firesToPlace = 2; },
     84, 150, [](Outcome& o) { o.firesToPlace = 1, o.markerCount = 1; }},
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class DispatchTable : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTable, ClickChangesExactlyWhatItsRowDoes) {
    const DispatchCase& c = GetParam();
    TestGame t;
    startOnFixtureMap(t);
    c.state(t.s);
    Outcome expected = outcomeOf(t.game);
    if (c.change) c.change(expected);
    t.s.shell.clickX = static_cast<int16_t>(c.x);
    t.s.shell.clickY = static_cast<int16_t>(c.y);
    dispatchClick(t.game);
    Outcome got = outcomeOf(t.game);
    if (c.rangeSetByPanel) got.xMin = expected.xMin, got.xMax = expected.xMax, got.yMin = expected.yMin,
                           got.yMax = expected.yMax;
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, DispatchTable, ::testing::ValuesIn(CASES), testrows::byName);

// The pixels of a rectangle in a and b are the same.
// The dispatch tries the shown panel's rows before the button column's: that
// order matters to no click only while every panel's rows lie in the panel's
// frame, under the column. The runner and the tests click a row by its name,
// so a name stands once in its table.
TEST(Dispatch, EveryPanelsRowsLieInItsFrameUnderTheButtonColumnOnceByName) {
    const PixelRect frame = layout::PANEL_FRAME;
    int16_t columnBottom = 0;
    for (const ClickRegion& r : MAIN_BUTTON_ROWS) columnBottom = std::max(columnBottom, r.rect.y2);
    EXPECT_LT(columnBottom, frame.y1);
    for (Panel p : {Panel::Wind, Panel::Crew, Panel::Air, Panel::Options, Panel::Stop, Panel::Start}) {
        const ClickTable rows = panelRows(p);
        EXPECT_FALSE(rows.empty()) << "panel " << int(p);
        for (const ClickRegion& r : rows) {
            EXPECT_TRUE(frame.x1 <= r.rect.x1 && r.rect.x2 <= frame.x2 && frame.y1 <= r.rect.y1 && r.rect.y2 <= frame.y2)
                << "panel " << int(p) << " row " << r.name;
            EXPECT_EQ(findRow(rows, r.name), &r) << "panel " << int(p) << " row " << r.name;
        }
    }
}

TEST(Dispatch, SelectingACrewRedrawsItsButtonInItsNormalColours) {
    TestGame t;
    startOnFixtureMap(t);
    // A highlight left on CREW 3 by an arrival.
    drawBevelButton(t.game.surface, 12, 59, YELLOW, BLACK, "CREW 3");
    TestGame ref;
    startOnFixtureMap(ref);
    t.s.shell.clickX = 30, t.s.shell.clickY = 65;
    dispatchClick(t.game);
    EXPECT_EQ(t.s.shell.selectedUnit, 3);
    EXPECT_TRUE(sameRect(t.sf, ref.sf, 12, 59, 68, 77));
    EXPECT_EQ(t.px(12 + 50, 59 + 5), RED);
}

TEST(Dispatch, GoAndResumeDrawTheRunningStopButton) {
    TestGame ref;
    startOnFixtureMap(ref);
    drawBevelButton(ref.game.surface, 12, 190, RED, BLACK, " STOP");
    for (bool viaResume : {false, true}) {
        TestGame t;
        startOnFixtureMap(t);
        if (viaResume) {
            t.s.shell.selectedPanel = Panel::Stop, t.s.shell.simStarted = true, t.s.spread.fireOut = false;
            t.s.shell.clickX = 40, t.s.shell.clickY = 217;
        } else {
            t.s.shell.selectedPanel = Panel::Start, t.s.starts.firesPlaced = true;
            t.s.shell.clickX = 40, t.s.shell.clickY = 280;
        }
        dispatchClick(t.game);
        EXPECT_TRUE(t.s.shell.running);
        EXPECT_TRUE(sameRect(t.sf, ref.sf, 12, 190, 68, 208)) << (viaResume ? "RESUME" : "GO");
    }
}

TEST(Dispatch, YesSoundsTheClickCueAndNewYesStartsANewSimulation) {
    TestGame t;
    startOnFixtureMap(t);
    t.game.mapPath = "/nonexistent/burnwatch/fmap.dat";
    t.s.shell.selectedPanel = Panel::Stop;
    t.s.shell.clickX = 20, t.s.shell.clickY = 316;
    t.platform.clearTones();
    dispatchClick(t.game);
    EXPECT_EQ(t.toneHz(), std::vector<uint16_t>{300});
    EXPECT_FALSE(t.s.shell.mapMissing);  // nothing pending: no new simulation
    t.s.shell.newPending = true;
    dispatchClick(t.game);
    EXPECT_TRUE(t.s.shell.mapMissing);  // the new simulation looked for its map
    EXPECT_FALSE(t.s.shell.exitConfirmed);
}

TEST(Dispatch, LoopClickReachesTheTableAndAnyButtonCounts) {
    TestGame t;
    startOnFixtureMap(t);
    t.pass();
    // Right button on CREW 2, through the whole pass.
    t.platform.moveTo(30, 45);
    t.platform.pressAt(t.platform.nowUs(), 2);
    t.platform.releaseAt(t.platform.nowUs() + 5000);
    t.pass();
    EXPECT_EQ(t.s.shell.selectedUnit, 2);
    EXPECT_EQ(t.s.shell.clickX, 30);
    EXPECT_EQ(t.s.shell.clickY, 45);
}

// A running game on the fixture map: one fire clicked in, then GO.
void startRunning(TestGame& t) {
    startOnFixtureMap(t);
    t.pass();
    playOpening(t, {.fires = {{200, 100}}});
}

struct TickWatch {
    const SimState* s;
    uint64_t untilUs;
    int32_t spreadTime;
    bool ticked = false;
};
void watchTicks(void* context, uint64_t nowUs) {
    auto* w = static_cast<TickWatch*>(context);
    if (nowUs < w->untilUs && w->s->spread.lastSpreadTime != w->spreadTime) w->ticked = true;
}

// A click held down is one click, however long it is held, and no tick runs
// until the button is let go.
TEST(Loop, AHeldClickIsTakenOnceAndHoldsTheSimulationUntilItsRelease) {
    TestGame t;
    startRunning(t);
    t.platform.clearTones();
    TickWatch watch{&t.s, t.platform.nowUs() + 2000000, t.s.spread.lastSpreadTime};
    t.platform.setClockHook(watchTicks, &watch);
    t.platform.click(40, 24, 2000);  // CREW 1, held for two seconds
    t.passes(5);
    t.platform.setClockHook(nullptr, nullptr);
    EXPECT_EQ(t.s.shell.selectedUnit, 1);
    EXPECT_EQ(t.toneHz(), std::vector<uint16_t>{300});  // its panel drawn once
    EXPECT_FALSE(watch.ticked);
    EXPECT_GE(t.platform.nowUs(), watch.untilUs);
}

// Every tick shows the wind as it now is: a change of speed made since the
// last one appears in the status box and on the wind panel.
TEST(Loop, EachTickShowsTheWindAsItNowIs) {
    TestGame t;
    startRunning(t);
    ASSERT_EQ(t.s.shell.selectedPanel, Panel::Wind);
    t.s.wind.windAuto = false;
    t.s.wind.windSpeed = 42;
    t.pass();
    EXPECT_TRUE(showsText(t.sf, 545, 330, "WS:42", LIGHTCYAN, GREEN));
    EXPECT_TRUE(showsText(t.sf, 17, 295, "42 KTS", RED, CYAN));  // right of the up arrow
}

TEST(SectorReadout, DrawnWhenThePointerMovesAndNotWhileItRests) {
    TestGame t;
    startOnFixtureMap(t);
    t.pass();  // the pointer sits at 86-175 after the reset
    TestGame ref;
    startOnFixtureMap(ref);
    ref.sf.setfillstyle(SOLID_FILL, BLUE);
    ref.sf.bar(12, 340, 77, 348);
    ref.sf.setcolor(YELLOW);
    ref.sf.outtextxy(12, 340, "86-175");
    EXPECT_TRUE(sameRect(t.sf, ref.sf, 0, 330, 100, 349));
    EXPECT_EQ(t.s.shell.readoutX, 86);
    EXPECT_EQ(t.s.shell.readoutY, 175);
    // A resting pointer draws nothing: paint over the readout and pass again.
    t.fill(12, 340, 77, 348, RED);
    t.pass();
    EXPECT_EQ(t.px(12, 340), RED);
    // Each move is shown, whichever way it goes: one pixel down or up (x
    // unchanged), sideways (y unchanged), both.
    const struct {
        int x, y;
        const char* text;
    } moves[] = {{86, 176, "86-176"}, {86, 175, "86-175"}, {40, 175, "40-175"}, {40, 20, "40-20"}, {41, 21, "41-21"}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.text);
        t.moveTo(m.x, m.y);
        t.pass();
        ref.sf.bar(12, 340, 77, 348);
        ref.sf.outtextxy(12, 340, m.text);
        EXPECT_TRUE(sameRect(t.sf, ref.sf, 0, 330, 100, 349));
    }
}

// A prompt set up by hand: unit u at its home, the pointer on the map.
void startCrewPrompt(TestGame& t, int u) {
    startOnFixtureMap(t);
    t.s.shell.selectedPanel = unitPanel(u), t.s.shell.selectedUnit = static_cast<uint8_t>(u);
    t.s.shell.choosingDestination = true;
    t.s.shell.choosingRunStart = isAirUnit(u);  // an air unit's prompt asks for the run start first
    mouseConfine(t.game, 83, 639, 11, 348);
}

// The map beside the command panel, below the status line and above the
// wind status box, shows the same in both.
bool sameMap(const Picture& p, const Surface& sf) {
    for (int y = 11; y <= 327; ++y)
        for (int x = 87; x < SCREEN_WIDTH; ++x)
            if (p.px[y][x] != sf.viewpixel(x, y)) return false;
    return true;
}

TEST(RubberBand, CrewBandFollowsThePointerOnlyOverValidGroundAndLeavesNoTrace) {
    TestGame t;
    startCrewPrompt(t, 1);  // crew 1 at 470-165
    Picture clean(t.sf);
    t.moveTo(200, 100);  // GREEN
    t.pass();
    EXPECT_TRUE(t.game.band.shown);
    EXPECT_GT(countShown(t.sf, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, LIGHTRED), 100);  // YELLOW XOR GREEN
    EXPECT_TRUE(showsWorldWithLines(t.sf, {{470, 165, 200, 100}}));
    EXPECT_FALSE(sameMap(clean, t.sf));
    t.moveTo(320, 100);  // over the river: no band for a crew
    t.pass();
    EXPECT_FALSE(t.game.band.shown);
    EXPECT_TRUE(sameMap(clean, t.sf));
    // A refused target keeps the prompt and changes nothing on the map.
    t.click(320, 100);
    EXPECT_TRUE(t.s.shell.choosingDestination);
    EXPECT_EQ(t.s.shell.clickColour, BLUE);
    EXPECT_TRUE(sameMap(clean, t.sf));
}

TEST(RubberBand, AirUnitBandShowsEverywhereOverTheWorldAndNeverInIt) {
    TestGame t;
    startCrewPrompt(t, 5);  // AIR 1 at 102-309
    Picture clean(t.sf);
    t.moveTo(320, 100);  // the river
    t.pass();
    EXPECT_TRUE(t.game.band.shown);
    EXPECT_TRUE(showsWorldWithLines(t.sf, {{102, 309, 320, 100}}));
    // The rules read the map: nothing of the band is in the world.
    for (int y = 11; y <= 327; ++y)
        for (int x = 87; x < SCREEN_WIDTH; ++x) ASSERT_EQ(t.px(x, y), clean.px[y][x]) << x << "-" << y;
    t.moveTo(200, 200);
    t.pass();
    EXPECT_TRUE(showsWorldWithLines(t.sf, {{102, 309, 200, 200}}));
}

TEST(RubberBand, FireOutDuringAPromptEndsItAndTakesTheBandOff) {
    TestGame t;
    startCrewPrompt(t, 2);
    Picture clean(t.sf);
    t.moveTo(200, 300);
    t.pass();
    ASSERT_TRUE(t.game.band.shown);
    selectPanel(t.game, Panel::Stop);
    EXPECT_FALSE(t.s.shell.choosingDestination);
    EXPECT_TRUE(sameMap(clean, t.sf));
    // The pointer now roams over the panel; the readout draws no band.
    t.moveTo(40, 200);
    t.pass();
    EXPECT_TRUE(sameMap(clean, t.sf));
}

TEST(SelectPanel, StopPanelHaltsAndFreesThePointerOverTheScreen) {
    TestGame t;
    startOnFixtureMap(t);
    t.s.shell.running = true, t.s.shell.simStarted = true, t.s.shell.newPending = true;
    selectPanel(t.game, Panel::Stop);
    EXPECT_FALSE(t.s.shell.running);
    EXPECT_FALSE(t.s.shell.newPending);
    t.moveTo(639, 0);
    t.pass();
    EXPECT_EQ(t.game.mouse.x, 630);
    EXPECT_EQ(t.game.mouse.y, 1);
}

}  // namespace
