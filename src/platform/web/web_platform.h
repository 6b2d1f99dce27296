// The machine in a web page (WebAssembly): the picture on a canvas, the
// pointer and keys from the page's events, the speaker through Web Audio, the
// tick count from local time, and a main loop that yields to the browser in
// its waits. The only code of the program that knows about the browser; the
// page around it (web/) loads it and offers the map file picker.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/pointer_latch.h"
#include "platform/letterbox.h"
#include "platform/surface_presenter.h"
#include "platform/web/pacing.h"
#include "platform/web/touch.h"

namespace bw {

class WebPlatform : public Platform {
public:
    WebPlatform();
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    bool mousePresent() override { return true; }
    void attachFrame(const uint8_t* indices, const uint64_t* version) override;
    void setPointer(int16_t x, int16_t y, bool visible) override;
    PointerInput pollInput() override;
    void warpPointer(int16_t x, int16_t y) override;
    uint32_t ticks() override { return live_.value; }
    void speaker(uint16_t hz) override;
    void speakerOff() override;
    void waitMs(uint32_t ms) override;
    void dropPressesSincePoll() override;
    void endPass() override;
    bool keyPressed() override { return keyPending_; }
    void clearKeys() override { keyPending_ = false; }
    void console(const char* line) override;

    // Called at the end of every pass of the main loop, before its wait
    // (betweenPasses true): the one point where the page may start a new
    // game on another map; and in every wait (false), where what runs may
    // only be ended (a title screen or a tone does not hold back a demo the
    // page asked for, nor Escape).
    using PassHook = void (*)(void* context, bool betweenPasses);
    void setPassHook(PassHook hook, void* context) {
        passHook_ = hook;
        passContext_ = context;
    }
    uint64_t passes() const { return pace_.passCount(); }
    // Where the command panel's buttons are, for touches beside them.
    void setTouchTargets(const web::TouchTargets& targets) {
        touchTargets_ = targets;
        touch_.targets = &touchTargets_;
    }
    uint64_t presents() const { return presents_; }
    uint64_t wakes() const { return pace_.passes.wakes; }  // yields between passes
    // The picture the game shows (640 x 350 palette indices), null before
    // the first.
    const uint8_t* frame() const { return indices_; }
    // Whether Escape was pressed since the last call.
    bool takeEscape() {
        bool was = escape_;
        escape_ = false;
        return was;
    }

    // The program has ended with this exit code: the page says so.
    void ended(int exitCode);

    // From the page's events and timers.
    void present();
    void relayout();
    // A pointer event of the page (phase: POINTER_MOVE, _DOWN, _UP or
    // _CANCEL) at a point of the canvas in CSS pixels. buttons: the DOM's
    // mask of the buttons held after it (1 left, 2 right, 4 middle), which
    // is also ours; touch: a finger or a pen, which has no hover.
    enum { POINTER_MOVE = 0, POINTER_DOWN = 1, POINTER_UP = 2, POINTER_CANCEL = 3 };
    void pointerEvent(int phase, double canvasX, double canvasY, int buttons, bool touch);
    void keyDown(bool escape) {
        pace_.passes.lively();
        keyPending_ = true;
        if (escape) escape_ = true;
    }
    void buttonsLost() {
        touch_.cancel(pointer_);
        pointer_.release(0xFF);
        mouseButtons_ = 0;
    }

private:
    bool frameChanged() const;
    void requestPresent();
    void toSurface(double canvasX, double canvasY, int16_t& sx, int16_t& sy) const;
    void pointerMoved(int16_t sx, int16_t sy);
    // While the page is hidden the game stands: its clock and its waits
    // stop, as they would for a machine switched off and on again.
    void standWhileHidden();
    // The page's clock without the time it was hidden, in nanoseconds.
    int64_t nowNs() const;
    // The tick count from the local time now, into the live value.
    void readClock();

    const uint8_t* indices_ = nullptr;
    const uint64_t* version_ = nullptr;
    uint64_t presentedVersion_ = ~0ull;
    bool dirty_ = true;
    bool presentPending_ = false;
    uint64_t presents_ = 0;
    int16_t pointerX_ = 0, pointerY_ = 0;
    bool pointerVisible_ = false;

    // The canvas's pixels (RGBA bytes), kept up to date by the presenter.
    SurfacePresenter presenter_;
    std::vector<uint32_t> canvas_;
    int canvasW_ = 0, canvasH_ = 0;
    Rect picture_;           // in canvas pixels
    double cssToCanvas_ = 1.0;
    bool cursorHidden_ = false;

    PointerLatch pointer_;
    web::TouchTap touch_;
    web::TouchTargets touchTargets_;
    uint8_t mouseButtons_ = 0;
    bool keyPending_ = false;
    bool escape_ = false;
    int64_t hiddenNs_ = 0;  // the time the page spent hidden, all told

    web::PagePace pace_;
    PassHook passHook_ = nullptr;
    void* passContext_ = nullptr;
    uint64_t startUsOfDay_ = 0;
    int64_t startNs_ = 0;
    LiveTicks live_;  // the count at the last clock read: start-up, pass ends, waits
};

}  // namespace bw
