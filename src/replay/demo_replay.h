// A demo played on the headless machine as fast as the game runs, for the
// tools that look at a played game afterwards (the scenario runner's
// replays) and for the tests. The whole program runs (title screen, main
// loop, end screen) on a playback of the demo whose display is a headless
// machine: it is shown the picture and the pointer and given the tones and
// the console lines, at the recorded moments of its virtual clock.
//
//     char error[256];
//     auto replay = HeadlessReplay::open("game.bwd", "fmap.dat", error, sizeof error);
//     if (!replay) { puts(error); return 1; }
//     replay->afterPass = [](const Game& g) { ... g.s.status.gameMinute ... };
//     DemoReplayEnd end = replay->run();
//     writePicture(replay->game().surface);
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/demo/demo_playback.h"
#include "platform/headless/headless_platform.h"
#include "game/game.h"

namespace bw {

// How a replay ended.
struct DemoReplayEnd {
    // The game ended by itself (EXIT + YES and a key, or no map): exitCode is
    // the program's exit code. Otherwise the demo ran out first, for reason.
    bool gameEnded = false;
    int exitCode = 0;
    DemoEndReason reason = DemoEndReason::Finished;
    // One line when the demo ran out (the playback's) or when the game ended
    // with calls of the recording left over; empty for a whole game played
    // to its recorded end.
    std::string line;
    uint64_t passes = 0;
    // The recording was played as it was made: the game ended where the
    // recording does, or the recording ended (Finished) where the game was.
    bool asRecorded() const { return gameEnded ? line.empty() : reason == DemoEndReason::Finished; }
};

class HeadlessReplay {
public:
    // The demo at demoPath, checked whole, for the map file at mapPath.
    // Null, with one line in error, when either cannot be read or the demo
    // was recorded on another map.
    static std::unique_ptr<HeadlessReplay> open(const char* demoPath, const char* mapPath, char* error,
                                                size_t errorSize);

    // Called after every pass of the main loop, with the game as it stands.
    std::function<void(const Game&)> afterPass;

    // Plays the demo to its end. Once only.
    DemoReplayEnd run();

    // The machine the game was shown on: its clock hook, the tones, the
    // console lines and the pointer as the game showed it.
    HeadlessPlatform& display() { return display_; }
    const DemoPlayback& playback() const { return *playback_; }
    // The game: its surface and state during the run and after it.
    const Game& game() const { return *game_; }

    ~HeadlessReplay();
    HeadlessReplay(const HeadlessReplay&) = delete;
    HeadlessReplay& operator=(const HeadlessReplay&) = delete;

private:
    struct PassHook;
    HeadlessReplay(DemoDocument doc, const char* mapPath);

    HeadlessPlatform display_;
    std::string mapPath_;
    std::unique_ptr<DemoPlayback> playback_;
    std::unique_ptr<PassHook> hook_;
    std::unique_ptr<Game> game_;
};

// open and run in one: the replay as it ended (replay->game().surface is the
// final picture), or null with one line in error when the demo is refused.
std::unique_ptr<HeadlessReplay> replayDemoHeadless(const char* demoPath, const char* mapPath, DemoReplayEnd& end,
                                                   char* error, size_t errorSize);

}  // namespace bw
