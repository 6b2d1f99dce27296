// A whole game, headless: a crew cuts a fire line across the path of a
// wind-driven fire, and the burnt area ends at the line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "click_rows.h"
#include "map/terrain.h"
#include "shell/reset.h"
#include "shell_fixture.h"
#include "test_support.h"
#include "ui/mouse.h"

using namespace bw;
using bw::test::TestGame;

namespace {

// A corridor of forest between two lakes: water above y 102 and from y 252 on.
std::string writeCorridorMap() {
    std::vector<uint16_t> words;
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int c = 1; c <= MAP_COLUMNS; ++c) words.push_back(r >= 34 && r <= 83 ? 0x0002 : 0x0001);
    std::string path = std::string(::testing::TempDir()) + "corridor-" + std::to_string(::getpid()) + ".dat";
    bw::test::writeMapFile(path, words);
    return path;
}

bool burntAt(const TestGame& t, int x, int y) {
    uint8_t c = t.px(x, y);
    return c == LIGHTRED || c == YELLOW || c == LIGHTGRAY || c == DARKGRAY;
}

}  // namespace

TEST(CrewGame, AFireLineAcrossTheFiresPathHoldsIt) {
    TestGame t;
    const std::string map = writeCorridorMap();
    t.game.mapPath = map.c_str();
    ASSERT_TRUE(mouseReset(t.game));
    resetSimulation(t.game);
    ASSERT_FALSE(t.s.shell.mapMissing);
    t.pass();

    // The wind by hand: from the west, slowed to 1 knot by holding the arrow.
    t.click(rowPoint(MAIN_BUTTON_ROWS, "WIND"));
    t.click(rowPoint(WIND_PANEL_ROWS, "MANUAL"));
    t.click(7, 252);   // from W
    t.click(73, 298, 7000);
    ASSERT_EQ(t.s.wind.windDirection, 3);
    ASSERT_EQ(t.s.wind.windSpeed, 1);

    // One fire by hand in the west of the corridor, then GO.
    bw::test::playOpening(t, {.fires = {{150, 180}}});

    // CREW 2 cuts a line from its home north to the lake, then back south
    // over it, so that the spot where it turned is cut too.
    t.click(rowPoint(MAIN_BUTTON_ROWS, "CREW 2"));
    t.click(rowPoint(CREW_PANEL_ROWS, "FIRE LINE"));
    t.click(258, 102);
    ASSERT_TRUE(t.game.units[2].moving);
    ASSERT_TRUE(t.runUntil([&] { return !t.game.units[2].moving; }, 400'000));
    EXPECT_EQ(t.game.units[2].position, (Point16{258, 102}));
    t.click(40, 46);
    t.click(40, 306);
    t.click(258, 200);
    ASSERT_TRUE(t.runUntil([&] { return !t.game.units[2].moving; }, 400'000));
    // Then it drives off east, out of the fire's way (its sprite is fuel).
    t.click(40, 46);
    t.click(rowPoint(CREW_PANEL_ROWS, "GO SECTOR"));
    t.click(330, 180);
    ASSERT_TRUE(t.game.units[2].moving);

    ASSERT_TRUE(t.runUntil([&] { return !t.s.shell.running; }, 40'000'000)) << "the fire was still burning: " << t.s.spread.acresOnFire << " on fire, " << t.s.spread.acresBurned << " burned, panel " << int(t.s.shell.selectedPanel) << " unit " << int(t.s.shell.selectedUnit) << " prompt " << t.s.shell.choosingDestination;
    EXPECT_TRUE(t.s.spread.fireOut);
    EXPECT_FALSE(t.game.units[2].destroyed);

    // The fire ran east to the line and no further.
    int atLine = 0, beyond = 0;
    for (int y = 102; y <= 251; ++y) {
        for (int x = 250; x <= 257; ++x) atLine += burntAt(t, x, y);
        for (int x = 262; x <= 639; ++x) beyond += burntAt(t, x, y) && (x > 600 ? y < 270 : true);
    }
    EXPECT_GT(atLine, 200);
    EXPECT_EQ(beyond, 0);
    for (int y = 102; y <= 251; ++y) EXPECT_EQ(t.px(258, y), LIGHTGRAY) << "the line has a gap at y " << y;
    std::remove(map.c_str());
}
