// The mouse driver's services: presence and reset, a nesting visibility
// counter, poll, wait for release, move, confine, and the presses dropped
// when a wait ends on another screen. The pointer is our own arrow, shown by the platform at presentation.
// While the machine's pointer is over the window it follows the game's: when
// the game holds its pointer in a range or moves it, the machine's pointer is
// put there too, so that the arrow is always where the mouse is. Outside the
// window the mouse is left free.
#pragma once
#include <cstdint>

#include "ui/surface.h"

namespace bw {

struct UiContext;

struct Mouse {
    bool present = false;
    int16_t counter = -1;  // visible only at 0; show never raises it above 0
    int16_t x = 320, y = 175;
    int16_t xMin = 0, xMax = 639, yMin = 0, yMax = 349;
    uint8_t buttons = 0;
    // The machine's pointer as last seen or put: over the window or not, and
    // where, so that it can follow the game's pointer.
    bool overWindow = true;
    int16_t machineX = 320, machineY = 175;
};

struct alignas(8) MouseReading {
    uint8_t buttons;
    int16_t x, y;
};

bool mouseReset(UiContext& ui);
void mouseShow(UiContext& ui);
void mouseHide(UiContext& ui);
// mousePoll (ui/ui_context.h, inline: the main loop polls every pass) takes
// a move of the machine's pointer through this.
void mouseTakeMove(UiContext& ui, int16_t x, int16_t y);
void mouseWaitRelease(UiContext& ui);
void mouseMoveTo(UiContext& ui, int x, int y);
void mouseConfine(UiContext& ui, int xMin, int xMax, int yMin, int yMax);
inline void mouseConfine(UiContext& ui, const PixelRect& range) {
    mouseConfine(ui, range.x1, range.x2, range.y1, range.y2);
}
// A click made while the game waits (a tone, the markers' blink) is read by
// the next poll, on the screen the player saw when pressing. Where a wait
// ends on another screen (the fire-out sweep before the stop panel, random
// placement before GO), the game calls this once that screen is up: the
// presses made since the last poll belonged to the screen that is gone and
// are dropped, so that none lands on a button that was not there.
void dropPressesOfGoneScreen(UiContext& ui);

}  // namespace bw
