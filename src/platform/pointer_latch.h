// The physical pointer as both backends track it: where it is, which buttons
// are down, and the press latch, so that a press and release that both fall
// between two polls still read as one press at the press position, unless
// both fall inside a stretch in which the game takes no input.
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
        buttonsDown |= bits;
        if (blocking_) pressedInBlock_ |= bits;
        if (latched_ == 0) {
            latchX_ = x;
            latchY_ = y;
        }
        latched_ |= bits;
    }
    void release(uint8_t bits) {
        buttonsDown &= static_cast<uint8_t>(~bits);
        if (blocking_) {
            // Pressed and released within the stretch: the click is dropped.
            latched_ &= static_cast<uint8_t>(~(bits & pressedInBlock_));
            pressedInBlock_ &= static_cast<uint8_t>(~bits);
        }
    }
    // A stretch in which the game takes no input begins or ends.
    void beginBlock() {
        blocking_ = true;
        pressedInBlock_ = 0;
    }
    void endBlock() {
        blocking_ = false;
        pressedInBlock_ = 0;
    }
    // A warp moves the pointer without reporting it as moved.
    void warp(int16_t nx, int16_t ny) {
        x = reportedX_ = nx;
        y = reportedY_ = ny;
    }

    // What one poll reads; the latch is consumed by it.
    PointerInput poll() {
        PointerInput in;
        in.buttons = static_cast<uint8_t>(buttonsDown | latched_);
        int16_t px = x, py = y;
        if (latched_ != 0 && buttonsDown == 0) {
            px = latchX_;  // pressed and released since the last poll
            py = latchY_;
        }
        latched_ = 0;
        in.x = px;
        in.y = py;
        in.moved = px != reportedX_ || py != reportedY_;
        in.overWindow = overWindow;
        reportedX_ = px;
        reportedY_ = py;
        return in;
    }

private:
    bool blocking_ = false;
    uint8_t pressedInBlock_ = 0;
    uint8_t latched_ = 0;
    int16_t latchX_ = 0, latchY_ = 0;
    int16_t reportedX_ = 320, reportedY_ = 175;
};

}  // namespace bw
