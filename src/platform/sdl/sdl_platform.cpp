// The real machine on SDL2: a resizable window showing the 640 x 350 picture
// as 4:3, our own arrow pointer, a square-wave speaker, the time-of-day tick
// count and a paced main loop. The only file of the program that uses SDL.
#include "platform/sdl/sdl_platform.h"

#include "platform/pointer_latch.h"

#include <SDL.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/sdl/frame_convert.h"
#include "platform/sdl/letterbox.h"

namespace bw {

namespace {

constexpr int64_t NS_PER_MS = 1000000;
constexpr int64_t PASS_NS = 1000000000 / PASSES_PER_SECOND;
constexpr int64_t PRESENT_INTERVAL_NS = 1000000000 / 60;
// The longest single sleep inside a wait: events are pumped between slices.
constexpr int64_t WAIT_SLICE_NS = 10 * NS_PER_MS;
// Passes run in bursts: the loop wakes every eighth slot and runs eight
// passes back to back, so the rate stays PASSES_PER_SECOND while the
// wake-ups, which cost far more than the passes, stay near 125 a second
// (the game's own clock changes only every 55 ms).
constexpr int PASSES_PER_WAKE = 8;
// Events are fetched from the display at most this often by the per-pass
// poll: a thousand round trips a second would cost more than the game. The
// press latch keeps every click that falls in between.
constexpr int64_t PUMP_INTERVAL_NS = 4 * NS_PER_MS;
constexpr uint64_t US_PER_DAY = 86400ull * 1000000ull;

constexpr int AUDIO_RATE = 48000;
constexpr int16_t AUDIO_AMPLITUDE = 3000;  // of 32767: a modest volume

int64_t monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleepUntil(int64_t deadlineNs) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(deadlineNs / 1000000000);
    ts.tv_nsec = static_cast<long>(deadlineNs % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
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

// The X server went away under us: one line, and a failure exit (Xlib's own
// handler would print several lines).
int onDisplayLost(void*) {
    static const char line[] = "BURNWATCH: the display connection was lost\n";
    ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    _exit(1);
}

// SDL loads Xlib itself; install our handler for a lost connection in that
// same library rather than linking a second copy.
void watchDisplayConnection() {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set != nullptr) set(onDisplayLost);
    dlclose(xlib);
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

class SdlPlatform : public Platform {
public:
    ~SdlPlatform() override { close(); }

    bool open(char* error, size_t errorSize);

    bool mousePresent() override { return true; }
    void attachFrame(const uint8_t* indices, const uint64_t* version) override {
        indices_ = indices;
        version_ = version;
        dirty_ = true;
    }
    void setPointer(int16_t x, int16_t y, bool visible) override {
        if (x != pointerX_ || y != pointerY_ || visible != pointerVisible_) dirty_ = true;
        pointerX_ = x;
        pointerY_ = y;
        pointerVisible_ = visible;
    }
    PointerInput pollInput() override;
    void warpPointer(int16_t x, int16_t y) override;
    uint32_t ticks() override;
    void speaker(uint16_t hz) override { audioHz_.store(hz, std::memory_order_relaxed); }
    void speakerOff() override { audioHz_.store(0, std::memory_order_relaxed); }
    void waitMs(uint32_t ms) override;
    // Events pumped in between happened while the game took no input.
    void blockInput(bool blocked) override {
        pump();
        if (blocked)
            pointer_.beginBlock();
        else
            pointer_.endBlock();
    }
    void endPass() override;
    bool keyPressed() override {
        pumpIfDue(monotonicNs());
        return keyPending_;
    }
    void clearKeys() override {
        pump();
        keyPending_ = false;
    }
    void console(const char* line) override { std::fprintf(stderr, "%s\n", line); }

private:
    void close();
    [[noreturn]] void quit();
    void pump();
    void pumpIfDue(int64_t nowNs) {
        if (nowNs - lastPumpNs_ >= PUMP_INTERVAL_NS) pump();
    }
    void handle(const SDL_Event& e);
    void relayout();
    void presentIfDue(int64_t nowNs);
    void present();
    void toggleFullscreen();
    void mapToSurface(int wx, int wy, int16_t& sx, int16_t& sy) const;
    void openAudio();
    static void audioCallback(void* self, Uint8* stream, int len);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;    // 640 x 350, the converted picture
    SDL_Texture* upscaled_ = nullptr; // whole multiples of 640 x 350, nearest neighbour
    int upW_ = 0, upH_ = 0;
    int maxTexture_ = 0;
    Rect picture_;                   // in renderer output pixels
    double windowToOutput_ = 1.0;    // output pixels per window point

    const uint8_t* indices_ = nullptr;
    const uint64_t* version_ = nullptr;
    uint64_t presentedVersion_ = ~0ull;
    bool dirty_ = true;
    int64_t lastPresentNs_ = 0;
    int16_t pointerX_ = 0, pointerY_ = 0;
    bool pointerVisible_ = false;

    // Input as the events report it, in surface pixels.
    PointerLatch pointer_;
    bool keyPending_ = false;

    int64_t nextPassNs_ = 0;
    int64_t lastPumpNs_ = 0;
    uint64_t passCount_ = 0;
    uint64_t startUsOfDay_ = 0;
    int64_t startMonoNs_ = 0;

    SDL_AudioDeviceID audio_ = 0;
    std::atomic<uint32_t> audioHz_{0};
    int audioRate_ = AUDIO_RATE;
    double phase_ = 0.0;  // audio thread only
};

bool SdlPlatform::open(char* error, size_t errorSize) {
    startUsOfDay_ = localMicrosecondsOfDay();
    startMonoNs_ = monotonicNs();
    nextPassNs_ = startMonoNs_;

    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // No display server named at all: do not let SDL probe its other drivers
    // (they print their own complaints and end in a driver that shows nothing).
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
        std::snprintf(error, errorSize, "BURNWATCH: cannot open a window: no display available");
        return false;
    }
    // Only the display server that is named is tried.
    bool hasX11 = x11 != nullptr && *x11 != '\0', hasWayland = wayland != nullptr && *wayland != '\0';
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && hasX11 != hasWayland)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, hasX11 ? "x11" : "wayland");
    // The game writes no files: the software GL driver's shader cache (in
    // the user's home) stays off unless the user asked for it.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::snprintf(error, errorSize, "BURNWATCH: cannot open a window: no display available");
        return false;
    }
    // Without a reachable display SDL settles for a driver that shows nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        SDL_Quit();
        std::snprintf(error, errorSize, "BURNWATCH: cannot open a window: no display available");
        return false;
    }
    if (std::strcmp(driver, "x11") == 0) watchDisplayConnection();

    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    int w = 0, h = 0;
    initialWindowSize(usable.w, usable.h, w, h);

    window_ = SDL_CreateWindow("BURNWATCH", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        std::snprintf(error, errorSize, "BURNWATCH: cannot open a window: %s", SDL_GetError());
        close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) {
        std::snprintf(error, errorSize, "BURNWATCH: cannot open a window: %s", SDL_GetError());
        close();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                               SCREEN_HEIGHT);
    if (frame_ == nullptr) {
        std::snprintf(error, errorSize, "BURNWATCH: cannot open a window: %s", SDL_GetError());
        close();
        return false;
    }
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    SDL_ShowCursor(SDL_DISABLE);
    // The pointer is over the window once it enters it.
    if (SDL_GetMouseFocus() != window_) pointer_.leave();
    relayout();
    openAudio();
    return true;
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

void SdlPlatform::openAudio() {
    silenceAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound device: silent, same timing
    SDL_AudioSpec want{}, have{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;  // about 5 ms, so that the shortest tones are heard
    want.callback = &SdlPlatform::audioCallback;
    want.userdata = this;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    audioRate_ = have.freq;
    SDL_PauseAudioDevice(audio_, 0);
}

void SdlPlatform::audioCallback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlPlatform*>(userdata);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int n = len / static_cast<int>(sizeof(int16_t));
    uint32_t hz = self->audioHz_.load(std::memory_order_relaxed);
    if (hz == 0) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    double step = static_cast<double>(hz) / self->audioRate_;
    double phase = self->phase_;
    for (int i = 0; i < n; ++i) {
        out[i] = phase < 0.5 ? AUDIO_AMPLITUDE : static_cast<int16_t>(-AUDIO_AMPLITUDE);
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
    self->phase_ = phase;
}

void SdlPlatform::close() {
    if (audio_ != 0) {
        SDL_CloseAudioDevice(audio_);
        audio_ = 0;
    }
    if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    upscaled_ = frame_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

// Window close, SIGINT and SIGTERM all arrive as SDL_QUIT: the program ends at
// once, from whatever screen it is on, as an orderly end.
void SdlPlatform::quit() {
    close();
    std::fflush(stdout);
    std::exit(0);
}

void SdlPlatform::relayout() {
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) {
        outW = winW;
        outH = winH;
    }
    windowToOutput_ = winW > 0 ? static_cast<double>(outW) / winW : 1.0;
    picture_ = pictureRect(outW, outH);
    int fx = 1, fy = 1;
    upscaleFactors(picture_, maxTexture_, fx, fy);
    if (upscaled_ == nullptr || upW_ != fx * SCREEN_WIDTH || upH_ != fy * SCREEN_HEIGHT) {
        if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
        upW_ = fx * SCREEN_WIDTH;
        upH_ = fy * SCREEN_HEIGHT;
        upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, upW_, upH_);
        if (upscaled_ != nullptr) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    }
    dirty_ = true;
}

void SdlPlatform::mapToSurface(int wx, int wy, int16_t& sx, int16_t& sy) const {
    int x = 0, y = 0;
    outputToSurface(picture_, wx * windowToOutput_, wy * windowToOutput_, x, y);
    sx = static_cast<int16_t>(x);
    sy = static_cast<int16_t>(y);
}

void SdlPlatform::toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    relayout();
}

uint8_t buttonBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        default: return 0;
    }
}

void SdlPlatform::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit();
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                relayout();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                     e.window.event == SDL_WINDOWEVENT_SHOWN)
                dirty_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_ENTER)
                pointer_.enter();  // the game's pointer may lead the machine's again
            else if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                pointer_.leave();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            dirty_ = true;
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            bool windowKey = k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT));
            if (windowKey) {
                if (e.key.repeat == 0) toggleFullscreen();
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
    lastPumpNs_ = monotonicNs();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void SdlPlatform::presentIfDue(int64_t nowNs) {
    if (indices_ == nullptr) return;
    bool changed = dirty_ || (version_ != nullptr && *version_ != presentedVersion_);
    if (!changed || nowNs - lastPresentNs_ < PRESENT_INTERVAL_NS) return;
    lastPresentNs_ = nowNs;
    present();
}

void SdlPlatform::present() {
    dirty_ = false;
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

PointerInput SdlPlatform::pollInput() {
    int64_t now = monotonicNs();
    pumpIfDue(now);
    presentIfDue(now);
    return pointer_.poll();
}

void SdlPlatform::warpPointer(int16_t x, int16_t y) {
    double ox = 0, oy = 0;
    surfaceToOutput(picture_, x, y, ox, oy);
    SDL_WarpMouseInWindow(window_, static_cast<int>(ox / windowToOutput_), static_cast<int>(oy / windowToOutput_));
    pointer_.warp(x, y);
}

uint32_t SdlPlatform::ticks() {
    uint64_t elapsedUs = static_cast<uint64_t>((monotonicNs() - startMonoNs_) / 1000);
    uint64_t tod = (startUsOfDay_ + elapsedUs) % US_PER_DAY;
    return static_cast<uint32_t>(tod * 1193182ull / 65536000000ull);
}

void SdlPlatform::waitMs(uint32_t ms) {
    int64_t deadline = monotonicNs() + static_cast<int64_t>(ms) * NS_PER_MS;
    for (;;) {
        int64_t now = monotonicNs();
        pumpIfDue(now);
        presentIfDue(now);
        if (now >= deadline) return;
        sleepUntil(std::min(deadline, now + WAIT_SLICE_NS));
    }
}

void SdlPlatform::endPass() {
    int64_t now = monotonicNs();
    presentIfDue(now);
    nextPassNs_ += PASS_NS;
    // More than one slot behind (a blocking wait ran): start afresh from now;
    // the missed passes are not made up.
    if (nextPassNs_ < now - PASS_NS) nextPassNs_ = now;
    if (++passCount_ % PASSES_PER_WAKE == 0 && nextPassNs_ > now) sleepUntil(nextPassNs_);
}

}  // namespace

std::unique_ptr<Platform> createSdlPlatform(char* error, size_t errorSize) {
    auto platform = std::make_unique<SdlPlatform>();
    if (!platform->open(error, errorSize)) return nullptr;
    return platform;
}

}  // namespace bw
