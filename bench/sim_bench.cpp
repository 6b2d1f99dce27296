// The scenario runner: one game hour of a large fire on the shipped map (five
// fires, fast fire, 40 knots), single-threaded, with its speed as virtual
// seconds per wall-clock second (x_real_time; 1 is the game's own pace); and
// 32 such runs with seeds 1..32 on one thread beside the same 32 on every
// core, whose wall times give the speed-up of --runs.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <thread>

#include "ensemble.h"
#include "scenario.h"
#include "sim.h"

namespace {

using namespace bw::sim;

bool largeFire(Scenario& sc) {
    for (const char* path : {"fmap.dat", "../fmap.dat"}) {
        if (!std::ifstream(path)) continue;
        std::string text = std::string("map ") + path +
                           "\n"
                           "fires random 5\n"
                           "options fire=fast\n"
                           "wind manual SW 40\n"
                           "stop minutes 60\n";
        std::string error;
        return parseScenario(text, "", sc, error);
    }
    return false;
}

void BM_SimOneHourLargeFire(benchmark::State& state) {
    Scenario sc;
    if (!largeFire(sc)) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    RunSettings settings;
    settings.wantPng = false;
    double virtualSeconds = 0;
    long acres = 0;
    for (auto _ : state) {
        RunResult r = runScenario(sc, 1, settings);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        virtualSeconds += static_cast<double>(r.virtualUs) / 1e6;
        acres = r.acresBurned;
    }
    state.counters["x_real_time"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
    state.counters["acres_burned"] = static_cast<double>(acres);
}
BENCHMARK(BM_SimOneHourLargeFire)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: threads (0: one per core).
void BM_SimRuns32(benchmark::State& state) {
    Scenario sc;
    if (!largeFire(sc)) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    int jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        long acres = 0;
        RunList list;
        list.perCombination = 32;
        runEnsemble(sc, list, Shard{}, jobs, nullptr, [&](long, const RunResult& r) {
            acres += r.acresBurned;
            return true;
        });
        benchmark::DoNotOptimize(acres);
    }
    state.counters["threads"] = jobs > 0 ? jobs : static_cast<double>(std::thread::hardware_concurrency());
}
BENCHMARK(BM_SimRuns32)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
