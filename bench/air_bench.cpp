// The air movement step: one aircraft stepping along a bombing run, laying
// borate, beside a plain loop doing the same pixel work on an array (two 11 x 9
// block copies, one 11 x 9 block save and three pixel writes), and the call
// that finds the air clock unchanged.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "platform/headless/headless_platform.h"
#include "game/game.h"
#include "units/air_flight.h"
#include "units/path.h"
#include "units/sprites.h"

namespace {

using namespace bw;

struct FlightBench {
    HeadlessPlatform platform;
    Game game{platform};

    FlightBench() {
        game.surface.setfillstyle(SOLID_FILL, GREEN);
        game.surface.bar(0, 0, 639, 349);
        placeUnitsAtHome(game);
        game.s.options.bombTime = 255;  // the run never runs out of borate
    }
    // Back to the start of a long horizontal run.
    void startRun() {
        Unit& unit = game.units[5];
        eraseUnit(game, 5);
        unit.flying = true;
        unit.flightLeg = 1;
        unit.borateUsed = 0;
        unit.runStart = {150, 200};
        unit.runEnd = {600, 200};
        planPath(game.units[5], 150, 200, 600, 200);
        drawUnitAt(game, 5, 150, 200);
    }
};

void BM_AirStepLayingBorate(benchmark::State& state) {
    static FlightBench* bench = new FlightBench;  // large: kept off the stack
    bench->startRun();
    int steps = 0;
    for (auto _ : state) {
        ++bench->game.s.spread.airClock;
        moveAirUnits(bench->game);
        bench->game.units[5].borateUsed = 0;
        if (++steps == 400) {
            state.PauseTiming();
            bench->startRun();
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AirStepLayingBorate);

void BM_AirClockUnchanged(benchmark::State& state) {
    static FlightBench* bench = new FlightBench;
    bench->startRun();
    for (auto _ : state) {
        moveAirUnits(bench->game);
        benchmark::DoNotOptimize(bench->game.s.pacing.lastAirClock);
    }
}
BENCHMARK(BM_AirClockUnchanged);

// Reference: the same pixel traffic as a step on a plain array.
void BM_ReferenceBlockMoves(benchmark::State& state) {
    static uint8_t screen[350][640];
    std::memset(screen, GREEN, sizeof screen);
    uint8_t saved[9][11], sprite[9][11];
    std::memset(sprite, BLUE, sizeof sprite);
    std::memset(saved, GREEN, sizeof saved);
    int x = 150;
    for (auto _ : state) {
        const int y = 200;
        for (int r = 0; r < 9; ++r) std::memcpy(&screen[y - 4 + r][x - 5], saved[r], 11);
        screen[y][x] = LIGHTMAGENTA;
        screen[y][x + 1] = LIGHTMAGENTA;
        screen[y + 1][x] = LIGHTMAGENTA;
        x = x == 600 ? 150 : x + 1;
        for (int r = 0; r < 9; ++r) std::memcpy(saved[r], &screen[y - 4 + r][x - 5], 11);
        for (int r = 0; r < 9; ++r) std::memcpy(&screen[y - 4 + r][x - 5], sprite[r], 11);
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_ReferenceBlockMoves);

}  // namespace
