/*
 * Checks how a click on the crew panel becomes an order, up to the unit setting off. An order that
 * needs a target takes two steps: the panel click shows a prompt, sets the order's flags and hands
 * the pointer to the map, then issueUnitOrder takes the target, starts the unit and returns the
 * pointer to the panel. CREW STOP and the compass arrows need no second click. The guard table
 * covers which clicks are taken in which state, and the remaining tests follow orders for a crew,
 * an aircraft and a road drive.
 */
#include <gtest/gtest.h>

#include <functional>

#include "crew_test_support.h"
#include "named_rows.h"
#include "units/air_panel.h"

namespace bw::test {
namespace {

struct PromptRow {
    const char* name;
    int clickY;
    std::vector<TextLine> lines;
    // stopOnRoad is true in all three rows: RETURN has to set it, while the other two start with
    // it set and must leave it alone.
    bool cutting, stopOnRoad;
};
const PromptRow PROMPT_ROWS[] = {
    {"GO SECTOR", 294,
     {{225, "MOVE ARROW"}, {235, "TO SECTOR"}, {246, "FIRECREW 2"}, {258, "  SHOULD"}, {270, "PROCEED TO"},
      {282, "THEN CLICK"}, {294, "  MOUSE."}},
     false, true},
    {"FIRE LINE", 306,
     {{225, "MOVE ARROW"}, {235, "TO SECTOR"}, {245, "FIRECREW 2"}, {255, "SHOULD CUT"}, {265, "FIRE LINE "},
      {275, "   TO "}, {295, "THEN CLICK"}, {305, "  MOUSE."}},
     true, true},
    {"RETURN", 318,
     {{225, "MOVE ARROW"}, {235, "TO SECTOR"}, {245, " ON OTHER"}, {255, "SIDE OF A"}, {265, "ROAD FROM"},
      {275, "FIRECREW 2"}, {285, "THEN CLICK"}, {295, " MOUSE."}, {305, "CREW STOPS"}, {315, " ON ROAD."}},
     false, true},
};
class CrewPrompt : public ::testing::TestWithParam<PromptRow> {};
TEST_P(CrewPrompt, TextsPointerRangeAndFields) {
    const PromptRow& c = GetParam();
    CrewWorld w;
    w.placeCrew(2, 258, 250);
    Unit& crew = w.unit(2);
    // GO SECTOR and FIRE LINE leave a RETURN in progress as it was.
    crew.stopOnRoad = c.name != std::string("RETURN");
    // Starts as the opposite of the expected value, so the order must write the field itself: GO
    // SECTOR finds true and has to clear it, FIRE LINE finds false and has to set it.
    crew.cuttingLine = !c.cutting;
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 2;
    w.s.shell.running = true;
    showCrewPanel(w.game, 2);
    // The button starts LIGHTRED, so the RED face found after the click comes from the prompt.
    // Crew buttons sit 22 rows apart: 15 for crew 1, 37 for crew 2, 81 for crew 4.
    drawBevelButton(w.game.surface, 12, 37, LIGHTRED, LIGHTCYAN, "CREW 2");
    // Drops the tone of the panel drawing above, so the single 300 expected at the end belongs to
    // the click.
    w.platform.clearTones();
    int16_t counter = w.game.mouse.counter;

    ASSERT_TRUE(w.panelClick(40, c.clickY));
    EXPECT_TRUE(areaShows(w.sf, 1, 224, 85, 326, LIGHTCYAN, BLACK, c.lines));
    EXPECT_EQ(crewButtonFace(w.sf, 2), RED);
    const Mouse& m = w.game.mouse;
    // The prompt confines the pointer to the map and sets it down on the crew, ready to pick a
    // target.
    EXPECT_EQ(m.xMin, 83);
    EXPECT_EQ(m.xMax, 639);
    EXPECT_EQ(m.yMin, 11);
    EXPECT_EQ(m.yMax, 348);
    EXPECT_EQ(m.x, 258);
    EXPECT_EQ(m.y, 250);
    EXPECT_EQ(m.counter, counter);
    EXPECT_TRUE(w.s.shell.choosingDestination);
    EXPECT_FALSE(w.game.band.shown);  // no band before the pointer moves
    EXPECT_EQ(crew.cuttingLine, c.cutting);
    EXPECT_EQ(crew.stopOnRoad, c.stopOnRoad);
    // The prompt only prepares the order; the crew starts moving when issueUnitOrder runs.
    EXPECT_FALSE(crew.moving);
    EXPECT_EQ(w.toneHz(), std::vector<uint16_t>{300});
}
INSTANTIATE_TEST_SUITE_P(CrewPrompts, CrewPrompt, ::testing::ValuesIn(PROMPT_ROWS), testrows::byName);

// The START prompt asks for the run start, the END prompt for its end.
struct RunPointRow {
    const char* name;
    bool start;
};
const RunPointRow RUN_POINT_ROWS[] = {{"run start", true}, {"run end", false}};
class RunPointPrompt : public ::testing::TestWithParam<RunPointRow> {};
TEST_P(RunPointPrompt, TextsBandOriginAndRange) {
    const bool start = GetParam().start;
    CrewWorld w;
    // The band of the START prompt begins at the airport, that of the END
    // prompt at the run start; the unit stays at its airport.
    w.unit(6).position = pt(362, 42);
    w.unit(6).runStart = pt(400, 120);
    const Point16 origin = start ? pt(362, 42) : pt(400, 120);
    // Set beforehand so that the clearing done by the prompt can be seen at the end.
    w.unit(6).cuttingLine = true;
    w.s.shell.selectedPanel = Panel::Air, w.s.shell.selectedUnit = 6;
    // This flag picks between the two prompts, for both the word START or END and the origin of
    // the band.
    w.s.shell.choosingRunStart = start;
    drawBevelButton(w.game.surface, 12, 15, LIGHTRED, LIGHTCYAN, "CREW 1");
    promptRunPoint(w.game);
    EXPECT_TRUE(areaShows(w.sf, 1, 224, 85, 326, LIGHTCYAN, BLACK,
                          {{225, "MOVE ARROW"}, {235, "TO SECTOR"}, {246, "AIR UNIT 2"}, {258, "SHOULD"},
                           {270, start ? "START" : "END"}, {282, "BOMBING "}, {294, "RUN"},
                           {306, "THEN CLICK"}, {318, "  MOUSE."}}));
    EXPECT_EQ(crewButtonFace(w.sf, 1), LIGHTRED);  // no crew button is touched
    EXPECT_EQ(w.game.mouse.x, origin.x);
    EXPECT_EQ(w.game.mouse.y, origin.y);
    EXPECT_EQ(w.unit(6).position, pt(362, 42));
    EXPECT_EQ(w.game.mouse.xMin, 83);
    EXPECT_TRUE(w.s.shell.choosingDestination);
    EXPECT_FALSE(w.unit(6).cuttingLine);
}
INSTANTIATE_TEST_SUITE_P(AirPrompt, RunPointPrompt, ::testing::ValuesIn(RUN_POINT_ROWS), testrows::byName);

// One click on the panel at (x, y): set prepares the world, taken is what panelClick must return,
// and check looks at the effect. The check runs for refused clicks too, to show that the order
// left no mark.
struct GuardRow {
    const char* name;
    std::function<void(CrewWorld&)> set;
    int x, y;
    bool taken;
    std::function<void(CrewWorld&)> check;
};
const auto nothing = [](CrewWorld&) {};
// Builds the check for a taken arrow. d is captured by value because the returned lambda lives on
// in the table after this call has ended.
const auto drive = [](int d) {
    return [d](CrewWorld& w) {
        EXPECT_EQ(w.unit(1).roadDrive, d);
        EXPECT_TRUE(w.unit(1).roadFirstStep);
        // Setting off closes all four directions, held at indices 1 to 4; a roadDrive of 0 means
        // no road drive.
        for (int i = 1; i <= 4; ++i) EXPECT_FALSE(w.unit(1).roadOpen[i]);
    };
};
const auto prompting = [](CrewWorld& w) { EXPECT_TRUE(w.s.shell.choosingDestination); };
const auto notPrompting = [](CrewWorld& w) { EXPECT_FALSE(w.s.shell.choosingDestination); };
const GuardRow GUARD_ROWS[] = {
    {"GO SECTOR refused while driving on a road", [](CrewWorld& w) { w.unit(1).roadDrive = ROAD_EAST; }, 40,
     294, false, notPrompting},
    {"FIRE LINE refused while driving on a road", [](CrewWorld& w) { w.unit(1).roadDrive = ROAD_EAST; }, 40,
     306, false, notPrompting},
    {"RETURN refused while driving on a road", [](CrewWorld& w) { w.unit(1).roadDrive = ROAD_EAST; }, 40,
     318, false, notPrompting},
    {"GO SECTOR refused while the simulation is stopped", [](CrewWorld& w) { w.s.shell.running = false; }, 40, 294,
     false, notPrompting},
    {"GO SECTOR taken while moving", [](CrewWorld& w) { w.unit(1).moving = true; }, 1, 289, true, prompting},
    {"FIRE LINE taken at a road spot, its caption hidden",
     [](CrewWorld& w) { w.unit(1).roadOpen[ROAD_NORTH] = true; }, 81, 312, true, prompting},
    {"CREW STOP taken while stopped, for a moving crew",
     [](CrewWorld& w) {
         // GO SECTOR and the arrows are refused while the simulation is stopped, but CREW STOP
         // must still get through.
         w.s.shell.running = false;
         w.unit(1).moving = true;
     },
     40, 282, true, [](CrewWorld& w) { EXPECT_TRUE(w.unit(1).stopRequested); }},
    {"CREW STOP refused for an idle crew", nothing, 40, 282, false,
     [](CrewWorld& w) { EXPECT_FALSE(w.unit(1).stopRequested); }},
    {"a destroyed crew takes no order",
     [](CrewWorld& w) {
         // Moving alone would allow CREW STOP, as the earlier row shows, so the refusal here comes
         // from destroyed.
         w.unit(1).destroyed = true;
         w.unit(1).moving = true;
         w.unit(1).roadOpen[ROAD_NORTH] = true;
     },
     40, 282, false, [](CrewWorld& w) { EXPECT_FALSE(w.unit(1).stopRequested); }},
    {"north arrow acts while moving when north is open",
     [](CrewWorld& w) {
         // Movement does not block an arrow; the open flag of its direction decides, as the next
         // row shows with north closed.
         w.unit(1).moving = true;
         w.unit(1).roadOpen[ROAD_NORTH] = true;
     },
     35, 228, true, drive(ROAD_NORTH)},
    {"north arrow refused when north is not open",
     [](CrewWorld& w) { w.unit(1).roadOpen[ROAD_SOUTH] = true; }, 40, 233, false,
     [](CrewWorld& w) { EXPECT_EQ(w.unit(1).roadDrive, 0); }},
    {"south arrow", [](CrewWorld& w) { w.unit(1).roadOpen[ROAD_SOUTH] = true; }, 45, 272, true,
     drive(ROAD_SOUTH)},
    {"west arrow", [](CrewWorld& w) { w.unit(1).roadOpen[ROAD_WEST] = true; }, 12, 246, true, drive(ROAD_WEST)},
    {"east arrow", [](CrewWorld& w) { w.unit(1).roadOpen[ROAD_EAST] = true; }, 68, 254, true, drive(ROAD_EAST)},
    {"an arrow is refused while the simulation is stopped",
     [](CrewWorld& w) {
         w.s.shell.running = false;
         w.unit(1).roadOpen[ROAD_EAST] = true;
     },
     60, 250, false, [](CrewWorld& w) { EXPECT_EQ(w.unit(1).roadDrive, 0); }},
    {"beside the boxes", nothing, 82, 294, false, notPrompting},
    {"between the compass and the boxes", [](CrewWorld& w) { w.unit(1).moving = true; }, 40, 276, false,
     [](CrewWorld& w) { EXPECT_FALSE(w.unit(1).stopRequested); }},
    {"the panel of an air unit", [](CrewWorld& w) { w.s.shell.selectedPanel = Panel::Air, w.s.shell.selectedUnit = 5; }, 40, 294, false, notPrompting},
};
class PanelRowGuard : public ::testing::TestWithParam<GuardRow> {};
TEST_P(PanelRowGuard, TakesOrRefusesTheClick) {
    const GuardRow& c = GetParam();
    CrewWorld w;
    w.placeCrew(1, 300, 200);
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.s.shell.running = true;
    // Runs after the defaults of a selected crew 1 at (300, 200) in a running simulation, so a row
    // can override them.
    c.set(w);
    EXPECT_EQ(w.panelClick(c.x, c.y), c.taken);
    c.check(w);
    // Every taken row sounds the click cue; a refused one is silent.
    EXPECT_EQ(w.countTones(300) > 0, c.taken);
}
INSTANTIATE_TEST_SUITE_P(CrewOrders, PanelRowGuard, ::testing::ValuesIn(GUARD_ROWS), testrows::byName);

TEST(CrewOrders, IssuedOrderPlansFromWhereTheCrewStands) {
    CrewWorld w;
    w.placeCrew(1, 200, 200);
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.s.shell.running = true;
    w.sendCrew(1, 300, 200);
    // Twenty passes bring the crew 10 pixels east, from x 200 to 210, so the new order meets it
    // between its start and its first target.
    w.movePasses(20);
    ASSERT_EQ(w.unit(1).position, pt(210, 200));
    ASSERT_TRUE(w.panelClick(40, 294));  // GO SECTOR again, while moving
    w.unit(1).stopRequested = true;       // a stop still pending is dropped by the new order
    w.platform.clearTones();
    // issueUnitOrder reads the target from these two fields, so setting them stands in for a map
    // click. The crew must now head for (250, 220) and give up (300, 200).
    w.s.shell.clickX = 250;
    w.s.shell.clickY = 220;
    issueUnitOrder(w.game);
    const Unit& crew = w.unit(1);
    EXPECT_TRUE(crew.moving);
    EXPECT_FALSE(crew.stopRequested);
    EXPECT_EQ(crew.position, pt(210, 200));
    // The new path begins at the point reached, not at the old start or the old target.
    EXPECT_EQ(crew.stepPoint, pt(210, 200));
    EXPECT_EQ(crew.destination, pt(250, 220));
    EXPECT_FALSE(w.s.shell.choosingDestination);
    // The pointer is held to the panel side again, which undoes the map range set by the prompt.
    EXPECT_EQ(w.game.mouse.xMin, 0);
    EXPECT_EQ(w.game.mouse.xMax, 86);
    EXPECT_EQ(w.game.mouse.yMin, 10);
    EXPECT_EQ(w.game.mouse.yMax, 330);
    EXPECT_EQ(w.toneHz(), (std::vector<uint16_t>{300, 300}));  // the order, then the panel
    EXPECT_TRUE(messageShows(w.sf, {{225, "PROCEEDING"}, {235, "TO SECTOR"}, {245, " 250-220"}}));
    // Driving the path to its end shows that the plan made from (210, 200) leads to the new
    // target.
    runPath(w, 1);
    EXPECT_EQ(w.unit(1).position, pt(250, 220));
}

TEST(CrewOrders, AirUnitOrderStartsTheFlightFromItsAirport) {
    CrewWorld w;
    Unit& air = w.unit(5);
    air.runStart = pt(300, 100);
    air.runEnd = pt(350, 100);
    air.position = air.runStart;  // the run start click moved it for the band
    w.s.shell.selectedPanel = Panel::Air, w.s.shell.selectedUnit = 5;
    // Set by hand because this test opens no prompt; the order must clear it.
    w.s.shell.choosingDestination = true;
    issueUnitOrder(w.game);
    EXPECT_TRUE(air.flying);
    EXPECT_EQ(air.position, pt(102, 309));
    // The aircraft heads for its run start first; the test sets no click coordinates, so the
    // target comes from the unit.
    EXPECT_EQ(air.destination, pt(300, 100));
    EXPECT_FALSE(w.s.shell.choosingDestination);
    EXPECT_EQ(w.game.mouse.xMax, 86);
}

TEST(CrewOrders, RoadDriveRedrawsThePanelWithTheDrivenArrow) {
    CrewWorld w;
    w.placeCrew(4, 300, 200);
    w.unit(4).roadOpen[ROAD_EAST] = true;
    // A second open direction, which setting off must close: N is expected RED below although its
    // flag was set.
    w.unit(4).roadOpen[ROAD_NORTH] = true;
    w.unit(4).stopRequested = true;  // the first road step clears it, not the order
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 4;
    w.s.shell.running = true;
    drawBevelButton(w.game.surface, 12, 81, LIGHTRED, LIGHTCYAN, "CREW 4");
    // The point (60, 250) lies on the east arrow.
    ASSERT_TRUE(w.panelClick(60, 250));
    EXPECT_TRUE(w.unit(4).stopRequested);
    EXPECT_EQ(crewButtonFace(w.sf, 4), RED);
    EXPECT_TRUE(textShown(w.sf, 48, 247, "E", YELLOW));
    EXPECT_TRUE(textShown(w.sf, 37, 240, "N", RED));
    // WHITE as for a crew under way; a standing crew has this caption in LIGHTRED.
    EXPECT_TRUE(textShown(w.sf, 4, 280, "CREW STOP", WHITE));
}

}  // namespace
}  // namespace bw::test
