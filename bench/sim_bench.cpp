// The scenario runner: one game hour of a large fire on the shipped map (five
// fires, fast fire, 40 knots), single-threaded, with its speed as virtual
// seconds per wall-clock second (x_real_time; 1 is the game's own pace) and
// as a ratio to the rule-only run of such an hour from the same fires' start
// (x_rule_run: the median over pairs of runs), without and with the burn
// tracking of --burn-map; and
// a batch of such runs (with their burn counts, as --burn-map needs them) on
// 1, 2, 4, 8 and all threads, each beside a reference batch of the same
// shape: as many pieces of pure arithmetic, each as long as its run took on
// one thread, handed out by the same scheduler. The efficiency is the
// speed-up over one thread divided by the threads (eff_vs_ref: the runner's
// over the reference's, from batches run in pairs); the reference shows what
// the machine itself allows (its shared cores and its load). Each batch is
// measured seven times, the runner's and the reference's in turn, and the
// median of each counts; beside the wall times, the processor time per run
// shows whether runs slow each other down.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "batch.h"
#include "floor_fixtures.h"
#include "ensemble.h"
#include "scenario.h"
#include "sim.h"

namespace {

using namespace bw::sim;
using Clock = std::chrono::steady_clock;

bool largeFire(Scenario& sc) { return bw::floor::largeFireScenario(sc); }

// One run of the large fire, with or without the burn tracking of
// --burn-map, as a ratio to the rule-only run of the same hour.
void oneHour(benchmark::State& state, bool burnMap) {
    Scenario sc;
    if (!largeFire(sc)) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    RunSettings settings;
    settings.wantPng = false;
    settings.wantCsv = !burnMap;
    settings.wantBurned = burnMap;
    // Each run paired with a rule-only hour, outside the measured time.
    bw::floor::RuleRunTimer rule;
    double virtualSeconds = 0;
    long acres = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        RunResult r = runScenario(sc, 1, settings);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        virtualSeconds += static_cast<double>(r.virtualUs) / 1e6;
        acres = r.acresBurned;
        if (rule.ok()) {
            state.PauseTiming();
            rule.pairWith(seconds);
            state.ResumeTiming();
        }
    }
    state.counters["x_real_time"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
    state.counters["acres_burned"] = static_cast<double>(acres);
    if (rule.ok()) {
        state.counters["x_rule_run"] = rule.medianRatio();
        state.counters["rule_acres_burned"] = static_cast<double>(rule.acres);
    }
}

void BM_SimOneHourLargeFire(benchmark::State& state) { oneHour(state, false); }
BENCHMARK(BM_SimOneHourLargeFire)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimOneHourLargeFireBurnMap(benchmark::State& state) { oneHour(state, true); }
BENCHMARK(BM_SimOneHourLargeFireBurnMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------
// Scaling.

constexpr long RUNS_PER_THREAD = 12;

int allThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A piece of the reference: `steps` rounds of arithmetic in registers.
uint64_t arithmetic(uint64_t steps, uint64_t x) {
    for (uint64_t i = 0; i < steps; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    return x;
}

// What the reference needs to copy the runs' shape: each seed's run time on
// one thread, and the rounds of arithmetic a microsecond holds.
struct Shape {
    std::vector<double> runSeconds;  // by seed - 1
    double stepsPerSecond = 0;
};

const Shape& shape(const Scenario& sc) {
    static Shape s = [&] {
        Shape out;
        auto t0 = Clock::now();
        uint64_t steps = 1;
        while (Clock::now() - t0 < std::chrono::milliseconds(100)) benchmark::DoNotOptimize(arithmetic(steps *= 2, 7));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(arithmetic(steps, 7));
        out.stepsPerSecond = static_cast<double>(steps) / std::chrono::duration<double>(Clock::now() - t1).count();
        RunSettings settings;
        settings.wantPng = false;
        settings.wantCsv = false;
        settings.wantBurned = true;
        for (long seed = 1; seed <= RUNS_PER_THREAD * allThreads(); ++seed) {
            auto start = Clock::now();
            benchmark::DoNotOptimize(runScenario(sc, static_cast<uint64_t>(seed), settings).acresBurned);
            out.runSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        return out;
    }();
    return s;
}

// Runs per second on one thread, the runner's and the reference's, from the
// 1-thread benchmark (it runs first).
double oneThreadRuns = 0, oneThreadReference = 0, oneThreadPaired = 0;

// Arg: threads (0: one per core).
void BM_EnsembleScaling(benchmark::State& state) {
    Scenario sc;
    if (!largeFire(sc)) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : allThreads();
    const long runs = RUNS_PER_THREAD * threads;
    const Shape& s = shape(sc);
    RunList list;
    list.perCombination = runs;
    std::vector<double> runnerSeconds, referenceSeconds, runnerCpu, referenceCpu;
    auto runner = [&] {
        // The runner's batch, with the burn counts of --burn-map.
        BurnCounts counts;
        return runEnsemble(sc, list, Shard{}, threads, &counts, [](long, const RunResult& r) { return r.ok; });
    };
    auto reference = [&] {
        // The same pieces, handed out the same way.
        runInOrder<uint64_t>(
            runs, threads,
            [&](long i, int) {
                return arithmetic(static_cast<uint64_t>(s.runSeconds[static_cast<size_t>(i)] * s.stepsPerSecond),
                                  static_cast<uint64_t>(i + 1));
            },
            [](long, uint64_t x) {
                benchmark::DoNotOptimize(x);
                return true;
            });
        return true;
    };
    // Wall time and the process's processor time of one batch.
    auto measure = [&](auto&& batch, std::vector<double>& wall, std::vector<double>& cpu) {
        double c0 = processSeconds();
        auto t0 = Clock::now();
        bool ok = batch();
        wall.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        cpu.push_back(processSeconds() - c0);
        return ok;
    };
    for (auto _ : state) {
        // In turn, the one first and then the other, so that a change in
        // the machine's load weighs on both alike.
        bool ok = true;
        if (runnerSeconds.size() % 2 == 0) {
            ok = measure(runner, runnerSeconds, runnerCpu);
            measure(reference, referenceSeconds, referenceCpu);
        } else {
            measure(reference, referenceSeconds, referenceCpu);
            ok = measure(runner, runnerSeconds, runnerCpu);
        }
        if (!ok) {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime(runnerSeconds.back());
    }
    // The median batch of each: a machine shared with others has its moments.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double runsPerSecond = static_cast<double>(runs) / median(runnerSeconds);
    const double referencePerSecond = static_cast<double>(runs) / median(referenceSeconds);
    // Processor time per run: a run that slows down beside others (caches,
    // memory) takes more of it; a machine that lends its cores elsewhere
    // shows in the wall time only.
    state.counters["cpu_ms_per_run"] = 1000 * median(runnerCpu) / static_cast<double>(runs);
    state.counters["ref_cpu_ms"] = 1000 * median(referenceCpu) / static_cast<double>(runs);
    // The runner's speed beside the reference's, batch by batch: each pair
    // ran within moments of each other, so that the machine's load changing
    // between iterations weighs on both alike.
    std::vector<double> paired;
    for (size_t i = 0; i < runnerSeconds.size(); ++i) paired.push_back(referenceSeconds[i] / runnerSeconds[i]);
    const double pairedRatio = median(paired);
    if (threads == 1) {
        oneThreadRuns = runsPerSecond;
        oneThreadReference = referencePerSecond;
        oneThreadPaired = pairedRatio;
    }
    state.counters["threads"] = threads;
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["runs_per_s"] = runsPerSecond;
    state.counters["ref_per_s"] = referencePerSecond;
    if (oneThreadRuns > 0) {
        const double efficiency = runsPerSecond / oneThreadRuns / threads;
        const double reference = referencePerSecond / oneThreadReference / threads;
        state.counters["efficiency"] = efficiency;
        state.counters["ref_efficiency"] = reference;
        state.counters["eff_vs_ref"] = pairedRatio / oneThreadPaired;
    }
}
BENCHMARK(BM_EnsembleScaling)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

}  // namespace
