// For the demo tests and benchmarks: a platform in front of the game that
// sees every pass end (a digest of the surface after each pass, and the turn
// of a scripted player), the script of a whole played game on the shipped
// map, and a comparison of two games' final states.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "game/game.h"
#include "test_support.h"

namespace bw::test {

// A digest of the whole surface: four interleaved multiply-xor lanes over its
// 64-bit words, so that a changed pixel anywhere changes it.
inline uint64_t surfaceDigest(const Surface& sf) {
    const uint8_t* p = sf.pixels();
    constexpr size_t WORDS = SCREEN_WIDTH * SCREEN_HEIGHT / 8;
    uint64_t h[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    for (size_t i = 0; i < WORDS; i += 4)
        for (size_t k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + 8 * (i + k), 8);
            h[k] = (h[k] ^ w) * 0x100000001B3ull;
            h[k] ^= h[k] >> 29;
        }
    return h[0] ^ (h[1] * 3) ^ (h[2] * 5) ^ (h[3] * 7);
}

// Stands between the game and its platform: hands every call on, and after
// each pass notes the surface's digest and gives the player its turn.
struct PassWatch : ForwardingPlatform {
    const Game* game = nullptr;
    std::vector<uint64_t> digests;  // one per pass
    std::function<void()> onPass;
    uint64_t playMs = 0;  // passes and waits, as the recorder counts play
    uint64_t seenVersion = ~0ull, seenDigest = 0;

    explicit PassWatch(Platform& p) : ForwardingPlatform(p) {
        digests.reserve(1 << 17);
    }

    void waitMs(uint32_t ms) override {
        inner.waitMs(ms);
        playMs += ms;
    }
    void endPass() override {
        inner.endPass();
        playMs += 1000 / PASSES_PER_SECOND;
        if (game != nullptr) {
            // The digest is taken again only when something was drawn.
            if (game->surface.version() != seenVersion) {
                seenVersion = game->surface.version();
                seenDigest = surfaceDigest(game->surface);
            }
            digests.push_back(seenDigest);
        }
        if (onPass) onPass();
    }
};

// A player working from a script of steps, one step per turn once the passes
// the previous step asked to wait have gone by.
struct ScriptedPlayer {
    Game& g;
    HeadlessPlatform& hp;
    struct Step {
        int waitPasses;
        std::function<void()> act;
    };
    std::vector<Step> steps;
    size_t next = 0;
    int countdown = 0;

    void turn() {
        if (countdown > 0) {
            --countdown;
            return;
        }
        if (next >= steps.size()) return;
        Step& s = steps[next++];
        if (s.act) s.act();
        countdown = s.waitPasses;
    }
    bool done() const { return next >= steps.size(); }

    void add(int waitPasses, std::function<void()> act) { steps.push_back({waitPasses, std::move(act)}); }
    // A click held as a player holds it (50-120 ms) unless told.
    static constexpr uint32_t PLAYER_HOLD = UINT32_MAX;
    int clicks = 0;
    void click(int x, int y, int waitPasses = 40, uint32_t holdMs = PLAYER_HOLD, uint8_t buttons = 1) {
        if (holdMs == PLAYER_HOLD) holdMs = playerHoldMs(clicks++);
        add(waitPasses, [=, this] {
            hp.clickAt(hp.nowUs(), static_cast<int16_t>(x), static_cast<int16_t>(y), holdMs, buttons);
        });
    }
    // A pointer moved by hand: a position every 8 ms along a straight line.
    void glide(int x0, int y0, int x1, int y1, int steps, int waitPasses = 20) {
        add(waitPasses + steps * 8, [=, this] {
            for (int i = 0; i <= steps; ++i)
                hp.moveAt(hp.nowUs() + static_cast<uint64_t>(i) * 8000, static_cast<int16_t>(x0 + (x1 - x0) * i / steps),
                          static_cast<int16_t>(y0 + (y1 - y0) * i / steps));
        });
    }
    // A map click on a pixel a unit may be sent to, near (x, y), reached by
    // gliding the pointer there so that the rubber band follows it.
    void clickDestination(int x, int y, int waitPasses = 60) {
        const uint32_t hold = playerHoldMs(clicks++);
        add(0, [=, this] {
            int dx = x, dy = y;
            destinationNear(g, x, y, 60, dx, dy);
            int16_t fromX = hp.physicalX(), fromY = hp.physicalY();
            for (int i = 0; i <= 10; ++i)
                hp.moveAt(hp.nowUs() + static_cast<uint64_t>(i) * 8000, static_cast<int16_t>(fromX + (dx - fromX) * i / 10),
                          static_cast<int16_t>(fromY + (dy - fromY) * i / 10));
            hp.clickAt(hp.nowUs() + 100000, static_cast<int16_t>(dx), static_cast<int16_t>(dy), hold, 1);
        });
        add(waitPasses + 120, nullptr);
    }
};

// A whole game as a player would play it: the title dismissed by a key,
// options, three fires at random, GO, the wind by hand with a held arrow,
// three crew orders (one given with the right button, one with the middle),
// an air run, a long hold, STOP, RESUME, EXIT + NO, NEW + YES, a second game
// with a fire placed by hand, then EXIT + YES and a key on the end screen.
inline void scriptWholeGame(ScriptedPlayer& p, int firstGamePasses = 40'000, int secondGamePasses = 15'000) {
    p.glide(320, 175, 520, 300, 30);
    p.glide(520, 300, 40, 180, 40);
    p.click(40, 178);  // OPTION
    p.click(40, 241);  // AIR SPEED
    p.click(70, 318);  // FAST
    p.click(40, 200);  // START
    for (int i = 0; i < 3; ++i) p.click(40, 315);  // # FIRES=
    p.click(40, 290, 200);                          // RANDOM
    p.click(40, 280, 500);                          // GO
    p.click(40, 156);                               // WIND
    p.click(40, 319);                               // MANUAL
    p.click(8, 298, 60, 700);                       // faster, held
    p.click(73, 299, 40, p.PLAYER_HOLD, 2);                    // slower, right button
    p.click(43, 225);                               // N
    p.click(40, 308, 2000);                         // AUTO
    p.click(40, 24);                                // CREW 1
    p.click(40, 294);                               // GO SECTOR
    p.clickDestination(450, 100);
    p.click(40, 46, 40, p.PLAYER_HOLD, 4);  // CREW 2, middle button
    p.click(40, 306);            // FIRE LINE
    p.clickDestination(200, 250);
    p.click(40, 68, 40, p.PLAYER_HOLD, 2);  // CREW 3, right button
    p.click(40, 318);            // RETURN
    p.clickDestination(520, 250, 3000);
    p.click(40, 112);  // AIR 1
    p.click(40, 230);  // ENTER
    p.clickDestination(300, 150);
    p.clickDestination(360, 180, 2000);
    p.click(400, 200, 500, 1500);  // a long hold on the map: the game waits
    p.click(40, 156, 40, 0);       // WIND, pressed and released between two polls
    p.add(firstGamePasses, nullptr);
    p.click(40, 199);        // STOP
    p.click(40, 217, 3000);  // RESUME
    p.click(40, 199);        // STOP
    p.click(40, 240);        // EXIT
    p.click(60, 317);        // NO
    p.click(40, 228);        // NEW
    p.click(20, 317, 300);   // YES
    p.click(40, 200);        // START
    p.click(40, 315);        // # FIRES=
    p.click(40, 302);        // MANUAL
    p.clickDestination(350, 170);
    p.click(40, 280, secondGamePasses);  // GO
    p.click(40, 199);                    // STOP
    p.click(40, 240);                    // EXIT
    p.add(0, [&p] {
        p.hp.clickAt(p.hp.nowUs(), 20, 317, playerHoldMs(p.clicks++), 1);  // YES
        p.hp.keyAt(p.hp.nowUs() + 1'000'000);        // a key on the end screen
    });
}

// Where two games' final states differ, or empty when they agree: the
// surface, the fire table, the units, the fields of SimState that a game
// moves, the generator and the mouse.
inline std::string stateDifference(const Game& a, const Game& b) {
    if (std::memcmp(a.surface.pixels(), b.surface.pixels(), SCREEN_WIDTH * SCREEN_HEIGHT) != 0) return "surface";
    for (int i = 1; i <= MAX_FIRE_POINTS; ++i) {
        const FirePoint &p = a.fire.slot[i], &q = b.fire.slot[i];
        if (p.row != q.row || p.column != q.column || p.ignitionTime != q.ignitionTime ||
            a.fire.burnOutColour[i] != b.fire.burnOutColour[i])
            return "fire slot " + std::to_string(i);
    }
    for (int u = 1; u <= UNIT_COUNT; ++u) {
        const Unit &p = a.units[u], &q = b.units[u];
        if (!(p.position == q.position) || !(p.destination == q.destination) || p.moving != q.moving ||
            p.destroyed != q.destroyed || p.flying != q.flying || p.flightLeg != q.flightLeg ||
            p.borateUsed != q.borateUsed || p.refuelMinutes != q.refuelMinutes || p.stepAccumulator != q.stepAccumulator)
            return "unit " + std::to_string(u);
    }
    const SimState &s = a.s, &t = b.s;
    std::vector<std::pair<const char*, bool>> fields = {
        {"selectedPanel", s.shell.selectedPanel == t.shell.selectedPanel},
        {"selectedUnit", s.shell.selectedUnit == t.shell.selectedUnit},
        {"running", s.shell.running == t.shell.running},
        {"simStarted", s.shell.simStarted == t.shell.simStarted},
        {"exitConfirmed", s.shell.exitConfirmed == t.shell.exitConfirmed},
        {"currentFirePoint", s.spread.currentFirePoint == t.spread.currentFirePoint},
        {"highestFirePoint", s.spread.highestFirePoint == t.spread.highestFirePoint},
        {"acresOnFire", s.spread.acresOnFire == t.spread.acresOnFire},
        {"acresBurned", s.spread.acresBurned == t.spread.acresBurned},
        {"structuresLost", s.status.structuresLost == t.status.structuresLost},
        {"clock", s.spread.clockStartTicks == t.spread.clockStartTicks && s.spread.clockLastTicks == t.spread.clockLastTicks &&
                      s.spread.clockElapsedTicks == t.spread.clockElapsedTicks},
        {"game time", s.status.gameDay == t.status.gameDay && s.status.gameHour == t.status.gameHour && s.status.gameMinute == t.status.gameMinute},
        {"unit clocks", s.spread.crewClock == t.spread.crewClock && s.spread.airClock == t.spread.airClock},
        {"wind", s.wind.windDirection == t.wind.windDirection && s.wind.windSpeed == t.wind.windSpeed &&
                     s.wind.windAuto == t.wind.windAuto},
        {"options", s.options.airSpeed == t.options.airSpeed && s.options.crewSpeed == t.options.crewSpeed &&
                        s.options.fireSpeed == t.options.fireSpeed},
        {"clicks", s.shell.clickX == t.shell.clickX && s.shell.clickY == t.shell.clickY && s.shell.pointerX == t.shell.pointerX && s.shell.pointerY == t.shell.pointerY},
        {"generator", a.rng.draws() == b.rng.draws()},
        {"mouse", a.mouse.x == b.mouse.x && a.mouse.y == b.mouse.y && a.mouse.counter == b.mouse.counter &&
                      a.mouse.xMin == b.mouse.xMin && a.mouse.yMax == b.mouse.yMax},
    };
    for (const auto& [name, same] : fields)
        if (!same) return name;
    return "";
}

}  // namespace bw::test
