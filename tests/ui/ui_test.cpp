// The surface, the mouse driver's counter and confinement, the click latch,
// sound timing and the widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "named_rows.h"
#include "platform/pointer_latch.h"
#include "test_support.h"
#include "ui/band.h"
#include "ui/font8x8.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/widgets.h"

using namespace bw;
using bw::test::TestGame;

TEST(Surface, ReadsOutsideAreBlueAndWritesOutsideAreDropped) {
    Surface sf;
    sf.putpixel(-1, 0, RED);
    sf.putpixel(640, 349, RED);
    sf.putpixel(0, 350, RED);
    EXPECT_EQ(sf.getpixel(-1, 0), BLUE);
    EXPECT_EQ(sf.getpixel(640, 10), BLUE);
    EXPECT_EQ(sf.getpixel(10, 350), BLUE);
    EXPECT_EQ(sf.getpixel(639, 349), BLACK);
    sf.putpixel(639, 349, 13);
    EXPECT_EQ(sf.getpixel(639, 349), 13);
}

TEST(Surface, XorLineAndRectangleTwiceRestoreEveryPixel) {
    Surface sf;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) sf.putpixel(x, y, (x * 7 + y * 3) % 16);
    Surface before = sf;
    sf.setwritemode(XOR_PUT);
    sf.setcolor(YELLOW);
    sf.line(3, 4, 41, 27);
    sf.rectangle(10, 10, 18, 16);
    EXPECT_NE(std::memcmp(sf.pixels(), before.pixels(), 640 * 350), 0);
    sf.rectangle(10, 10, 18, 16);
    sf.line(3, 4, 41, 27);
    EXPECT_EQ(std::memcmp(sf.pixels(), before.pixels(), 640 * 350), 0);
}

// The overlay holds what only shows the player something: the shown picture
// is the world XOR the overlay; the world itself never sees it, and world
// writes beneath it show through it at once.
TEST(Surface, OverlayLinesLieOverTheWorldAndLeaveIt) {
    auto sf = std::make_unique<Surface>();
    sf->setfillstyle(SOLID_FILL, GREEN);
    sf->bar(0, 0, 60, 40);
    BandLine band, run;
    showBandLine(*sf, band, 5, 5, 50, 30);
    showBandLine(*sf, run, 5, 30, 50, 5);  // crosses the band
    auto xorWorld = std::make_unique<Surface>();
    xorWorld->setfillstyle(SOLID_FILL, GREEN);
    xorWorld->bar(0, 0, 60, 40);
    xorWorld->setwritemode(XOR_PUT);
    xorWorld->setcolor(YELLOW);
    xorWorld->line(5, 5, 50, 30);
    xorWorld->line(5, 30, 50, 5);
    int lineShown = 0;
    for (int y = 0; y <= 40; ++y)
        for (int x = 0; x <= 60; ++x) {
            ASSERT_EQ(sf->getpixel(x, y), GREEN) << x << "-" << y;
            ASSERT_EQ(sf->viewpixel(x, y), xorWorld->getpixel(x, y)) << x << "-" << y;
            ASSERT_EQ(sf->pixels()[y * SCREEN_WIDTH + x], sf->viewpixel(x, y));
            lineShown += sf->viewpixel(x, y) == LIGHTRED;
        }
    EXPECT_GT(lineShown, 80);
    // The world's rows read out under the lines are what getpixel reads.
    EXPECT_EQ(sf->plainWorld(), nullptr);
    std::vector<uint8_t> rows(41 * SCREEN_WIDTH);
    sf->copyWorldRows(0, 41, rows.data());
    for (int y = 0; y <= 40; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) ASSERT_EQ(rows[y * SCREEN_WIDTH + x], sf->getpixel(x, y));
    EXPECT_TRUE(sf->worldRowsEqual(0, 41, rows.data()));
    rows[30 * SCREEN_WIDTH + 40] ^= 1;  // a pixel under both lines
    EXPECT_FALSE(sf->worldRowsEqual(0, 41, rows.data()));
    // The fire paints under the band, a fill covers part of it.
    sf->putpixel(5, 5, LIGHTRED);
    sf->setfillstyle(SOLID_FILL, LIGHTGRAY);
    sf->bar(40, 20, 60, 40);
    EXPECT_EQ(sf->getpixel(5, 5), LIGHTRED);
    EXPECT_EQ(sf->viewpixel(5, 5), LIGHTRED ^ YELLOW);
    EXPECT_EQ(sf->viewpixel(50, 30), LIGHTGRAY ^ YELLOW);
    // Moving the band's end takes the old line off; hiding both leaves the
    // world as it is shown.
    ASSERT_EQ(sf->viewpixel(10, 8), LIGHTRED);
    showBandLine(*sf, band, 5, 5, 20, 5);
    EXPECT_EQ(sf->viewpixel(10, 8), GREEN);
    hideBandLine(*sf, band);
    hideBandLine(*sf, run);
    hideBandLine(*sf, run);  // hiding twice changes nothing
    EXPECT_TRUE(sf->overlayEmpty());
    auto neverLined = std::make_unique<Surface>();
    neverLined->setfillstyle(SOLID_FILL, GREEN);
    neverLined->bar(0, 0, 60, 40);
    neverLined->putpixel(5, 5, LIGHTRED);
    neverLined->setfillstyle(SOLID_FILL, LIGHTGRAY);
    neverLined->bar(40, 20, 60, 40);
    EXPECT_EQ(std::memcmp(sf->pixels(), neverLined->pixels(), SCREEN_WIDTH * SCREEN_HEIGHT), 0);
    ASSERT_NE(sf->plainWorld(), nullptr);
    EXPECT_EQ(std::memcmp(sf->plainWorld(), sf->pixels(), SCREEN_WIDTH * SCREEN_HEIGHT), 0);
}

// A copy, by construction or assignment, has the source's world, lines and
// picture, whether either of the two has lines over its world.
TEST(Surface, ACopyHasTheSourcesWorldAndLinesOverIt) {
    auto painted = [](int shade, bool lined) {
        auto sf = std::make_unique<Surface>();
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) sf->putpixel(x, y, (x + y * shade) % 16);
        if (lined) {
            sf->overlayline(0, shade, 639, 349 - shade, shade % 15 + 1);
            sf->overlayline(shade, 0, shade, 349, WHITE);
        }
        return sf;
    };
    auto sameAs = [](const Surface& a, const Surface& b) {
        if (a.overlayEmpty() != b.overlayEmpty()) return false;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (a.getpixel(x, y) != b.getpixel(x, y) || a.viewpixel(x, y) != b.viewpixel(x, y)) return false;
        return true;
    };
    for (bool targetLined : {false, true})
        for (bool sourceLined : {false, true}) {
            SCOPED_TRACE(std::string(targetLined ? "lined" : "plain") + " <- " + (sourceLined ? "lined" : "plain"));
            auto source = painted(3, sourceLined);
            auto target = painted(5, targetLined);
            *target = *source;
            EXPECT_TRUE(sameAs(*target, *source));
            auto built = std::make_unique<Surface>(*source);
            EXPECT_TRUE(sameAs(*built, *source));
            // Lines drawn over the copies, and the copies' own lines taken
            // off, show as over the source.
            for (Surface* sf : {target.get(), built.get(), source.get()}) {
                sf->overlayline(0, 100, 639, 250, LIGHTCYAN);
                sf->overlayline(320, 0, 321, 349, YELLOW);
                if (sourceLined) {
                    sf->overlayline(0, 3, 639, 346, 4);
                    sf->overlayline(3, 0, 3, 349, WHITE);
                }
            }
            EXPECT_TRUE(sameAs(*target, *source));
            EXPECT_TRUE(sameAs(*built, *source));
        }
}

TEST(Surface, XorRectangleTouchesEachOutlinePixelOnce) {
    Surface sf;
    sf.setfillstyle(SOLID_FILL, GREEN);
    sf.bar(0, 0, 20, 20);
    sf.setwritemode(XOR_PUT);
    sf.setcolor(YELLOW);
    sf.rectangle(6, 7, 14, 13);
    // GREEN xor YELLOW is LIGHTRED, corners included; inside untouched.
    EXPECT_EQ(sf.getpixel(6, 7), LIGHTRED);
    EXPECT_EQ(sf.getpixel(14, 13), LIGHTRED);
    EXPECT_EQ(sf.getpixel(10, 7), LIGHTRED);
    EXPECT_EQ(sf.getpixel(6, 10), LIGHTRED);
    EXPECT_EQ(sf.getpixel(10, 10), GREEN);
    EXPECT_EQ(sf.getpixel(5, 7), GREEN);
}

TEST(Surface, ThickLinesAreCentredOnTheirPath) {
    Surface sf;
    sf.setcolor(LIGHTBLUE);
    sf.setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    sf.line(10, 20, 14, 20);  // horizontal: rows 19..21
    sf.line(30, 5, 30, 8);    // vertical: columns 29..31
    for (int x = 10; x <= 14; ++x)
        for (int y = 19; y <= 21; ++y) EXPECT_EQ(sf.getpixel(x, y), LIGHTBLUE) << x << "," << y;
    EXPECT_EQ(sf.getpixel(10, 18), BLACK);
    EXPECT_EQ(sf.getpixel(10, 22), BLACK);
    EXPECT_EQ(sf.getpixel(9, 20), BLACK);
    for (int y = 5; y <= 8; ++y)
        for (int x = 29; x <= 31; ++x) EXPECT_EQ(sf.getpixel(x, y), LIGHTBLUE);
    EXPECT_EQ(sf.getpixel(28, 6), BLACK);
    EXPECT_EQ(sf.getpixel(30, 4), BLACK);
}

TEST(Surface, Bar3dFillsAndOutlinesInclusive) {
    Surface sf;
    sf.setcolor(DARKGRAY);
    sf.setfillstyle(SOLID_FILL, CYAN);
    sf.bar3d(0, 212, 86, 326, 0, true);
    EXPECT_EQ(sf.getpixel(0, 212), DARKGRAY);
    EXPECT_EQ(sf.getpixel(86, 326), DARKGRAY);
    EXPECT_EQ(sf.getpixel(43, 212), DARKGRAY);
    EXPECT_EQ(sf.getpixel(1, 213), CYAN);
    EXPECT_EQ(sf.getpixel(85, 325), CYAN);
    EXPECT_EQ(sf.getpixel(87, 300), BLACK);
    EXPECT_EQ(sf.getpixel(40, 327), BLACK);
}

TEST(Surface, FillpolyFillsInsideAndOutlinesEdges) {
    Surface sf;
    sf.setcolor(RED);
    sf.setfillstyle(SOLID_FILL, YELLOW);
    sf.fillpoly({10, 10, 30, 10, 30, 20, 10, 20, 10, 10});
    EXPECT_EQ(sf.getpixel(10, 10), RED);
    EXPECT_EQ(sf.getpixel(30, 20), RED);
    EXPECT_EQ(sf.getpixel(20, 10), RED);
    EXPECT_EQ(sf.getpixel(20, 15), YELLOW);
    EXPECT_EQ(sf.getpixel(11, 19), YELLOW);
    EXPECT_EQ(sf.getpixel(31, 15), BLACK);
    EXPECT_EQ(sf.getpixel(20, 21), BLACK);
    // A triangle: apex and base corners outlined, its middle filled.
    sf.fillpoly({40, 228, 45, 238, 35, 238, 40, 228});
    EXPECT_EQ(sf.getpixel(40, 228), RED);
    EXPECT_EQ(sf.getpixel(40, 234), YELLOW);
    EXPECT_EQ(sf.getpixel(35, 238), RED);
    EXPECT_EQ(sf.getpixel(35, 230), BLACK);
}

TEST(Surface, FillellipseStaysWithinItsRadii) {
    Surface sf;
    sf.setcolor(CYAN);
    sf.setfillstyle(SOLID_FILL, LIGHTCYAN);
    sf.fillellipse(40, 250, 30, 23);
    EXPECT_EQ(sf.getpixel(40, 250), LIGHTCYAN);
    EXPECT_EQ(sf.getpixel(10, 250), CYAN);
    EXPECT_EQ(sf.getpixel(70, 250), CYAN);
    EXPECT_EQ(sf.getpixel(40, 227), CYAN);
    EXPECT_EQ(sf.getpixel(40, 273), CYAN);
    EXPECT_EQ(sf.getpixel(9, 250), BLACK);
    EXPECT_EQ(sf.getpixel(40, 226), BLACK);
    EXPECT_EQ(sf.getpixel(12, 229), BLACK);
}

TEST(Surface, TextCoversEightPixelsPerCharacterAndDrawsOnlyGlyphPixels) {
    Surface sf;
    sf.setfillstyle(SOLID_FILL, BLUE);
    sf.bar(0, 0, 100, 20);
    sf.setcolor(YELLOW);
    sf.outtextxy(10, 5, "SECTOR");
    int minX = 999, maxX = -1, minY = 999, maxY = -1, other = 0;
    for (int y = 0; y <= 20; ++y)
        for (int x = 0; x <= 100; ++x) {
            uint8_t c = sf.getpixel(x, y);
            if (c == YELLOW) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            } else if (c != BLUE) {
                ++other;
            }
        }
    EXPECT_EQ(other, 0);
    ASSERT_GE(maxX, 0) << "the font draws nothing";
    EXPECT_GE(minX, 10);
    EXPECT_LE(maxX, 10 + 8 * 6 - 1);
    EXPECT_GE(minY, 5);
    EXPECT_LE(maxY, 12);
}

// Text and ellipses paint, in the world and in the picture shown, exactly
// the pixels that plotting them one by one paints: each glyph's set bits;
// each pixel inside the ellipse, its edge (a neighbour outside) in the line
// colour. Over a world of every colour, with and without a line lying over
// it, at the screen's edges too.
TEST(Surface, TextAndEllipsesPaintWhatPlottingThemPixelByPixelPaints) {
    auto world = [](bool overlay) {
        auto sf = std::make_unique<Surface>();
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) sf->putpixel(x, y, (x * 7 + y * 3) % 16);
        if (overlay) {
            sf->overlayline(0, 3, 639, 346, LIGHTRED);
            sf->overlayline(0, 346, 639, 3, WHITE);
        }
        sf->setcolor(YELLOW);
        sf->setfillstyle(SOLID_FILL, LIGHTBLUE);
        return sf;
    };
    auto same = [](const Surface& a, const Surface& b) {
        std::vector<uint8_t> worldA(SCREEN_WIDTH * SCREEN_HEIGHT), worldB(SCREEN_WIDTH * SCREEN_HEIGHT);
        a.copyWorldRows(0, SCREEN_HEIGHT, worldA.data());
        b.copyWorldRows(0, SCREEN_HEIGHT, worldB.data());
        return worldA == worldB &&
               std::memcmp(a.pixels(), b.pixels(), SCREEN_WIDTH * SCREEN_HEIGHT) == 0;
    };
    struct TextCase {
        int x, y;
        const char* text;
    };
    const TextCase texts[] = {{10, 5, "SECTOR 86-175"}, {-3, 100, "W@"}, {633, 200, "NE"}, {300, -4, "MAGENTA"},
                              {300, 345, "g_|"},         {200, 170, "~#$%&*"}};
    struct EllipseCase {
        int cx, cy, rx, ry;
    };
    const EllipseCase ellipses[] = {{40, 250, 30, 23}, {2, 3, 6, 4},   {630, 340, 12, 20}, {320, 175, 1, 1},
                                    {100, 100, 0, 5},  {100, 100, 5, 0}, {100, 100, 0, 0},  {500, 60, 9, 2}};
    for (bool overlay : {false, true}) {
        for (const TextCase& t : texts) {
            SCOPED_TRACE(std::string(t.text) + (overlay ? " under lines" : ""));
            auto drawn = world(overlay), plotted = world(overlay);
            drawn->outtextxy(t.x, t.y, t.text);
            for (int i = 0; t.text[i] != '\0'; ++i)
                for (int row = 0; row < 8; ++row)
                    for (int col = 0; col < 8; ++col)
                        if (FONT8X8[static_cast<unsigned char>(t.text[i]) & 127][row] & (0x80u >> col))
                            plotted->putpixel(t.x + 8 * i + col, t.y + row, YELLOW);
            EXPECT_TRUE(same(*drawn, *plotted));
        }
        for (const EllipseCase& e : ellipses) {
            SCOPED_TRACE(std::to_string(e.rx) + " x " + std::to_string(e.ry) + (overlay ? " under lines" : ""));
            auto drawn = world(overlay), plotted = world(overlay);
            drawn->fillellipse(e.cx, e.cy, e.rx, e.ry);
            auto inside = [&](int dx, int dy) {
                if (e.rx == 0 || e.ry == 0) return dx == 0 && dy == 0;
                return 1ll * dx * dx * e.ry * e.ry + 1ll * dy * dy * e.rx * e.rx <= 1ll * e.rx * e.rx * e.ry * e.ry;
            };
            for (int dy = -e.ry; dy <= e.ry; ++dy)
                for (int dx = -e.rx; dx <= e.rx; ++dx) {
                    if (!inside(dx, dy)) continue;
                    const bool edge = !inside(dx - 1, dy) || !inside(dx + 1, dy) || !inside(dx, dy - 1) || !inside(dx, dy + 1);
                    plotted->putpixel(e.cx + dx, e.cy + dy, edge ? YELLOW : LIGHTBLUE);
                }
            EXPECT_TRUE(same(*drawn, *plotted));
        }
    }
}

TEST(Surface, ImageRoundTripRestoresTheBlock) {
    Surface sf;
    for (int y = 95; y <= 105; ++y)
        for (int x = 94; x <= 106; ++x) sf.putpixel(x, y, (x + 2 * y) % 16);
    Image saved;
    sf.getimage(95, 96, 105, 104, saved);
    EXPECT_EQ(saved.width, 11);
    EXPECT_EQ(saved.height, 9);
    Surface before = sf;
    sf.setfillstyle(SOLID_FILL, RED);
    sf.bar(95, 96, 105, 104);
    sf.putimage(95, 96, saved);
    EXPECT_EQ(std::memcmp(sf.pixels(), before.pixels(), 640 * 350), 0);
}

TEST(Mouse, HideAndShowNestAndShowNeverRisesAboveZero) {
    TestGame t;
    mouseReset(t.game);
    EXPECT_FALSE(t.platform.pointerVisible());
    mouseShow(t.game);
    EXPECT_TRUE(t.platform.pointerVisible());
    mouseShow(t.game);  // stays at 0
    mouseHide(t.game);
    mouseHide(t.game);
    mouseShow(t.game);
    EXPECT_FALSE(t.platform.pointerVisible());
    mouseShow(t.game);
    EXPECT_TRUE(t.platform.pointerVisible());
}

TEST(Mouse, ConfinementHoldsThePointerEdgesIncluded) {
    TestGame t;
    mouseReset(t.game);
    mouseConfine(t.game, 0, 86, 10, 330);
    t.moveTo(500, 5);
    MouseReading r = mousePoll(t.game);
    EXPECT_EQ(r.x, 86);
    EXPECT_EQ(r.y, 10);
    t.moveTo(40, 200);
    r = mousePoll(t.game);
    EXPECT_EQ(r.x, 40);
    EXPECT_EQ(r.y, 200);
    mouseMoveTo(t.game, 300, 300);  // held inside as well
    EXPECT_EQ(t.game.mouse.x, 86);
    EXPECT_EQ(t.game.mouse.y, 300);
}

// The arrow is where the mouse is: while the machine's pointer is over the
// window it is put where the game holds its own, so that moving the mouse
// back moves the arrow at once. Outside the window it is left free.
TEST(Mouse, TheMachinesPointerFollowsTheGamesWhileOverTheWindow) {
    TestGame t;
    mouseReset(t.game);
    mouseConfine(t.game, 0, 86, 10, 330);
    t.moveTo(400, 100);  // dragged far over the map
    mousePoll(t.game);
    EXPECT_EQ(t.game.mouse.x, 86);
    EXPECT_EQ(t.platform.physicalX(), 86);
    EXPECT_EQ(t.platform.physicalY(), 100);
    t.moveTo(76, 100);  // ten pixels back from there
    mousePoll(t.game);
    EXPECT_EQ(t.game.mouse.x, 76);
    // A new range that moves the game's pointer takes the machine's along.
    mouseConfine(t.game, 83, 639, 11, 348);
    EXPECT_EQ(t.platform.physicalX(), 83);
    // Out of the window the mouse is free: nothing is warped.
    t.platform.leaveWindowAt(t.platform.nowUs());
    t.moveTo(700, 20);
    mousePoll(t.game);
    EXPECT_EQ(t.game.mouse.x, 639);
    EXPECT_EQ(t.platform.physicalX(), 700);
    mouseConfine(t.game, 0, 86, 10, 330);
    EXPECT_EQ(t.platform.physicalX(), 700);
    t.platform.enterWindowAt(t.platform.nowUs());
    t.moveTo(600, 30);
    mousePoll(t.game);
    EXPECT_EQ(t.platform.physicalX(), 86);
    EXPECT_EQ(t.platform.physicalY(), 30);
}

TEST(Mouse, PressAndReleaseBetweenPollsIsOneClickAtThePressPosition) {
    TestGame t;
    mouseReset(t.game);
    t.platform.moveTo(50, 60);
    t.platform.pressAt(t.platform.nowUs());
    t.platform.moveAt(t.platform.nowUs(), 70, 80);
    t.platform.releaseAt(t.platform.nowUs());
    MouseReading r = mousePoll(t.game);
    EXPECT_NE(r.buttons, 0);
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 60);
    r = mousePoll(t.game);
    EXPECT_EQ(r.buttons, 0);
    EXPECT_EQ(r.x, 70);
}

// The latch between two polls, event by event: every press the game has not
// read is read by the next poll at its press position, a release between two
// polls is seen as up before a new press as down, and only dropSincePoll
// loses a press (one still held from it reads as up until released).
namespace {

// Steps: m x y (move), p (press left), r (release), d (drop since poll),
// and a poll: '1' reads down at the given place, '0' reads up.
struct LatchStep {
    char what;
    int16_t x = 0, y = 0;
};
struct LatchRow {
    const char* name;
    std::vector<LatchStep> steps;
};
const LatchRow LATCH_ROWS[] = {
    {"a click between two polls, at its press position",
     {{'m', 10, 20}, {'p'}, {'m', 30, 40}, {'r'}, {'1', 10, 20}, {'0', 30, 40}}},
    {"a hold read, then released and clicked again before the next poll",
     {{'m', 10, 20}, {'p'}, {'1', 10, 20}, {'r'}, {'m', 50, 60}, {'p'}, {'r'}, {'0', 50, 60}, {'1', 50, 60},
      {'0', 50, 60}}},
    {"a hold read goes on while any button is down",
     {{'m', 10, 20}, {'p'}, {'1', 10, 20}, {'1', 10, 20}, {'r'}, {'0', 10, 20}, {'0', 10, 20}}},
    {"two clicks between two polls: the first, then the second still held",
     {{'m', 1, 2}, {'p'}, {'r'}, {'m', 3, 4}, {'p'}, {'1', 1, 2}, {'0', 3, 4}, {'1', 3, 4}}},
    {"a click before a drop is lost",
     {{'m', 10, 20}, {'p'}, {'r'}, {'d'}, {'0', 10, 20}}},
    {"a press still held at a drop reads as up until released, then the next press counts",
     {{'m', 10, 20}, {'p'}, {'d'}, {'0', 10, 20}, {'0', 10, 20}, {'r'}, {'0', 10, 20}, {'p'}, {'1', 10, 20}}},
    {"a hold the game read goes on through a drop",
     {{'m', 10, 20}, {'p'}, {'1', 10, 20}, {'d'}, {'1', 10, 20}, {'r'}, {'0', 10, 20}}},
    {"after a drop, a hold read and released, then a press made after the drop",
     {{'m', 10, 20}, {'p'}, {'1', 10, 20}, {'r'}, {'d'}, {'p'}, {'r'}, {'0', 10, 20}, {'1', 10, 20}}},
};
class LatchSteps : public ::testing::TestWithParam<LatchRow> {};
TEST_P(LatchSteps, EveryPressIsReadOnceInOrderUnlessItsScreenIsGone) {
    const LatchRow& c = GetParam();
    PointerLatch latch;
    int n = 0;
    for (const LatchStep& st : c.steps) {
        ++n;
        switch (st.what) {
            case 'm': latch.moveTo(st.x, st.y); break;
            case 'p': latch.press(1); break;
            case 'r': latch.release(1); break;
            case 'd': latch.dropSincePoll(); break;
            default: {
                PointerInput in = latch.poll();
                EXPECT_EQ(in.buttons != 0, st.what == '1') << "step " << n;
                EXPECT_EQ(in.x, st.x) << "step " << n;
                EXPECT_EQ(in.y, st.y) << "step " << n;
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(PointerLatch, LatchSteps, ::testing::ValuesIn(LATCH_ROWS), testrows::byName);

}  // namespace

// A tone, a sweep or a pause holds the game; a quick click made meanwhile is
// read by the first poll after it, at its press position. Only a wait that
// ends on another screen drops it.
namespace {

struct WaitRow {
    const char* name;
    void (*sound)(UiContext&);
    int64_t pressMs, releaseMs;  // from the start of the sound
    bool screenGone;             // the wait ends on another screen
    bool read;
};
void beep(UiContext& ui) { tone(ui, 2000, 50); }
void blink(UiContext& ui) { ui.platform.waitMs(200); }
const WaitRow WAIT_ROWS[] = {
    {"inside a tone", beep, 10, 60, false, true},
    {"inside the unit-lost sweep", cueUnitLost, 100, 160, false, true},
    {"inside a 200 ms pause", blink, 30, 150, false, true},
    {"pressed before the tone", beep, -5, 20, false, true},
    {"inside the fire-out sweep, which ends on another screen", cueFireOut, 5, 125, true, false},
    {"pressed in that sweep and still held after it", cueFireOut, 500, 1500, true, false},
};
class ClickDuringAWait : public ::testing::TestWithParam<WaitRow> {};
TEST_P(ClickDuringAWait, IsReadAfterTheWait) {
    const WaitRow& c = GetParam();
    TestGame t;
    mouseReset(t.game);
    t.platform.moveTo(50, 60);
    t.platform.moveAt(t.platform.nowUs() + 1000, 10, 20);
    const int64_t start = static_cast<int64_t>(t.platform.nowUs()) + 10000;
    t.platform.moveAt(static_cast<uint64_t>(start + c.pressMs * 1000), 50, 60);
    t.platform.pressAt(static_cast<uint64_t>(start + c.pressMs * 1000));
    t.platform.moveAt(static_cast<uint64_t>(start + c.pressMs * 1000 + 1000), 70, 80);
    t.platform.releaseAt(static_cast<uint64_t>(start + c.releaseMs * 1000));
    mousePoll(t.game);  // the last poll before the wait
    t.platform.advanceUs(10000);
    c.sound(t.game);
    if (c.screenGone) dropPressesOfGoneScreen(t.game);
    MouseReading r = mousePoll(t.game);
    EXPECT_EQ(r.buttons != 0, c.read);
    if (c.read) {
        EXPECT_EQ(r.x, 50);
    }
    // However long the hold, once it is over nothing more is read.
    t.platform.advanceUs(2000000);
    mousePoll(t.game);
    EXPECT_EQ(mousePoll(t.game).buttons, 0);
}
INSTANTIATE_TEST_SUITE_P(Mouse, ClickDuringAWait, ::testing::ValuesIn(WAIT_ROWS), testrows::byName);

}  // namespace

TEST(Mouse, WaitReleaseWaitsForTheRelease) {
    TestGame t;
    mouseReset(t.game);
    t.platform.click(10, 10, 500);
    EXPECT_NE(mousePoll(t.game).buttons, 0);
    uint64_t before = t.platform.nowUs();
    mouseWaitRelease(t.game);
    EXPECT_GE(t.platform.nowUs() - before, 500000u - 1000u);
}

namespace {

struct CueRow {
    const char* name;
    void (*cue)(UiContext&);
    uint16_t firstHz, lastHz;
    size_t steps;
    uint64_t stepUs;
};
const CueRow CUE_ROWS[] = {
    {"click", cueClick, 300, 300, 1, 20000},
    {"confirm", cueConfirm, 1800, 1800, 1, 50000},
    {"structure lost", cueStructureLost, 80, 80, 1, 20000},
    {"fire out sweep", cueFireOut, 900, 800, 101, 5000},
    {"unit lost sweep", cueUnitLost, 3000, 3100, 101, 5000},
};
class Cue : public ::testing::TestWithParam<CueRow> {};
TEST_P(Cue, BlocksForToneAndEqualSilence) {
    const CueRow& c = GetParam();
    TestGame t;
    t.platform.clearTones();
    uint64_t start = t.platform.nowUs();
    c.cue(t.game);
    const auto& tones = t.platform.tones();
    ASSERT_EQ(tones.size(), c.steps);
    EXPECT_EQ(tones.front().hz, c.firstHz);
    EXPECT_EQ(tones.back().hz, c.lastHz);
    for (size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].endUs - tones[i].startUs, c.stepUs);
        EXPECT_EQ(tones[i].startUs, start + i * 2 * c.stepUs);  // silence between
    }
    EXPECT_NE(tones.back().endUs, 0u);  // the speaker ends silent
    EXPECT_EQ(t.platform.nowUs() - start, c.steps * 2 * c.stepUs);
}
INSTANTIATE_TEST_SUITE_P(Sound, Cue, ::testing::ValuesIn(CUE_ROWS), testrows::byName);

}  // namespace

TEST(Widgets, NumberTexts) {
    EXPECT_TRUE(intToText(-32768) == "-32768");
    EXPECT_TRUE(intToText(0) == "0");
    EXPECT_TRUE(intToText(320) == "320");
    EXPECT_TRUE(longToText(2147483647) == "2147483647");
    EXPECT_TRUE(longToText(-5) == "-5");
}

TEST(Widgets, BevelButtonCoversItsRectangle) {
    TestGame t;
    drawBevelButton(t.game.surface, 12, 15, RED, LIGHTCYAN, "CREW 1");
    EXPECT_EQ(t.px(12, 15), LIGHTGRAY);   // bevel outline corner
    EXPECT_EQ(t.px(68, 33), LIGHTGRAY);
    EXPECT_EQ(t.px(13, 20), WHITE);       // light bevel, left
    EXPECT_EQ(t.px(66, 30), DARKGRAY);    // dark bevel, bottom right
    EXPECT_EQ(t.px(15, 16), WHITE);       // light bevel, top
    EXPECT_EQ(t.px(16, 18), LIGHTGRAY);   // face outline
    EXPECT_EQ(t.px(16, 19), RED);         // face
    EXPECT_EQ(t.px(69, 20), BLACK);
    EXPECT_EQ(t.px(30, 34), BLACK);
}
