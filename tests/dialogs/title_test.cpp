// The title screen on the headless machine: what it draws, and how it is
// dismissed without leaving a key or a held button behind.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/title.h"
#include "state/version.h"
#include "screen_checks.h"
#include "test_support.h"
#include "ui/mouse.h"

using namespace bw;
using bw::test::TestGame;
using bw::test::countColour;

TEST(TitleScreen, TreeIsTrunkAndNineLayersOfFoliage) {
    TestGame t;
    drawTitleTree(t.game.surface, 100, 100);
    EXPECT_EQ(t.px(112, 200), BROWN);  // trunk corners below the foliage
    EXPECT_EQ(t.px(118, 200), BROWN);
    EXPECT_EQ(t.px(111, 185), BLACK);
    EXPECT_EQ(t.px(119, 185), BLACK);
    EXPECT_EQ(t.px(115, 101), GREEN);  // apex of the top layer
    EXPECT_EQ(t.px(115, 100), BLACK);
    EXPECT_EQ(t.px(115, 150), GREEN);  // the layers overlap into one fir
    EXPECT_EQ(t.px(101, 178), GREEN);  // lower corners of the last layer
    EXPECT_EQ(t.px(130, 178), GREEN);
    EXPECT_EQ(t.px(115, 179), BROWN);  // the trunk shows below the foliage
    EXPECT_EQ(t.px(100, 178), BLACK);
    EXPECT_EQ(t.px(131, 178), BLACK);
}

namespace {

// Each letter of the logo, named after the letter it draws.
class LogoLetterOutline : public ::testing::TestWithParam<int> {};
TEST_P(LogoLetterOutline, IsAClosedTwentyVertexOutlineInItsCell) {
    const int l = GetParam();
    const LogoLetter& letter = LOGO_LETTERS[l];
    EXPECT_EQ(letter.outline[0][0], letter.outline[19][0]) << l;
    EXPECT_EQ(letter.outline[0][1], letter.outline[19][1]) << l;
    for (const auto& v : letter.outline) {
        EXPECT_GE(v[0], 1);
        EXPECT_LE(v[0], 50);
        EXPECT_GE(v[1], 1);
        EXPECT_LE(v[1], 50);
    }
    EXPECT_LE(letter.innerCount, 7);
    // Each letter covers a fair part of its cell and stays inside it.
    TestGame t;
    drawLogoLetter(t.game.surface, l, 100, 100, LIGHTRED, YELLOW);
    int face = countColour(t.sf, 101, 101, 150, 150, LIGHTRED);
    int edge = countColour(t.sf, 101, 101, 150, 150, YELLOW);
    EXPECT_GT(face, 700) << l;
    EXPECT_GT(edge, 100) << l;
    EXPECT_EQ(countColour(t.sf, 0, 0, 639, 349, LIGHTRED) + countColour(t.sf, 0, 0, 639, 349, YELLOW) +
                  countColour(t.sf, 0, 0, 639, 349, RED),
              countColour(t.sf, 101, 101, 150, 150, LIGHTRED) + edge + countColour(t.sf, 101, 101, 150, 150, RED))
        << "letter " << l << " drew outside its cell";
}
INSTANTIATE_TEST_SUITE_P(TitleScreen, LogoLetterOutline, ::testing::Range(0, LOGO_LETTER_COUNT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             static_assert(LOGO_LETTER_COUNT == 9, "one letter of BURNWATCH each");
                             return std::string("letter_") + "BURNWATCH"[info.param];
                         });

}  // namespace

TEST(TitleScreen, BRAndAHaveInnerPartsAndUNone) {
    // B, R and A have inner parts in RED; U has none.
    for (int l : {0, 2, 5}) EXPECT_NE(LOGO_LETTERS[l].innerKind, INNER_NONE) << l;
    EXPECT_EQ(LOGO_LETTERS[1].innerKind, INNER_NONE);
    TestGame t;
    drawLogoLetter(t.game.surface, 2, 0, 0, LIGHTRED, YELLOW);  // R: its bowl's hole
    EXPECT_EQ(t.px(25, 16), RED);
    EXPECT_EQ(t.px(15, 16), YELLOW);
    EXPECT_EQ(t.px(8, 40), LIGHTRED);  // the stem
}

// The whole title above the prompt, pixel for pixel, from the screen's own
// numbers: the twenty firs at their places, each a BROWN trunk (x + 12, y + 70)
// to (x + 18, y + 100) under nine GREEN chevrons (15, 1) (30, 30) (15, 20)
// (1, 30) six pixels apart; each letter L of the logo six times in RED at
// (68 L + 23 + j, 63 + j), j = 1..6, then its face at (68 L + 30, 70); the
// title line at (80, 130) in YELLOW, the version at (250, 160) in LIGHTCYAN.
TEST(TitleScreen, TreesLogoAndLinesStandWhereTheScreensNumbersPutThem) {
    const int trees[20][2] = {{20, 20},   {50, 70},  {100, 150}, {140, 100}, {200, 50},  {230, 120}, {100, 10},
                              {334, 156}, {300, 70}, {390, 60},  {440, 30},  {470, 100}, {350, 50},  {450, 150},
                              {530, 120}, {270, 25}, {400, 170}, {520, 57},  {560, 43},  {600, 134}};
    TestGame want;
    Surface& w = want.sf;
    w.setfillstyle(SOLID_FILL, BLACK);
    w.bar(0, 0, 639, 349);
    for (const auto& tree : trees) {
        const int x = tree[0], y = tree[1];
        w.setcolor(BROWN);
        w.setfillstyle(SOLID_FILL, BROWN);
        w.bar(x + 12, y + 70, x + 18, y + 100);
        w.setcolor(GREEN);
        w.setfillstyle(SOLID_FILL, GREEN);
        for (int k = 0; k < 9; ++k) {
            const int dy = y + 6 * k;
            w.fillpoly({x + 15, dy + 1, x + 30, dy + 30, x + 15, dy + 20, x + 1, dy + 30, x + 15, dy + 1});
        }
    }
    for (int l = 0; l < LOGO_LETTER_COUNT; ++l) {
        for (int j = 1; j <= 6; ++j) drawLogoLetter(want.game.surface, l, 68 * l + 23 + j, 63 + j, RED, RED);
        drawLogoLetter(want.game.surface, l, 68 * l + 30, 70, LIGHTRED, YELLOW);
    }
    w.setcolor(YELLOW);
    w.outtextxy(80, 130, "A FOREST FIRE SIMULATION AND COMMAND PROGRAM");
    w.setcolor(LIGHTCYAN);
    w.outtextxy(250, 160, "VERSION " BURNWATCH_VERSION_SHORT);

    TestGame t;
    mouseReset(t.game);
    t.platform.setTimeLimitUs(1'000'000);
    EXPECT_THROW(showTitleScreen(t.game), HeadlessTimeout);
    int wrong = 0;
    for (int y = 0; y < 290; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (t.px(x, y) != w.getpixel(x, y) && wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(t.px(x, y)) << ", want "
                              << int(w.getpixel(x, y));
    EXPECT_EQ(wrong, 0);
}

// The picture as it stands while the screen waits for the player.
TEST(TitleScreen, ShowsForestLogoTitleVersionAndPrompt) {
    TestGame t;
    mouseReset(t.game);
    t.platform.setTimeLimitUs(5'000'000);
    // No input: the screen keeps waiting; its picture is read when the
    // virtual clock runs out.
    EXPECT_THROW(showTitleScreen(t.game), HeadlessTimeout);
    const Surface& sf = t.sf;
    EXPECT_EQ(sf.getpixel(5, 345), BLACK);
    EXPECT_EQ(sf.getpixel(635, 5), BLACK);
    EXPECT_EQ(sf.getpixel(35, 30), GREEN);    // tree at (20, 20)
    EXPECT_EQ(sf.getpixel(115, 240), BROWN);  // trunk of the tree at (100, 150)
    EXPECT_EQ(sf.getpixel(38, 100), LIGHTRED);  // face of the B
    EXPECT_EQ(sf.getpixel(31, 100), YELLOW);    // its outline
    EXPECT_EQ(sf.getpixel(28, 92), RED);        // the extrusion beside it
    // The logo spans about x 24 to 624, y 64 to 120.
    EXPECT_GT(countColour(sf, 590, 64, 624, 120, LIGHTRED), 300);
    EXPECT_EQ(countColour(sf, 0, 121, 639, 349, LIGHTRED), 0);
    // Title line in yellow at (80, 130), version in light cyan at (250, 160).
    int title = countColour(sf, 80, 130, 639, 137, YELLOW);
    EXPECT_GT(title, 150);
    EXPECT_EQ(countColour(sf, 0, 128, 79, 140, YELLOW), 0);
    EXPECT_EQ(countColour(sf, 0, 121, 639, 129, YELLOW), 0);
    EXPECT_EQ(countColour(sf, 0, 138, 639, 349, YELLOW), 0);
    EXPECT_GT(countColour(sf, 250, 160, 250 + 11 * 8 - 1, 167, LIGHTCYAN), 40);
    EXPECT_EQ(countColour(sf, 0, 0, 639, 349, LIGHTCYAN), countColour(sf, 250, 160, 337, 167, LIGHTCYAN));
    // The prompt below the version line.
    EXPECT_GT(countColour(sf, 0, 168, 639, 349, WHITE), 60);
    EXPECT_FALSE(t.platform.pointerVisible());
}

TEST(TitleScreen, AnyKeyEndsItAndLeavesNoKeyPending) {
    TestGame t;
    mouseReset(t.game);
    t.platform.setTimeLimitUs(10'000'000);
    t.platform.keyAt(0);  // struck before the screen was up: ignored
    t.platform.keyAt(2'000'000);
    showTitleScreen(t.game);
    EXPECT_GE(t.platform.nowUs(), 2'000'000u);
    EXPECT_LT(t.platform.nowUs(), 2'100'000u);
    EXPECT_FALSE(t.platform.keyPressed());
    EXPECT_FALSE(t.platform.pointerVisible());
}

TEST(TitleScreen, AnyButtonEndsItOnlyOnceReleased) {
    for (uint8_t button : {1, 2, 4}) {
        TestGame t;
        mouseReset(t.game);
        t.platform.setTimeLimitUs(10'000'000);
        t.platform.moveAt(500'000, 300, 200);
        t.platform.pressAt(1'000'000, button);
        t.platform.keyAt(1'500'000);  // a key while the button is held
        t.platform.releaseAt(3'000'000);
        showTitleScreen(t.game);
        EXPECT_GE(t.platform.nowUs(), 3'000'000u) << int(button);
        EXPECT_LT(t.platform.nowUs(), 3'100'000u) << int(button);
        EXPECT_EQ(t.platform.pollInput().buttons, 0);
        EXPECT_FALSE(t.platform.keyPressed());
        // Nothing reaches the first pass of the main loop as a click.
        EXPECT_EQ(mousePoll(t.game).buttons, 0);
    }
}
