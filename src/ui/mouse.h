// The mouse driver's services: presence and reset, a nesting visibility
// counter, poll, wait for release, move, confine, and the stretches in which
// the game takes no input. The pointer is our own arrow, shown by the platform at presentation.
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
    int16_t inputPauses = 0;  // nested stretches without input (tones, pauses)
};

struct MouseReading {
    uint8_t buttons;
    int16_t x, y;
};

bool mouseReset(UiContext& ui);
void mouseShow(UiContext& ui);
void mouseHide(UiContext& ui);
MouseReading mousePoll(UiContext& ui);
void mouseWaitRelease(UiContext& ui);
void mouseMoveTo(UiContext& ui, int x, int y);
void mouseConfine(UiContext& ui, int xMin, int xMax, int yMin, int yMax);
inline void mouseConfine(UiContext& ui, const PixelRect& range) {
    mouseConfine(ui, range.x1, range.x2, range.y1, range.y2);
}
// A stretch in which the game takes no input: a tone, the fire-out sweep, the
// pauses of random placement, the marker blink. A click pressed and released
// inside it is dropped. Stretches nest; the outermost one counts.
void beginInputPause(UiContext& ui);
void endInputPause(UiContext& ui);
struct InputPause {
    explicit InputPause(UiContext& ui) : context(ui) { beginInputPause(ui); }
    ~InputPause() { endInputPause(context); }
    InputPause(const InputPause&) = delete;
    InputPause& operator=(const InputPause&) = delete;
    UiContext& context;
};

}  // namespace bw
