// The scenario runner: the real game on the headless machine, driven by the
// clicks a player would make, at the game's own pace of passes on a virtual
// clock, as fast as the processor allows.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scenario.h"

namespace bw::sim {

struct RunSettings {
    int timelapseEvery = 0;  // game minutes between frames; 0: none
    bool wantPng = true;     // the screen at the end
    bool wantCsv = true;     // the CSV: its header and one row per game minute
    // Called at every new game minute (minutes since GO, the stop minute or -1).
    std::function<void(int minute, int stopMinute)> progress;
    // When set, the CSV (the header, then each row as its minute comes) and
    // the timelapse frames go here as they are made instead of into the
    // result. Returning false ends the run: an output cannot be written.
    std::function<bool(const std::string& csvText)> onCsv;
    std::function<bool(int minute, const std::vector<uint8_t>& png)> onFrame;
};

struct Frame {
    int minute = 0;
    std::vector<uint8_t> png;
};

struct RunResult {
    bool ok = false;
    std::string error;                  // when not ok: what went wrong, naming the scenario line
    std::vector<std::string> warnings;  // orders the game did not take
    uint64_t seed = 0;
    std::string csv;                    // header and one row per game minute (unless onCsv took them)
    std::vector<uint8_t> png;           // the screen at the end
    std::vector<Frame> frames;          // the timelapse (unless onFrame took them)
    int minutes = 0;                    // game minutes run after GO
    bool fireOut = false;
    int32_t acresBurned = 0;
    int32_t acresOnFire = 0;
    int32_t structuresLost = 0;
    uint64_t passes = 0;                // passes of the main loop
    uint64_t virtualUs = 0;             // virtual time the run took
};

// The CSV header row (with its newline).
extern const char* const CSV_HEADER;

RunResult runScenario(const Scenario& scenario, uint64_t seed, const RunSettings& settings);

// Runs seeds 1..runs on `jobs` threads (0: one per core), keeping no CSV,
// picture or frame of any run. Each result goes to `take` on the calling
// thread in seed order, as soon as it and all before it are done, so that
// only a few results wait their turn however many runs there are. Stops
// early when take returns false. progress(done, total) is called on the
// calling thread too.
void runMany(const Scenario& scenario, int runs, int jobs, const std::function<bool(const RunResult&)>& take,
             const std::function<void(int done, int total)>& progress);

// The summary table of many runs: a header, one row per run as it comes,
// then the mean, the minimum and the maximum of each column.
class SummaryTable {
public:
    static const char* header();
    // Adds a run; returns its row.
    std::string row(const RunResult& result);
    std::string closing() const;

private:
    struct Stats {
        double sum = 0, min = 0, max = 0;
        long n = 0;
        void add(double v);
    };
    long runs_ = 0;
    Stats minutes_, fireOut_, burned_, lost_;
};

// The command line: burnwatch-sim SCENARIO [--csv F] [--png F]
// [--timelapse N DIR] [--seed S] [--runs N --summary F] [--jobs J] [--quiet].
// Messages go to stderr; returns the exit code.
int simMain(int argc, const char* const* argv);

}  // namespace bw::sim
