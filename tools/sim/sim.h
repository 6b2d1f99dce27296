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
    int timelapseEvery = 0;  // game minutes between PNG frames; 0: none
    int gifEvery = 0;        // game minutes between GIF frames; 0: none
    bool wantPng = true;     // the screen at the end
    bool wantCsv = true;     // the CSV: its header and one row per game minute
    bool wantBurned = false; // the pixels that caught fire
    // Called at every new game minute (minutes since GO, the stop minute or -1).
    std::function<void(int minute, int stopMinute)> progress;
    // When set, the CSV (the header, then each row as its minute comes) and
    // the timelapse frames go here as they are made instead of into the
    // result. Returning false ends the run: an output cannot be written.
    std::function<bool(const std::string& csvText)> onCsv;
    std::function<bool(int minute, const std::vector<uint8_t>& png)> onFrame;
    // The screen's 640 x 350 colour indices at each GIF frame's minute (at GO
    // and every gifEvery minutes, as the timelapse).
    std::function<bool(int minute, const uint8_t* indices)> onGifFrame;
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
    // With wantBurned: every screen pixel (y * 640 + x) that caught fire in
    // the run, the fire starts included, each once, in the order they were
    // seen burning; and the ignitions seen, as many as acresBurned counts (a
    // pixel under a unit's picture may catch fire twice: as the picture, and
    // as the ground put back when the unit is lost).
    std::vector<uint32_t> burned;
    int64_t ignitionsSeen = 0;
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

// A run of the scenario as its lines set it up, or with the start a sweep's
// combination gives it.
RunResult runScenario(const Scenario& scenario, uint64_t seed, const RunSettings& settings);
RunResult runScenario(const Scenario& scenario, const RunStart& setup, uint64_t seed, const RunSettings& settings);

// The command line: see usage in command_line.cpp. Messages go to stderr;
// returns the exit code (0, 1 after an error, 2 after wrong usage).
int simMain(int argc, const char* const* argv);

}  // namespace bw::sim
