// Ensembles: the scenario run over many seeds and over every combination of
// its vary lines; the tables and pictures made of them (the summary, the
// statistics per combination, the burn probability as a grid and a picture,
// the structures' losses); slices of the run list for other machines.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scenario.h"
#include "sim.h"

namespace bw::sim {

// The run list: combination 0 with seeds first..first+N-1, then combination
// 1 with the same seeds, and so on. Runs are numbered 1..total().
struct RunList {
    long perCombination = 1;  // N, the runs of each combination
    uint64_t firstSeed = 1;
    long combinations = 1;
    long total() const { return perCombination * combinations; }
    long combinationOf(long run) const { return (run - 1) / perCombination; }
    uint64_t seedOf(long run) const { return firstSeed + static_cast<uint64_t>((run - 1) % perCombination); }
};
// The most runs a run list may have.
constexpr long MAX_RUNS = 1000000;

// The K-th of M slices of a run list: runs K, K + M, K + 2M, ... Which runs a
// slice holds depends only on the run list, so that M slices together hold
// each run once.
struct Shard {
    long k = 1, m = 1;
    bool holds(long run) const { return (run - 1) % m == k - 1; }
    long runsIn(long total) const { return total >= k ? (total - k) / m + 1 : 0; }
    long nth(long i) const { return k + i * m; }  // its i-th run, i from 0
};

// What the tables keep of a run.
struct RunRecord {
    long run = 0;
    uint64_t seed = 0;
    int32_t minutes = 0;
    bool fireOut = false;
    int32_t acresBurned = 0;
    int32_t structuresLost = 0;
};

// One vary line as the tables show it: its name and its values.
struct Axis {
    std::string name;
    std::vector<std::string> labels;
};
std::vector<Axis> axesOf(const Scenario& sc);

// For each screen pixel (y * 640 + x), the runs in which it caught fire.
using BurnCounts = std::vector<uint32_t>;
BurnCounts noBurns();

// Runs the shard's runs of the list on `jobs` threads (0: one per core),
// each handed to the next free thread. Each run's result goes to take(run,
// result) on the calling thread in run order; the result holds no CSV,
// picture or burned pixels. With counts, each run's burned pixels are added
// to them. Returns false when take stopped it.
bool runEnsemble(const Scenario& sc, const RunList& list, const Shard& shard, int jobs, BurnCounts* counts,
                 const std::function<bool(long run, const RunResult& result)>& take);

// A scenario file's name as the tables and pictures show it: without its
// folder, control characters as '?', at most 255 bytes.
std::string tableName(const std::string& path);

// What the tables and pictures of an ensemble are made from.
struct EnsembleInfo {
    std::string scenarioName;  // tableName of the scenario file
    RunList list;
    std::vector<Axis> axes;
    std::vector<uint8_t> mapBytes;
};

// The summary (a row per run, then the mean, the minimum and the maximum of
// each column) and the statistics of each combination, fed the runs in run
// order.
class EnsembleTables {
public:
    explicit EnsembleTables(const EnsembleInfo& info) : info_(info) {}
    std::string summaryHeader() const;
    // Adds a run; returns its summary row.
    std::string add(const RunRecord& r);
    std::string summaryClosing() const;
    // The statistics table: per combination the runs, then the mean, the
    // standard deviation and the 5th, 50th and 95th percentiles of acres
    // burned and of structures lost. Only of the runs added with keepValues.
    std::string statistics() const;
    bool keepValues = false;

private:
    struct Stats {
        double sum = 0, min = 0, max = 0;
        long n = 0;
        void add(double v);
    };
    const EnsembleInfo& info_;
    Stats minutes_, fireOut_, burned_, lost_;
    std::vector<std::vector<int32_t>> acres_, structures_;  // per combination, in run order
};

// The fractions of runs in which each pixel burned, as an ESRI ASCII grid:
// 640 columns, 350 rows from the top of the screen down, the origin at the
// lower left, cell size 1.
std::string burnGrid(const BurnCounts& counts, long runs);
// The burn probability over a dimmed copy of the map, with a legend naming
// the scenario and the number of runs, and the colour scale from 0 to the
// least of 1%, 2%, 5%, 10%, 20%, 25%, 50% and 100% that holds every
// pixel's fraction: an RGB PNG, 640 x 394.
std::vector<uint8_t> burnMap(const BurnCounts& counts, const EnsembleInfo& info);
// Each structure of the map (its MAGENTA centre pixel, top to bottom, left
// to right), the runs that lost it and the fraction.
std::string structureTable(const BurnCounts& counts, const EnsembleInfo& info);
// The structures lost most often, at most `most`: "x-y (fraction)" each.
std::vector<std::string> structuresMostLost(const BurnCounts& counts, const EnsembleInfo& info, size_t most);

// The map as the game draws it, without the panels: 640 x 350 colour indices.
std::vector<uint8_t> terrainPicture(const std::vector<uint8_t>& mapBytes);

}  // namespace bw::sim
