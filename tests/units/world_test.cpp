// The world holds only the world: the rubber band and the air run's line lie
// over it, sprites put back exactly what lies beneath them, and a unit is lost
// only at its own centre. Whole games on the fixture map, through the loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "click_rows.h"
#include "fire/fire_table.h"
#include "crew_test_support.h"
#include "fire_support.h"
#include "units/air_flight.h"
#include "units/path.h"
#include "shell_fixture.h"
#include "units/sprites.h"

using namespace bw;
using namespace bw::test;

namespace {

// A running game on the fixture map: the wind set by hand from the
// direction `windFrom`, one fire clicked in at (fx, fy), then GO.
void startGame(TestGame& t, int windFrom, int16_t fx, int16_t fy) {
    startOnFixtureMap(t);
    t.pass();
    playOpening(t, {.fires = {{fx, fy}}, .windFrom = windFrom});
}

constexpr int FROM_W = 3, FROM_E = 7;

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
        startGame(*t, FROM_W, 215, 250);  // wind from the west, a fire west of crew 2
        t->click(rowPoint(MAIN_BUTTON_ROWS, "CREW 2"));  // at 258-250
        t->click(rowPoint(CREW_PANEL_ROWS, "GO SECTOR"));
        ASSERT_TRUE(t->s.shell.choosingDestination);
        t->moveTo(t == &withBand ? 180 : 320, t == &withBand ? 300 : 250);
        t->pass();
    }
    ASSERT_TRUE(withBand.game.band.shown);
    ASSERT_FALSE(without.game.band.shown);
    for (int minute = 0; minute < 40 * 60 && !without.game.units[2].destroyed; ++minute) {
        withBand.passes(1000);
        without.passes(1000);
    }
    ASSERT_TRUE(without.game.units[2].destroyed) << "the fire never reached the crew";
    EXPECT_TRUE(withBand.game.units[2].destroyed);
    EXPECT_EQ(withBand.s.status.structuresLost, without.s.status.structuresLost);
    EXPECT_EQ(withBand.s.spread.acresBurned, without.s.spread.acresBurned);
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
        startGame(*t, FROM_W, 215, 250);
        t->click(rowPoint(MAIN_BUTTON_ROWS, "AIR 1"));  // at 102-309
        t->click(rowPoint(AIR_PANEL_ROWS, "ENTER"));
        t->click(lines ? 280 : 95, lines ? 235 : 340);  // the run start
        ASSERT_FALSE(t->s.shell.choosingRunStart);
        t->moveTo(lines ? 160 : 90, lines ? 235 : 345);  // the END band rests there
        t->pass();
        ASSERT_TRUE(t->game.band.shown);
        ASSERT_TRUE(t->game.runLine.shown);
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
    ASSERT_TRUE(withLines.s.shell.choosingDestination);
    EXPECT_EQ(withLines.s.spread.acresBurned, without.s.spread.acresBurned);
    EXPECT_EQ(worldDifferences(withLines, without), 0);
    // The end click takes both lines off: the player sees the world.
    withLines.click(160, 235);
    ASSERT_TRUE(withLines.game.units[5].flying);
    EXPECT_TRUE(showsWorldWithLines(withLines.sf, {}));
}

namespace {

// Fire-coloured pixels on the map beside the command panel that no burning
// fire point holds.
int strayFire(const TestGame& t) {
    int n = 0;
    for (int y = 11; y <= 327; ++y)
        for (int x = 87; x < SCREEN_WIDTH; ++x) {
            uint8_t c = t.px(x, y);
            if (c != LIGHTRED && c != YELLOW) continue;
            bool held = false;
            for (int k = 1; k <= t.s.spread.highestFirePoint && !held; ++k)
                held = t.game.fire.slot[k].row == y && t.game.fire.slot[k].column == x;
            n += !held;
        }
    return n;
}

// Every fire point, in slot order, as the ticks visit them.
void spreadAll(TestGame& t) {
    for (int k = 1; k <= t.s.spread.highestFirePoint; ++k) spreadFromPoint(t.game, k);
}

}  // namespace

// An aircraft flies out over a strip of burning ground that burns out while
// the sprite covers it: what it puts back as it moves on is the burnt ground,
// not the fire it covered when it came.
TEST(WorldSprites, AnAircraftCrossingABurningStripPutsBackWhatBurnedUnderIt) {
    TestGame t;
    t.fill(0, 0, 639, 349, BLUE);  // nothing around the strip can catch
    placeUnitsAtHome(t.game);
    resetFire(t.game, 1, 10, 7);
    Unit& air = t.game.units[5];
    air.runStart = {300, 200};
    air.runEnd = {340, 200};
    air.flightLeg = 0;
    makeFlyingSprite(t.game, 5);
    air.flying = true;
    planPath(air, 102, 309, 300, 200);  // out across x 150..160
    // The strip catches a while before the aircraft comes, so that it burns
    // out while the sprite lies over it.
    for (int x = 150; x <= 160; ++x)
        for (int y = 240; y <= 290; ++y) startFireAt(t.game, x, y);
    t.platform.advanceUs(1500000);
    for (int step = 0; step < 1000 && air.flying; ++step) {
        t.platform.advanceUs(110000);
        t.s.spread.airClock = static_cast<uint16_t>(t.s.pacing.lastAirClock + 1);
        moveAirUnits(t.game);
        spreadAll(t);
    }
    ASSERT_FALSE(air.flying);
    for (int i = 0; i < 100 && t.s.spread.acresOnFire > 0; ++i) {
        t.platform.advanceUs(500000);
        spreadAll(t);
    }
    ASSERT_EQ(t.s.spread.acresOnFire, 0);
    EXPECT_EQ(strayFire(t), 0);
}

namespace {


// Moves unit u one pixel at a time to (x, y), as its steps do.
void walk(TestGame& t, int u, int x, int y) {
    Unit& unit = t.game.units[u];
    while (unit.position.x != x || unit.position.y != y) {
        int nx = unit.position.x + (x > unit.position.x) - (x < unit.position.x);
        int ny = unit.position.y + (y > unit.position.y) - (y < unit.position.y);
        moveUnitTo(t.game, u, nx, ny);
    }
}

}  // namespace

// A crew passed over by another is off the screen while they overlap; the
// ground under it that burns meanwhile stays burnt when it shows again and
// moves on.
TEST(WorldSprites, GroundThatBurnedUnderAHiddenCrewStaysBurnt) {
    TestGame t;
    t.fill(0, 0, 639, 349, BLUE);
    t.fill(195, 96, 199, 104, GREEN);  // fuel under the left of crew 1's sprite
    resetFire(t.game, 1, 10, 7);
    parkCrew(t, 1, 200, 100);
    parkCrew(t, 2, 230, 100);
    walk(t, 2, 206, 100);  // crew 2 stands over crew 1's right half
    ASSERT_TRUE(t.game.units[1].spriteHidden);
    for (int x = 195; x <= 199; ++x)
        for (int y = 96; y <= 104; ++y) startFireAt(t.game, x, y);
    for (int i = 0; i < 40 && t.s.spread.acresOnFire > 0; ++i) {
        t.platform.advanceUs(500000);
        spreadAll(t);
    }
    ASSERT_EQ(t.s.spread.acresOnFire, 0);
    walk(t, 2, 240, 100);  // crew 1 shows again
    ASSERT_FALSE(t.game.units[1].spriteHidden);
    walk(t, 1, 200, 150);  // and moves away
    int unburnt = 0;
    for (int x = 195; x <= 199; ++x)
        for (int y = 96; y <= 104; ++y) unburnt += t.px(x, y) != DARKGRAY;
    EXPECT_EQ(unburnt, 0);
}

// Two crews cross each other while a prompt waits (sprites then stay on the
// screen where they overlap): when both have moved on, nothing of either
// sprite is left on the map.
TEST(WorldSprites, CrewsCrossingWhileAPromptWaitsLeaveNoCopyOfASprite) {
    TestGame t;
    t.fill(0, 0, 639, 349, GREEN);
    parkCrew(t, 1, 200, 100);
    parkCrew(t, 2, 240, 100);
    t.s.shell.choosingDestination = true;
    walk(t, 1, 236, 100);  // crew 1 over crew 2
    walk(t, 2, 240, 160);  // crew 2 leaves from under it
    // Crew 1 is whole again where crew 2 lay under it.
    Image shown;
    t.sf.getimage(231, 96, 241, 104, shown);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 11; ++c) ASSERT_EQ(shown.px[r][c], t.game.sprites[1].image.px[r][c]) << c << "," << r;
    walk(t, 1, 280, 100);  // and crew 1 moves on
    int trace = 0;
    for (int y = 11; y <= 327; ++y)
        for (int x = 87; x < SCREEN_WIDTH; ++x) {
            bool underSprite = false;
            for (int u : {1, 2}) {
                const Point16& p = t.game.units[u].position;
                underSprite = underSprite || (std::abs(x - p.x) <= 5 && std::abs(y - p.y) <= 4);
            }
            trace += !underSprite && t.px(x, y) != GREEN;
        }
    EXPECT_EQ(trace, 0);
}

namespace {

// The loss is shown on the unit's panel.
bool panelShowsLoss(const TestGame& t) {
    return textShown(t.sf, 2, 225, "HAS BEEN", YELLOW) && textShown(t.sf, 2, 235, "DESTROYED", YELLOW) &&
           textShown(t.sf, 2, 245, "BY FIRE!", YELLOW);
}

// The prompt has ended with nothing of it left: no band, no run line, the
// pointer held in the command panel.
void expectPromptOver(const TestGame& t) {
    EXPECT_FALSE(t.s.shell.choosingDestination);
    EXPECT_FALSE(t.game.band.shown);
    EXPECT_FALSE(t.game.runLine.shown);
    EXPECT_TRUE(t.sf.overlayEmpty());
    EXPECT_EQ(t.game.mouse.xMax, 86);
    EXPECT_EQ(t.game.mouse.yMax, 330);
}

}  // namespace

// The fire destroys a crew while the player chooses its destination: the
// click on a good target then gives no order, and the prompt ends.
TEST(WorldLoss, ACrewLostWhileItsPromptWaitsTakesNoOrder) {
    TestGame t;
    startGame(t, FROM_W, 215, 250);
    t.click(rowPoint(MAIN_BUTTON_ROWS, "CREW 2"));
    t.click(rowPoint(CREW_PANEL_ROWS, "GO SECTOR"));
    t.moveTo(180, 300);
    t.pass();
    ASSERT_TRUE(t.game.band.shown);
    ASSERT_TRUE(t.runUntil([&] { return t.game.units[2].destroyed; }, 40L * 60 * 1000));
    EXPECT_TRUE(t.s.shell.choosingDestination);  // the prompt waits for its click
    EXPECT_TRUE(panelShowsLoss(t));
    ASSERT_EQ(t.px(150, 100), GREEN);
    t.platform.clearTones();
    t.click(150, 100);
    expectPromptOver(t);
    EXPECT_FALSE(t.game.units[2].moving);
    EXPECT_TRUE(t.toneHz().empty());  // no order's click cue
    EXPECT_TRUE(panelShowsLoss(t));
}

// AIR 1 stays parked at its airport while its run is chosen: the fire that
// reaches the airport's centre then destroys it, and the run's end click
// launches nothing.
TEST(WorldLoss, AnAircraftLostAtItsAirportWhileItsRunIsChosenDoesNotFly) {
    TestGame t;
    startGame(t, FROM_E, 118, 309);  // wind from the east, a fire east of the airport
    t.click(rowPoint(MAIN_BUTTON_ROWS, "AIR 1"));
    t.click(rowPoint(AIR_PANEL_ROWS, "ENTER"));
    t.click(400, 100);  // the run start
    t.moveTo(420, 100);
    t.pass();
    ASSERT_TRUE(t.game.runLine.shown);
    ASSERT_TRUE(t.runUntil([&] { return t.game.units[5].destroyed; }, 40L * 60 * 1000))
        << "the aircraft at its airport was never lost";
    EXPECT_EQ(t.game.units[5].position, (Point16{102, 309}));
    EXPECT_TRUE(panelShowsLoss(t));
    t.click(420, 100);  // the run's end
    expectPromptOver(t);
    EXPECT_FALSE(t.game.units[5].flying);
    EXPECT_TRUE(panelShowsLoss(t));
}

// The run start is clicked on crew 2's centre; the fire destroys crew 2 while
// the end is chosen. Only crew 2 is lost: AIR 1 stands at its airport,
// whole, and flies its run.
TEST(WorldLoss, AnAircraftIsNotLostAtItsRunStart) {
    TestGame t;
    startGame(t, FROM_W, 215, 250);
    t.click(rowPoint(MAIN_BUTTON_ROWS, "AIR 1"));
    t.click(rowPoint(AIR_PANEL_ROWS, "ENTER"));
    t.click(258, 250);  // the run start, on crew 2's centre
    t.moveTo(420, 100);
    t.pass();
    Image parked;
    t.sf.getimage(97, 305, 107, 313, parked);
    ASSERT_TRUE(t.runUntil([&] { return t.game.units[2].destroyed; }, 40L * 60 * 1000));
    EXPECT_FALSE(t.game.units[5].destroyed);
    Image now;
    t.sf.getimage(97, 305, 107, 313, now);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 11; ++c) ASSERT_EQ(now.px[r][c], parked.px[r][c]) << "the parked sprite changed";
    t.click(420, 100);
    EXPECT_TRUE(t.game.units[5].flying);
}

// After NEW and YES the arrow stands where the new simulation puts it, and
// the machine's pointer with it: the first small movement of the mouse moves
// the arrow a little from there, it does not jump to where the mouse was.
TEST(WorldPointer, AfterNewAndYesTheArrowMovesOnFromWhereItStands) {
    TestGame t;
    static const std::string map = writeFixtureMapFile("world_pointer.dat");
    t.game.mapPath = map.c_str();
    startGame(t, FROM_W, 215, 250);
    t.click(rowPoint(MAIN_BUTTON_ROWS, "STOP"));
    t.click(rowPoint(STOP_PANEL_ROWS, "NEW"));
    t.click(rowPoint(STOP_PANEL_ROWS, "YES"));
    ASSERT_FALSE(t.s.shell.simStarted);
    const int16_t x = t.game.mouse.x, y = t.game.mouse.y;
    EXPECT_EQ(t.platform.physicalX(), x);
    EXPECT_EQ(t.platform.physicalY(), y);
    t.moveTo(t.platform.physicalX() - 2, t.platform.physicalY() + 3);
    t.pass();
    EXPECT_EQ(t.game.mouse.x, x - 2);
    EXPECT_EQ(t.game.mouse.y, y + 3);
}
