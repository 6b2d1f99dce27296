// The physical pointer as every backend tracks it: where it is, which buttons
// are down, and the press latch. The game polls between its waits, so the
// latch keeps what happened in between for the next poll: a press and
// release that both fall between two polls still read as one press at the
// press position, and a release followed by a new press reads as up, then
// as the new press, so that a quick click made while the game waits (a
// tone, the markers' blink) is taken after the wait. Only when a wait ends
// on another screen (dropSincePoll) are the presses made during it dropped.
#pragma once
#include <cstdint>

#include "platform/platform.h"

namespace bw {

struct PointerLatch {
    int16_t x = 320, y = 175;  // surface pixels, possibly beside the picture
    uint8_t buttonsDown = 0;
    bool overWindow = true;    // the pointer is over the window

    // The pointer came into the window or left it.
    void enter() { overWindow = true; }
    void leave() { overWindow = false; }

    void moveTo(int16_t nx, int16_t ny) {
        x = nx;
        y = ny;
    }
    void press(uint8_t bits) {
        bool holdGoesOn = shown_ != 0 && !releasedSinceShown_;
        buttonsDown |= bits;
        dropped_ &= static_cast<uint8_t>(~bits);
        if (holdGoesOn) return;  // another button joins the hold the game sees
        if (pending_ == 0) {
            pendingX_ = x;
            pendingY_ = y;
            pendingReleased_ = false;
        }
        pending_ |= bits;
    }
    void release(uint8_t bits) {
        buttonsDown &= static_cast<uint8_t>(~bits);
        dropped_ &= static_cast<uint8_t>(~bits);
        if (buttonsDown != 0) return;  // a hold lasts while any button is down
        if (shown_ != 0) releasedSinceShown_ = true;
        if (pending_ != 0) pendingReleased_ = true;
    }
    // The screen the last poll belongs to is gone (the wait just ended on
    // another one): presses made since that poll are dropped, and a button
    // still held from one of them reads as up until it is released. A hold
    // the game already read goes on.
    void dropSincePoll() {
        pending_ = 0;
        bool holdGoesOn = shown_ != 0 && !releasedSinceShown_;
        if (!holdGoesOn) dropped_ = buttonsDown;
    }
    // A warp moves the pointer without reporting it as moved.
    void warp(int16_t nx, int16_t ny) {
        x = reportedX_ = nx;
        y = reportedY_ = ny;
    }

    // What one poll reads: the hold the game sees, else the press it has not
    // read yet (at the press position), else the buttons down now.
    PointerInput poll() {
        PointerInput in;
        uint8_t held = static_cast<uint8_t>(buttonsDown & ~dropped_);
        int16_t px = x, py = y;
        bool releasedAfter = false;
        if (shown_ != 0) {
            in.buttons = releasedSinceShown_ ? 0 : held;
        } else if (pending_ != 0) {
            in.buttons = static_cast<uint8_t>(pending_ | held);
            px = pendingX_;
            py = pendingY_;
            releasedAfter = pendingReleased_;
            pending_ = 0;
        } else {
            in.buttons = held;
        }
        shown_ = in.buttons;
        releasedSinceShown_ = in.buttons != 0 && releasedAfter;
        in.x = px;
        in.y = py;
        in.moved = px != reportedX_ || py != reportedY_;
        in.overWindow = overWindow;
        reportedX_ = px;
        reportedY_ = py;
        return in;
    }

    // A poll now, with nothing new, would read just what the last one read:
    // no press waiting, no release pending behind the hold it read, the
    // pointer where it was reported.
    bool steady() const {
        const uint8_t held = static_cast<uint8_t>(buttonsDown & ~dropped_);
        return pending_ == 0 && !releasedSinceShown_ && shown_ == held && x == reportedX_ && y == reportedY_;
    }

private:
    uint8_t shown_ = 0;              // buttons the last poll read
    bool releasedSinceShown_ = false;  // every button went up since
    uint8_t pending_ = 0;            // pressed since, not yet read
    bool pendingReleased_ = false;   // and every button went up after it
    int16_t pendingX_ = 0, pendingY_ = 0;
    uint8_t dropped_ = 0;            // held from a dropped press: read as up
    int16_t reportedX_ = 320, reportedY_ = 175;
};

}  // namespace bw
