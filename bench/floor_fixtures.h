// The fires the floor's figures are measured on, shared by the benchmarks
// (fire_bench.cpp, sim_bench.cpp) and the instruction counter
// (bench/count/floor_count.cpp): a large steady fire for the tick and the
// step, a large fire's start on the shipped map for whole runs, and the
// scenario of that large fire for the runner.
#pragma once
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rule_only.h"
#include "dialogs/start_panel.h"
#include "fire/fire_table.h"
#include "fire/ignition.h"
#include "fire/spread.h"
#include "fire/status_line.h"
#include "game/game.h"
#include "platform/headless/headless_platform.h"
#include "scenario.h"
#include "shell/reset.h"
#include "ui/mouse.h"
#include "units/sprites.h"

namespace bw::floor {

inline const char* mapPath() {
    for (const char* path : {"fmap.dat", "../fmap.dat"})
        if (std::ifstream(path)) return path;
    return nullptr;
}

// One fire tick as the game's main loop makes it while the fire burns (the
// fire's part of the pass: the cursor, the spread step, the status line),
// and the pass's millisecond.
inline void fireTick(Game& g, HeadlessPlatform& platform) {
    advanceFirePoint(g);
    spreadFromPoint(g, g.s.spread.currentFirePoint);
    updateStatusLine(g);
    platform.endPass();
}

constexpr int MIN_ACTIVE = 2000;  // below this the steady fire's fuel is laid again

// A 640 x 350 world of GREEN fuel below the status line, with the wind from W
// at 15 knots, and fire fronts started along six columns: they run east as
// bands of burning pixels.
struct SteadyFire {
    static constexpr double SECONDS_OF_DAY = 10 * 3600.0;
    HeadlessPlatform platform{SECONDS_OF_DAY};
    std::unique_ptr<Game> game = std::make_unique<Game>(platform);

    SteadyFire() {
        Game& g = *game;
        g.rng.seed(42);
        g.s.wind.windAuto = false;
        g.s.wind.windDirection = 3;
        g.s.wind.windSpeed = 15;
        setFireSpeed(g, 7);
        relight();
        // Let the fronts settle into their steady depth.
        for (int i = 0; i < 200000; ++i) tick();
    }

    void relight() {
        Game& g = *game;
        g.surface.setfillstyle(SOLID_FILL, GREEN);
        g.surface.bar(0, 12, 639, 349);
        resetFireState(g);
        for (int x = 10; x < 640; x += 105)
            for (int y = 14; y < 348; y += 1) {
                int slot = findFreeSlot(g);
                igniteFirePoint(g, x, y, slot, LIGHTRED, g.s.spread.pendingBurnOutColour);
            }
    }

    void tick() { fireTick(*game, platform); }
};

inline SteadyFire& steadyFire() {
    static SteadyFire fire;
    return fire;
}

// The rule-only fire from the steady fire as it stands.
inline std::unique_ptr<ruleonly::Fire> ruleFromSteadyFire() {
    SteadyFire& f = steadyFire();
    auto rule = std::make_unique<ruleonly::Fire>();
    rule->takeFrom(*f.game, f.platform, SteadyFire::SECONDS_OF_DAY);
    return rule;
}

// The large fire of the runner's benchmarks (five fires at random, fast
// fire, 40 knots from SW, one game hour) at its start on the shipped map,
// as the runner's first run (seed 1) would start it, without the clicks: the
// map drawn by a new simulation, the generator seeded, the fires placed at
// random by the game's own placement, the markers taken off. The units are
// taken off the map too: the rule alone has none (in the runner's run the
// fire reaches crew 1 in the hour, which costs the game the unit's loss).
constexpr int LARGE_FIRE_MINUTES = 60;
struct LargeFireStart {
    static constexpr double SECONDS_OF_DAY = 10 * 3600.0 + 1;
    HeadlessPlatform platform{SECONDS_OF_DAY};
    std::unique_ptr<Game> game = std::make_unique<Game>(platform);
    bool ok = false;

    explicit LargeFireStart(const char* map) {
        Game& g = *game;
        g.mapPath = map;
        mouseReset(g);
        resetSimulation(g);
        if (g.s.shell.mapMissing || g.s.shell.mapReadFailed) return;
        g.rng.seed(1);
        setFireSpeed(g, FIRE_SPEED_FAST);
        g.s.wind.windAuto = false;
        g.s.wind.windDirection = 2;
        g.s.wind.windSpeed = 40;
        g.s.starts.firesToPlace = 5;
        placeRandomFires(g);
        eraseFireMarkers(g);
        for (int u = 1; u <= UNIT_COUNT; ++u)
            if (g.units[u].spriteDrawn) eraseUnit(g, u);
        ok = g.s.starts.firesPlaced;
    }

    // The game's fire ticks until the status line has counted the hour or
    // the fire is out; returns the minutes counted.
    int runGameTicks() {
        Game& g = *game;
        const int m0 = minutes();
        while (minutes() - m0 < LARGE_FIRE_MINUTES && !g.s.spread.fireOut) fireTick(g, platform);
        return minutes() - m0;
    }
    int minutes() const {
        const SimState& s = game->s;
        return (static_cast<int>(s.status.gameDay) - 1) * 1440 + s.status.gameHour * 60 + s.status.gameMinute;
    }
};

// The rule-only fire's whole run: ticks until it has counted the hour or the
// fire is out.
inline void runRuleOnly(ruleonly::Fire& f) {
    while (f.minutes < LARGE_FIRE_MINUTES && !f.fireOut) f.tick();
}

// One rule-only hour of the large fire, timed: each whole run measured is
// followed by one of these, so that the ratio of each pair is taken within
// moments on a machine whose load changes (the median of the pairs is the
// figure).
struct RuleRunTimer {
    std::unique_ptr<ruleonly::Fire> start, work;
    std::vector<double> ratios;
    long acres = 0;

    RuleRunTimer() {
        const char* map = mapPath();
        if (map == nullptr) return;
        LargeFireStart first(map);
        if (!first.ok) return;
        start = std::make_unique<ruleonly::Fire>();
        start->takeFrom(*first.game, first.platform, LargeFireStart::SECONDS_OF_DAY);
        work = std::make_unique<ruleonly::Fire>();
    }
    bool ok() const { return start != nullptr; }
    // The rule-only hour's seconds, and the pair's ratio noted.
    double pairWith(double runSeconds) {
        const auto t0 = std::chrono::steady_clock::now();
        *work = *start;  // the start, as a run's new game is part of a run
        runRuleOnly(*work);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        acres = work->acresBurned;
        ratios.push_back(runSeconds / seconds);
        return seconds;
    }
    double medianRatio() const { return median(ratios); }

    static double median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// The same large fire as a scenario for the runner.
inline bool largeFireScenario(sim::Scenario& sc) {
    const char* path = mapPath();
    if (path == nullptr) return false;
    std::string text = std::string("map ") + path +
                       "\n"
                       "fires random 5\n"
                       "options fire=fast\n"
                       "wind manual SW 40\n"
                       "stop minutes 60\n";
    std::string error;
    return sim::parseScenario(text, "", sc, error);
}

// The reference kernel: the same nine reads per point, each compared with
// the colours that can catch, and a time compare, on a plain array holding a
// copy of the steady fire's pixels, visiting its burning points in slot order.
struct NineReads {
    // One pixel of BLUE border all round, as reads off the surface give.
    uint8_t world[SCREEN_HEIGHT + 2][SCREEN_WIDTH + 2];
    std::vector<int16_t> xs, ys;
    std::vector<int32_t> t0s;
    size_t i = 0;
    int32_t now = 0;
    long catches = 0;

    NineReads() {
        SteadyFire& f = steadyFire();
        const uint8_t* px = f.game->surface.pixels();
        for (int y = -1; y <= SCREEN_HEIGHT; ++y)
            for (int x = -1; x <= SCREEN_WIDTH; ++x) {
                bool inside = x >= 0 && y >= 0 && x < SCREEN_WIDTH && y < SCREEN_HEIGHT;
                world[y + 1][x + 1] = inside ? px[y * SCREEN_WIDTH + x] : static_cast<uint8_t>(BLUE);
            }
        for (int k = 1; k <= MAX_FIRE_POINTS; ++k) {
            const FirePoint& p = f.game->fire.slot[k];
            if (p.row == FREE_SLOT) continue;
            xs.push_back(p.column);
            ys.push_back(p.row);
            t0s.push_back(p.ignitionTime);
        }
    }
    void step() {
        const int x = xs[i], y = ys[i];
        const int32_t t0 = t0s[i];
        for (int j = 0; j < 9; ++j) {
            const uint8_t c = world[y + j / 3][x + j % 3];
            const bool fuel = c == GREEN || c == CYAN || c == RED || c == LIGHTCYAN || c == LIGHTGREEN || c == MAGENTA ||
                              c == BROWN || c == WHITE || c == LIGHTBLUE;
            catches += fuel && now >= t0 + 7;
        }
        if (++i == xs.size()) {
            i = 0;
            ++now;
        }
    }
};

}  // namespace bw::floor
