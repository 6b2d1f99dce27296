// Shared fixture for tests: a game on the headless backend, with helpers to
// paint fixtures, click, and run passes of the main loop.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "map/colour_classes.h"
#include "platform/headless/headless_platform.h"
#include "game/game.h"
#include "shell/game_loop.h"
#include "units/sprites.h"

namespace bw::test {

// The hold of a scripted player's n-th click: 50 to 120 ms, a different one
// each time.
inline uint32_t playerHoldMs(int n) { return 50 + static_cast<uint32_t>(n * 37 % 71); }

// Clicks at times of a script (seconds of the virtual clock), each held as a
// player holds it: `PlayerClicks clickAt{p}; clickAt(2, 40, 199);`.
struct PlayerClicks {
    HeadlessPlatform& p;
    int clicks = 0;
    void operator()(double seconds, int x, int y) {
        p.clickAt(static_cast<uint64_t>(seconds * 1000000), static_cast<int16_t>(x), static_cast<int16_t>(y),
                  playerHoldMs(clicks++));
    }
};

struct TestGame {
    HeadlessPlatform platform;
    std::unique_ptr<Game> owned = std::make_unique<Game>(platform);
    Game& game = *owned;
    SimState& s = game.s;
    Surface& sf = game.surface;

    std::minstd_rand clickRng{26};

    explicit TestGame(double secondsOfDay = 10 * 3600.0) : platform(secondsOfDay) {}

    uint8_t px(int x, int y) const { return game.surface.getpixel(x, y); }
    void paint(int x, int y, int colour) { sf.putpixel(x, y, colour); }
    void fill(int x1, int y1, int x2, int y2, int colour) {
        sf.setfillstyle(1, colour);
        sf.bar(x1, y1, x2, y2);
    }

    // One pass of the main loop and its pacing step.
    void pass() {
        runPass(game);
        platform.endPass();
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) pass();
    }
    // Runs passes until pred() holds or maxPasses ran; returns whether it held.
    template <class Pred>
    bool runUntil(Pred pred, long maxPasses) {
        for (long i = 0; i < maxPasses; ++i) {
            if (pred()) return true;
            pass();
        }
        return pred();
    }
    // A click at (x, y) as a player makes it: held 50-120 ms unless told,
    // pressed at any moment of the passes and the game's waits (the markers'
    // blink, a tone) before a running simulation, at once while one runs, so
    // that a click costs a running game no more ticks than the pass that
    // takes it; passes run until the game has taken it. The moments and
    // holds come from a generator of fixed seed: a test runs the same way
    // every time.
    void click(int x, int y, uint32_t holdMs = 0) {
        if (holdMs == 0) holdMs = 50 + static_cast<uint32_t>(clickRng() % 71);
        uint64_t at = platform.nowUs();
        if (!s.shell.running) at += clickRng() % 250 * 1000ull;
        platform.clickAt(at, static_cast<int16_t>(x), static_cast<int16_t>(y), holdMs);
        const uint64_t releaseUs = at + holdMs * 1000ull;
        do pass();
        while (platform.pendingUntil(releaseUs));
    }
    void click(Point16 p, uint32_t holdMs = 0) { click(p.x, p.y, holdMs); }
    void moveTo(int x, int y) {
        platform.moveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }

    // Tone frequencies recorded since the last clearTones.
    std::vector<uint16_t> toneHz() const {
        std::vector<uint16_t> hz;
        for (const ToneRecord& t : platform.tones()) hz.push_back(t.hz);
        return hz;
    }
};

// Crew u parked at (x, y): its sprite made and drawn there.
inline void parkCrew(TestGame& t, int u, int x, int y) {
    makeUnitSprite(t.game, u);
    t.game.units[u].position = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    drawUnitAt(t.game, u, x, y);
}

// A map pixel a crew may be sent to, within `radius` of (x, y), inside the map
// (x 95..630, y 15..320) and clear of every unit's sprite; searched ring by
// ring outward from (x, y).
template <class Coord>
bool destinationNear(const Game& g, int x, int y, int radius, Coord& dx, Coord& dy) {
    for (int r = 0; r < radius; ++r)
        for (int yy = y - r; yy <= y + r; ++yy)
            for (int xx = x - r; xx <= x + r; ++xx) {
                if (xx < 95 || xx > 630 || yy < 15 || yy > 320) continue;
                bool nearUnit = false;
                for (int u = 1; u <= UNIT_COUNT; ++u) {
                    const Point16& p = g.units[u].position;
                    nearUnit = nearUnit || (std::abs(p.x - xx) <= 8 && std::abs(p.y - yy) <= 7);
                }
                if (!nearUnit && isDestinationColour(g.surface.getpixel(xx, yy))) {
                    dx = static_cast<Coord>(xx);
                    dy = static_cast<Coord>(yy);
                    return true;
                }
            }
    return false;
}

// Writes a map file of the given cell words (high byte first); fewer words
// than a full map make a short file.
inline void writeMapFile(const std::string& path, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace bw::test
