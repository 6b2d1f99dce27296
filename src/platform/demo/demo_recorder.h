// Recording a demo: a Platform that wraps any backend, hands every call on to
// it, and logs what each answering call returned. The game runs on the
// recorder exactly as on the backend itself.
//
//     DemoRecording what{"1.1", 0, "fmap.dat", map, platform->ticks()};
//     DemoRecorder recorder(*platform, file, what);
//     Game game(recorder);
//     runProgram(game);
//     recorder.finish();
//
// The demo is written as it goes, a block at least every second of play, so
// that a game that ends without finish() loses at most its last second. After
// start-up the recorder allocates nothing: its blocks are built in fixed
// buffers inside it.
#pragma once
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/demo/demo_format.h"
#include "platform/platform.h"

namespace bw {

// A demo file being recorded for the player: written into a temporary beside
// the file (made new, under a name nobody can guess), which the recorder puts
// in place under the file's name once its first block is written, a second
// of play or the end. So a file already there is kept until the new
// recording has its first second, and from then on the demo grows under its
// own name, everything up to its last second there after a crash.
struct DemoOutput {
    std::FILE* file = nullptr;
    char path[PATH_MAX] = {};    // as given, for messages
    char target[PATH_MAX] = {};  // the file replaced: the path, or what its link names
    char temp[PATH_MAX] = {};
    bool placed = false;
};

// Whether a demo may be recorded at path, only looked at (nothing is opened or
// written): nothing there yet, or a regular file (a link to one is recorded
// through: the file it names is replaced), in a folder that exists. False
// with one line in error.
bool checkDemoOutput(const char* path, char* error, size_t errorSize);
// Makes the temporary for path (checked as above); false with one line.
bool openDemoOutput(const char* path, DemoOutput& out, char* error, size_t errorSize);
// Puts the temporary in place under the file's name (once); false with errno
// set when the rename fails.
bool placeDemoOutput(DemoOutput& out);
// Closes the file, and removes the temporary if it was never put in place.
// False with one line in error when the close lost a write.
bool closeDemoOutput(DemoOutput& out, char* error, size_t errorSize);

// What the caller says about the game being recorded (the header's fields).
struct DemoRecording {
    const char* gameVersion = "";
    uint64_t seed = 0;
    const char* mapName = "";  // only its last path part is kept
    DemoMapIdentity map;
    uint32_t startTicks = 0;   // the backend's tick count now
};

class DemoRecorder : public Platform {
public:
    // Writes the header to out at once. The caller keeps out open until
    // finish() (or the end of the recorder) and closes it.
    DemoRecorder(Platform& inner, std::FILE* out, const DemoRecording& what);
    // Records into out's file and puts it in place after the first block.
    DemoRecorder(Platform& inner, DemoOutput& out, const DemoRecording& what);
    ~DemoRecorder() override;
    DemoRecorder(const DemoRecorder&) = delete;
    DemoRecorder& operator=(const DemoRecorder&) = delete;

    // Writes what is pending as the last block, with the end mark, and
    // flushes. Later calls are only handed on. Safe to call more than once,
    // and from an exit handler while the backend is inside a call.
    void finish();
    // False once a write failed; error() is then its one line, which the
    // recorder wrote on the backend's console when it happened. Recording
    // stops there; the game goes on.
    bool ok() const { return !failed_; }
    const char* error() const { return error_; }
    uint64_t bytesWritten() const { return bytesWritten_; }

    // Platform. The game reads the recorder's own live tick count: the
    // backend's count as it stood after the last call handed on (a backend's
    // count moves only inside its calls). Before each call is handed on,
    // every read since the last one is logged as a tick answer, in the order
    // the game made them, so that the demo holds one answer per read, as if
    // each had been a call of ticks().
    bool mousePresent() override;
    void attachFrame(const uint8_t* indices, const uint64_t* version) override {
        logReads();
        inner_.attachFrame(indices, version);
        refreshTicks();
    }
    void setPointer(int16_t x, int16_t y, bool visible) override {
        logReads();
        inner_.setPointer(x, y, visible);
        refreshTicks();
    }
    PointerInput pollInput() override;
    // The backend's next answer starts from where the game put the pointer,
    // and so does the answer the demo expects.
    void warpPointer(int16_t x, int16_t y) override {
        logReads();
        inner_.warpPointer(x, y);
        poll_.warp(x, y);
        refreshTicks();
    }
    uint32_t ticks() override;
    void speaker(uint16_t hz) override {
        logReads();
        inner_.speaker(hz);
        refreshTicks();
    }
    void speakerOff() override {
        logReads();
        inner_.speakerOff();
        refreshTicks();
    }
    void waitMs(uint32_t ms) override;
    // Dropping presses changes only what the backend's later answers are,
    // and those are recorded.
    void dropPressesSincePoll() override {
        logReads();
        inner_.dropPressesSincePoll();
        refreshTicks();
    }
    void endPass() override;
    bool keyPressed() override;
    void clearKeys() override {
        logReads();
        inner_.clearKeys();
        refreshTicks();
    }
    void console(const char* line) override {
        logReads();
        inner_.console(line);
        refreshTicks();
    }

private:
    // The game's reads of the live count since the last call, each logged as
    // the answer it got.
    void logReads() {
        while (readsLogged_ != live_->reads) {
            ++readsLogged_;
            if (roomForCall(1)) append(1, ticks_.encode(live_->value, stream_[1] + streamBytes_[1]));
        }
    }
    // Where the backend keeps a live count the game reads it, and the
    // recorder logs those reads; otherwise the recorder keeps one of its own,
    // taken from the backend's ticks() after each call. Asking ticks() of a
    // backend that keeps a live count could take an answer the game never
    // asked for (a playback answers each call from its log).
    void refreshTicks() {
        if (live_ == &ownLive_) ownLive_.value = inner_.ticks();
    }

    // Makes room for one more call (and its record in stream, if any),
    // closing the block first when the room or the call count has run out.
    bool roomForCall(int stream) {
        if (finished_ || failed_) return false;
        if (blockCalls_ >= DEMO_BLOCK_MAX_CALLS ||
            (stream >= 0 && streamBytes_[stream] + DEMO_MAX_RECORD_BYTES > DEMO_STREAM_BYTES))
            writeBlock(DEMO_BLOCK_DATA);
        ++blockCalls_;
        return !failed_;
    }
    void append(int stream, size_t n) {
        streamBytes_[stream] += n;
        counts_.calls[stream] += 1;
    }
    void closeBlockIfDue();
    void writeBlock(uint8_t kind);
    bool write(const uint8_t* bytes, size_t n);
    void fail(const char* what, int err);

    Platform& inner_;
    std::FILE* out_;
    DemoOutput* output_ = nullptr;
    bool finished_ = false;
    bool failed_ = false;
    char error_[160] = {};
    uint64_t bytesWritten_ = 0;

    LiveTicks ownLive_;
    LiveTicks* live_ = &ownLive_;  // the backend's, or ownLive_
    uint64_t readsLogged_ = 0;
    DemoPollCoder poll_;
    DemoTicksCoder ticks_;
    DemoFlagCoder keys_;
    DemoFlagCoder present_;
    DemoBlockCounts counts_;
    size_t streamBytes_[DEMO_STREAMS] = {};
    uint64_t blockCalls_ = 0;
    uint64_t blockPlayMs_ = 0;
    uint8_t stream_[DEMO_STREAMS][DEMO_STREAM_BYTES];
};

// Finishes recorder (writes its end mark, and closes output when given) when
// the program ends through std::exit or a return from main, or a backend runs
// the program's end hook before it ends the program: a window closed, a quit
// signal, the display lost while the game is somewhere inside the backend.
// One recorder at a time; null (or the recorder's own end) lets go of it.
void finishDemoAtExit(DemoRecorder* recorder, DemoOutput* output = nullptr);

// Opens a demo file for writing without replacing anything that is not a
// regular file (a FIFO, a device or a directory there is refused, and the
// open never waits for a reader). Null with one line in error on failure.
std::FILE* openDemoOutput(const char* path, char* error, size_t errorSize);

}  // namespace bw
