// Fixed workloads for the instruction counts (bench/instructions.sh runs
// each under callgrind, counting only inside floorMeasured, so that the
// set-up is left out, and divides by N):
//   floor_count WORKLOAD N
// rule_step, fire_tick, nine_reads: N steps on the steady fire;
// rule_run, tick_run: N hours of the large fire from its start, by the rule
// alone and by the game's fire ticks; runner_run, runner_run_burn_map: N
// runner runs of the large fire's scenario (seed 1), without and with the
// burn tracking of --burn-map.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "floor_fixtures.h"
#include "sim.h"

using namespace bw;
using namespace bw::floor;

// The measured part of a workload: callgrind counts only inside this call.
template <class Work>
[[gnu::noinline]] void floorMeasured(Work&& work) {
    work();
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor_count WORKLOAD N\n");
        return 2;
    }
    const std::string w = argv[1];
    const long n = std::atol(argv[2]);
    long check = 0;
    if (w == "rule_step") {
        std::unique_ptr<ruleonly::Fire> rule = ruleFromSteadyFire();
        floorMeasured([&] {
            for (long i = 0; i < n; ++i) {
                rule->tick();
                if (rule->burning < MIN_ACTIVE) rule = ruleFromSteadyFire();
            }
        });
        check = rule->acresBurned;
    } else if (w == "fire_tick") {
        SteadyFire& f = steadyFire();
        floorMeasured([&] {
            for (long i = 0; i < n; ++i) {
                f.tick();
                if (f.game->fire.activeCount < MIN_ACTIVE) f.relight();
            }
        });
        check = f.game->s.spread.acresBurned;
    } else if (w == "nine_reads") {
        auto k = std::make_unique<NineReads>();
        floorMeasured([&] {
            for (long i = 0; i < n; ++i) k->step();
        });
        check = k->catches;
    } else if (w == "rule_run" || w == "tick_run") {
        const char* map = mapPath();
        if (map == nullptr) return 1;
        LargeFireStart first(map);
        if (!first.ok) return 1;
        auto start = std::make_unique<ruleonly::Fire>();
        start->takeFrom(*first.game, first.platform, LargeFireStart::SECONDS_OF_DAY);
        auto rule = std::make_unique<ruleonly::Fire>();
        if (w == "rule_run") {
            floorMeasured([&] {
                for (long i = 0; i < n; ++i) {
                    *rule = *start;  // the start, as a run's new game is part of a run
                    runRuleOnly(*rule);
                    check += rule->acresBurned;
                }
            });
        } else {
            std::vector<std::unique_ptr<LargeFireStart>> starts;
            for (long i = 0; i < n; ++i) starts.push_back(std::make_unique<LargeFireStart>(map));
            floorMeasured([&] {
                for (auto& s : starts) {
                    s->runGameTicks();
                    check += s->game->s.spread.acresBurned;
                }
            });
        }
    } else if (w == "runner_run" || w == "runner_run_burn_map") {
        sim::Scenario sc;
        if (!largeFireScenario(sc)) return 1;
        sim::RunSettings settings;
        settings.wantPng = false;
        settings.wantCsv = w == "runner_run";
        settings.wantBurned = w == "runner_run_burn_map";
        floorMeasured([&] {
            for (long i = 0; i < n; ++i) check += sim::runScenario(sc, 1, settings).acresBurned;
        });
    } else {
        std::fprintf(stderr, "floor_count: unknown workload %s\n", w.c_str());
        return 2;
    }
    std::printf("%s %ld: %ld\n", w.c_str(), n, check);
    return 0;
}
