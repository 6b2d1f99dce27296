// A small fixture map for the shell and ignition tests: GREEN ground, a BLUE
// river (x 300..339) and a LIGHTGREEN patch (x 400..439, y 150..179), both as
// map file words and painted straight onto the surface; and the opening of a
// game as the player clicks it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "dialogs/start_panel.h"
#include "game/panel_layout.h"
#include "map/terrain.h"
#include "shell/reset.h"
#include "test_support.h"
#include "ui/mouse.h"
#include "wind/wind_panel.h"

namespace bw::test {

constexpr int RIVER_X1 = 300, RIVER_X2 = 339;
constexpr int PATCH_X1 = 400, PATCH_X2 = 439, PATCH_Y1 = 150, PATCH_Y2 = 179;

inline uint16_t fixtureWord(int row, int column) {
    int x = 4 * (column - 1), y = 3 * row;
    if (x >= RIVER_X1 && x <= RIVER_X2) return 0x0001;
    if (x >= PATCH_X1 && x <= PATCH_X2 && y >= PATCH_Y1 && y <= PATCH_Y2) return 0x000A;
    return 0x0002;
}

inline std::vector<uint16_t> fixtureMapWords() {
    std::vector<uint16_t> words;
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int c = 1; c <= MAP_COLUMNS; ++c) words.push_back(fixtureWord(r, c));
    return words;
}

// The picture the map reader draws from fixtureMapWords.
inline void paintFixtureMap(Surface& sf) {
    sf.cleardevice();
    sf.setfillstyle(SOLID_FILL, GREEN);
    sf.bar(0, 0, 639, 348);
    sf.setfillstyle(SOLID_FILL, BLUE);
    sf.bar(RIVER_X1, 0, RIVER_X2, 348);
    sf.setfillstyle(SOLID_FILL, LIGHTGREEN);
    sf.bar(PATCH_X1, PATCH_Y1, PATCH_X2, PATCH_Y2);
}

// A new simulation over the painted fixture: what resetSimulation does once
// the map is drawn (the pointer hidden by the reset and by the map drawing).
inline void startOnFixtureMap(TestGame& t) {
    mouseReset(t.game);
    paintFixtureMap(t.sf);
    mouseHide(t.game);
    resetOnDrawnMap(t.game);
}

// The opening of a game, from the main screen before GO: the wind set by hand
// if asked (WIND, MANUAL, the direction's label), START, "# FIRES=" once per
// start, then MANUAL and a click on each start, or RANDOM; the passes asked
// for while the markers blink; then GO. Each click lands in the middle of
// what takes it, at the button column's middle x, as a player clicks.
struct Opening {
    std::vector<Point16> fires;  // starts clicked by hand, in this order
    int randomFires = 0;         // or this many starts placed by RANDOM
    int windFrom = -1;           // a direction code set by hand first; -1: the wind as drawn
    int passesBeforeGo = 0;
};

inline void playOpening(TestGame& t, const Opening& o) {
    using namespace layout;
    constexpr int x = (BUTTON_X + BUTTON_X + 56) / 2;
    auto buttonY = [](int top) { return top + BUTTON_HEIGHT / 2; };
    auto boxY = [](int top) { return top + 5; };
    if (o.windFrom >= 0) {
        t.click(x, buttonY(WIND_BUTTON_Y));
        if (t.s.wind.windAuto) t.click(x, boxY(WIND_MANUAL_BOX_Y));
        const PixelRect& label = COMPASS_LABELS[o.windFrom].click;
        t.click((label.x1 + label.x2) / 2, (label.y1 + label.y2) / 2);
        ASSERT_EQ(t.s.wind.windDirection, o.windFrom);
    }
    t.click(x, buttonY(START_BUTTON_Y));
    const int starts = o.randomFires > 0 ? o.randomFires : static_cast<int>(o.fires.size());
    for (int i = 0; i < starts; ++i) t.click(x, boxY(FIRES_BOX_Y));
    if (o.randomFires > 0) {
        t.click(x, boxY(RANDOM_BOX_Y));
    } else {
        t.click(x, boxY(MANUAL_BOX_Y));
        for (const Point16& f : o.fires) t.click(f.x, f.y);
    }
    ASSERT_TRUE(t.s.starts.firesPlaced);
    t.passes(o.passesBeforeGo);
    t.click(x, boxY(GO_BOX_Y));
    ASSERT_TRUE(t.s.shell.running);
}

// A fixture map file in the temporary directory, unique per test process
// (ctest runs tests side by side).
inline std::string writeFixtureMapFile(const char* name) {
    std::string path = std::string(::testing::TempDir()) + std::to_string(::getpid()) + "_" + name;
    writeMapFile(path, fixtureMapWords());
    return path;
}

// A copy of the whole picture as shown, to compare against later.
struct Picture {
    uint8_t px[SCREEN_HEIGHT][SCREEN_WIDTH];
    explicit Picture(const Surface& sf) { std::memcpy(px, sf.pixels(), sizeof px); }
};

struct XorLine {
    int x1, y1, x2, y2;
};

// The picture shown is the world with exactly these lines XORed over it in
// YELLOW, as an XOR line drawn into a copy of the world would leave it.
inline ::testing::AssertionResult showsWorldWithLines(const Surface& sf, std::initializer_list<XorLine> lines) {
    auto expected = std::make_unique<Surface>();
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) expected->putpixel(x, y, sf.getpixel(x, y));
    expected->setwritemode(XOR_PUT);
    expected->setcolor(YELLOW);
    for (const XorLine& l : lines) expected->line(l.x1, l.y1, l.x2, l.y2);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (sf.viewpixel(x, y) != expected->getpixel(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "-" << y << " shows " << int(sf.viewpixel(x, y))
                                                     << ", expected " << int(expected->getpixel(x, y));
    return ::testing::AssertionSuccess();
}

}  // namespace bw::test
