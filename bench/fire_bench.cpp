// The fire's cost beside the rule alone. The rule-only step and run
// (bench/rule_only.h: the rule on a byte grid and a list of points, nothing
// drawn) are the floor: the game's fire tick (advanceFirePoint +
// spreadFromPoint + updateStatusLine) on a large steady fire is given as a
// ratio to the rule-only step, and the game's fire ticks over a whole large
// fire's hour as a ratio to the rule-only run from the same start (which must
// end the same: otherwise the benchmark fails). Beside them, a minimal loop
// making the same nine pixel reads and colour compares per point on a plain
// array. Allocations are counted during the ticks: there must be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "floor_fixtures.h"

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
using namespace bw::floor;

// Nanoseconds per step of the references, from the benchmarks that run
// before the ones given as ratios to them.
double nineReadsNs = 0, ruleStepNs = 0;

double nsPerIteration(const benchmark::State& state, double seconds) {
    return seconds * 1e9 / static_cast<double>(state.iterations());
}

// The reference kernel: nine reads and compares per point, nothing else.
void BM_MinimalNineReads(benchmark::State& state) {
    auto k = std::make_unique<NineReads>();
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        k->step();
        benchmark::DoNotOptimize(k->catches);
    }
    nineReadsNs = nsPerIteration(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.counters["points"] = static_cast<double>(k->xs.size());
}
BENCHMARK(BM_MinimalNineReads)->Iterations(3000000);

// The rule alone on the steady fire: the cursor, the spread step, the
// minute's count, the pass's millisecond.
void BM_RuleOnlyStep(benchmark::State& state) {
    std::unique_ptr<ruleonly::Fire> rule = ruleFromSteadyFire();
    long relights = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rule->tick();
        if (rule->burning < MIN_ACTIVE) {
            state.PauseTiming();
            rule = ruleFromSteadyFire();
            ++relights;
            state.ResumeTiming();
        }
    }
    ruleStepNs = nsPerIteration(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.counters["relights"] = static_cast<double>(relights);
    if (nineReadsNs > 0) state.counters["x_nine_reads"] = ruleStepNs / nineReadsNs;
}
BENCHMARK(BM_RuleOnlyStep)->Iterations(3000000);

// The fire tick in chunks, each followed by as many rule-only steps on a
// copy of the same steady fire: the median ratio of the pairs is x_rule_step.
void BM_FireTick(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr long CHUNK = 8192;
    SteadyFire& f = steadyFire();
    std::unique_ptr<ruleonly::Fire> rule = ruleFromSteadyFire();
    long allocations = 0;
    long relights = 0;
    double activeSum = 0;
    long samples = 0;
    std::vector<double> ratios;
    double gameSeconds = 0;
    auto chunkStart = Clock::now();
    long allocationsAtStart = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        f.tick();
        if (f.game->fire.activeCount < MIN_ACTIVE) {
            state.PauseTiming();
            const auto r0 = Clock::now();
            f.relight();
            ++relights;
            chunkStart += Clock::now() - r0;
            state.ResumeTiming();
        }
        if ((++samples & 1023) == 0) activeSum += f.game->fire.activeCount;
        if (samples % CHUNK != 0) continue;
        state.PauseTiming();
        const auto now = Clock::now();
        const double tickSeconds = std::chrono::duration<double>(now - chunkStart).count();
        gameSeconds += tickSeconds;
        allocations += g_allocations.load(std::memory_order_relaxed) - allocationsAtStart;
        if (rule->burning < MIN_ACTIVE) rule = ruleFromSteadyFire();
        const auto r0 = Clock::now();
        for (long i = 0; i < CHUNK; ++i) rule->tick();
        ratios.push_back(tickSeconds / std::chrono::duration<double>(Clock::now() - r0).count());
        allocationsAtStart = g_allocations.load(std::memory_order_relaxed);
        state.ResumeTiming();
        chunkStart = Clock::now();
    }
    state.counters["active_points"] = activeSum / static_cast<double>(samples / 1024 > 0 ? samples / 1024 : 1);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["relights"] = static_cast<double>(relights);
    state.counters["x_rule_step"] = RuleRunTimer::median(ratios);
    if (nineReadsNs > 0 && samples >= CHUNK)
        state.counters["x_nine_reads"] = gameSeconds * 1e9 / static_cast<double>(samples / CHUNK * CHUNK) / nineReadsNs;
    if (allocations != 0) state.SkipWithError("the fire tick allocated memory");
}
BENCHMARK(BM_FireTick)->Iterations(3000000);

// Whole runs: the large fire's hour from its start on the shipped map.
const LargeFireStart* largeStart() {
    static std::unique_ptr<LargeFireStart> start = [] {
        const char* map = mapPath();
        return map != nullptr ? std::make_unique<LargeFireStart>(map) : nullptr;
    }();
    return start && start->ok ? start.get() : nullptr;
}

void BM_RuleOnlyRun(benchmark::State& state) {
    const LargeFireStart* start = largeStart();
    if (start == nullptr) {
        state.SkipWithError("fmap.dat not found or the fires not placed");
        return;
    }
    auto first = std::make_unique<ruleonly::Fire>();
    first->takeFrom(*start->game, start->platform, LargeFireStart::SECONDS_OF_DAY);
    auto rule = std::make_unique<ruleonly::Fire>();
    for (auto _ : state) {
        *rule = *first;  // the start, as a run's new game and map are part of a run
        runRuleOnly(*rule);
        benchmark::DoNotOptimize(rule->acresBurned);
    }
    state.counters["acres_burned"] = rule->acresBurned;
    state.counters["minutes"] = rule->minutes;
}
BENCHMARK(BM_RuleOnlyRun)->Unit(benchmark::kMillisecond);

// The game's fire ticks over the same hour from the same start, each hour
// paired with a rule-only one (x_rule_run: the median ratio): it must end as
// the rule-only run does.
void BM_FireTickRun(benchmark::State& state) {
    const char* map = mapPath();
    RuleRunTimer timer;
    if (largeStart() == nullptr || !timer.ok()) {
        state.SkipWithError("fmap.dat not found or the fires not placed");
        return;
    }
    auto rule = std::make_unique<ruleonly::Fire>();
    rule->takeFrom(*largeStart()->game, largeStart()->platform, LargeFireStart::SECONDS_OF_DAY);
    runRuleOnly(*rule);
    std::string difference;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::make_unique<LargeFireStart>(map);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        start->runGameTicks();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        difference = ruleonly::difference(*start->game, *rule);
        timer.pairWith(seconds);
        state.ResumeTiming();
    }
    if (!difference.empty()) {
        state.SkipWithError(("the game's hour ended otherwise than the rule-only run's: " + difference).c_str());
        return;
    }
    state.counters["acres_burned"] = rule->acresBurned;
    state.counters["x_rule_run"] = timer.medianRatio();
}
BENCHMARK(BM_FireTickRun)->Unit(benchmark::kMillisecond);

}  // namespace
