/*
 * Runs a recorded game through the whole program with no window: the game's calls pass through the
 * hook to the playback, which has the headless display behind it. The demo is checked against the
 * map before any of this is built. A run ends when the program returns or when DemoEnded is
 * thrown, and both ways fill the same result.
 */
#include "replay/demo_replay.h"

#include "platform/demo/demo_reader.h"
#include "platform/forwarding_platform.h"
#include "shell/game_loop.h"

namespace bw {

// Stands between the game and the playback, handing every call on, and
// calls afterPass once a pass has ended.
struct HeadlessReplay::PassHook : ForwardingPlatform {
    HeadlessReplay& replay;
    PassHook(Platform& p, HeadlessReplay& r) : ForwardingPlatform(p), replay(r) {}

    void endPass() override {
        // Goes first, so the callback sees the game after the pass; if this throws, afterPass is
        // not called.
        inner.endPass();
        if (replay.afterPass) replay.afterPass(*replay.game_);
    }
};

std::unique_ptr<HeadlessReplay> HeadlessReplay::open(const char* demoPath, const char* mapPath, char* error,
                                                     size_t errorSize) {
    DemoDocument doc;
    DemoMapIdentity map;
    if (!loadDemo(demoPath, doc, error, errorSize) || !readMapIdentity(mapPath, map, error, errorSize) ||
        !demoMapMatches(doc, map, error, errorSize))
        return nullptr;
    return std::unique_ptr<HeadlessReplay>(new HeadlessReplay(std::move(doc), mapPath));
}

// The display keeps the recorded pace on its virtual clock, which costs
// nothing in real time.
HeadlessReplay::HeadlessReplay(DemoDocument doc, const char* mapPath) : display_(0.0), mapPath_(mapPath) {
    // Each object is given the one before it. The members are declared in the same order, so the
    // game is destroyed first.
    playback_ = std::make_unique<DemoPlayback>(std::move(doc), DemoPlaybackOptions{&display_, 1.0});
    hook_ = std::make_unique<PassHook>(*playback_, *this);
    game_ = std::make_unique<Game>(*hook_);
    game_->mapPath = mapPath_.c_str();
}

HeadlessReplay::~HeadlessReplay() = default;

DemoReplayEnd HeadlessReplay::run() {
    DemoReplayEnd end;
    try {
        end.exitCode = runProgram(*game_);
        end.gameEnded = true;
        // A line set here makes asRecorded() false although the game ended by itself.
        if (!playback_->atEnd()) end.line = endedBeforeItsRecordingLine(*playback_);
    } catch (const DemoEnded& e) {
        end.reason = e.reason();
        end.line = e.what();
    }
    end.passes = playback_->passes();
    return end;
}

std::unique_ptr<HeadlessReplay> replayDemoHeadless(const char* demoPath, const char* mapPath, DemoReplayEnd& end,
                                                   char* error, size_t errorSize) {
    std::unique_ptr<HeadlessReplay> replay = HeadlessReplay::open(demoPath, mapPath, error, errorSize);
    // A refused demo leaves end untouched.
    if (replay) end = replay->run();
    return replay;
}

}  // namespace bw
