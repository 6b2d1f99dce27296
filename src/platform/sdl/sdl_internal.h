// What the window's files share: the one SdlPlatform record, the speaker,
// the pace constants, the X display reached through SDL's own Xlib, and the
// quit signal. Each part of the machine lives in a file of its own:
// sdl_platform.cpp (the clock, the pace, the quit signals), sdl_window.cpp
// (opening the window, its layout, fullscreen, a lost display),
// sdl_events.cpp (events and the pointer), sdl_audio.cpp (the speaker),
// sdl_present.cpp (the two ways to the screen).
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/letterbox.h"
#include "platform/platform.h"
#include "platform/pointer_latch.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/surface_presenter.h"
#include "platform/tick_clock.h"
#include "platform/window_config.h"

namespace bw::sdl {

constexpr int64_t NS_PER_MS = 1000000;
constexpr int64_t NS_PER_S = 1000000000;
constexpr int64_t PASS_NS = NS_PER_S / PASSES_PER_SECOND;
// Presents and event fetches keep to one grid of frame slots, 60 a second.
constexpr int64_t FRAMES_PER_SECOND = 60;
// Passes that a late wake-up (or a slow present) left behind are run at
// once, back to back, up to this much of them; a longer gap (the machine
// slept) is let go.
constexpr int64_t MAX_CATCH_UP_NS = 250 * NS_PER_MS;
// The largest window the presentation draws into (8K): beyond it the window
// is sized back. A window surface of that size is 130 MB already.
constexpr int MAX_WINDOW_WIDTH = 7680;
constexpr int MAX_WINDOW_HEIGHT = 4320;
// After a quit signal the orderly end gets this long; then the process ends
// at once (the display may not be answering).
constexpr int QUIT_GRACE_US = 500000;
// Once the speaker has been silent this long, the audio device is closed.
constexpr int64_t AUDIO_IDLE_CLOSE_NS = 3 * NS_PER_S;
// A device that would not open is tried again after this long.
constexpr int64_t AUDIO_RETRY_NS = 10 * NS_PER_S;

constexpr int AUDIO_RATE = 48000;
constexpr int16_t AUDIO_AMPLITUDE = 3000;  // of 32767: a modest volume

int64_t monotonicNs();

// Set by a quit signal; the loop ends the program at its next clock read.
extern volatile sig_atomic_t quitSignalled;
void installQuitSignals();
// Sleeps until the monotonic deadline or a quit signal.
void sleepUntil(int64_t deadlineNs);

// ---- The X display, reached through the Xlib that SDL loaded itself (the
// program does not link it: it also runs on Wayland).

struct Xlib {
    using IOHandler = int (*)(Display*);
    using ErrorHandler = int (*)(Display*, XErrorEvent*);
    IOHandler (*setIOErrorHandler)(IOHandler) = nullptr;
    ErrorHandler (*setErrorHandler)(ErrorHandler) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    Window (*defaultRootWindow)(Display*) = nullptr;
    Bool (*queryPointer)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*) = nullptr;

    // Loads the same libX11 that SDL will use (kept loaded), so that our
    // handlers are in place before SDL's first connection.
    bool load();
};

extern Xlib xlib;
extern unsigned long gameWindowId;   // the X window we show the game in
extern volatile bool startingUp;     // until the first frame is shown
[[noreturn]] void windowDestroyed();

// ---- Presentation path.

enum class PresentChoice { Auto, Software, Gpu };

PresentChoice requestedPresentPath();
// Whether the machine shows a GPU device at all; without one an accelerated
// renderer could only be a software rasteriser, and is not even tried.
bool gpuDeviceVisible();
// Whether an accelerated renderer runs on a real GPU, by the name its GL
// driver gives (Mesa's software rasterisers call themselves llvmpipe,
// softpipe or swrast). Writes that name into label.
bool rendererOnGpu(SDL_Renderer* renderer, char* label, size_t labelSize);

// ---- The speaker: the audio device is opened by a helper thread when a
// tone starts and closed after a few seconds of silence, so that the game
// never waits for it and an idle game keeps no audio thread awake.
class Speaker {
public:
    explicit Speaker(bool stats) : stats_(stats) {}
    ~Speaker() { stop(); }

    void set(uint32_t hz);
    void stop();

private:
    void wake();
    void run();
    bool open();
    void close();
    void report(const char* what, int64_t t0);
    static void callback(void* userdata, Uint8* stream, int len);


    const bool stats_;
    std::atomic<uint32_t> hz_{0};
    std::atomic<int64_t> lastChangeNs_{0};
    std::atomic<bool> deviceWanted_{false};
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stopping_ = false;
    SDL_AudioDeviceID device_ = 0;  // helper thread only
    int rate_ = AUDIO_RATE;
    double phase_ = 0.0;            // audio callback only
};

class SdlPlatform : public Platform {
public:
    explicit SdlPlatform(const SdlOptions& options)
        : options_(options), stats_(std::getenv("BURNWATCH_STATS") != nullptr), speaker_(stats_) {
        keepTicksLive(&live_);
    }
    ~SdlPlatform() override { close(); }

    bool open(char* error, size_t errorSize);

    bool mousePresent() override { return true; }
    void attachFrame(const uint8_t* indices, const uint64_t* version) override {
        indices_ = indices;
        version_ = version;
        fullRedraw_ = true;
    }
    void setPointer(int16_t x, int16_t y, bool visible) override {
        if (x != pointerX_ || y != pointerY_ || visible != pointerVisible_) pointerMoved_ = true;
        pointerX_ = x;
        pointerY_ = y;
        pointerVisible_ = visible;
    }
    // Events are fetched on the frame grid by the loop's wakes and waits;
    // the latch keeps every press that fell in between.
    PointerInput pollInput() override { return pointer_.poll(); }
    void warpPointer(int16_t x, int16_t y) override;
    uint32_t ticks() override { return live_.value; }
    void speaker(uint16_t hz) override {
        if (!options_.mute) speaker_.set(hz);
    }
    void speakerOff() override { speaker_.set(0); }
    void waitMs(uint32_t ms) override;
    // Events still queued happened before the screen changed.
    void dropPressesSincePoll() override {
        pump();
        pointer_.dropSincePoll();
    }
    void endPass() override;
    bool keyPressed() override { return keyPending_; }
    void clearKeys() override {
        pump();
        keyPending_ = false;
    }
    void console(const char* line) override { std::fprintf(stderr, "%s\n", line); }

private:
    bool openOnce(char* error, size_t errorSize);
    const char* onlyDriver_ = nullptr;   // the one video driver SDL may try
    const char* displayName_ = "";
    bool createWindow(int x, int y, int w, int h, bool forGl, char* error, size_t errorSize);
    void chooseWindowRect(int& x, int& y, int& w, int& h);
    bool fullscreenNow() const {
        return fullscreenByHand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    void noteWindowedRect();
    void keepWindow();
    void close();
    [[noreturn]] void quit();
    void pump();
    // Fetches events at most once per frame slot.
    void pumpIfDue(int64_t nowNs) {
        if (nowNs >= nextPumpNs_) pump();
    }
    void handle(const SDL_Event& e);
    void relayout();
    void pointerToMouse();
    int64_t slotAfter(int64_t nowNs) const {
        int64_t k = (nowNs - startMonoNs_) * FRAMES_PER_SECOND / NS_PER_S + 1;
        return startMonoNs_ + k * NS_PER_S / FRAMES_PER_SECOND;
    }
    bool frameChanged() const {
        return fullRedraw_ || pointerMoved_ || (version_ != nullptr && *version_ != presentedVersion_);
    }
    void presentIfDue(int64_t nowNs);
    void presentSoftware();
    void presentGpu();
    void toggleFullscreen();
    void mapToSurface(int wx, int wy, int16_t& sx, int16_t& sy) const;
    // What every clock read brings along: the tick count, a quit signal, stats.
    void clockRead(int64_t nowNs) {
        clock_.refresh(nowNs);
        live_.value = clock_.ticks;
        if (quitSignalled) quit();
        if (stats_ && nowNs >= nextStatsNs_) printStats(nowNs);
    }
    void printStats(int64_t nowNs);

    SDL_Window* window_ = nullptr;
    bool software_ = true;
    bool x11_ = false;
    Display* display_ = nullptr;
    char pathLabel_[300] = "window surface";

    // Renderer path.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;    // 640 x 350, the converted picture
    SDL_Texture* upscaled_ = nullptr; // whole multiples of 640 x 350, nearest neighbour
    int upW_ = 0, upH_ = 0;
    int maxTexture_ = 0;

    // Window surface path.
    SDL_Surface* surface_ = nullptr;  // the window's, or our 32-bit stand-in
    bool surfaceIsWindow_ = true;     // false: surface_ is blitted to the window's
    SurfacePresenter presenter_;

    Rect picture_;                   // in output pixels
    double windowToOutput_ = 1.0;    // output pixels per window point
    bool windowTooLarge_ = false;    // sized back, nothing shown meanwhile
    bool fullscreenByHand_ = false;  // no window manager: we cover the display ourselves
    SDL_Rect windowedRect_{};        // where the window is when not fullscreen
    int frameLeft_ = 0, frameTop_ = 0;  // the window manager's frame around it then

    // The window as the last game left it (rememberWindow), and where it is kept.
    const SdlOptions options_;
    std::string configPath_;
    WindowPlacement remembered_;
    bool haveRemembered_ = false;
    bool windowShown_ = false;       // opened for good: what it is at the end is kept

    const uint8_t* indices_ = nullptr;
    const uint64_t* version_ = nullptr;
    uint64_t presentedVersion_ = ~0ull;
    bool fullRedraw_ = true;
    bool pointerMoved_ = true;
    int16_t pointerX_ = 0, pointerY_ = 0;
    bool pointerVisible_ = false;

    // Input as the events report it, in surface pixels.
    PointerLatch pointer_;
    bool keyPending_ = false;

    // Pace.
    int64_t startMonoNs_ = 0;
    int64_t nextPassNs_ = 0;     // the slot of the next pass
    int64_t burstUntilNs_ = 0;   // passes with slots up to here run without a clock read
    bool waited_ = true;         // a blocking wait ran since the last pass ended (start-up counts)
    int64_t nextFrameNs_ = 0;    // the next slot a present may take
    int64_t nextPumpNs_ = 0;     // the next slot events may be fetched in
    TickClock clock_;
    // The count at the last clock read, as the game reads it: on a cache line
    // of its own, away from what the audio helper thread writes.
    alignas(64) LiveTicks live_;

    // BURNWATCH_STATS: counters on stderr once a second.
    const bool stats_;
    int64_t nextStatsNs_ = 0;
    uint64_t passes_ = 0, presents_ = 0, pumps_ = 0;
    uint64_t statPasses_ = 0, statPresents_ = 0, statPumps_ = 0;
    int64_t waitedNs_ = 0, statWaitedNs_ = 0;  // time in the game's blocking waits
    bool firstFrameReported_ = false;

    Speaker speaker_;
};

}  // namespace bw::sdl
