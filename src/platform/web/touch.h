// A finger or a pen on the picture, turned into what the pointer latch
// understands. A finger has no hover: where the game shows something while
// the pointer moves over the map (a unit's band, the SECTOR readout), a
// finger that touches the map only moves the pointer, and the press is made
// where it lifts, so that the player sees where an order goes before giving
// it. On the command panel a touch is a press at once and a release when it
// lifts, at their real times, as a click is. Plain logic, no browser, so
// that it can be checked on its own.
#pragma once
#include <cstdint>

#include "platform/platform.h"
#include "platform/pointer_latch.h"

namespace bw::web {

// The map begins right of the command panel (x 0..86).
constexpr int16_t MAP_LEFT = 87;

inline bool onMap(int16_t sx, int16_t sy) {
    return sx >= MAP_LEFT && sx < SCREEN_WIDTH && sy >= 0 && sy < SCREEN_HEIGHT;
}

struct TouchTap {
    bool down = false;      // a finger is on the picture
    bool deferred = false;  // it touched the map: its press waits for the lift

    // The finger touches the picture at (sx, sy).
    void start(PointerLatch& p, int16_t sx, int16_t sy) {
        p.moveTo(sx, sy);
        down = true;
        deferred = onMap(sx, sy);
        if (!deferred) p.press(1);
    }
    void move(PointerLatch& p, int16_t sx, int16_t sy) {
        if (down) p.moveTo(sx, sy);
    }
    // The finger lifts at (sx, sy): a deferred press is made and let go
    // there at once (the latch keeps it for the game's next poll).
    void lift(PointerLatch& p, int16_t sx, int16_t sy) {
        if (!down) return;
        p.moveTo(sx, sy);
        if (deferred) p.press(1);
        p.release(1);
        down = deferred = false;
    }
    // The browser took the touch away (a gesture of its own, the page
    // hidden): a deferred press is never made, a made one is let go.
    void cancel(PointerLatch& p) {
        if (down && !deferred) p.release(1);
        down = deferred = false;
    }
};

}  // namespace bw::web
