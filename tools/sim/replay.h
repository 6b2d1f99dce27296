// A played game analysed afterwards: its demo replayed through the whole
// program on the headless machine, as fast as the game runs, with the
// runner's outputs (a CSV row per game minute, timelapse frames, GIF frames,
// the picture at the end).
//
// A demo may hold several simulations (NEW + YES starts another): each is
// numbered from 1 in the order its GO came, and its game minutes count from
// its own GO, as the status line's clock shows them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bw::sim {

// The replay CSV's header row (with its newline): the scenario's columns
// after the number of the simulation.
extern const char* const REPLAY_CSV_HEADER;

struct ReplaySettings {
    int timelapseEvery = 0;  // game minutes between PNG frames; 0: none
    int gifEvery = 0;        // game minutes between GIF frames; 0: none
    bool wantCsv = true;
    // As for a scenario run: when set, the CSV text and the frames go here as
    // they are made instead of into the result; false ends the replay.
    std::function<bool(const std::string& csvText)> onCsv;
    std::function<bool(int game, int minute, const std::vector<uint8_t>& png)> onFrame;
    std::function<bool(int game, int minute, const uint8_t* indices)> onGifFrame;
    // Every 1000 passes: the passes played and the demo's passes in all.
    std::function<void(uint64_t passes, uint64_t total)> progress;
};

struct ReplayFrame {
    int game = 0;
    int minute = 0;
    std::vector<uint8_t> png;
};

struct ReplayResult {
    bool ok = false;
    // When not ok: one line (the demo refused, the game out of step with
    // it, an output that cannot be written: then error is empty and the
    // caller's writer has its own line).
    std::string error;
    bool outputFailed = false;
    // The recording ended before the game did (a window closed, a quit
    // signal): the playback's line; the outputs hold the replay up to the
    // last recorded pass.
    std::string endedEarly;
    std::string csv;                  // unless onCsv took it
    std::vector<ReplayFrame> frames;  // unless onFrame took them
    // The screen at the last pass of the main loop (for a game ended by
    // EXIT + YES, as the pass that took YES left it, before the end screen),
    // or at the last recorded pass.
    std::vector<uint8_t> png;
    int games = 0;    // simulations started by GO
    int minutes = 0;  // game minutes of the last of them
    bool fireOut = false;
    int32_t acresBurned = 0, acresOnFire = 0, structuresLost = 0;
    uint64_t passes = 0;
};

// The map a demo is replayed on: mapGiven when not empty (relative to the
// working folder), otherwise the file the demo names, looked for where the
// game looks for its map (the working folder, the data folder beside the
// program, the installed data folder). False with one line in error when
// the demo cannot be read or no such map is found.
bool findReplayMap(const std::string& demoPath, const std::string& mapGiven, std::string& mapPath, std::string& error);

// Replays the demo on the map. A demo that is not a sound, complete demo of
// this map is refused before anything is played.
ReplayResult replayDemo(const std::string& demoPath, const std::string& mapPath, const ReplaySettings& settings);

}  // namespace bw::sim
