// What the ui works on: the surface (the world, and what is shown over it),
// the mouse driver's state, and the machine under both (window, pointer,
// clock, speaker). The mouse, the sound cues and the widgets that hide the
// pointer take this and nothing more; the game context is one of these.
#pragma once
#include "platform/platform.h"
#include "ui/mouse.h"
#include "ui/surface.h"

namespace bw {

struct UiContext {
    explicit UiContext(Platform& p) : platform(p) {}

    Platform& platform;
    Surface surface;
    Mouse mouse;
};

// The arrow shown where the game's pointer is, while the visibility counter
// stands at 0.
inline void syncPointer(UiContext& ui) { ui.platform.setPointer(ui.mouse.x, ui.mouse.y, ui.mouse.counter == 0); }

// The buttons and the pointer as the game sees them: the logical pointer
// follows the machine's whenever that moves, held inside the confinement
// range. Inline: the main loop polls every pass.
inline MouseReading mousePoll(UiContext& ui) {
    Mouse& m = ui.mouse;
    const PointerInput in = ui.platform.pollInput();
    m.overWindow = in.overWindow;
    if (in.moved) mouseTakeMove(ui, in.x, in.y);
    m.buttons = in.buttons;
    syncPointer(ui);
    return {m.buttons, m.x, m.y};
}

}  // namespace bw
