// The cost of one fire tick (advanceFirePoint + spreadFromPoint +
// updateStatusLine) on a large steady fire, beside a minimal loop that makes
// the same nine pixel reads and colour compares per point on a plain
// 640 x 350 array. Allocations are counted during the ticks: there must be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "fire/fire_table.h"
#include "fire/spread.h"
#include "fire/status_line.h"
#include "platform/headless/headless_platform.h"
#include "game/game.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// A counting replacement of the global allocator (malloc underneath).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace bw;

constexpr int MIN_ACTIVE = 2000;  // below this the fuel is laid again

// A 640 x 350 world of GREEN fuel below the status line, with the wind from W
// at 15 knots, and fire fronts started along six columns: they run east as
// bands of burning pixels.
struct SteadyFire {
    HeadlessPlatform platform{10 * 3600.0};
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
                igniteFirePoint(g, x, y, slot, LIGHTRED, g.s.pendingBurnOutColour);
            }
    }

    void tick() {
        Game& g = *game;
        advanceFirePoint(g);
        spreadFromPoint(g, g.s.currentFirePoint);
        updateStatusLine(g);
        platform.endPass();
    }
};

SteadyFire& steadyFire() {
    static SteadyFire fire;
    return fire;
}

void BM_FireTick(benchmark::State& state) {
    SteadyFire& f = steadyFire();
    long allocations = 0;
    long relights = 0;
    double activeSum = 0;
    long samples = 0;
    for (auto _ : state) {
        long before = g_allocations.load(std::memory_order_relaxed);
        f.tick();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        if ((++samples & 1023) == 0) activeSum += f.game->fire.activeCount;
        if (f.game->fire.activeCount < MIN_ACTIVE) {
            state.PauseTiming();
            f.relight();
            ++relights;
            state.ResumeTiming();
        }
    }
    state.counters["active_points"] = activeSum / static_cast<double>(samples / 1024 > 0 ? samples / 1024 : 1);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["relights"] = static_cast<double>(relights);
    if (allocations != 0) state.SkipWithError("the fire tick allocated memory");
}
BENCHMARK(BM_FireTick)->Iterations(3000000);

// The reference: the same nine reads per point, each compared with the
// colours that can catch, and a time compare, on a plain array holding a copy
// of the steady fire's pixels, visiting its burning points in slot order.
void BM_MinimalNineReads(benchmark::State& state) {
    SteadyFire& f = steadyFire();
    // One pixel of BLUE border all round, as reads off the surface give.
    static uint8_t world[SCREEN_HEIGHT + 2][SCREEN_WIDTH + 2];
    const uint8_t* px = f.game->surface.pixels();
    for (int y = -1; y <= SCREEN_HEIGHT; ++y)
        for (int x = -1; x <= SCREEN_WIDTH; ++x) {
            bool inside = x >= 0 && y >= 0 && x < SCREEN_WIDTH && y < SCREEN_HEIGHT;
            world[y + 1][x + 1] = inside ? px[y * SCREEN_WIDTH + x] : static_cast<uint8_t>(BLUE);
        }
    std::vector<int16_t> xs, ys;
    std::vector<int32_t> t0s;
    for (int i = 1; i <= MAX_FIRE_POINTS; ++i) {
        const FirePoint& p = f.game->fire.slot[i];
        if (p.row == FREE_SLOT) continue;
        xs.push_back(p.column);
        ys.push_back(p.row);
        t0s.push_back(p.ignitionTime);
    }
    const size_t n = xs.size();
    size_t i = 0;
    int32_t now = 0;
    long catches = 0;
    for (auto _ : state) {
        const int x = xs[i], y = ys[i];
        const int32_t t0 = t0s[i];
        for (int j = 0; j < 9; ++j) {
            const uint8_t c = world[y + j / 3][x + j % 3];
            const bool fuel = c == GREEN || c == CYAN || c == RED || c == LIGHTCYAN || c == LIGHTGREEN ||
                              c == MAGENTA || c == BROWN || c == WHITE || c == LIGHTBLUE;
            catches += fuel && now >= t0 + 7;
        }
        benchmark::DoNotOptimize(catches);
        if (++i == n) {
            i = 0;
            ++now;
        }
    }
    state.counters["points"] = static_cast<double>(n);
}
BENCHMARK(BM_MinimalNineReads)->Iterations(3000000);

}  // namespace
