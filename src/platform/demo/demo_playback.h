// Playing a demo back: a Platform that answers the game's calls with the
// answers a recording logged, so that the game plays exactly as it was
// played. What the game shows and sounds goes to an optional display backend
// (the window, or a headless machine), paced at the recorded speed times N or
// as fast as the game runs.
//
//     DemoMapIdentity map;                              // of the map the game will read
//     readMapIdentity("fmap.dat", map, error, sizeof error);
//     auto playback = openDemoForPlayback(path, map, {window, 1.0}, error, sizeof error);
//     if (!playback) { puts(error); return 1; }
//     Game game(*playback);
//     try { runProgram(game); } catch (const DemoEnded& end) { ... end.what() ... }
//
// When the game asks for more than the demo holds, the playback ends by
// throwing DemoEnded out of the game: at the recording's end (a game that
// was not played to its exit), where a cut-off recording stops, or where the
// game stops making the calls the recording holds (out of step).
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/demo/demo_format.h"
#include "platform/demo/demo_reader.h"
#include "platform/platform.h"

namespace bw {

enum class DemoEndReason : uint8_t {
    Finished,   // every recorded call was answered: the recording ended here
    CutOff,     // the demo has no end mark: the recording or the file was cut off
    OutOfStep,  // the game asked for something else than the recording holds
};

class DemoEnded : public std::exception {
public:
    DemoEnded(DemoEndReason reason, uint64_t pass, const char* line);
    DemoEndReason reason() const { return reason_; }
    uint64_t pass() const { return pass_; }  // passes played when it ended
    // One line for the console.
    const char* what() const noexcept override { return line_; }

private:
    DemoEndReason reason_;
    uint64_t pass_;
    char line_[224];
};

struct DemoPlaybackOptions {
    // Where the picture, the pointer, the tones and the console lines go, and
    // what paces the playback; null for none (console lines then go to stderr).
    Platform* display = nullptr;
    // Times the recorded speed; 0 plays as fast as the game runs.
    double speed = 1.0;
};

class DemoPlayback : public Platform {
public:
    DemoPlayback(DemoDocument doc, const DemoPlaybackOptions& options);

    const DemoDocument& document() const { return doc_; }
    // Every recorded call has been answered.
    bool atEnd() const;
    uint64_t passes() const { return passes_; }
    // Following a demo without a game (a tool, the fuzzer): callsRemain
    // moves on past a block whose calls have all been made and tells whether
    // any call is left; dueInBlock and waitMsDueInBlock say what the block
    // being played still holds.
    bool callsRemain();
    uint64_t dueInBlock(DemoCall kind) const { return due_[static_cast<int>(kind)]; }
    // Milliseconds the block's remaining waits must add up to.
    uint64_t waitMsDueInBlock() const { return waitedMs_ < blockWaitMs_ ? blockWaitMs_ - waitedMs_ : 0; }

    // Platform. Answers come from the demo. The display is handed the
    // picture, the pointer as the game shows it, the tones and the console,
    // and is polled and waited on so that a window stays alive; it never
    // moves the viewer's own pointer. The live tick count the game reads is
    // the next tick answer the demo holds; before each call, every read since
    // the last one takes its answer from the demo, as a call of ticks() would
    // (a read that got another answer than the recorded one is out of step).
    bool mousePresent() override;
    void attachFrame(const uint8_t* indices, const uint64_t* version) override;
    void setPointer(int16_t x, int16_t y, bool visible) override;
    PointerInput pollInput() override;
    void warpPointer(int16_t x, int16_t y) override;
    uint32_t ticks() override;
    void speaker(uint16_t hz) override;
    void speakerOff() override;
    void waitMs(uint32_t ms) override;
    // The recorded answers already hold the clicks dropped when a wait ended
    // on another screen; the viewer's own clicks are not the game's.
    void dropPressesSincePoll() override {
        answerReads();
        showNextTicks();
    }
    void endPass() override;
    bool keyPressed() override;
    void clearKeys() override;
    void console(const char* line) override;

private:
    // One answer stream: the answer given through a run, the record's own
    // answer after it, and how many calls of the kind the block still holds.
    template <class Coder, class Answer>
    struct Stream {
        Coder coder;
        DemoBytes in;
        Answer current{};
        Answer pending{};
        uint64_t runLeft = 0;
        bool ok = true;

        void begin(DemoBytes bytes, uint64_t due) {
            in = bytes;
            ok = true;
            load(due);
        }
        void load(uint64_t due) {
            if (in.left() == 0) {
                runLeft = due;  // the block's final run
                return;
            }
            ok = decodeRecordHead(coder, in, runLeft, pending) && runLeft < due;
        }
    };

    // The game's reads of the live count since the last call, each answered
    // from the demo; then the answer the next read will get.
    void answerReads();
    void showNextTicks();
    // Counts one call of kind, moving on to the next block first if the
    // block has none left (which ends the playback when none follows).
    void take(DemoCall kind);
    [[noreturn]] void end(DemoEndReason reason, DemoCall kind);
    void beginBlock(const DemoBlockView& view);
    template <class S>
    auto answer(S& s, DemoCall kind);

    DemoDocument doc_;
    Platform* display_;
    double speed_;
    double passCredit_ = 0;
    double waitCredit_ = 0;

    size_t nextBlock_;
    uint64_t due_[DEMO_CALL_KINDS] = {};
    uint64_t blockWaitMs_ = 0;   // the recorded waits of the block being played
    uint64_t waitedMs_ = 0;      // what the game waited in it so far
    uint64_t passes_ = 0;
    uint64_t playedMs_ = 0;

    LiveTicks live_;
    uint64_t readsAnswered_ = 0;
    // The first tick answer of the block after the one being played, once
    // that one is played out (the block it was read from).
    size_t peekedBlock_ = SIZE_MAX;
    uint32_t peekedTicks_ = 0;

    Stream<DemoPollCoder, PointerInput> poll_;
    Stream<DemoTicksCoder, uint32_t> ticks_;
    Stream<DemoFlagCoder, bool> keys_;
    Stream<DemoFlagCoder, bool> present_;
};

// loadDemo, demoMapMatches, and a playback of it. Null with one line in error
// when the demo is refused.
std::unique_ptr<DemoPlayback> openDemoForPlayback(const char* path, const DemoMapIdentity& map,
                                                  const DemoPlaybackOptions& options, char* error, size_t errorSize);

// The line for a game that ended while its recording holds more calls: it
// left the recording somewhere.
std::string endedBeforeItsRecordingLine(const DemoPlayback& playback);

}  // namespace bw
