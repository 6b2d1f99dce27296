// The one interface between the game and the machine: window, pointer, clock,
// speaker, keys and console. The backends implement it: sdl/ (the real
// window), headless/ (a scripted, virtual-clock machine for tests and tools)
// and demo/ (a recorder around any backend, and playback of what it kept).
#pragma once
#include <cstdint>

namespace bw {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 350;

// Passes of the main loop per second: the pace of the reference machine.
constexpr int PASSES_PER_SECOND = 1000;

// The time-of-day tick count runs at 1193182 / 65536 ticks per second and
// starts again from 0 at midnight (tick_clock.h converts the time of day).
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;  // ticks from midnight to midnight

// Pointer state as the machine sees it, in surface pixels. x and y may lie
// outside the surface when the pointer is beside the picture.
struct PointerInput {
    uint8_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int16_t x = 0;
    int16_t y = 0;
    bool moved = false;   // the physical pointer moved since the last poll
    bool overWindow = true;  // the physical pointer is over the game's window
};

// The tick count kept live: a plain value that the platform refreshes
// wherever its count may move (its waits and pass ends), so that the fire,
// which reads the time nine times a step, reads it with a load. The reads
// are counted, so that a demo recorder can log each one as an answer.
struct LiveTicks {
    uint32_t value = 0;
    uint64_t reads = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // The tick count as ticks() gives it, read from the live value where the
    // platform keeps one and through ticks() where it does not.
    uint32_t tickCount() {
        if (live_ == nullptr) return ticks();
        ++live_->reads;
        return live_->value;
    }
    // Where the count is live it moves only during the platform's calls: a
    // read with no call since the last one gives that read's value again.
    // Such reads may be counted in one go (countTickReads) before the next
    // call, as a recorder logs them there.
    bool ticksLive() const { return live_ != nullptr; }
    void countTickReads(uint32_t n) { live_->reads += n; }

    // Whether a pointing device is there at all.
    virtual bool mousePresent() = 0;

    // The picture to show: 640 x 350 colour indices, and a counter that every
    // change to them raises. The platform presents when the counter or the
    // pointer changed, at most about 60 times a second, during polls, waits
    // and pass ends.
    virtual void attachFrame(const uint8_t* indices, const uint64_t* version) = 0;
    // Our own arrow, drawn at presentation time only, never into the surface.
    virtual void setPointer(int16_t x, int16_t y, bool visible) = 0;

    // Buttons down and pointer position. A press and release that both fall
    // between two polls still read as one press at the press position, and a
    // release and a new press between two polls read as up, then down: a
    // click made while the game waits (a tone, a pause) is read after it.
    virtual PointerInput pollInput() = 0;
    // Move the physical pointer to a surface pixel. The game warps it only
    // while the pointer is over the window (overWindow), or to begin a prompt.
    virtual void warpPointer(int16_t x, int16_t y) = 0;

    // Time-of-day tick count since local midnight (0 .. TICKS_PER_DAY - 1).
    virtual uint32_t ticks() = 0;

    // Square wave at hz until speakerOff; silent where there is no audio.
    virtual void speaker(uint16_t hz) = 0;
    virtual void speakerOff() = 0;

    // Block for ms milliseconds, keeping the window alive meanwhile.
    virtual void waitMs(uint32_t ms) = 0;
    // A wait has just ended on another screen than the last poll saw (the
    // fire went out, random starts were placed): presses made since that
    // poll are dropped, and a button still held from one reads as up until
    // it is released. A hold the game already read goes on.
    virtual void dropPressesSincePoll() = 0;
    // End of a main-loop pass: wait for the next pass slot (1 / PASSES_PER_SECOND
    // after the previous one). Slots missed during a long wait are not made up.
    virtual void endPass() = 0;

    // A key went down since the last clearKeys (the key itself is not read).
    virtual bool keyPressed() = 0;
    virtual void clearKeys() = 0;

    // One line on the text console (stderr).
    virtual void console(const char* line) = 0;

protected:
    // A backend that keeps its count live shows where, once; it keeps the
    // value equal to what ticks() answers at every moment the game can read
    // it (between two of its calls).
    void keepTicksLive(LiveTicks* live) { live_ = live; }
    // A platform that hands every call on to inner, and ticks() too, lets the
    // game read inner's live value directly.
    void shareLiveTicks(Platform& inner) { live_ = inner.live_; }
    // The live value another platform keeps, if it keeps one (a wrapper that
    // logs the game's reads of it without asking inner's ticks()).
    static LiveTicks* liveTicksOf(Platform& p) { return p.live_; }

private:
    LiveTicks* live_ = nullptr;
};

}  // namespace bw
