// The real machine on SDL2: a resizable window showing the 640 x 350 picture
// as 4:3, our own arrow pointer, a square-wave speaker, the time-of-day tick
// count and a paced main loop. The only file of the program that uses SDL.
//
// Two ways to the screen: where a real GPU is there, SDL's accelerated
// renderer (enlarge by whole multiples into a texture, one smooth fit);
// everywhere else the window's own pixels, filled by our scaler with only
// what changed, and sent to the display server as those rectangles alone.
// BURNWATCH_PRESENT=software or =gpu forces one of them.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/frame_convert.h"
#include "platform/letterbox.h"
#include "platform/palette.h"
#include "platform/pointer_latch.h"
#include "platform/program_end.h"
#include "platform/surface_presenter.h"
#include "platform/tick_clock.h"
#include "platform/window_config.h"
#include "platform/sdl/window_icon.h"

namespace bw {

namespace {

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

int64_t monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * NS_PER_S + ts.tv_nsec;
}

// Microseconds since local midnight, now.
uint64_t localMicrosecondsOfDay() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    time_t secs = now.tv_sec;
    tm local;
    localtime_r(&secs, &local);
    uint64_t s = static_cast<uint64_t>(local.tm_hour) * 3600 + static_cast<uint64_t>(local.tm_min) * 60 +
                 static_cast<uint64_t>(local.tm_sec);
    return (s * 1000000 + static_cast<uint64_t>(now.tv_nsec / 1000)) % US_PER_DAY;
}

// ---- Signals: every signal that would end the program (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE, SIGALRM) ends it as an orderly end, within
// QUIT_GRACE_US even when the display server does not answer. The grace is
// timed on a real-time signal of its own, so that no signal from outside
// stands for it.

constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM};

volatile sig_atomic_t quitSignalled = 0;
timer_t graceTimer;
bool graceTimerMade = false;

void onQuitGraceOver(int) { _exit(0); }

void onQuitSignal(int) {
    if (quitSignalled) return;
    quitSignalled = 1;
    if (!graceTimerMade) return;
    itimerspec grace{};
    grace.it_value.tv_nsec = static_cast<long>(QUIT_GRACE_US) * 1000;
    timer_settime(graceTimer, 0, &grace, nullptr);
}

void installQuitSignals() {
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    if (!graceTimerMade) {
        sigevent ev{};
        ev.sigev_notify = SIGEV_SIGNAL;
        ev.sigev_signo = SIGRTMIN;
        sa.sa_handler = onQuitGraceOver;
        sigaction(SIGRTMIN, &sa, nullptr);
        graceTimerMade = timer_create(CLOCK_MONOTONIC, &ev, &graceTimer) == 0;
    }
    sa.sa_handler = onQuitSignal;  // no SA_RESTART: a sleep ends at once
    for (int sig : QUIT_SIGNALS) sigaction(sig, &sa, nullptr);
}

// Sleeps until the monotonic deadline or a quit signal.
void sleepUntil(int64_t deadlineNs) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(deadlineNs / NS_PER_S);
    ts.tv_nsec = static_cast<long>(deadlineNs % NS_PER_S);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR && !quitSignalled) {
    }
}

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
    bool load() {
        if (setIOErrorHandler != nullptr) return true;
        void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (lib == nullptr) return false;
        setIOErrorHandler = reinterpret_cast<decltype(setIOErrorHandler)>(dlsym(lib, "XSetIOErrorHandler"));
        setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
        internAtom = reinterpret_cast<decltype(internAtom)>(dlsym(lib, "XInternAtom"));
        getWindowProperty = reinterpret_cast<decltype(getWindowProperty)>(dlsym(lib, "XGetWindowProperty"));
        free = reinterpret_cast<decltype(free)>(dlsym(lib, "XFree"));
        defaultRootWindow = reinterpret_cast<decltype(defaultRootWindow)>(dlsym(lib, "XDefaultRootWindow"));
        queryPointer = reinterpret_cast<decltype(queryPointer)>(dlsym(lib, "XQueryPointer"));
        return setIOErrorHandler != nullptr && setErrorHandler != nullptr;
    }
};

Xlib xlib;
Xlib::ErrorHandler previousXErrorHandler = nullptr;
unsigned long gameWindowId = 0;      // the X window we show the game in
volatile bool startingUp = true;     // until the first frame is shown
bool displayRetryAllowed = false;    // a lost display during start-up may restart once
char selfCommandLine[4096];
char* selfArgv[64];

void writeLine(const char* text) {
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// The program's own command line, for a restart after a lost start-up.
void rememberCommandLine() {
    FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (f == nullptr) return;
    size_t n = std::fread(selfCommandLine, 1, sizeof selfCommandLine - 1, f);
    std::fclose(f);
    selfCommandLine[n] = '\0';
    int argc = 0;
    for (size_t i = 0; i < n && argc < 63; i += std::strlen(selfCommandLine + i) + 1) selfArgv[argc++] = selfCommandLine + i;
    selfArgv[argc] = nullptr;
}

constexpr const char* DISPLAY_RETRY_ENV = "BURNWATCH_DISPLAY_RETRY";

// The X server went away under us: one line, and a failure exit (Xlib's own
// handler would print several lines). During start-up the program starts
// again once, from the beginning: a connection that drops while it is made
// is usually there again a moment later.
int onDisplayLost(Display*) {
    if (startingUp && displayRetryAllowed && selfArgv[0] != nullptr) {
        setenv(DISPLAY_RETRY_ENV, "1", 1);
        usleep(100000);
        execv("/proc/self/exe", selfArgv);
    }
    writeLine("burnwatch: the display connection was lost\n");
    runProgramEndHook();  // a demo's end mark; nothing here touches the display
    _exit(1);
}

[[noreturn]] void windowDestroyed() {
    writeLine("burnwatch: the window was destroyed by another program\n");
    runProgramEndHook();
    _exit(1);
}

// A request on our window after another client destroyed it: one line and
// the end. Every other error goes where it went before.
int onXError(Display* display, XErrorEvent* e) {
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == gameWindowId &&
        gameWindowId != 0)
        windowDestroyed();
    return previousXErrorHandler != nullptr ? previousXErrorHandler(display, e) : 0;
}

bool windowManagerRunning(Display* display) {
    if (xlib.internAtom == nullptr || xlib.getWindowProperty == nullptr || xlib.defaultRootWindow == nullptr)
        return true;  // cannot tell: leave fullscreen to SDL
    Atom check = xlib.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int rc = xlib.getWindowProperty(display, xlib.defaultRootWindow(display), check, 0, 1, False, 33 /* XA_WINDOW */,
                                    &type, &format, &count, &after, &data);
    bool found = rc == 0 && data != nullptr && count > 0;
    if (data != nullptr && xlib.free != nullptr) xlib.free(data);
    return found;
}

// ---- Presentation path.

enum class PresentChoice { Auto, Software, Gpu };

PresentChoice requestedPresentPath() {
    const char* v = std::getenv("BURNWATCH_PRESENT");
    if (v == nullptr) return PresentChoice::Auto;
    if (std::strcmp(v, "software") == 0) return PresentChoice::Software;
    if (std::strcmp(v, "gpu") == 0) return PresentChoice::Gpu;
    return PresentChoice::Auto;
}

// Whether the machine shows a GPU device at all; without one an accelerated
// renderer could only be a software rasteriser, and is not even tried.
bool gpuDeviceVisible() {
    if (DIR* dri = opendir("/dev/dri")) {
        bool found = false;
        while (dirent* e = readdir(dri)) {
            if (std::strncmp(e->d_name, "renderD", 7) != 0 && std::strncmp(e->d_name, "card", 4) != 0) continue;
            char path[300];
            std::snprintf(path, sizeof path, "/dev/dri/%s", e->d_name);
            if (access(path, R_OK | W_OK) == 0) found = true;
        }
        closedir(dri);
        if (found) return true;
    }
    return access("/dev/nvidia0", R_OK | W_OK) == 0;
}

// Whether an accelerated renderer runs on a real GPU, by the name its GL
// driver gives (Mesa's software rasterisers call themselves llvmpipe,
// softpipe or swrast). Writes that name into label.
bool rendererOnGpu(SDL_Renderer* renderer, char* label, size_t labelSize) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    std::snprintf(label, labelSize, "%s", info.name);
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0 || std::strcmp(info.name, "software") == 0) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return true;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (name == nullptr) return false;
    std::snprintf(label, labelSize, "%s, %s", info.name, reinterpret_cast<const char*>(name));
    char lower[256];
    size_t i = 0;
    for (; name[i] != 0 && i + 1 < sizeof lower; ++i) lower[i] = static_cast<char>(std::tolower(name[i]));
    lower[i] = '\0';
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software"})
        if (std::strstr(lower, soft) != nullptr) return false;
    return true;
}

bool isModifierKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
        case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
        case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

uint8_t buttonBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        default: return 0;
    }
}

// ALSA reports a missing sound card with a screenful of lines on stderr; a
// machine without sound is normal here, so its messages are dropped.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaMessages() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(quietAlsa);
    // Kept loaded: SDL uses the same library and the handler must stay.
}

// ---- The speaker: the audio device is opened by a helper thread when a
// tone starts and closed after a few seconds of silence, so that the game
// never waits for it and an idle game keeps no audio thread awake.
class Speaker {
public:
    explicit Speaker(bool stats) : stats_(stats) {}
    ~Speaker() { stop(); }

    void set(uint32_t hz) {
        hz_.store(hz, std::memory_order_relaxed);
        lastChangeNs_.store(monotonicNs(), std::memory_order_relaxed);
        if (hz != 0 && !deviceWanted_.load(std::memory_order_relaxed)) wake();
    }

    void stop() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    void wake() {
        {
            std::lock_guard<std::mutex> lock(m_);
            deviceWanted_.store(true, std::memory_order_relaxed);
        }
        if (!thread_.joinable()) {
            // The helper takes none of the quit signals: they belong to the loop.
            sigset_t block, old;
            sigfillset(&block);
            pthread_sigmask(SIG_BLOCK, &block, &old);
            thread_ = std::thread([this] { run(); });
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
            return;
        }
        cv_.notify_all();
    }

    void run() {
        silenceAlsaMessages();
        std::unique_lock<std::mutex> lock(m_);
        int64_t retryAfterNs = 0;
        while (!stopping_) {
            cv_.wait(lock, [this] { return stopping_ || deviceWanted_.load(std::memory_order_relaxed); });
            if (stopping_) break;
            if (monotonicNs() < retryAfterNs) {  // failed a moment ago: silent, same timing
                deviceWanted_.store(false, std::memory_order_relaxed);
                continue;
            }
            lock.unlock();
            bool opened = open();
            lock.lock();
            if (!opened) {
                retryAfterNs = monotonicNs() + AUDIO_RETRY_NS;
                deviceWanted_.store(false, std::memory_order_relaxed);
                continue;
            }
            // Open while tones come; closed after AUDIO_IDLE_CLOSE_NS of silence.
            while (!stopping_) {
                cv_.wait_for(lock, std::chrono::milliseconds(500));
                int64_t quietNs = monotonicNs() - lastChangeNs_.load(std::memory_order_relaxed);
                if (hz_.load(std::memory_order_relaxed) == 0 && quietNs >= AUDIO_IDLE_CLOSE_NS) break;
            }
            // A tone that starts from here on opens the device again.
            deviceWanted_.store(false, std::memory_order_relaxed);
            lock.unlock();
            close();
            lock.lock();
        }
    }

    bool open() {
        int64_t t0 = monotonicNs();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            report("audio: no audio driver", t0);
            return false;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = AUDIO_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 256;  // about 5 ms, so that the shortest tones are heard
        want.callback = &Speaker::callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            report("audio: no device", t0);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        rate_ = have.freq;
        SDL_PauseAudioDevice(device_, 0);
        report("audio: device opened", t0);
        return true;
    }

    void close() {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (stats_) std::fprintf(stderr, "burnwatch stats: audio: device closed after silence\n");
    }

    void report(const char* what, int64_t t0) {
        if (!stats_) return;
        const char* driver = SDL_GetCurrentAudioDriver();
        std::fprintf(stderr, "burnwatch stats: %s (driver %s) in %.2f ms\n", what, driver ? driver : "none",
                     static_cast<double>(monotonicNs() - t0) / NS_PER_MS);
    }

    static void callback(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<Speaker*>(userdata);
        auto* out = reinterpret_cast<int16_t*>(stream);
        int n = len / static_cast<int>(sizeof(int16_t));
        uint32_t hz = self->hz_.load(std::memory_order_relaxed);
        if (hz == 0) {
            std::memset(stream, 0, static_cast<size_t>(len));
            return;
        }
        double step = static_cast<double>(hz) / self->rate_;
        double phase = self->phase_;
        for (int i = 0; i < n; ++i) {
            out[i] = phase < 0.5 ? AUDIO_AMPLITUDE : static_cast<int16_t>(-AUDIO_AMPLITUDE);
            phase += step;
            if (phase >= 1.0) phase -= 1.0;
        }
        self->phase_ = phase;
    }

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

bool SdlPlatform::createWindow(int x, int y, int w, int h, bool forGl, char* error, size_t errorSize) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (forGl ? SDL_WINDOW_OPENGL : 0);
    window_ = SDL_CreateWindow("BURNWATCH", x, y, w, h, flags);
    if (window_ == nullptr) {
        std::snprintf(error, errorSize, "burnwatch: cannot open a window: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    SDL_SetWindowMaximumSize(window_, MAX_WINDOW_WIDTH, MAX_WINDOW_HEIGHT);
    // The game's icon, for the window manager's title bar and task list.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(WINDOW_ICON_RGBA), WINDOW_ICON_SIZE,
                                                           WINDOW_ICON_SIZE, 32, WINDOW_ICON_SIZE * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    return true;
}

bool SdlPlatform::open(char* error, size_t errorSize) {
    startMonoNs_ = monotonicNs();
    nextPassNs_ = burstUntilNs_ = startMonoNs_;
    nextStatsNs_ = startMonoNs_ + NS_PER_S;
    clock_.start(localMicrosecondsOfDay(), startMonoNs_);
    live_.value = clock_.ticks;

    // No display server named at all: do not let SDL probe its other drivers
    // (they print their own complaints and end in a driver that shows nothing).
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool hasX11 = x11 != nullptr && *x11 != '\0', hasWayland = wayland != nullptr && *wayland != '\0';
    if (!hasX11 && !hasWayland) {
        std::snprintf(error, errorSize, "burnwatch: cannot open a window: no display available");
        return false;
    }
    // Only the display server that is named is tried.
    onlyDriver_ = std::getenv("SDL_VIDEODRIVER") == nullptr && hasX11 != hasWayland ? (hasX11 ? "x11" : "wayland")
                                                                                    : nullptr;
    displayName_ = hasX11 ? x11 : wayland;
    // The game writes no files: the software GL driver's shader cache (in
    // the user's home) stays off unless the user asked for it.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    installQuitSignals();
    displayRetryAllowed = std::getenv(DISPLAY_RETRY_ENV) == nullptr;
    if (options_.rememberWindow) {
        configPath_ = windowConfigPath();
        std::string note;
        if (!configPath_.empty() && readWindowConfig(configPath_, remembered_, note) == ConfigRead::Read)
            haveRemembered_ = true;
        else if (!note.empty())
            std::fprintf(stderr, "%s\n", note.c_str());
    }
    unsetenv(DISPLAY_RETRY_ENV);
    rememberCommandLine();

    // A display that refuses us once during start-up is tried once more.
    if (openOnce(error, errorSize)) return true;
    if (!displayRetryAllowed) return false;
    close();
    usleep(200000);
    return openOnce(error, errorSize);
}

// SDL's reason for a failure, where it gave a readable one.
const char* sdlReason() {
    const char* e = SDL_GetError();
    if (e == nullptr || *e == '\0') return nullptr;
    for (const char* c = e; *c != '\0'; ++c)
        if (!std::isprint(static_cast<unsigned char>(*c))) return nullptr;
    return e;
}

bool SdlPlatform::openOnce(char* error, size_t errorSize) {
    // Set at every attempt: SDL_Quit forgets hints.
    if (onlyDriver_ != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, onlyDriver_);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Our own handlers end the program on SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's pixels go straight to the display server, never through
    // a renderer that SDL would make for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_ClearError();
    // A connection lost from the very first request on is ours to report.
    bool maybeX11 = onlyDriver_ == nullptr || std::strcmp(onlyDriver_, "x11") == 0;
    if (maybeX11 && xlib.load()) xlib.setIOErrorHandler(onDisplayLost);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const char* reason = sdlReason();
        if (reason != nullptr)
            std::snprintf(error, errorSize, "burnwatch: cannot open a window: %s (display %s)", reason, displayName_);
        else
            std::snprintf(error, errorSize, "burnwatch: cannot open a window: display %s does not answer",
                          displayName_);
        return false;
    }
    // Without a reachable display SDL settles for a driver that shows nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        std::snprintf(error, errorSize, "burnwatch: cannot open a window: no display available (SDL chose %s)",
                      driver ? driver : "no driver");
        return false;
    }
    x11_ = std::strcmp(driver, "x11") == 0;
    if (x11_ && xlib.load()) {
        Xlib::ErrorHandler previous = xlib.setErrorHandler(onXError);
        if (previous != onXError) previousXErrorHandler = previous;
    }

    int x = 0, y = 0, w = 0, h = 0;
    chooseWindowRect(x, y, w, h);

    PresentChoice choice = requestedPresentPath();
    bool tryGpu = choice == PresentChoice::Gpu || (choice == PresentChoice::Auto && gpuDeviceVisible());
    software_ = true;
    if (tryGpu) {
        if (!createWindow(x, y, w, h, true, error, errorSize)) return false;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (renderer_ == nullptr && choice == PresentChoice::Gpu)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        char label[256] = "";
        bool onGpu = renderer_ != nullptr && rendererOnGpu(renderer_, label, sizeof label);
        if (renderer_ != nullptr && (onGpu || choice == PresentChoice::Gpu)) {
            software_ = false;
            std::snprintf(pathLabel_, sizeof pathLabel_, "renderer %s", label);
        } else {
            // A software rasteriser: our own scaler on the window's pixels
            // costs a fraction of it. The window is made again without GL.
            if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            std::snprintf(pathLabel_, sizeof pathLabel_, "window surface (renderer was %s)",
                          label[0] ? label : "not available");
        }
    }
    if (software_ && window_ == nullptr && !createWindow(x, y, w, h, false, error, errorSize)) return false;

    if (!software_) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0)
            maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
        frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                   SCREEN_HEIGHT);
        if (frame_ == nullptr) {
            std::snprintf(error, errorSize, "burnwatch: cannot open a window: %s", SDL_GetError());
            return false;
        }
        SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    }

    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (x11_ && SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11) {
        display_ = wm.info.x11.display;
        gameWindowId = wm.info.x11.window;
        // Raw X events too: a DestroyNotify for our window ends the game.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_ShowWindow(window_);
    // The pointer is over the window once it enters it.
    if (SDL_GetMouseFocus() != window_) pointer_.leave();
    relayout();
    if (options_.fullscreen || (haveRemembered_ && remembered_.fullscreen)) toggleFullscreen();
    windowShown_ = true;
    if (stats_) std::fprintf(stderr, "burnwatch stats: presenting through the %s\n", pathLabel_);
    if (stats_ && options_.mute) std::fprintf(stderr, "burnwatch stats: audio: muted\n");
    return true;
}

// The remembered window where it still fits this screen: its size within the
// usable area of the display its top-left corner is on; a size that fits but
// a position off every display is centred. Otherwise the default window.
void SdlPlatform::chooseWindowRect(int& x, int& y, int& w, int& h) {
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    initialWindowSize(usable.w, usable.h, w, h);
    x = y = SDL_WINDOWPOS_CENTERED;
    if (!haveRemembered_) return;
    const WindowPlacement& r = remembered_;
    // The corner a title bar would be grabbed by lies on a display.
    SDL_Rect grab{r.x, r.y, std::min(r.width, 64), std::min(r.height, 32)};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds, area, overlap;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        if (SDL_GetDisplayUsableBounds(i, &area) != 0) area = bounds;
        if (!SDL_IntersectRect(&grab, &bounds, &overlap) || overlap.w != grab.w || overlap.h != grab.h) continue;
        if (r.width > area.w || r.height > area.h) return;
        x = r.x;
        y = r.y;
        w = r.width;
        h = r.height;
        return;
    }
    if (r.width <= usable.w && r.height <= usable.h) {
        w = r.width;
        h = r.height;
    }
}

// Notes where the window is while it is not fullscreen: before it goes
// fullscreen and at the end, so that the end of the game keeps the window it
// comes back to, not the screen.
void SdlPlatform::noteWindowedRect() {
    if (window_ == nullptr || fullscreenNow()) return;
    SDL_GetWindowPosition(window_, &windowedRect_.x, &windowedRect_.y);
    SDL_GetWindowSize(window_, &windowedRect_.w, &windowedRect_.h);
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    frameLeft_ = left;
    frameTop_ = top;
}

// The window as it is now, for the next game. A failure is one line.
void SdlPlatform::keepWindow() {
    if (!windowShown_ || configPath_.empty() || window_ == nullptr) return;
    windowShown_ = false;
    // A move or resize the display has told us of but the loop has not yet
    // fetched (a quit signal came first): SDL takes the window's geometry
    // from those events. The events themselves stay queued, unhandled.
    SDL_PumpEvents();
    noteWindowedRect();
    WindowPlacement p;
    // The position a new window is made at is where a window manager puts
    // its frame: the frame's corner is kept, so that the picture comes back
    // where it was instead of one frame further down each time.
    p.x = std::clamp(windowedRect_.x - frameLeft_, -MAX_REMEMBERED_OFFSET, MAX_REMEMBERED_OFFSET);
    p.y = std::clamp(windowedRect_.y - frameTop_, -MAX_REMEMBERED_OFFSET, MAX_REMEMBERED_OFFSET);
    p.width = std::clamp(windowedRect_.w, MIN_REMEMBERED_WIDTH, MAX_REMEMBERED_WIDTH);
    p.height = std::clamp(windowedRect_.h, MIN_REMEMBERED_HEIGHT, MAX_REMEMBERED_HEIGHT);
    p.fullscreen = fullscreenNow();
    std::string note;
    if (!writeWindowConfig(configPath_, p, note)) std::fprintf(stderr, "%s\n", note.c_str());
}

void SdlPlatform::close() {
    keepWindow();
    speaker_.stop();
    if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (!surfaceIsWindow_ && surface_ != nullptr) SDL_FreeSurface(surface_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    upscaled_ = frame_ = nullptr;
    renderer_ = nullptr;
    surface_ = nullptr;
    surfaceIsWindow_ = true;
    window_ = nullptr;
    gameWindowId = 0;
    display_ = nullptr;
    SDL_Quit();
}

// Window close and the quit signals: the program ends at once, from whatever
// screen it is on, as an orderly end. What has to be done at the end (a
// demo's end mark) comes first, before the display is let go of, which may
// not answer; a demo that could not be written makes it exit code 1.
void SdlPlatform::quit() {
    bool ended = runProgramEndHook();
    close();
    std::fflush(stdout);
    std::exit(ended ? 0 : 1);
}

void SdlPlatform::relayout() {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    // Sized beyond what we draw into (a display server without a window
    // manager takes any size): sized back, nothing shown until then.
    windowTooLarge_ = winW > MAX_WINDOW_WIDTH || winH > MAX_WINDOW_HEIGHT;
    if (windowTooLarge_) {
        if (!surfaceIsWindow_ && surface_ != nullptr) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        surfaceIsWindow_ = true;
        SDL_SetWindowSize(window_, std::min(winW, MAX_WINDOW_WIDTH), std::min(winH, MAX_WINDOW_HEIGHT));
        return;
    }
    int outW = winW, outH = winH;
    if (software_) {
        if (!surfaceIsWindow_ && surface_ != nullptr) SDL_FreeSurface(surface_);
        surface_ = SDL_GetWindowSurface(window_);
        surfaceIsWindow_ = true;
        if (surface_ == nullptr) {
            windowTooLarge_ = true;
            return;
        }
        outW = surface_->w;
        outH = surface_->h;
        if (surface_->format->BytesPerPixel != 4) {
            // An unusual display depth: draw in 32 bits, SDL converts.
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
            surfaceIsWindow_ = false;
            if (surface_ == nullptr) {
                windowTooLarge_ = true;
                return;
            }
        }
        uint32_t lut[16];
        for (int i = 0; i < 16; ++i)
            lut[i] = SDL_MapRGB(surface_->format, (EGA_PALETTE[i] >> 16) & 0xFF, (EGA_PALETTE[i] >> 8) & 0xFF,
                                EGA_PALETTE[i] & 0xFF);
        presenter_.configure(outW, outH, lut, SDL_MapRGB(surface_->format, 0, 0, 0),
                             SDL_MapRGB(surface_->format, 255, 255, 255));
    } else if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) {
        outW = winW;
        outH = winH;
    }
    windowToOutput_ = winW > 0 ? static_cast<double>(outW) / winW : 1.0;
    picture_ = pictureRect(outW, outH);
    int fx = 1, fy = 1;
    upscaleFactors(picture_, maxTexture_, fx, fy);
    if (!software_ && (upscaled_ == nullptr || upW_ != fx * SCREEN_WIDTH || upH_ != fy * SCREEN_HEIGHT)) {
        if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
        upW_ = fx * SCREEN_WIDTH;
        upH_ = fy * SCREEN_HEIGHT;
        upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, upW_, upH_);
        if (upscaled_ != nullptr) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    }
    pointerToMouse();
    fullRedraw_ = true;
}

// The picture moved under the mouse (fullscreen, a resize): the arrow is put where the mouse is now, asked of the display
// server, rather than left at its old surface pixel until the mouse next
// moves.
void SdlPlatform::pointerToMouse() {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, mx = 0, my = 0;
    unsigned int mask = 0;
    if (display_ != nullptr && xlib.queryPointer != nullptr && SDL_GetMouseFocus() == window_ &&
        xlib.queryPointer(display_, gameWindowId, &root, &child, &rootX, &rootY, &mx, &my, &mask))
        mapToSurface(mx, my, pointer_.x, pointer_.y);
}

void SdlPlatform::mapToSurface(int wx, int wy, int16_t& sx, int16_t& sy) const {
    int x = 0, y = 0;
    outputToSurface(picture_, wx * windowToOutput_, wy * windowToOutput_, x, y);
    sx = static_cast<int16_t>(x);
    sy = static_cast<int16_t>(y);
}

// Fullscreen is the window manager's to give; without one (a bare X server)
// the window covers the display by itself and goes back where it was.
void SdlPlatform::toggleFullscreen() {
    if (fullscreenByHand_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedRect_.w, windowedRect_.h);
        SDL_SetWindowPosition(window_, windowedRect_.x, windowedRect_.y);
        fullscreenByHand_ = false;
    } else if (x11_ && display_ != nullptr && !windowManagerRunning(display_)) {
        SDL_GetWindowPosition(window_, &windowedRect_.x, &windowedRect_.y);
        SDL_GetWindowSize(window_, &windowedRect_.w, &windowedRect_.h);
        SDL_Rect b{0, 0, windowedRect_.w, windowedRect_.h};
        int index = SDL_GetWindowDisplayIndex(window_);
        SDL_GetDisplayBounds(index < 0 ? 0 : index, &b);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, b.x, b.y);
        SDL_SetWindowSize(window_, std::min(b.w, MAX_WINDOW_WIDTH), std::min(b.h, MAX_WINDOW_HEIGHT));
        fullscreenByHand_ = true;
    } else {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (!full) noteWindowedRect();
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    relayout();
}

void SdlPlatform::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit();
        case SDL_SYSWMEVENT:
            if (e.syswm.msg != nullptr && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                e.syswm.msg->msg.x11.event.type == DestroyNotify &&
                e.syswm.msg->msg.x11.event.xdestroywindow.window == gameWindowId)
                windowDestroyed();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                relayout();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                     e.window.event == SDL_WINDOWEVENT_SHOWN)
                fullRedraw_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_ENTER)
                pointer_.enter();  // the game's pointer may lead the machine's again
            else if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                pointer_.leave();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            fullRedraw_ = true;
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            bool windowKey = k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT));
            if (windowKey) {
                if (e.key.repeat == 0) toggleFullscreen();
            } else if (k == SDLK_ESCAPE && options_.escapeEnds) {
                quit();
            } else if (e.key.repeat == 0 && !isModifierKey(k)) {
                keyPending_ = true;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            mapToSurface(e.motion.x, e.motion.y, pointer_.x, pointer_.y);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            uint8_t bit = buttonBit(e.button.button);
            if (bit == 0) break;
            mapToSurface(e.button.x, e.button.y, pointer_.x, pointer_.y);
            pointer_.press(bit);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            uint8_t bit = buttonBit(e.button.button);
            if (bit == 0) break;
            mapToSurface(e.button.x, e.button.y, pointer_.x, pointer_.y);
            pointer_.release(bit);
            break;
        }
        default:
            break;
    }
}

void SdlPlatform::pump() {
    int64_t now = monotonicNs();
    nextPumpNs_ = slotAfter(now);
    ++pumps_;
    if (quitSignalled) quit();
    // One fetch from the display, then the queue drained without fetching
    // again for every event.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
}

void SdlPlatform::presentIfDue(int64_t nowNs) {
    if (indices_ == nullptr || nowNs < nextFrameNs_ || windowTooLarge_ || !frameChanged()) return;
    nextFrameNs_ = slotAfter(nowNs);
    if (software_)
        presentSoftware();
    else
        presentGpu();
    ++presents_;
    if (!firstFrameReported_) {
        firstFrameReported_ = true;
        startingUp = false;
        if (stats_) {
            timespec t;
            clock_gettime(CLOCK_REALTIME, &t);
            std::fprintf(stderr, "burnwatch stats: first frame shown at %lld.%09ld\n", static_cast<long long>(t.tv_sec),
                         t.tv_nsec);
        }
    }
}

void SdlPlatform::presentSoftware() {
    if (surface_ == nullptr) return;
    if (version_ != nullptr) presentedVersion_ = *version_;
    if (fullRedraw_) presenter_.redrawAll();
    fullRedraw_ = false;
    pointerMoved_ = false;
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    Rect changed[SurfacePresenter::MAX_RECTS];
    int n = presenter_.present(indices_, {pointerX_, pointerY_, pointerVisible_}, static_cast<uint32_t*>(surface_->pixels),
                               surface_->pitch / 4, changed);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (n == 0) return;
    SDL_Rect rects[SurfacePresenter::MAX_RECTS];
    for (int i = 0; i < n; ++i) rects[i] = {changed[i].x, changed[i].y, changed[i].w, changed[i].h};
    if (!surfaceIsWindow_) {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (target == nullptr) return;
        for (int i = 0; i < n; ++i) SDL_BlitSurface(surface_, &rects[i], target, &rects[i]);
    }
    SDL_UpdateWindowSurfaceRects(window_, rects, n);
}

void SdlPlatform::presentGpu() {
    fullRedraw_ = false;
    pointerMoved_ = false;
    if (version_ != nullptr) presentedVersion_ = *version_;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) == 0) {
        convertFrame(indices_, static_cast<uint32_t*>(pixels), pitch / 4, pointerX_, pointerY_, pointerVisible_);
        SDL_UnlockTexture(frame_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_Rect dst{picture_.x, picture_.y, picture_.w, picture_.h};
    if (upscaled_ != nullptr && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
        // Whole-number nearest-neighbour enlargement keeps the pixels crisp;
        // the one smooth step after it only fits that picture to the window.
        SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, upscaled_, nullptr, &dst);
    } else {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
}

void SdlPlatform::printStats(int64_t nowNs) {
    nextStatsNs_ = nowNs + NS_PER_S;
    std::fprintf(stderr, "burnwatch stats: passes %llu presents %llu pumps %llu waits %lld ms in the last second\n",
                 static_cast<unsigned long long>(passes_ - statPasses_),
                 static_cast<unsigned long long>(presents_ - statPresents_),
                 static_cast<unsigned long long>(pumps_ - statPumps_),
                 static_cast<long long>((waitedNs_ - statWaitedNs_) / NS_PER_MS));
    statWaitedNs_ = waitedNs_;
    statPasses_ = passes_;
    statPresents_ = presents_;
    statPumps_ = pumps_;
}

void SdlPlatform::warpPointer(int16_t x, int16_t y) {
    double ox = 0, oy = 0;
    surfaceToOutput(picture_, x, y, ox, oy);
    SDL_WarpMouseInWindow(window_, static_cast<int>(ox / windowToOutput_), static_cast<int>(oy / windowToOutput_));
    pointer_.warp(x, y);
}

// Sleeps to the deadline, waking on the way at the frame slots only when the
// wait is longer than a frame: each wake costs more than anything it does,
// and a short wait's end is as good a moment to fetch events and show the
// picture as the slot it passed.
void SdlPlatform::waitMs(uint32_t ms) {
    int64_t begin = monotonicNs();
    int64_t deadline = begin + static_cast<int64_t>(ms) * NS_PER_MS;
    for (;;) {
        int64_t now = monotonicNs();
        clockRead(now);
        pumpIfDue(now);
        presentIfDue(now);
        if (now >= deadline) break;
        int64_t slot = std::max(nextPumpNs_, now);
        sleepUntil(deadline - now <= NS_PER_S / FRAMES_PER_SECOND ? deadline : std::min(deadline, slot));
    }
    waited_ = true;
    waitedNs_ += monotonicNs() - begin;
}

// Passes run in bursts, one burst per frame slot: the loop sleeps to the next
// slot, fetches the events, runs the passes whose slots have come, shows the
// result. The rate stays PASSES_PER_SECOND, and an idle game wakes 60 times
// a second rather than a thousand.
void SdlPlatform::endPass() {
    ++passes_;
    nextPassNs_ += PASS_NS;
    if (!waited_ && nextPassNs_ <= burstUntilNs_) return;
    int64_t now = monotonicNs();
    clockRead(now);
    // Passes held by a blocking wait of the game are not made up.
    if (waited_) {
        waited_ = false;
        nextPassNs_ = std::max(nextPassNs_, now);
    }
    presentIfDue(now);
    if (nextPassNs_ < now - MAX_CATCH_UP_NS) nextPassNs_ = now - MAX_CATCH_UP_NS;
    if (nextPassNs_ <= now) {  // behind (a late wake-up, a long pass): catch up at once
        burstUntilNs_ = now;
        pumpIfDue(now);
        return;
    }
    sleepUntil(std::max(nextPassNs_, slotAfter(now)));
    now = monotonicNs();
    clockRead(now);
    burstUntilNs_ = now;
    pumpIfDue(now);
}

}  // namespace

std::unique_ptr<Platform> createSdlPlatform(const SdlOptions& options, char* error, size_t errorSize) {
    auto platform = std::make_unique<SdlPlatform>(options);
    if (!platform->open(error, errorSize)) return nullptr;
    return platform;
}

}  // namespace bw
