// The mouse driver's services: presence and reset, a nesting visibility
// counter, poll, wait for release, move, confine, and the hit test of the last
// click. The pointer is our own arrow, shown by the platform at presentation.
// While the machine's pointer is over the window it follows the game's: when
// the game holds its pointer in a range or moves it, the machine's pointer is
// put there too, so that the arrow is always where the mouse is. Outside the
// window the mouse is left free.
#pragma once
#include <cstdint>

namespace bw {

struct Game;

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

bool mouseReset(Game& g);
void mouseShow(Game& g);
void mouseHide(Game& g);
MouseReading mousePoll(Game& g);
void mouseWaitRelease(Game& g);
void mouseMoveTo(Game& g, int x, int y);
void mouseConfine(Game& g, int xMin, int xMax, int yMin, int yMax);
// A stretch in which the game takes no input: a tone, the fire-out sweep, the
// pauses of random placement, the marker blink. A click pressed and released
// inside it is dropped. Stretches nest; the outermost one counts.
void beginInputPause(Game& g);
void endInputPause(Game& g);
struct InputPause {
    explicit InputPause(Game& g) : game(g) { beginInputPause(g); }
    ~InputPause() { endInputPause(game); }
    InputPause(const InputPause&) = delete;
    InputPause& operator=(const InputPause&) = delete;
    Game& game;
};
// True when x1 <= clickX <= x2 and y1 <= clickY <= y2 (note: both x bounds first).
bool clickInRect(const Game& g, int x1, int x2, int y1, int y2);

}  // namespace bw
