// The START panel and the fire starts: the number of fires, RANDOM, MANUAL,
// map clicks, the markers and GO, played through the main loop.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "fire/fire_table.h"
#include "fire/ignition.h"
#include "map/terrain.h"
#include "named_rows.h"
#include "shell/dispatch.h"
#include "screen_checks.h"
#include "shell_fixture.h"
#include "ui/widgets.h"

using namespace bw;
using namespace bw::test;

namespace {

constexpr int START_BUTTON_X = 40, START_BUTTON_Y = 200;
constexpr int FIRES_BOX_X = 40, FIRES_BOX_Y = 315;
constexpr int RANDOM_BOX_Y = 290, MANUAL_BOX_Y = 302, GO_BOX_Y = 280;

// A new simulation on the fixture map with the START panel shown.
void openStartPanel(TestGame& t) {
    startOnFixtureMap(t);
    t.pass();
    t.click(START_BUTTON_X, START_BUTTON_Y);
    ASSERT_EQ(t.s.shell.selectedPanel, Panel::Start);
}

void chooseFires(TestGame& t, int n) {
    for (int i = 0; i < n; ++i) t.click(FIRES_BOX_X, FIRES_BOX_Y);
}

// GO straight through the dispatch, so that no tick runs before the map is
// compared.
void pressGo(TestGame& t) {
    t.s.shell.clickX = 40, t.s.shell.clickY = GO_BOX_Y;
    dispatchClick(t.game);
}

bool samePicture(const Picture& p, const Surface& sf, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (p.px[y][x] != sf.getpixel(x, y)) return false;
    return true;
}

// The START panel box at (0, y) as drawPanelBox draws it.
bool panelBoxShows(TestGame& t, int y, int face, int text, const char* caption) {
    TestGame ref;
    drawPanelBox(ref.game.surface, 0, y, face, text, caption);
    return sameRect(t.sf, ref.sf, 0, y, 86, y + 12);
}

// Every pixel of the screen below the status line and above the bottom
// row of boxes, but for the lower command area and the START/STOP button, is
// the base picture, with LIGHTRED at the fire starts.
void expectMapPlusStarts(const Picture& base, const Surface& sf, const std::vector<Point16>& starts) {
    int wrong = 0;
    for (int y = 11; y <= 327; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (x <= 86 && y >= 209) continue;
            if (x >= 12 && x <= 68 && y >= 190) continue;
            uint8_t want = base.px[y][x];
            for (const Point16& p : starts)
                if (p.x == x && p.y == y) want = LIGHTRED;
            if (sf.getpixel(x, y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "-" << y << " is " << int(sf.getpixel(x, y)) << ", want "
                              << int(want);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The START panel in its three forms, as the player sees it: a RED panel in
// a LIGHTGRAY outline, the YELLOW title, the WHITE lines, and the boxes of the
// form, each a DARKGRAY outline around its fill with its caption.
struct FormBox {
    int y, fill, ink;
    const char* caption;
};
struct Form {
    const char* name;
    uint8_t firesToPlace;
    bool placed;
    std::vector<const char*> lines;  // at y 225, 235, ...
    std::vector<FormBox> boxes;
};
const std::vector<const char*> CHOOSE_LINES = {"SELECT", "NUMBER OF", "FIRES-THEN", "RANDOM OR", "MANUAL", "LOCATION"};
const Form FORMS[] = {
    {"no fires chosen", 0, false, CHOOSE_LINES, {{310, LIGHTMAGENTA, DARKGRAY, "# FIRES=0"}}},
    {"three fires chosen", 3, false, CHOOSE_LINES,
     {{286, LIGHTCYAN, RED, "  RANDOM"}, {298, YELLOW, RED, "  MANUAL"}, {310, LIGHTMAGENTA, DARKGRAY, "# FIRES=3"}}},
    {"placed", 0, true, {"PUSH GO TO", "START FIRE", "SIMULATION"}, {{274, LIGHTGREEN, RED, "    GO"}}},
};
class StartPanelForm : public ::testing::TestWithParam<Form> {};
TEST_P(StartPanelForm, InItsColoursAndTexts) {
    const Form& f = GetParam();
    TestGame t;
    t.s.shell.selectedPanel = Panel::Start;
    t.s.starts.firesToPlace = f.firesToPlace;
    t.s.starts.firesPlaced = f.placed;
    showStartPanel(t.game);
    auto ref = std::make_unique<Surface>();
    ref->setcolor(LIGHTGRAY);
    ref->setfillstyle(SOLID_FILL, RED);
    ref->bar3d(0, 212, 86, 326, 0, true);
    ref->setcolor(YELLOW);
    ref->outtextxy(2, 214, "BURNWATCH!");
    ref->setcolor(WHITE);
    for (size_t i = 0; i < f.lines.size(); ++i) ref->outtextxy(2, 225 + 10 * static_cast<int>(i), f.lines[i]);
    for (const FormBox& b : f.boxes) {
        ref->setcolor(DARKGRAY);
        ref->setfillstyle(SOLID_FILL, b.fill);
        ref->bar3d(0, b.y, 86, b.y + 12, 0, true);
        ref->setcolor(b.ink);
        ref->outtextxy(4, b.y + 3, b.caption);
    }
    EXPECT_TRUE(sameRect(t.sf, *ref, 0, 212, 86, 326));
}
INSTANTIATE_TEST_SUITE_P(StartPanel, StartPanelForm, ::testing::ValuesIn(FORMS), testrows::byName);

// A fire start's marker is the outline of a box nine pixels wide and seven
// high around it, XORed in YELLOW: GREEN shows LIGHTRED there and nowhere
// else, and drawing it again puts the ground back.
TEST(StartPanel, AMarkerIsANineBySevenOutline) {
    TestGame t;
    t.fill(150, 60, 250, 140, GREEN);
    toggleFireMarker(t.game, 200, 100);
    for (int y = 90; y <= 110; ++y)
        for (int x = 190; x <= 210; ++x) {
            const bool outline = (x >= 196 && x <= 204 && (y == 97 || y == 103)) ||
                                 (y >= 97 && y <= 103 && (x == 196 || x == 204));
            ASSERT_EQ(t.px(x, y), outline ? LIGHTRED : GREEN) << x << "-" << y;
        }
    toggleFireMarker(t.game, 200, 100);
    EXPECT_TRUE(allColour(t.sf, 150, 60, 250, 140, GREEN));
}

TEST(StartPanel, FiresCountCyclesOneToFiveThenOne) {
    TestGame t;
    openStartPanel(t);
    EXPECT_TRUE(panelBoxShows(t, 310, LIGHTMAGENTA, DARKGRAY, "# FIRES=0"));
    const int shown[] = {1, 2, 3, 4, 5, 1};
    for (int n : shown) {
        chooseFires(t, 1);
        EXPECT_EQ(t.s.starts.firesToPlace, n);
        Text caption;
        caption << "# FIRES=" << n;
        EXPECT_TRUE(panelBoxShows(t, 310, LIGHTMAGENTA, DARKGRAY, caption.c_str())) << n;
        EXPECT_TRUE(panelBoxShows(t, 286, LIGHTCYAN, RED, "  RANDOM"));
        EXPECT_TRUE(panelBoxShows(t, 298, YELLOW, RED, "  MANUAL"));
    }
}

TEST(StartPanel, AtZeroFiresRandomManualAndMapClicksDoNothing) {
    TestGame t;
    openStartPanel(t);
    Picture before(t.sf);
    t.click(40, RANDOM_BOX_Y);
    t.click(40, MANUAL_BOX_Y);
    t.click(80, 50);  // GREEN ground beside the buttons
    EXPECT_TRUE(samePicture(before, t.sf, 0, 0, 639, 339));  // all but the readout
    EXPECT_EQ(t.s.starts.markerCount, 0);
    EXPECT_FALSE(t.s.starts.firesPlaced);
}

TEST(StartPanel, RandomPlacesThreeStartsOnGroundOneSecondApartThenHoldsThePointerOnGo) {
    TestGame t;
    openStartPanel(t);
    chooseFires(t, 3);
    Picture base(t.sf);
    // x - 83 then y - 11 of each draw: the first draw lands in the river and
    // is drawn again.
    const uint32_t draws[] = {320 - 83, 50 - 11, 200 - 83, 100 - 11, 410 - 83, 160 - 11, 500 - 83, 250 - 11};
    t.game.rng.script(draws, 8);
    t.platform.clearTones();
    t.click(40, RANDOM_BOX_Y);
    t.game.rng.clearScript();

    EXPECT_TRUE(t.s.starts.firesPlaced);
    EXPECT_EQ(t.s.starts.fireCount, 3);
    EXPECT_EQ(t.s.starts.fireStarts[3], (Point16{200, 100}));
    EXPECT_EQ(t.s.starts.fireStarts[2], (Point16{410, 160}));
    EXPECT_EQ(t.s.starts.fireStarts[1], (Point16{500, 250}));
    EXPECT_TRUE(panelBoxShows(t, 274, LIGHTGREEN, RED, "    GO"));
    // A click cue per start, one second apart; the panel's cue; the confirm.
    std::vector<uint16_t> hz = t.toneHz();
    ASSERT_GE(hz.size(), 5u);
    EXPECT_EQ(std::vector<uint16_t>(hz.begin(), hz.begin() + 5), (std::vector<uint16_t>{300, 300, 300, 300, 1800}));
    const auto& tones = t.platform.tones();
    EXPECT_EQ(tones[1].startUs - tones[0].startUs, 1040000u);
    EXPECT_EQ(tones[2].startUs - tones[1].startUs, 1040000u);
    // Each start is marked by a yellow XOR rectangle (GREEN turns LIGHTRED,
    // LIGHTGREEN turns RED).
    EXPECT_EQ(t.px(196, 97), LIGHTRED);
    EXPECT_EQ(t.px(414, 163), RED);
    EXPECT_EQ(t.s.starts.markerCount, 3);
    // The pointer cannot leave the GO box.
    t.moveTo(300, 100);
    t.pass();
    EXPECT_EQ(t.game.mouse.x, 81);
    EXPECT_EQ(t.game.mouse.y, 274);

    pressGo(t);
    expectMapPlusStarts(base, t.sf, {{200, 100}, {410, 160}, {500, 250}});
}

TEST(StartPanel, ManualTakesTwoGroundClicksAndRefusesWater) {
    TestGame t;
    openStartPanel(t);
    chooseFires(t, 2);
    Picture base(t.sf);
    t.click(40, MANUAL_BOX_Y);
    // The prompt covers the panel's lines and boxes down to y 309, and the
    // "# FIRES=" box below it stays, with the count still to place.
    EXPECT_TRUE(bw::test::areaShows(t.sf, 1, 224, 85, 309, LIGHTCYAN, BLACK,
                                    {{228, "MOVE ARROW"}, {240, "TO SECTOR"}, {252, " TO START "}, {264, " FIRE IN"},
                                     {276, "THEN CLICK"}, {288, "  MOUSE."}}));
    EXPECT_TRUE(panelBoxShows(t, 310, LIGHTMAGENTA, DARKGRAY, "# FIRES=2"));
    // The pointer is held on the map beside the command area.
    t.moveTo(20, 340);
    t.pass();
    EXPECT_EQ(t.game.mouse.x, 83);
    EXPECT_EQ(t.game.mouse.y, 330);

    t.platform.clearTones();
    t.click(320, 100);  // the river
    EXPECT_EQ(t.s.starts.firesToPlace, 2);
    EXPECT_EQ(t.s.starts.markerCount, 0);
    EXPECT_TRUE(t.toneHz().empty());

    t.click(200, 100);
    EXPECT_EQ(t.s.starts.firesToPlace, 1);
    EXPECT_TRUE(panelBoxShows(t, 310, LIGHTMAGENTA, DARKGRAY, "# FIRES=1"));
    EXPECT_EQ(t.toneHz(), std::vector<uint16_t>{1800});
    EXPECT_FALSE(t.s.starts.firesPlaced);

    t.click(430, 170);  // LIGHTGREEN
    EXPECT_TRUE(t.s.starts.firesPlaced);
    EXPECT_TRUE(panelBoxShows(t, 274, LIGHTGREEN, RED, "    GO"));
    EXPECT_EQ(t.toneHz(), (std::vector<uint16_t>{1800, 1800, 300, 1800}));
    EXPECT_EQ(t.s.starts.fireStarts[2], (Point16{200, 100}));
    EXPECT_EQ(t.s.starts.fireStarts[1], (Point16{430, 170}));

    // The markers blink with the passes and are where they were after each.
    Picture marked(t.sf);
    uint64_t before = t.platform.nowUs();
    t.pass();
    EXPECT_GE(t.platform.nowUs() - before, 200000u);
    EXPECT_TRUE(samePicture(marked, t.sf, 87, 11, 639, 327));

    pressGo(t);
    EXPECT_TRUE(t.s.shell.running);
    EXPECT_TRUE(t.s.shell.simStarted);
    EXPECT_EQ(t.s.shell.selectedPanel, Panel::Wind);
    EXPECT_EQ(t.s.starts.markerCount, 0);
    TestGame ref;
    startOnFixtureMap(ref);
    drawBevelButton(ref.game.surface, 12, 190, RED, BLACK, " STOP");
    EXPECT_TRUE(sameRect(t.sf, ref.sf, 12, 190, 68, 208));
    expectMapPlusStarts(base, t.sf, {{200, 100}, {430, 170}});
}

// Starts placed in ways that leave fireCount and the markers out of step:
// whatever the mix, GO leaves the map with its starts and no marker.
TEST(StartPanel, PlainMapClicksWithoutManual) {
    TestGame t;
    openStartPanel(t);
    chooseFires(t, 2);
    Picture base(t.sf);
    // GREEN ground left beside the buttons takes starts without MANUAL.
    t.click(75, 50);
    t.click(80, 120);
    ASSERT_TRUE(t.s.starts.firesPlaced);
    EXPECT_EQ(t.s.starts.fireCount, 0);
    t.passes(3);
    pressGo(t);
    expectMapPlusStarts(base, t.sf, {{75, 50}, {80, 120}});
}

TEST(StartPanel, FiresClickedAgainAfterSomeWerePlaced) {
    TestGame t;
    openStartPanel(t);
    chooseFires(t, 3);
    Picture base(t.sf);
    t.click(75, 50);
    t.click(80, 120);
    chooseFires(t, 1);  // one left, now two
    EXPECT_EQ(t.s.starts.firesToPlace, 2);
    t.click(78, 160);
    t.click(84, 30);
    ASSERT_TRUE(t.s.starts.firesPlaced);
    EXPECT_EQ(t.s.starts.markerCount, 4);
    t.passes(2);
    pressGo(t);
    expectMapPlusStarts(base, t.sf, {{75, 50}, {80, 120}, {78, 160}, {84, 30}});
}

TEST(StartPanel, RandomAfterSomeManualStarts) {
    TestGame t;
    openStartPanel(t);
    chooseFires(t, 3);
    Picture base(t.sf);
    t.click(75, 50);
    const uint32_t draws[] = {200 - 83, 100 - 11, 500 - 83, 250 - 11};
    t.game.rng.script(draws, 4);
    t.click(40, RANDOM_BOX_Y);
    t.game.rng.clearScript();
    ASSERT_TRUE(t.s.starts.firesPlaced);
    EXPECT_EQ(t.s.starts.fireCount, 2);
    t.passes(2);
    pressGo(t);
    expectMapPlusStarts(base, t.sf, {{75, 50}, {200, 100}, {500, 250}});
}

TEST(StartPanel, StartsOfAnEarlierSimulationAreNeverMarkedAgain) {
    TestGame t;
    openStartPanel(t);
    chooseFires(t, 3);
    const uint32_t draws[] = {200 - 83, 100 - 11, 500 - 83, 250 - 11, 150 - 83, 300 - 11};
    t.game.rng.script(draws, 6);
    t.click(40, RANDOM_BOX_Y);
    t.game.rng.clearScript();
    pressGo(t);
    ASSERT_EQ(t.s.starts.fireCount, 3);

    // The next simulation: fireCount and fireStarts still hold the old ones.
    startOnFixtureMap(t);
    t.pass();
    t.click(START_BUTTON_X, START_BUTTON_Y);
    chooseFires(t, 2);
    Picture base(t.sf);
    t.click(75, 50);
    t.click(80, 120);
    ASSERT_TRUE(t.s.starts.firesPlaced);
    t.passes(3);
    // While GO is awaited nothing is marked at the old places.
    for (Point16 old : {Point16{200, 100}, Point16{500, 250}, Point16{150, 300}})
        EXPECT_TRUE(samePicture(base, t.sf, old.x - 4, old.y - 3, old.x + 4, old.y + 3)) << old.x << "-" << old.y;
    pressGo(t);
    expectMapPlusStarts(base, t.sf, {{75, 50}, {80, 120}});
}

TEST(StartPanel, RandomStopsWhenNoGroundIsLeft) {
    // No GREEN or LIGHTGREEN in the placement area: the panel stays as it was.
    TestGame t;
    openStartPanel(t);
    chooseFires(t, 2);
    t.fill(83, 11, 609, 329, BLUE);
    Picture before(t.sf);
    t.click(40, RANDOM_BOX_Y);
    EXPECT_FALSE(t.s.starts.firesPlaced);
    EXPECT_EQ(t.s.starts.firesToPlace, 2);
    EXPECT_TRUE(samePicture(before, t.sf, 0, 0, 639, 339));  // all but the readout

    // One ground pixel left: it takes the first start, and the panel moves
    // on to GO with that one start.
    t.paint(420, 200, GREEN);
    t.click(40, RANDOM_BOX_Y);
    EXPECT_TRUE(t.s.starts.firesPlaced);
    EXPECT_EQ(t.s.starts.markerCount, 1);
    EXPECT_EQ(t.s.starts.fireStarts[2], (Point16{420, 200}));
    EXPECT_TRUE(panelBoxShows(t, 274, LIGHTGREEN, RED, "    GO"));
}

// A fire start burns out DARKGRAY, placed by hand or at random, on GREEN or
// LIGHTGREEN, and so does a start placed in a second simulation after a fire
// that burned out LIGHTGRAY.
struct StartPlacementRow {
    const char* name;
    bool random;
    Point16 at;
    bool secondGame;
};
const StartPlacementRow START_PLACEMENT_ROWS[] = {
    {"by hand on GREEN", false, {200, 100}, false},
    {"by hand on LIGHTGREEN", false, {420, 160}, false},
    {"at random", true, {200, 100}, false},
    {"by hand after a fire", false, {200, 100}, true},
};
class StartPlacement : public ::testing::TestWithParam<StartPlacementRow> {};
TEST_P(StartPlacement, BurnsOutDarkGray) {
    const StartPlacementRow& c = GetParam();
    TestGame t;
    openStartPanel(t);
    for (int game = c.secondGame ? 0 : 1; game <= 1; ++game) {
        if (game == 1 && c.secondGame) {
            // The first fire burns until GREEN ground has burned out
            // LIGHTGRAY; then a new simulation.
            ASSERT_TRUE(t.runUntil([&] { return t.s.spread.pendingBurnOutColour == LIGHTGRAY; }, 2'000'000));
            startOnFixtureMap(t);
            t.pass();
            t.click(START_BUTTON_X, START_BUTTON_Y);
        }
        chooseFires(t, 1);
        if (c.random) {
            const uint32_t draws[] = {static_cast<uint32_t>(c.at.x - 83), static_cast<uint32_t>(c.at.y - 11)};
            t.game.rng.script(draws, 2);
            t.click(40, RANDOM_BOX_Y);
            t.game.rng.clearScript();
        } else {
            t.click(40, MANUAL_BOX_Y);
            t.click(c.at.x, c.at.y);
        }
        ASSERT_TRUE(t.s.starts.firesPlaced);
        t.click(40, GO_BOX_Y);
        ASSERT_TRUE(t.s.shell.running);
    }
    ASSERT_TRUE(t.runUntil([&] { return t.game.fire.slot[1].row == FREE_SLOT; }, 2'000'000));
    EXPECT_EQ(t.px(c.at.x, c.at.y), DARKGRAY);
}
INSTANTIATE_TEST_SUITE_P(FireStarts, StartPlacement, ::testing::ValuesIn(START_PLACEMENT_ROWS), testrows::byName);

// The placement as it was first written: count the ground pixels of the
// area, none and nothing is drawn; else draw x, then y, until one is ground,
// and after 20000 draws in vain take the k-th ground pixel in row order for
// a drawn k.
bool countFirstRandomStart(const Surface& sf, Rng& rng, Point16& start) {
    auto ground = [&](int x, int y) {
        int c = sf.getpixel(x, y);
        return c == GREEN || c == LIGHTGREEN;
    };
    long n = 0;
    for (int y = 11; y <= 329; ++y)
        for (int x = 83; x <= 609; ++x) n += ground(x, y);
    if (n == 0) return false;
    for (int i = 0; i < 20000; ++i) {
        int x = static_cast<int>(rng.random(527)) + 83;
        int y = static_cast<int>(rng.random(319)) + 11;
        if (ground(x, y)) {
            start = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            return true;
        }
    }
    long k = rng.random(static_cast<uint32_t>(n));
    for (int y = 11; y <= 329; ++y)
        for (int x = 83; x <= 609; ++x)
            if (ground(x, y) && k-- == 0) {
                start = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
                return true;
            }
    return false;
}

// Drawing first gives the very starts of counting first, and leaves the
// generator where counting first leaves it, on every kind of map: plenty of
// ground, ground so scarce that the draws give up, and none at all, five
// starts a seed, each burning (LIGHTRED) before the next is drawn.
const auto shippedMap = [](Surface& sf) {
    std::ifstream in(BURNWATCH_SOURCE_DIR "/fmap.dat", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 37120u);
    drawTerrainBytes(sf, bytes.data(), bytes.size());
};
const auto blueWith = [](std::function<bool(int, int)> ground, int colour) {
    return [=](Surface& sf) {
        sf.setfillstyle(SOLID_FILL, BLUE);
        sf.bar(0, 0, 639, 349);
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x)
                if (ground(x, y)) sf.putpixel(x, y, colour);
    };
};
enum StartPath { Draws, SomeFallBack, NoGround };
struct GroundRow {
    const char* name;
    std::function<void(Surface&)> paint;
    int seeds;
    StartPath path;  // the one the map was made for
};
const GroundRow GROUND_ROWS[] = {
    {"the shipped map", shippedMap, 100, Draws},
    {"the fixture map", [](Surface& sf) { paintFixtureMap(sf); }, 100, Draws},
    {"ground on a tenth", blueWith([](int x, int y) { return (7 * x + 13 * y) % 10 == 0; }, LIGHTGREEN), 100, Draws},
    {"three pixels of ground",
     blueWith([](int x, int y) { return y == 200 && (x == 90 || x == 300 || x == 609); }, GREEN), 30, SomeFallBack},
    {"ground only outside the area",
     blueWith([](int x, int y) { return x < 83 || x > 609 || y < 11 || y > 329; }, GREEN), 3, NoGround},
};
class RandomStartsOnGround : public ::testing::TestWithParam<GroundRow> {};
TEST_P(RandomStartsOnGround, AreThoseOfCountingTheGroundFirst) {
    const GroundRow& c = GetParam();
    TestGame t;
    int found = 0, fellBack = 0;
    for (int seed = 1; seed <= c.seeds; ++seed) {
        c.paint(t.sf);
        t.game.rng.seed(static_cast<uint64_t>(seed));
        Rng reference = t.game.rng;
        for (int k = 0; k < 5; ++k) {
            const uint64_t drawsBefore = reference.draws();
            Point16 expected{}, got{};
            const bool had = countFirstRandomStart(t.sf, reference, expected);
            const bool has = drawRandomStart(t.game.surface, t.game.rng, got);
            ASSERT_EQ(has, had) << "seed " << seed << ", start " << k;
            ASSERT_EQ(t.game.rng.draws(), reference.draws()) << "seed " << seed << ", start " << k;
            Rng a = t.game.rng, b = reference;
            ASSERT_EQ(a.random(1u << 30), b.random(1u << 30)) << "seed " << seed << ", start " << k;
            if (!had) continue;
            ASSERT_EQ(got, expected) << "seed " << seed << ", start " << k;
            ++found;
            fellBack += reference.draws() - drawsBefore > 40000;
            t.paint(got.x, got.y, LIGHTRED);
        }
    }
    // Each map took the path it was made for.
    switch (c.path) {
        case Draws: EXPECT_EQ(found, 5 * c.seeds); break;
        case SomeFallBack: EXPECT_GT(fellBack, 0); break;
        case NoGround: EXPECT_EQ(found, 0); break;
    }
}
INSTANTIATE_TEST_SUITE_P(FireStarts, RandomStartsOnGround, ::testing::ValuesIn(GROUND_ROWS), testrows::byName);

}  // namespace
