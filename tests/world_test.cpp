// The world holds only the world: the rubber band and the air run's line lie
// over it, sprites put back exactly what lies beneath them, and a unit is lost
// only at its own centre. Whole games on the fixture map, through the loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fire/fire_table.h"
#include "shell_fixture.h"
#include "units/sprites.h"

using namespace bw;
using namespace bw::test;

namespace {

// A running game on the fixture map: the wind set by hand on the wind panel,
// one fire clicked in at (fx, fy), then GO.
void startGame(TestGame& t, int windLabelX, int windLabelY, int fx, int fy) {
    startOnFixtureMap(t);
    t.pass();
    t.click(40, 156);                   // WIND
    t.click(40, 319);                   // MANUAL
    t.click(windLabelX, windLabelY);    // the direction
    t.click(40, 199);                   // START
    t.click(40, 315);                   // # FIRES= 1
    t.click(40, 303);                   // MANUAL
    t.click(fx, fy);
    t.click(40, 279);                   // GO
    ASSERT_TRUE(t.s.running);
}

// The map beside the command panel, as the rules see it, is the same in both.
int worldDifferences(const TestGame& a, const TestGame& b) {
    int n = 0;
    for (int y = 11; y <= 327; ++y)
        for (int x = 87; x < SCREEN_WIDTH; ++x) n += a.px(x, y) != b.px(x, y);
    return n;
}

}  // namespace

// A crew's band resting across the fire's path, from the crew's own centre:
// the fire burns under it exactly as it does with no band at all, reaches the
// crew and destroys it. The control game prompts the same crew with the
// pointer over the river, where a crew's band does not show.
TEST(WorldBand, TheFireBurnsUnderACrewsBandAsIfItWereNotThere) {
    TestGame withBand, without;
    for (TestGame* t : {&withBand, &without}) {
        startGame(*t, 7, 252, 215, 250);  // wind from the west, a fire west of crew 2
        t->click(40, 45);                 // CREW 2, at 258-250
        t->click(40, 294);                // GO SECTOR
        ASSERT_TRUE(t->s.choosingDestination);
        t->moveTo(t == &withBand ? 180 : 320, t == &withBand ? 300 : 250);
        t->pass();
    }
    ASSERT_TRUE(withBand.s.band.shown);
    ASSERT_FALSE(without.s.band.shown);
    for (int minute = 0; minute < 40 * 60 && !without.game.units[2].destroyed; ++minute) {
        withBand.passes(1000);
        without.passes(1000);
    }
    ASSERT_TRUE(without.game.units[2].destroyed) << "the fire never reached the crew";
    EXPECT_TRUE(withBand.game.units[2].destroyed);
    EXPECT_EQ(withBand.s.structuresLost, without.s.structuresLost);
    EXPECT_EQ(withBand.s.acresBurned, without.s.acresBurned);
    EXPECT_EQ(worldDifferences(withBand, without), 0);
}

// The air run's line from the airport to the run start, and the band of the
// END prompt from there, resting across the fire's path while the end is
// chosen: the fire burns under them as it does where no line lies. In the
// control game the run starts in the far corner beside the airport.
TEST(WorldBand, TheFireBurnsUnderTheAirRunsLinesAsIfTheyWereNotThere) {
    TestGame withLines, without;
    for (TestGame* t : {&withLines, &without}) {
        const bool lines = t == &withLines;
        startGame(*t, 7, 252, 215, 250);
        t->click(40, 110);  // AIR 1, at 102-309
        t->click(40, 230);  // ENTER
        t->click(lines ? 280 : 95, lines ? 235 : 340);  // the run start
        ASSERT_FALSE(t->s.choosingRunStart);
        t->moveTo(lines ? 160 : 90, lines ? 235 : 345);  // the END band rests there
        t->pass();
        ASSERT_TRUE(t->s.band.shown);
        ASSERT_TRUE(t->s.runLine.shown);
    }
    ASSERT_TRUE(showsWorldWithLines(withLines.sf, {{102, 309, 280, 235}, {280, 235, 160, 235}}));
    // Until the fire has reached the lines: burning or burnt ground under them.
    auto burntUnder = [&] {
        int n = 0;
        for (int x = 160; x <= 280; ++x) {
            uint8_t c = withLines.px(x, 235);
            n += c == LIGHTRED || c == YELLOW || c == LIGHTGRAY;
        }
        return n;
    };
    for (int minute = 0; minute < 10 * 60 && burntUnder() < 10; ++minute) {
        withLines.passes(1000);
        without.passes(1000);
    }
    ASSERT_GE(burntUnder(), 10) << "the fire never reached the lines";
    ASSERT_TRUE(withLines.s.choosingDestination);
    EXPECT_EQ(withLines.s.acresBurned, without.s.acresBurned);
    EXPECT_EQ(worldDifferences(withLines, without), 0);
    // The end click takes both lines off: the player sees the world.
    withLines.click(160, 235);
    ASSERT_TRUE(withLines.game.units[5].flying);
    EXPECT_TRUE(showsWorldWithLines(withLines.sf, {}));
}
