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

// A finger is wider than the command panel's buttons are apart: a touch on
// the panel's pixels that take no click on any screen goes to the nearest
// pixel that may. Beside the button column and in the rows between two
// buttons, the nearest button's pixel; right of the panels' boxes, where
// nothing takes a click, their last column. Everything else is left where
// it is: the game still reads the same pixels, its buttons only take a
// touch from further around. The program fills in where its buttons are.
struct TouchTargets {
    static constexpr int MAX_BUTTONS = 12;
    int16_t buttonTop[MAX_BUTTONS] = {};
    int buttons = 0;
    int16_t buttonHeight = 0;         // rows below the top, inclusive
    int16_t buttonLeft = 0, buttonRight = 0;
    int16_t columnTop = 0;            // the rows of the button column
    int16_t panelTop = 0, panelBottom = 0;  // the panel under it
    int16_t panelLastColumn = 0;      // the rightmost column a box takes

    void enlarge(int16_t& sx, int16_t& sy) const {
        if (sx < 0 || sx >= MAP_LEFT || sy < columnTop || sy > panelBottom) return;
        if (sy < panelTop && buttons > 0) {
            int best = buttonTop[0], bestDistance = 1 << 20;
            for (int i = 0; i < buttons; ++i) {
                int top = buttonTop[i], bottom = top + buttonHeight;
                int d = sy < top ? top - sy : (sy > bottom ? sy - bottom : 0);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = top;
                }
            }
            if (sy < best) sy = static_cast<int16_t>(best);
            if (sy > best + buttonHeight) sy = static_cast<int16_t>(best + buttonHeight);
            if (sx < buttonLeft) sx = buttonLeft;
            if (sx > buttonRight) sx = buttonRight;
        } else if (sy >= panelTop && sx > panelLastColumn) {
            sx = panelLastColumn;
        }
    }
};

struct TouchTap {
    bool down = false;      // a finger is on the picture
    bool deferred = false;  // it touched the map: its press waits for the lift
    const TouchTargets* targets = nullptr;  // none: every touch where it lands

    // The finger touches the picture at (sx, sy).
    void start(PointerLatch& p, int16_t sx, int16_t sy) {
        down = true;
        deferred = onMap(sx, sy);
        if (!deferred && targets != nullptr) targets->enlarge(sx, sy);
        p.moveTo(sx, sy);
        if (!deferred) p.press(1);
    }
    void move(PointerLatch& p, int16_t sx, int16_t sy) {
        if (down) p.moveTo(sx, sy);
    }
    // The finger lifts at (sx, sy): a deferred press is made and let go
    // there at once (the latch keeps it for the game's next poll).
    void lift(PointerLatch& p, int16_t sx, int16_t sy) {
        if (!down) return;
        if (deferred && targets != nullptr) targets->enlarge(sx, sy);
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
