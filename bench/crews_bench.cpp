// Crew movement: a crew driving along a road and a crew crossing country while
// cutting a fire line, one step per call, beside a plain loop doing the same
// pixel work on an array (block restore, nine pixel reads, three pixel writes,
// block save and block put), and the call that finds the crew clock unchanged.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "platform/headless/headless_platform.h"
#include "game/game.h"
#include "units/crew_move.h"
#include "units/path.h"
#include "units/sprites.h"

namespace {

using namespace bw;

constexpr int ROAD_Y = 100;
constexpr int ROAD_X0 = 100;
constexpr int ROAD_X1 = 600;

struct CrewBench {
    HeadlessPlatform platform;
    Game game{platform};

    CrewBench() {
        Surface& sf = game.surface;
        sf.setfillstyle(SOLID_FILL, GREEN);
        sf.bar(0, 0, 639, 349);
        sf.setfillstyle(SOLID_FILL, WHITE);
        sf.bar(ROAD_X0, ROAD_Y, ROAD_X1, ROAD_Y);
        for (int u = 1; u <= CREW_COUNT; ++u) makeUnitSprite(game, u);
    }
    // Crew 1 at the west end of the road, starting a drive east.
    void startDrive() {
        Unit& c = game.units[1];
        eraseUnit(game, 1);
        c.position = {ROAD_X0, ROAD_Y};
        c.previousPosition = {ROAD_X0 - 1, ROAD_Y};
        c.roadDrive = ROAD_EAST;
        c.roadFirstStep = true;
        c.active = false;
        drawUnitAt(game, 1, ROAD_X0, ROAD_Y);
    }
    // Crew 2 starting a long fire line across country.
    void startPath() {
        Unit& c = game.units[2];
        eraseUnit(game, 2);
        c.moving = true;
        c.cuttingLine = true;
        planPath(game.units[2], 100, 250, 600, 300);
        drawUnitAt(game, 2, 100, 250);
    }
};

void BM_CrewRoadStep(benchmark::State& state) {
    static CrewBench* bench = new CrewBench;  // large: kept off the stack
    bench->startDrive();
    int steps = 0;
    for (auto _ : state) {
        ++bench->game.s.spread.crewClock;
        moveCrews(bench->game);
        if (++steps == 400) {
            state.PauseTiming();
            bench->startDrive();
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CrewRoadStep);

void BM_CrewPathStepCuttingLine(benchmark::State& state) {
    static CrewBench* bench = new CrewBench;
    bench->startPath();
    int steps = 0;
    for (auto _ : state) {
        // Two passes make one cross-country step.
        bench->game.s.spread.crewClock = static_cast<uint16_t>(bench->game.s.spread.crewClock + 1);
        moveCrews(bench->game);
        bench->game.s.spread.crewClock = static_cast<uint16_t>(bench->game.s.spread.crewClock + 1);
        moveCrews(bench->game);
        if (++steps == 400) {
            state.PauseTiming();
            bench->startPath();
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CrewPathStepCuttingLine);

void BM_CrewClockUnchanged(benchmark::State& state) {
    static CrewBench* bench = new CrewBench;
    bench->startDrive();
    for (auto _ : state) {
        moveCrews(bench->game);
        benchmark::DoNotOptimize(bench->game.s.pacing.lastCrewClock);
    }
}
BENCHMARK(BM_CrewClockUnchanged);

// Reference: the pixel traffic of one road step on a plain array.
void BM_ReferenceRoadStepPixels(benchmark::State& state) {
    static uint8_t screen[350][640];
    std::memset(screen, GREEN, sizeof screen);
    uint8_t saved[9][11], sprite[9][11];
    std::memset(sprite, RED, sizeof sprite);
    std::memset(saved, GREEN, sizeof saved);
    int x = 150;
    const int y = 100;
    for (auto _ : state) {
        for (int r = 0; r < 9; ++r) std::memcpy(&screen[y - 4 + r][x - 5], saved[r], 11);
        int found = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) found += screen[y + dy][x + dx] == WHITE;
        screen[y][x] = LIGHTGRAY;
        screen[y][x + 1] = LIGHTGRAY;
        screen[y + 1][x] = LIGHTGRAY;
        x = x == 500 ? 150 : x + 1;
        for (int r = 0; r < 9; ++r) std::memcpy(saved[r], &screen[y - 4 + r][x - 5], 11);
        for (int r = 0; r < 9; ++r) std::memcpy(&screen[y - 4 + r][x - 5], sprite[r], 11);
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReferenceRoadStepPixels);

}  // namespace
