// A small fixture map for the shell and ignition tests: GREEN ground, a BLUE
// river (x 300..339) and a LIGHTGREEN patch (x 400..439, y 150..179), both as
// map file words and painted straight onto the surface.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "map/terrain.h"
#include "shell/reset.h"
#include "test_support.h"
#include "ui/mouse.h"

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
