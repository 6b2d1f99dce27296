// Sprites never take a trail or the fire away from the world: a fire line cut
// through another unit's sprite box survives that unit's moves, and a unit lost
// to the fire is not lost again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "click_rows.h"
#include "fire_support.h"
#include "game/game.h"
#include "named_rows.h"
#include "units/air_flight.h"
#include "units/path.h"
#include "units/sprites.h"

using namespace bw;
using bw::test::parkCrew;
using bw::test::TestGame;

TEST(UnitTrails, AFireLineThroughAParkedCrewSurvivesItsMoves) {
    for (bool hiddenWhileCut : {true, false}) {
        TestGame t;
        t.fill(0, 0, 639, 349, GREEN);
        t.fill(198, 100, 202, 101, WHITE);  // a piece of road under crew 1
        parkCrew(t, 1, 200, 100);
        parkCrew(t, 2, 170, 100);
        t.s.shell.choosingDestination = !hiddenWhileCut;  // during a prompt sprites stay drawn
        t.game.units[2].cuttingLine = true;
        for (int x = 171; x <= 230; ++x) moveUnitTo(t.game, 2, x, 100);
        // The line went under crew 1's sprite, not over it: the sprite shows
        // whole on the screen.
        Image shown;
        t.sf.getimage(195, 96, 205, 104, shown);
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 11; ++c)
                ASSERT_EQ(shown.px[r][c], t.game.sprites[1].image.px[r][c]) << c << "," << r;
        t.s.shell.choosingDestination = false;
        t.game.units[2].cuttingLine = false;
        moveUnitTo(t.game, 2, 230, 200);  // the cutter leaves
        moveUnitTo(t.game, 1, 200, 160);  // the parked crew moves away
        // The line over the road under the sprite turns it BLACK, as over any
        // road: it is judged by the ground, not by the sprite's colours.
        for (int x = 170; x <= 229; ++x) {
            const uint8_t line = x >= 198 && x <= 202 ? BLACK : LIGHTGRAY;
            EXPECT_EQ(t.px(x, 100), line) << "gap at x " << x << (hiddenWhileCut ? " (hidden)" : " (drawn)");
            EXPECT_EQ(t.px(x, 101), line) << "gap below x " << x;
        }
        EXPECT_EQ(t.px(200, 97), GREEN);  // nothing else painted
    }
}

// Each unit's looks, pixel for pixel: an 11 x 9 block, the unit's screen
// number (1-4 for the crews, 1 and 2 for the aircraft) in the digit colour at
// (2, 1), and the CYAN mark at the centre on the parked looks only.
namespace {
struct LookRow {
    const char* name;
    int u;
    bool flying;
    int border, fill, digit;
    const char* number;
};
const LookRow LOOK_ROWS[] = {
    {"crew 1", 1, false, RED, RED, LIGHTCYAN, "1"},
    {"crew 2", 2, false, RED, RED, LIGHTCYAN, "2"},
    {"crew 3", 3, false, RED, RED, LIGHTCYAN, "3"},
    {"crew 4", 4, false, RED, RED, LIGHTCYAN, "4"},
    {"aircraft 1 parked", 5, false, LIGHTCYAN, LIGHTCYAN, RED, "1"},
    {"aircraft 2 parked", 6, false, LIGHTCYAN, LIGHTCYAN, RED, "2"},
    {"aircraft 1 flying", 5, true, DARKGRAY, BLUE, LIGHTRED, "1"},
    {"aircraft 2 flying", 6, true, DARKGRAY, BLUE, LIGHTRED, "2"},
};
class Look : public ::testing::TestWithParam<LookRow> {};
TEST_P(Look, EachLookShowsItsBlockItsScreenNumberAndItsMark) {
    const LookRow& c = GetParam();
    TestGame t;
    t.fill(0, 0, 639, 349, GREEN);
    placeUnitsAtHome(t.game);
    if (c.flying) makeFlyingSprite(t.game, c.u);
    auto want = std::make_unique<Surface>();
    want->setcolor(c.border);
    want->setfillstyle(SOLID_FILL, c.fill);
    want->bar3d(0, 0, 10, 8, 0, true);
    want->setcolor(c.digit);
    want->outtextxy(2, 1, c.number);
    if (!c.flying) want->putpixel(5, 4, CYAN);
    const Image& image = t.game.sprites[c.u].image;
    ASSERT_EQ(image.width, 11);
    ASSERT_EQ(image.height, 9);
    int wrong = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x) wrong += image.px[y][x] != want->getpixel(x, y);
    EXPECT_EQ(wrong, 0);
}
INSTANTIATE_TEST_SUITE_P(UnitSprites, Look, ::testing::ValuesIn(LOOK_ROWS), testrows::byName);
}  // namespace

TEST(UnitLoss, AUnitLostEarlierIsNotLostAgain) {
    TestGame t;
    bw::test::resetFire(t.game, 3, 10);
    t.fill(0, 0, 639, 349, GREEN);
    Unit& crew = t.game.units[1];
    crew.destroyed = true;
    crew.position = {300, 200};
    Image& ground = t.game.sprites[1].ground;
    ground.width = 11;
    ground.height = 9;
    for (auto& row : ground.px)
        for (auto& p : row) p = LIGHTMAGENTA;  // stale ground from long ago
    t.paint(300, 200, CYAN);                   // fuel where the crew once stood
    bw::test::startFireAt(t.game, 299, 200);
    for (int i = 0; i < 40000 && t.px(300, 200) == CYAN; ++i) bw::test::fireTick(t);
    ASSERT_NE(t.px(300, 200), CYAN) << "the fire never reached the pixel";
    EXPECT_NE(t.px(296, 197), LIGHTMAGENTA);  // no stale ground pasted back
    for (const ToneRecord& tone : t.platform.tones()) EXPECT_LT(tone.hz, 3000) << "the unit-lost sweep played";
}

// Two units on one pixel: the one that drove there last is drawn, the other
// hidden under it. When the fire reaches their mark both are lost, both
// sweeps play, and the hidden one never shows again, not even when another
// unit passes over the spot and leaves it.
TEST(UnitLoss, TwoUnitsOnOnePixelBurnTogether) {
    struct Case {
        int under, over;
    };
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{5, 3}}) {
        SCOPED_TRACE(std::to_string(c.over) + " drove onto " + std::to_string(c.under));
        TestGame t;
        bw::test::resetFire(t.game, 3, 10);
        t.fill(0, 0, 639, 349, GREEN);
        parkCrew(t, c.under, 300, 200);
        parkCrew(t, c.over, 340, 200);
        parkCrew(t, 4, 300, 260);
        for (int x = 339; x >= 300; --x) moveUnitTo(t.game, c.over, x, 200);
        ASSERT_TRUE(t.game.units[c.under].spriteHidden);
        bw::test::startFireAt(t.game, 290, 200);
        for (int i = 0; i < 200000 && !t.game.units[c.over].destroyed; ++i) bw::test::fireTick(t);
        ASSERT_TRUE(t.game.units[c.over].destroyed) << "the fire never reached the drawn unit";
        EXPECT_TRUE(t.game.units[c.under].destroyed) << "the unit hidden under it survived";
        int sweeps = 0;
        for (const ToneRecord& tone : t.platform.tones()) sweeps += tone.hz == 3000;
        EXPECT_EQ(sweeps, 2);
        // The box shows ground and fire only, no colour of a unit's sprite.
        auto spritePixels = [&t] {
            int n = 0;
            for (int y = 196; y <= 204; ++y)
                for (int x = 295; x <= 305; ++x) {
                    const uint8_t px = t.px(x, y);
                    n += px == RED || px == LIGHTCYAN || px == CYAN;
                }
            return n;
        };
        EXPECT_EQ(spritePixels(), 0);
        // Crew 4 drives up across the spot and on: nothing of the lost units
        // is drawn back.
        for (int y = 259; y >= 150; --y) moveUnitTo(t.game, 4, 300, y);
        EXPECT_EQ(spritePixels(), 0) << "a lost unit's sprite came back";
    }
}

// The rubber band of a crew that moves while the player picks its next target
// follows the crew and comes off exactly, leaving no XOR trace on the map.
#include "shell/dispatch.h"
#include "shell_fixture.h"
#include "units/crew_move.h"

TEST(RubberBand, ABandFromAMovingCrewComesOffCleanly) {
    TestGame t;
    bw::test::startOnFixtureMap(t);
    t.s.shell.running = true;
    t.s.shell.simStarted = true;
    bw::test::startFireAt(t.game, 620, 30);  // something burns far away, so the game runs on
    selectUnitPanel(t.game, 1);
    t.click(rowPoint(CREW_PANEL_ROWS, "GO SECTOR"));
    t.click(470, 100); // straight north of home
    ASSERT_TRUE(t.game.units[1].moving);
    t.click(40, 295);  // a new target while it moves
    ASSERT_TRUE(t.s.shell.choosingDestination);
    t.moveTo(420, 250);
    t.pass();
    ASSERT_TRUE(t.game.band.shown);
    for (int k = 0; k < 200; ++k) {  // the crew drives on under the band for 10 s
        t.platform.advanceUs(50000);
        tick(t.game);
    }
    const Point16 at = t.game.units[1].position;
    ASSERT_NE(at, (Point16{470, 165}));
    // The band has followed the crew: it starts where the crew now stands.
    EXPECT_TRUE(bw::test::showsWorldWithLines(t.sf, {{at.x, at.y, 420, 250}}));
    t.click(420, 250);
    EXPECT_TRUE(t.sf.overlayEmpty());
    ASSERT_FALSE(t.s.shell.choosingDestination);
    int stray = 0;
    for (int y = 11; y <= 326; ++y)
        for (int x = 90; x <= 600; ++x) {
            if (x >= bw::test::RIVER_X1 && x <= bw::test::RIVER_X2) continue;
            bool patch = x >= bw::test::PATCH_X1 && x <= bw::test::PATCH_X2 && y >= bw::test::PATCH_Y1 &&
                         y <= bw::test::PATCH_Y2;
            bool nearUnit = false;
            for (int u = 1; u <= UNIT_COUNT; ++u) {
                const Point16& p = t.game.units[u].position;
                if (std::abs(p.x - x) <= 6 && std::abs(p.y - y) <= 5) nearUnit = true;
            }
            if (nearUnit || (x >= 570 && y >= 270)) continue;  // sprites and the compass rose
            if (t.sf.viewpixel(x, y) != (patch ? LIGHTGREEN : GREEN)) {
                if (stray < 5) ADD_FAILURE() << "stray colour " << int(t.sf.viewpixel(x, y)) << " at " << x << "," << y;
                ++stray;
            }
        }
    EXPECT_EQ(stray, 0);
}

// The last two burning pixels go out within one unit of time: the status line
// still shows the fire out, although the time it watches stands still.
TEST(FireOut, TheLastPointsRetiringWithinOneTimeUnitStillShowFireOut) {
    TestGame t;
    bw::test::resetFire(t.game, 3, 10);
    t.fill(0, 0, 639, 349, BLUE);  // nothing around them can catch
    bw::test::startFireAt(t.game, 200, 200);
    bw::test::startFireAt(t.game, 300, 200);
    int32_t t0 = updateSimClock(t.game);
    bw::test::advanceToSimTime(t, t0 + BURN_OUT_AGE);
    bw::test::fireTick(t);  // one point retires; the line is redrawn with one acre left
    ASSERT_EQ(t.s.spread.acresOnFire, 1);
    ASSERT_FALSE(t.s.spread.fireOut);
    bw::test::fireTick(t);  // the other retires within the same time unit
    ASSERT_EQ(t.s.spread.acresOnFire, 0);
    for (int i = 0; i < 5000 && !t.s.spread.fireOut; ++i) bw::test::fireTick(t);
    EXPECT_TRUE(t.s.spread.fireOut);
    EXPECT_TRUE(bw::test::showsText(t.sf, 2, 2, "    FIRE OUT", DARKGRAY, YELLOW));
}
