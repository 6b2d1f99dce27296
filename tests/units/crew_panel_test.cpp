/*
 * Checks what a fire crew's side panel shows in each state, by reading text and pixels back from
 * the drawn surface. Each table row changes one fresh crew and carries its own check, while a
 * shared test body does the setup, the drawing and the checks common to the rows. Some rows set
 * several states at once to pin which one wins: destroyed over moving, and moving over open road
 * flags. The last tests cover a call for a crew that is not selected, and the destroyed message
 * drawn for an air unit.
 */
#include <gtest/gtest.h>

#include <functional>

#include "crew_test_support.h"
#include "named_rows.h"

namespace bw::test {
namespace {

// Caption colours expected in the four order boxes. CYAN is also the colour of the boxes, so a
// CYAN caption blends in and stands for one that is hidden in that state.
struct BoxColours {
    int stop, go, fireLine, ret;
};

void expectBoxes(const Surface& sf, BoxColours c) {
    EXPECT_TRUE(textShown(sf, 4, 280, "CREW STOP", c.stop));
    EXPECT_TRUE(textShown(sf, 4, 292, "GO SECTOR", c.go));
    EXPECT_TRUE(textShown(sf, 4, 304, "FIRE LINE", c.fireLine));
    EXPECT_TRUE(textShown(sf, 4, 316, "  RETURN", c.ret));
    // The boxes are CYAN whatever their captions.
    for (int y : {277, 289, 301, 313}) EXPECT_EQ(sf.getpixel(2, y + 1), CYAN) << y;
}

// Compass letters in the order N, S, W, E.
void expectCompass(const Surface& sf, int n, int s, int w, int e) {
    // An open direction is WHITE, the driven one YELLOW and a closed one RED, the panel's own
    // fill, so closed letters and arrows vanish into it.
    EXPECT_TRUE(textShown(sf, 2, 227, "ROAD  DIR.", WHITE));
    EXPECT_TRUE(textShown(sf, 37, 240, "N", n));
    EXPECT_TRUE(textShown(sf, 37, 254, "S", s));
    EXPECT_TRUE(textShown(sf, 26, 247, "W", w));
    EXPECT_TRUE(textShown(sf, 48, 247, "E", e));
    // A pixel inside each arrow.
    EXPECT_EQ(sf.getpixel(40, 234), n);
    EXPECT_EQ(sf.getpixel(40, 266), s);
    EXPECT_EQ(sf.getpixel(20, 250), w);
    EXPECT_EQ(sf.getpixel(60, 250), e);
}

// set runs before the panel is drawn and check after it, so a row holds only what differs from a
// stopped crew at (312, 145).
struct CrewStateRow {
    const char* name;
    std::function<void(Unit&)> set;
    std::function<void(const Surface&)> check;
};
const CrewStateRow CREW_STATE_ROWS[] = {
        {"at home, north open",
         [](Unit& c) { c.roadOpen[ROAD_NORTH] = true; },
         [](const Surface& sf) {
             expectCompass(sf, WHITE, RED, RED, RED);
             expectBoxes(sf, {LIGHTRED, WHITE, CYAN, CYAN});
         }},
        {"stopped in open country",
         [](Unit&) {},
         [](const Surface& sf) {
             // With no road open and no movement, the sector is the crew's position; the moving
             // rows show the destination instead.
             EXPECT_TRUE(messageShows(sf, {{225, " STOPPED"}, {235, "AT SECTOR"}, {245, " 312-145"}}));
             expectBoxes(sf, {LIGHTRED, WHITE, WHITE, WHITE});
         }},
        {"proceeding",
         [](Unit& c) {
             c.moving = true;
             c.destination = pt(400, 60);
         },
         [](const Surface& sf) {
             EXPECT_TRUE(messageShows(sf, {{225, "PROCEEDING"}, {235, "TO SECTOR"}, {245, " 400-60"}}));
             expectBoxes(sf, {WHITE, CYAN, CYAN, CYAN});
         }},
        {"proceeding with a fire line, road flags kept from the start",
         [](Unit& c) {
             c.moving = true;
             c.cuttingLine = true;
             // For a standing crew this flag would bring up the compass; while it moves, the
             // PROCEEDING message must win.
             c.roadOpen[ROAD_NORTH] = true;
             c.destination = pt(312, 145);
         },
         [](const Surface& sf) {
             EXPECT_TRUE(messageShows(sf, {{225, "PROCEEDING"}, {235, "TO SECTOR"}, {245, " 312-145"},
                                           {255, " CUTTING"}, {265, " FIRELINE"}}));
             expectBoxes(sf, {WHITE, CYAN, CYAN, CYAN});
         }},
        {"retreating to a road",
         [](Unit& c) {
             c.moving = true;
             c.stopOnRoad = true;
             c.cuttingLine = true;  // the retreat message has no fire line lines
             c.destination = pt(500, 300);
         },
         [](const Surface& sf) {
             EXPECT_TRUE(messageShows(sf, {{225, "PROCEEDING"}, {235, " TO ROAD"}, {245, " NEAREST"},
                                           {255, "TO SECTOR"}, {265, " 500-300"}}));
             expectBoxes(sf, {WHITE, CYAN, CYAN, CYAN});
         }},
        {"driving east on a road",
         [](Unit& c) { c.roadDrive = ROAD_EAST; },
         [](const Surface& sf) {
             expectCompass(sf, RED, RED, RED, YELLOW);
             expectBoxes(sf, {WHITE, CYAN, CYAN, CYAN});
         }},
        {"driving north, with the south flag still set",
         [](Unit& c) {
             c.roadDrive = ROAD_NORTH;
             // The driven direction does not hide the others: south stays WHITE because its flag
             // is still set.
             c.roadOpen[ROAD_SOUTH] = true;
         },
         [](const Surface& sf) { expectCompass(sf, YELLOW, WHITE, RED, RED); }},
        {"at a junction",
         [](Unit& c) {
             c.roadOpen[ROAD_WEST] = true;
             c.roadOpen[ROAD_EAST] = true;
             c.roadOpen[ROAD_SOUTH] = true;
         },
         [](const Surface& sf) {
             expectCompass(sf, RED, WHITE, WHITE, WHITE);
             expectBoxes(sf, {LIGHTRED, WHITE, CYAN, CYAN});
         }},
        {"destroyed",
         [](Unit& c) {
             c.destroyed = true;
             // Moving alone would give the PROCEEDING message, so this row shows that destroyed
             // takes precedence.
             c.moving = true;
         },
         [](const Surface& sf) {
             EXPECT_TRUE(messageShows(sf, {{225, "HAS BEEN"}, {235, "DESTROYED"}, {245, "BY FIRE!"}}));
             // No order boxes: below the message the panel is its RED fill.
             EXPECT_TRUE(allColour(sf, 1, 277, 85, 325, RED));
         }},
};
class CrewState : public ::testing::TestWithParam<CrewStateRow> {};
TEST_P(CrewState, PanelShowsIt) {
    const CrewStateRow& c = GetParam();
    CrewWorld w;
    // BLUE makes a gap in the panel, or paint beyond its edge, stand out.
    w.fill(0, 200, 86, 349, BLUE);
    Unit& crew = w.unit(3);
    crew.position = pt(312, 145);
    c.set(crew);
    // The selection must come before the call, because showCrewPanel draws nothing for a unit that
    // is not selected.
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 3;
    showCrewPanel(w.game, 3);
    // Frame and header.
    EXPECT_EQ(w.px(0, 212), LIGHTCYAN);
    EXPECT_EQ(w.px(86, 326), LIGHTCYAN);
    EXPECT_EQ(w.px(1, 213), RED);
    EXPECT_TRUE(textShown(w.sf, 2, 214, "FIRECREW 3", LIGHTCYAN));
    c.check(w.sf);
    EXPECT_EQ(w.toneHz(), std::vector<uint16_t>{300});
    EXPECT_EQ(w.game.mouse.counter, -1);  // hides and shows in pairs
    EXPECT_EQ(w.px(0, 327), BLUE);        // nothing below the panel
}
INSTANTIATE_TEST_SUITE_P(CrewPanel, CrewState, ::testing::ValuesIn(CREW_STATE_ROWS), testrows::byName);

TEST(CrewPanel, APanelNotShownIsNotDrawn) {
    CrewWorld w;
    w.unit(2).roadOpen[ROAD_NORTH] = true;
    // Crew 1 is selected while the call below asks for crew 2, whose open road would give it a
    // compass to draw.
    w.s.shell.selectedPanel = Panel::Crew, w.s.shell.selectedUnit = 1;
    uint64_t before = w.sf.version();
    showCrewPanel(w.game, 2);
    EXPECT_EQ(w.sf.version(), before);
    EXPECT_TRUE(w.toneHz().empty());
    EXPECT_TRUE(allColour(w.sf, 0, 200, 86, 349, GREEN));
}

TEST(CrewPanel, DestroyedMessageServesTheAirUnitsToo) {
    CrewWorld w;
    showDestroyedMessage(w.game, 5);
    EXPECT_TRUE(messageShows(w.sf, {{225, "HAS BEEN"}, {235, "DESTROYED"}, {245, "BY FIRE!"}}));
}

}  // namespace
}  // namespace bw::test
