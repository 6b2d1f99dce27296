#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "crew_test_support.h"
#include "fire_support.h"
#include "named_rows.h"

namespace bw::test {
namespace {

std::string dirs(const Unit& c) {
    std::string d;
    if (c.roadOpen[ROAD_NORTH]) d += 'N';
    if (c.roadOpen[ROAD_SOUTH]) d += 'S';
    if (c.roadOpen[ROAD_WEST]) d += 'W';
    if (c.roadOpen[ROAD_EAST]) d += 'E';
    return d;
}

namespace {

struct StepPointsAndArrivalRow {
    const char* name;
    Point16 from, to;
    std::vector<Point16> steps;
};
const StepPointsAndArrivalRow StepPointsAndArrivalRows[] = {
    {"x major, ratio 1/4",
     pt(100, 100),
     pt(108, 102),
     {pt(101, 100), pt(102, 100), pt(103, 100), pt(104, 101), pt(105, 101), pt(106, 101), pt(107, 101)}},
    {"diagonal", pt(100, 100), pt(95, 105), {pt(99, 101), pt(98, 102), pt(97, 103), pt(96, 104)}},
    {"y major, upward",
     pt(200, 100),
     pt(201, 90),
     {pt(200, 99), pt(200, 98), pt(200, 97), pt(200, 96), pt(200, 95), pt(200, 94), pt(200, 93), pt(200, 92),
      pt(200, 91)}},
    {"length zero", pt(100, 100), pt(100, 100), {pt(100, 99)}},
};
class StepPointsAndArrival : public ::testing::TestWithParam<StepPointsAndArrivalRow> {};
TEST_P(StepPointsAndArrival, Row) {
    const StepPointsAndArrivalRow& c = GetParam();
    CrewWorld w;
    w.placeCrew(1, c.from.x, c.from.y);
    w.sendCrew(1, c.to.x, c.to.y);
    w.s.shell.selectedPanel = Panel::Wind;
    std::vector<Point16> steps = runPath(w, 1);
    ASSERT_EQ(steps.size(), c.steps.size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], c.steps[i]) << "step " << i + 1;
    EXPECT_FALSE(w.unit(1).moving);
    EXPECT_EQ(w.unit(1).position, c.to);
    EXPECT_EQ(w.px(c.to.x, c.to.y), CYAN);  // the sprite's centre stands on the goal
    // No trace: with the sprite off, the map is plain GREEN again (below
    // y 327 the panel redraws put the wind status box).
    eraseUnit(w.game, 1);
    EXPECT_TRUE(allColour(w.sf, 87, 11, 639, 327, GREEN));
}
INSTANTIATE_TEST_SUITE_P(CrewPath, StepPointsAndArrival, ::testing::ValuesIn(StepPointsAndArrivalRows),
                         testrows::byName);

}  // namespace

TEST(CrewPath, PassesOnlyWhenTheCrewClockChanges) {
    CrewWorld w;
    w.placeCrew(1, 100, 100);
    w.sendCrew(1, 120, 100);
    w.movePasses(2);
    ASSERT_EQ(w.unit(1).position, pt(101, 100));
    for (int i = 0; i < 10; ++i) moveCrews(w.game);  // same clock: nothing happens
    EXPECT_EQ(w.unit(1).position, pt(101, 100));
    w.movePasses(2);
    EXPECT_EQ(w.unit(1).position, pt(102, 100));
}

namespace {

struct WhatStopsACrewAndWhatItCrossesRow {
    const char* name;
    uint8_t colour;
    Point16 end;
};
const WhatStopsACrewAndWhatItCrossesRow WhatStopsACrewAndWhatItCrossesRows[] = {
    {"water halts the crew where it stands", BLUE, pt(103, 100)},
    {"an edge line is crossed", LIGHTBLUE, pt(110, 100)},
    {"a road is crossed without RETURN", WHITE, pt(110, 100)},
    {"a burning pixel is crossed", YELLOW, pt(110, 100)},
    {"a structure is crossed", MAGENTA, pt(110, 100)},
};
class WhatStopsACrewAndWhatItCrosses : public ::testing::TestWithParam<WhatStopsACrewAndWhatItCrossesRow> {};
TEST_P(WhatStopsACrewAndWhatItCrosses, Row) {
    const WhatStopsACrewAndWhatItCrossesRow& c = GetParam();
    CrewWorld w;
    w.paint(104, 100, c.colour);
    w.placeCrew(1, 100, 100);
    w.sendCrew(1, 110, 100);
    runPath(w, 1);
    EXPECT_FALSE(w.unit(1).moving);
    EXPECT_EQ(w.unit(1).position, c.end);
    w.movePasses(8);  // the arrival redraws the panel
    if (c.colour == BLUE) {
        EXPECT_TRUE(messageShows(w.sf, {{225, " STOPPED"}, {235, "AT SECTOR"}, {245, " 103-100"}}));
        eraseUnit(w.game, 1);
        EXPECT_EQ(w.px(104, 100), BLUE);
    }
}
INSTANTIATE_TEST_SUITE_P(CrewPath, WhatStopsACrewAndWhatItCrosses,
                         ::testing::ValuesIn(WhatStopsACrewAndWhatItCrossesRows), testrows::byName);

}  // namespace

TEST(CrewPath, ReturnStopsOnTheFirstRoadPixel) {
    for (uint8_t road : {WHITE, BLACK}) {
        SCOPED_TRACE(int(road));
        CrewWorld w;
        w.fill(110, 80, 110, 120, road);  // a road running north-south
        w.placeCrew(1, 100, 100);
        w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
        w.s.shell.running = true;
        ASSERT_TRUE(w.panelClick(40, 318));  // RETURN
        w.sendCrew(1, 120, 100);             // a target beyond the road
        runPath(w, 1);
        EXPECT_EQ(w.unit(1).position, pt(110, 100));
        EXPECT_FALSE(w.unit(1).stopOnRoad);
        EXPECT_EQ(w.unit(1).roadDrive, 0);
        EXPECT_EQ(dirs(w.unit(1)), "NSW");
        w.movePasses(8);
        // The compass offers the road both ways and the way back west; east
        // stays hidden.
        EXPECT_TRUE(textShown(w.sf, 2, 227, "ROAD  DIR.", WHITE));
        EXPECT_TRUE(textShown(w.sf, 37, 240, "N", WHITE));
        EXPECT_TRUE(textShown(w.sf, 37, 254, "S", WHITE));
        EXPECT_TRUE(textShown(w.sf, 26, 247, "W", WHITE));
        EXPECT_TRUE(textShown(w.sf, 48, 247, "E", RED));
        EXPECT_EQ(w.px(110, 81), road);  // no fire line on a RETURN
    }
}

// A crew that leaves a road spot across country keeps its road directions
// on the way and has none once it arrives: its panel says where it stopped.
TEST(CrewPath, AnArrivalClearsTheRoadDirections) {
    CrewWorld w;
    w.placeCrew(1, 100, 100);
    w.unit(1).roadOpen[ROAD_NORTH] = true;
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.sendCrew(1, 106, 100);
    w.movePasses(2);
    EXPECT_EQ(dirs(w.unit(1)), "N");
    runPath(w, 1);
    EXPECT_EQ(dirs(w.unit(1)), "");
    w.movePasses(8);
    EXPECT_TRUE(messageShows(w.sf, {{225, " STOPPED"}, {235, "AT SECTOR"}, {245, " 106-100"}}));
}

TEST(CrewPath, CrewStopGivesOneMoreStepAndNoBlink) {
    CrewWorld w;
    w.placeCrew(1, 100, 100);
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.s.shell.running = true;
    w.sendCrew(1, 130, 100);
    w.movePasses(4);
    ASSERT_EQ(w.unit(1).position, pt(102, 100));
    drawBevelButton(w.game.surface, 12, 15, LIGHTRED, LIGHTCYAN, "CREW 1");  // as an earlier arrival left it
    ASSERT_TRUE(w.panelClick(1, 277));  // CREW STOP, top-left corner of its box
    w.platform.clearTones();
    w.movePasses(2);
    EXPECT_EQ(w.unit(1).position, pt(103, 100));
    EXPECT_FALSE(w.unit(1).moving);
    w.movePasses(30);
    EXPECT_EQ(w.unit(1).position, pt(103, 100));
    EXPECT_EQ(w.countTones(2000), 0);
    EXPECT_EQ(w.countTones(300), 1);  // the panel redrawn once, for the acknowledgement
    EXPECT_FALSE(w.unit(1).active);
    EXPECT_EQ(crewButtonFace(w.sf, 1), RED);
    EXPECT_TRUE(messageShows(w.sf, {{225, " STOPPED"}, {235, "AT SECTOR"}, {245, " 103-100"}}));
}

TEST(CrewPath, StopOfAnUnselectedCrewIsAcknowledgedWhenItIsSelected) {
    CrewWorld w;
    w.placeCrew(2, 200, 200);
    w.sendCrew(2, 230, 200);
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.movePasses(2);
    w.unit(2).stopRequested = true;
    w.movePasses(10);
    EXPECT_FALSE(w.unit(2).moving);
    EXPECT_TRUE(w.unit(2).active);  // not yet acknowledged
    EXPECT_EQ(w.countTones(2000), 0);
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 2;
    w.platform.clearTones();
    w.movePass();
    EXPECT_FALSE(w.unit(2).active);
    EXPECT_EQ(w.countTones(300), 1);
    EXPECT_TRUE(textShown(w.sf, 2, 214, "FIRECREW 2", LIGHTCYAN));
}

TEST(CrewPath, ArrivalBlinksEightPassesWithFourBeeps) {
    CrewWorld w;
    w.placeCrew(1, 100, 100);
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.sendCrew(1, 104, 100);
    runPath(w, 1);
    w.platform.clearTones();
    w.movePasses(8);
    EXPECT_EQ(w.countTones(2000), 4);
    EXPECT_EQ(w.unit(1).blinkCount, 0);
    EXPECT_EQ(crewButtonFace(w.sf, 1), LIGHTRED);
    EXPECT_TRUE(textShown(w.sf, 17, 21, "CREW 1", LIGHTCYAN));
    EXPECT_EQ(w.px(104, 100), CYAN);  // the sprite is back after the last beep
    w.platform.clearTones();
    w.movePasses(10);
    EXPECT_TRUE(w.toneHz().empty());
}

// A crew at (200, 200), come from the pixel below, with north open; the pixel
// just north of it is open country, so the first step goes there whatever
// lies there.
namespace {
// The pixels of a column from y0 up to y1, and two routes one after the other.
std::vector<Point16> column(int x, int y0, int y1) {
    std::vector<Point16> p;
    for (int y = y0; y >= y1; --y) p.push_back(pt(x, y));
    return p;
}
std::vector<Point16> concat(std::vector<Point16> a, const std::vector<Point16>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
struct NorthFromHomeRow {
    const char* name;
    std::vector<std::array<int, 4>> roads;  // WHITE bars x1, y1, x2, y2
    std::vector<Point16> route;
    std::string open;
};
const NorthFromHomeRow NORTH_FROM_HOME_ROWS[] = {
    {"dead end: the way back is offered", {{200, 190, 200, 198}}, column(200, 199, 190), "S"},
    {"a road across the end: stop on it", {{200, 191, 200, 198}, {190, 190, 210, 190}},
     column(200, 199, 190), "SWE"},
    {"a side road at right angles", {{200, 185, 200, 198}, {201, 192, 210, 192}},
     column(200, 199, 192), "NSE"},
    {"the road bends, then ends", {{200, 195, 200, 198}, {201, 194, 201, 194}, {202, 193, 202, 193}},
     concat(column(200, 199, 195), {pt(201, 194), pt(202, 193)}), "SW"},
};
class NorthFromHome : public ::testing::TestWithParam<NorthFromHomeRow> {};
TEST_P(NorthFromHome, DrivingNorthFromHome) {
    const NorthFromHomeRow& c = GetParam();
    SCOPED_TRACE(c.name);
    CrewWorld w;
    for (auto& r : c.roads) w.fill(r[0], r[1], r[2], r[3], WHITE);
    w.placeCrew(1, 200, 200, 200, 201);
    w.unit(1).roadOpen[ROAD_NORTH] = true;
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.s.shell.running = true;
    ASSERT_TRUE(w.panelClick(40, 233));  // the north arrow
    EXPECT_EQ(w.unit(1).roadDrive, ROAD_NORTH);
    EXPECT_EQ(dirs(w.unit(1)), "");
    std::vector<Point16> route = runDrive(w, 1);
    ASSERT_EQ(route.size(), c.route.size());
    for (size_t i = 0; i < route.size(); ++i) EXPECT_EQ(route[i], c.route[i]) << "move " << i + 1;
    EXPECT_EQ(w.unit(1).roadDrive, 0);
    EXPECT_EQ(dirs(w.unit(1)), c.open);
    w.movePasses(8);
    for (auto [d, letter, lx, ly] : {std::tuple{'N', "N", 37, 240}, std::tuple{'S', "S", 37, 254},
                                     std::tuple{'W', "W", 26, 247}, std::tuple{'E', "E", 48, 247}}) {
        bool open = c.open.find(d) != std::string::npos;
        EXPECT_TRUE(textShown(w.sf, lx, ly, letter, open ? WHITE : RED));
    }
    // The drive leaves no trace: the roads are WHITE, the first pixel GREEN.
    eraseUnit(w.game, 1);
    EXPECT_EQ(w.px(200, 199), GREEN);
    for (auto& r : c.roads) EXPECT_TRUE(allColour(w.sf, r[0], r[1], r[2], r[3], WHITE));
}
INSTANTIATE_TEST_SUITE_P(CrewRoad, NorthFromHome, ::testing::ValuesIn(NORTH_FROM_HOME_ROWS), testrows::byName);
}  // namespace

// Driving east or west, a road that meets the crew's at right angles is a
// junction too: the crew stops on it, with the road's directions offered.
// A stop still pending from an earlier CREW STOP does not end a new drive:
// the drive's first step clears it.
namespace {

struct DrivingEastOrWestHaltsAtACrossroadsAndAnOldStopIsForgottenRow {
    const char* name;
    int x, from, arrowX;
    uint8_t drive;
    bool oldStop;
    Point16 stop;
};
const DrivingEastOrWestHaltsAtACrossroadsAndAnOldStopIsForgottenRow
    DrivingEastOrWestHaltsAtACrossroadsAndAnOldStopIsForgottenRows[] = {
        {"east", 200, 199, 62, ROAD_EAST, false, pt(230, 200)},
        {"west", 260, 261, 18, ROAD_WEST, false, pt(230, 200)},
        {"east after an earlier stop", 200, 199, 62, ROAD_EAST, true, pt(230, 200)},
};
class DrivingEastOrWestHaltsAtACrossroadsAndAnOldStopIsForgotten
    : public ::testing::TestWithParam<DrivingEastOrWestHaltsAtACrossroadsAndAnOldStopIsForgottenRow> {};
TEST_P(DrivingEastOrWestHaltsAtACrossroadsAndAnOldStopIsForgotten, Row) {
    const DrivingEastOrWestHaltsAtACrossroadsAndAnOldStopIsForgottenRow& c = GetParam();
    CrewWorld w;
    w.fill(190, 200, 270, 200, WHITE);  // the road the crew drives
    w.fill(230, 180, 230, 220, WHITE);  // a road across it
    w.placeCrew(1, c.x, 200, c.from, 200);
    w.unit(1).roadOpen[c.drive] = true;
    w.unit(1).stopRequested = c.oldStop;
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.s.shell.running = true;
    ASSERT_TRUE(w.panelClick(c.arrowX, 250));
    runDrive(w, 1);
    EXPECT_EQ(w.unit(1).position, c.stop);
    EXPECT_EQ(dirs(w.unit(1)), "NSWE");
}
INSTANTIATE_TEST_SUITE_P(CrewRoad, DrivingEastOrWestHaltsAtACrossroadsAndAnOldStopIsForgotten,
                         ::testing::ValuesIn(DrivingEastOrWestHaltsAtACrossroadsAndAnOldStopIsForgottenRows),
                         testrows::byName);

}  // namespace

TEST(CrewRoad, CrewStopWhileDrivingWaitsForASpotWithOneNeighbour) {
    CrewWorld w;
    w.fill(150, 100, 250, 100, WHITE);
    w.placeCrew(1, 150, 100, 149, 100);
    w.unit(1).roadDrive = ROAD_EAST;
    w.unit(1).roadFirstStep = true;
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.movePasses(5);
    ASSERT_EQ(w.unit(1).position, pt(155, 100));
    ASSERT_TRUE(w.panelClick(81, 288));  // CREW STOP, bottom-right corner
    w.platform.clearTones();
    w.movePasses(20);
    EXPECT_EQ(w.unit(1).position, pt(155, 100));
    EXPECT_EQ(w.unit(1).roadDrive, 0);
    EXPECT_EQ(dirs(w.unit(1)), "WE");
    EXPECT_EQ(w.countTones(2000), 0);
}

namespace {

struct TheCommandPanelAndTheScreenEdgeAreDeadEndsRow {
    const char* name;
    std::vector<std::array<int, 4>> roads;
    Point16 at, from;
    uint8_t drive;
    bool firstStep;
    Point16 stop;
    std::string open;
};
const TheCommandPanelAndTheScreenEdgeAreDeadEndsRow TheCommandPanelAndTheScreenEdgeAreDeadEndsRows[] = {
    {"a road running west into the panel",
     {{60, 150, 95, 150}},
     pt(95, 150),
     pt(96, 150),
     ROAD_WEST,
     true,
     pt(87, 150),
     "E"},
    {"the first step would enter the panel",
     {{60, 150, 95, 150}},
     pt(87, 150),
     pt(88, 150),
     ROAD_WEST,
     true,
     pt(87, 150),
     "E"},
    {"going straight on would enter the panel",
     {{88, 149, 88, 149}, {86, 151, 88, 151}, {80, 152, 86, 160}},
     pt(87, 150),
     pt(88, 149),
     ROAD_SOUTH,
     false,
     pt(87, 150),
     "NSE"},
    {"a road off the bottom of the screen",
     {{300, 330, 300, 349}},
     pt(300, 340),
     pt(300, 339),
     ROAD_SOUTH,
     false,
     pt(300, 349),
     "N"},
    {"the first step would leave the screen",
     {{630, 200, 639, 200}},
     pt(639, 200),
     pt(638, 200),
     ROAD_EAST,
     true,
     pt(639, 200),
     "W"},
};
class TheCommandPanelAndTheScreenEdgeAreDeadEnds
    : public ::testing::TestWithParam<TheCommandPanelAndTheScreenEdgeAreDeadEndsRow> {};
TEST_P(TheCommandPanelAndTheScreenEdgeAreDeadEnds, Row) {
    const TheCommandPanelAndTheScreenEdgeAreDeadEndsRow& c = GetParam();
    CrewWorld w;
    for (auto& r : c.roads) w.fill(r[0], r[1], r[2], r[3], WHITE);
    w.placeCrew(1, c.at.x, c.at.y, c.from.x, c.from.y);
    w.unit(1).roadDrive = c.drive;
    w.unit(1).roadFirstStep = c.firstStep;
    runDrive(w, 1);
    EXPECT_EQ(w.unit(1).roadDrive, 0);
    EXPECT_EQ(w.unit(1).position, c.stop);
    EXPECT_EQ(dirs(w.unit(1)), c.open);
    eraseUnit(w.game, 1);
    for (auto& r : c.roads) EXPECT_TRUE(allColour(w.sf, r[0], r[1], r[2], r[3], WHITE));
}
INSTANTIATE_TEST_SUITE_P(CrewRoad, TheCommandPanelAndTheScreenEdgeAreDeadEnds,
                         ::testing::ValuesIn(TheCommandPanelAndTheScreenEdgeAreDeadEndsRows), testrows::byName);

}  // namespace

TEST(CrewRoad, RoadsAreDrivenTwiceAsFastAsOpenCountry) {
    CrewWorld w;
    w.fill(100, 100, 400, 100, WHITE);
    w.placeCrew(1, 100, 100, 99, 100);
    w.unit(1).roadDrive = ROAD_EAST;
    w.unit(1).roadFirstStep = true;
    w.placeCrew(2, 100, 200);
    w.sendCrew(2, 400, 200);
    w.s.shell.selectedPanel = Panel::Wind;
    w.movePasses(60);
    EXPECT_EQ(w.unit(1).position, pt(160, 100));
    EXPECT_EQ(w.unit(2).position, pt(130, 200));
}

TEST(CrewLine, AFireLineOverARoadTurnsItBlack) {
    CrewWorld w;
    w.fill(100, 100, 200, 100, WHITE);
    w.placeCrew(1, 100, 100, 99, 100);
    w.unit(1).cuttingLine = true;
    w.unit(1).roadDrive = ROAD_EAST;
    w.unit(1).roadFirstStep = true;
    w.movePasses(20);
    ASSERT_EQ(w.unit(1).position, pt(120, 100));  // BLACK is still road
    eraseUnit(w.game, 1);
    EXPECT_TRUE(allColour(w.sf, 100, 100, 120, 100, BLACK));
    EXPECT_TRUE(allColour(w.sf, 100, 101, 119, 101, LIGHTGRAY));  // two pixels wide
    EXPECT_TRUE(allColour(w.sf, 121, 100, 200, 100, WHITE));
    EXPECT_EQ(w.px(120, 101), GREEN);  // the spot under the sprite is cut when it moves on
}

TEST(CrewLine, AFireLineAcrossCountryCoversWhateverLiesThere) {
    CrewWorld w;
    w.paint(105, 200, YELLOW);     // burning
    w.paint(106, 201, LIGHTRED);   // burning
    w.paint(107, 201, WHITE);      // road
    w.paint(108, 200, LIGHTBLUE);  // edge line
    w.placeCrew(1, 100, 200);
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.s.shell.running = true;
    ASSERT_TRUE(w.panelClick(40, 306));  // FIRE LINE
    w.sendCrew(1, 110, 200);
    runPath(w, 1);
    ASSERT_EQ(w.unit(1).position, pt(110, 200));
    eraseUnit(w.game, 1);
    for (int x = 100; x <= 110; ++x) EXPECT_EQ(w.px(x, 200), x == 108 ? BLUE : LIGHTGRAY) << x;
    for (int x = 100; x <= 109; ++x) EXPECT_EQ(w.px(x, 201), x == 107 ? BLACK : LIGHTGRAY) << x;
    EXPECT_EQ(w.px(110, 201), GREEN);
    EXPECT_TRUE(w.unit(1).cuttingLine);  // it stays set after the arrival
}

namespace {

struct CrossingCrewsLeaveNoTraceRow {
    const char* name;
    Point16 secondFrom, secondTo;
};
const CrossingCrewsLeaveNoTraceRow CrossingCrewsLeaveNoTraceRows[] = {
    {"over a parked crew", pt(120, 104), pt(120, 104)},
    {"both moving, crossing", pt(120, 80), pt(120, 125)},
};
class CrossingCrewsLeaveNoTrace : public ::testing::TestWithParam<CrossingCrewsLeaveNoTraceRow> {};
TEST_P(CrossingCrewsLeaveNoTrace, Row) {
    const CrossingCrewsLeaveNoTraceRow& c = GetParam();
    CrewWorld w;
    w.placeCrew(1, 100, 100);
    w.placeCrew(2, c.secondFrom.x, c.secondFrom.y);
    w.sendCrew(1, 140, 100);
    if (!(c.secondFrom == c.secondTo)) w.sendCrew(2, c.secondTo.x, c.secondTo.y);
    w.s.shell.selectedPanel = Panel::Wind;
    bool hidSecond = false;
    for (int i = 0; i < 120; ++i) {
        w.movePass();
        ASSERT_TRUE(imageAll(w.game.sprites[1].ground, GREEN)) << "pass " << i;
        ASSERT_TRUE(imageAll(w.game.sprites[2].ground, GREEN)) << "pass " << i;
        if (w.unit(2).spriteHidden) hidSecond = true;
        // A parked crew passed over is off the screen while it is hidden
        // (a moving one draws itself at each of its own steps).
        if (w.unit(2).spriteHidden && !w.unit(2).moving) {
            EXPECT_NE(w.px(w.unit(2).position.x, w.unit(2).position.y), CYAN);
        }
    }
    EXPECT_TRUE(hidSecond);
    EXPECT_FALSE(w.unit(1).moving);
    EXPECT_FALSE(w.unit(2).moving);
    EXPECT_FALSE(w.unit(2).spriteHidden);
    EXPECT_EQ(w.px(w.unit(2).position.x, w.unit(2).position.y), CYAN);  // shown again
    eraseUnit(w.game, 1);
    eraseUnit(w.game, 2);
    EXPECT_TRUE(allColour(w.sf, 87, 11, 639, 327, GREEN));
}
INSTANTIATE_TEST_SUITE_P(CrewSprites, CrossingCrewsLeaveNoTrace, ::testing::ValuesIn(CrossingCrewsLeaveNoTraceRows),
                         testrows::byName);

}  // namespace

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

// The fire reaches the CYAN centre of a crew on its way: the crew is lost,
// its panel says so, and it never moves again.
TEST(CrewFire, AMovingCrewCaughtByTheFireIsDestroyedAndReported) {
    CrewWorld w;
    Game& g = w.game;
    resetFire(g, 3, 50, 7);  // wind from W: the pixel east of the point is the head
    w.placeCrew(1, 200, 200);
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    w.sendCrew(1, 200, 260);
    startFireAt(g, 199, 200);  // on the sprite, beside its centre
    w.platform.clearTones();
    advanceToSimTime(w, 3);
    spreadFromPoint(g, 1);
    const Unit& crew = w.unit(1);
    ASSERT_TRUE(crew.destroyed);
    EXPECT_TRUE(crew.stopRequested);
    EXPECT_EQ(w.countTones(3000), 1);
    EXPECT_EQ(w.countTones(3100), 1);
    EXPECT_TRUE(messageShows(w.sf, {{225, "HAS BEEN"}, {235, "DESTROYED"}, {245, "BY FIRE!"}}));
    EXPECT_TRUE(allColour(w.sf, 1, 277, 85, 325, RED));  // no order boxes
    // A destroyed crew takes no order and never moves; its sprite stays off.
    w.s.shell.running = true;
    EXPECT_FALSE(w.panelClick(40, 282));
    w.platform.clearTones();
    w.movePasses(20);
    EXPECT_EQ(crew.position, pt(200, 200));
    EXPECT_EQ(w.countTones(2000), 0);
    EXPECT_TRUE(groundOrFireOnly(w, 195, 196, 205, 204, GREEN));
    EXPECT_EQ(w.px(200, 200), YELLOW);  // the centre that caught still burns
}

}  // namespace
}  // namespace bw::test
