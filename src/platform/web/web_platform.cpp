// The machine in a web page. Events reach us through the browser's handlers
// (registered with emscripten's HTML5 interface) while the game sleeps; the
// game's waits yield to the browser with emscripten_sleep (the build's
// ASYNCIFY pass lets a C++ call stack pause there and resume later). The
// drawing, the Web Audio speaker and the page messages are the small
// JavaScript functions of web_library.js.
#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/local_time.h"
#include "platform/palette.h"

extern "C" {
// web_library.js
void bw_js_init();
void bw_js_measure(double* cssWidthHeightRatio);
void bw_js_canvas_origin(double* leftTop);
void bw_js_set_canvas_size(int width, int height);
void bw_js_present(const uint32_t* pixels, int width, int height, const int* rects, int rectCount);
void bw_js_request_frame();
void bw_js_cursor_hidden(int hidden);
void bw_js_audio_unlock();
void bw_js_speaker(int hz, double atMs);
void bw_js_console(const char* line);
void bw_js_ended(int exitCode);
int bw_js_hidden();
int bw_js_pace_on_frames();
int bw_js_passes_per_wake();
void bw_js_wait_frame();
void bw_js_sleep_until_input(int ms);
}

namespace bw {

namespace {

constexpr uint64_t US_PER_DAY = 86400ull * 1000000ull;
// The largest picture the page enlarges to before its smooth fit.
constexpr int MAX_UPSCALE_SIZE = 8192;

// An opaque colour as the canvas holds it: R, G, B, A bytes in memory
// (which is little-endian).
constexpr uint32_t canvasPixel(uint32_t rgb) {
    return 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

WebPlatform* thePlatform = nullptr;

// The page's clock (performance.now), in nanoseconds.
int64_t rawNowNs() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

// Sleeps (yields to the browser) for at least ns.
void sleepNs(int64_t ns) {
    if (ns <= 0) return;
    emscripten_sleep(static_cast<unsigned>((ns + 999999) / 1000000));
}

bool isModifierKey(const char* key) {
    static const char* const MODIFIERS[] = {"Shift", "Control", "Alt",        "AltGraph", "Meta", "OS",
                                            "Super", "Hyper",   "CapsLock",   "NumLock",  "ScrollLock",
                                            "Fn",    "FnLock",  "Symbol",     "SymbolLock"};
    for (const char* m : MODIFIERS)
        if (std::strcmp(key, m) == 0) return true;
    return false;
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
    bw_js_audio_unlock();
    if (!e->repeat && !isModifierKey(e->key))
        static_cast<WebPlatform*>(self)->keyDown(std::strcmp(e->key, "Escape") == 0);
    return EM_FALSE;  // the browser's own keys (reload, zoom, full screen) keep working
}

// A page that loses the focus with a button held never hears of its release.
EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* self) {
    static_cast<WebPlatform*>(self)->buttonsLost();
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
    static_cast<WebPlatform*>(self)->relayout();
    return EM_FALSE;
}

}  // namespace

WebPlatform::WebPlatform() {
    thePlatform = this;
    startUsOfDay_ = localMicrosecondsOfDay();
    startNs_ = rawNowNs();
    pace_.start(startNs_);
    pace_.passes.onFrames = bw_js_pace_on_frames() != 0;
    if (int n = bw_js_passes_per_wake(); n > 0) pace_.passes.passesPerWake = pace_.passes.quietPassesPerWake = n;
    keepTicksLive(&live_);
    readClock();
    bw_js_init();
    // The pointer's events come from web_library.js (pointer events, for a
    // mouse, a finger and a pen alike) through bw_web_pointer.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKeyDown);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onBlur);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
    relayout();
}

WebPlatform::~WebPlatform() {
    emscripten_html5_remove_all_event_listeners();
    if (thePlatform == this) thePlatform = nullptr;
}

void WebPlatform::attachFrame(const uint8_t* indices, const uint64_t* version) {
    indices_ = indices;
    version_ = version;
    dirty_ = true;
}

void WebPlatform::setPointer(int16_t x, int16_t y, bool visible) {
    if (x != pointerX_ || y != pointerY_ || visible != pointerVisible_) dirty_ = true;
    pointerX_ = x;
    pointerY_ = y;
    pointerVisible_ = visible;
}

bool WebPlatform::frameChanged() const {
    return indices_ != nullptr && (dirty_ || (version_ != nullptr && *version_ != presentedVersion_));
}

// The picture is drawn at the browser's next frame, so at most once per
// frame of the display, and never while nothing changes.
void WebPlatform::requestPresent() {
    if (presentPending_ || !frameChanged()) return;
    presentPending_ = true;
    bw_js_request_frame();
}

void WebPlatform::present() {
    presentPending_ = false;
    if (indices_ == nullptr) return;
    dirty_ = false;
    if (version_ != nullptr) presentedVersion_ = *version_;
    ++presents_;
    // Only what changed is drawn again (all of it after a new layout).
    static_assert(sizeof(Rect) == 4 * sizeof(int), "rectangles go to the page as four ints each");
    Rect drawn[SurfacePresenter::MAX_RECTS];
    int n = presenter_.present(indices_, {pointerX_, pointerY_, pointerVisible_}, canvas_.data(), canvasW_, drawn);
    if (n > 0) bw_js_present(canvas_.data(), canvasW_, canvasH_, reinterpret_cast<const int*>(drawn), n);
}

// The canvas fills the page's picture area; its pixels are the display's
// own (CSS size times the device pixel ratio), and the 4:3 picture stands
// centred in it with black around.
void WebPlatform::relayout() {
    double css[3] = {0, 0, 1};
    bw_js_measure(css);
    double ratio = css[2] > 0 ? css[2] : 1.0;
    int w = std::max(1, static_cast<int>(std::lround(css[0] * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(css[1] * ratio)));
    bw_js_set_canvas_size(w, h);
    cssToCanvas_ = css[0] > 0 ? w / css[0] : ratio;
    canvasW_ = w;
    canvasH_ = h;
    canvas_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    uint32_t lut[16];
    for (int i = 0; i < 16; ++i) lut[i] = canvasPixel(EGA_PALETTE[i]);
    presenter_.configure(w, h, lut, canvasPixel(0x000000), canvasPixel(0xFFFFFF), MAX_UPSCALE_SIZE);
    picture_ = presenter_.picture();
    dirty_ = true;
    if (indices_ != nullptr) present();
}

void WebPlatform::toSurface(double canvasX, double canvasY, int16_t& sx, int16_t& sy) const {
    int x = 0, y = 0;
    outputToSurface(picture_, canvasX * cssToCanvas_, canvasY * cssToCanvas_, x, y);
    sx = static_cast<int16_t>(std::clamp(x, -32768, 32767));
    sy = static_cast<int16_t>(std::clamp(y, -32768, 32767));
}

void WebPlatform::pointerMoved(int16_t sx, int16_t sy) {
    pointer_.moveTo(sx, sy);
    // The system cursor is hidden over the picture, where our arrow stands.
    bool inside = sx >= 0 && sx < SCREEN_WIDTH && sy >= 0 && sy < SCREEN_HEIGHT;
    if (inside != cursorHidden_) {
        cursorHidden_ = inside;
        bw_js_cursor_hidden(inside ? 1 : 0);
    }
}

void WebPlatform::pointerEvent(int phase, double canvasX, double canvasY, int buttons, bool touch) {
    pace_.passes.lively();
    int16_t sx = 0, sy = 0;
    toSurface(canvasX, canvasY, sx, sy);
    if (touch) {
        switch (phase) {
            case POINTER_DOWN:
                touch_.start(pointer_, sx, sy);
                // A phone has no keys: a touch does what a key does where
                // the game waits for one (the end screen). Struck as it
                // touches, as a key is as it goes down, so that the lift
                // of the tap on YES does not also leave the end screen that
                // YES brought up.
                keyDown(false);
                break;
            case POINTER_MOVE: touch_.move(pointer_, sx, sy); break;
            case POINTER_UP: touch_.lift(pointer_, sx, sy); break;
            default: touch_.cancel(pointer_); break;
        }
        return;
    }
    pointerMoved(sx, sy);
    if (phase == POINTER_CANCEL) buttons = 0;
    // Presses count only on the picture (the page sends a down only from
    // there), releases anywhere.
    uint8_t now = static_cast<uint8_t>(buttons & 7);
    uint8_t pressed = static_cast<uint8_t>(now & ~mouseButtons_);
    uint8_t released = static_cast<uint8_t>(mouseButtons_ & ~now);
    if (phase != POINTER_DOWN && phase != POINTER_MOVE) pressed = 0;
    mouseButtons_ = static_cast<uint8_t>((mouseButtons_ | pressed) & ~released);
    if (pressed != 0) pointer_.press(pressed);
    if (released != 0) pointer_.release(released);
}

PointerInput WebPlatform::pollInput() {
    requestPresent();
    return pointer_.poll();
}

// A page cannot move the system pointer: the logical pointer goes there and
// stays until the real one moves again.
void WebPlatform::warpPointer(int16_t x, int16_t y) { pointer_.warp(x, y); }

int64_t WebPlatform::nowNs() const { return rawNowNs() - hiddenNs_; }

void WebPlatform::standWhileHidden() {
    if (!bw_js_hidden()) return;
    int64_t from = rawNowNs();
    // Timers of a hidden page wake about once a second anyway.
    while (bw_js_hidden()) emscripten_sleep(250);
    hiddenNs_ += rawNowNs() - from;
}

void WebPlatform::readClock() {
    uint64_t elapsedUs = static_cast<uint64_t>((nowNs() - startNs_) / 1000);
    uint64_t tod = (startUsOfDay_ + elapsedUs) % US_PER_DAY;
    live_.value = static_cast<uint32_t>(tod * 1193182ull / 65536000000ull);
}

// The audio clock is matched to the page's own clock, hidden time and all.
void WebPlatform::speaker(uint16_t hz) {
    bw_js_speaker(hz, static_cast<double>(pace_.speakerChange(nowNs()) + hiddenNs_) / 1e6);
}

void WebPlatform::speakerOff() {
    bw_js_speaker(0, static_cast<double>(pace_.speakerChange(nowNs()) + hiddenNs_) / 1e6);
}

// The page's events reach the latch as they come, also during waits: those
// that came so far happened before the screen changed.
void WebPlatform::dropPressesSincePoll() { pointer_.dropSincePoll(); }

void WebPlatform::waitMs(uint32_t ms) {
    int64_t deadline = pace_.beginWait(nowNs(), ms);
    for (;;) {
        if (passHook_ != nullptr) passHook_(passContext_, false);
        requestPresent();
        standWhileHidden();
        int64_t now = nowNs();
        if (now >= deadline) break;
        sleepNs(deadline - now);
    }
    pace_.endWait(nowNs());
    readClock();
}

void WebPlatform::endPass() {
    if (passHook_ != nullptr) passHook_(passContext_, true);
    if (frameChanged()) pace_.passes.lively();
    requestPresent();
    int64_t ahead = pace_.endPass(nowNs());
    // Between passes the loop sleeps until the next burst is due, or until
    // the player does something (a press, a move, a key), which wakes it at
    // once: the passes that came due meanwhile run then, the first of them
    // reading the new input.
    if (ahead > 0 && pace_.passes.onFrames)
        bw_js_wait_frame();
    else if (ahead > 0)
        bw_js_sleep_until_input(static_cast<int>((ahead + 999999) / 1000000));
    standWhileHidden();
    readClock();
}

void WebPlatform::console(const char* line) { bw_js_console(line); }

void WebPlatform::ended(int exitCode) {
    if (frameChanged()) present();
    bw_js_ended(exitCode);
}

}  // namespace bw

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE void bw_web_present() {
    if (bw::thePlatform != nullptr) bw::thePlatform->present();
}

EMSCRIPTEN_KEEPALIVE void bw_web_pointer(int phase, double canvasX, double canvasY, int buttons, int touch) {
    if (bw::thePlatform != nullptr) bw::thePlatform->pointerEvent(phase, canvasX, canvasY, buttons, touch != 0);
}

EMSCRIPTEN_KEEPALIVE void bw_web_relayout() {
    if (bw::thePlatform != nullptr) bw::thePlatform->relayout();
}

EMSCRIPTEN_KEEPALIVE double bw_web_passes() {
    return bw::thePlatform != nullptr ? static_cast<double>(bw::thePlatform->passes()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE double bw_web_wakes() {
    return bw::thePlatform != nullptr ? static_cast<double>(bw::thePlatform->wakes()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE double bw_web_presents() {
    return bw::thePlatform != nullptr ? static_cast<double>(bw::thePlatform->presents()) : 0.0;
}
}
