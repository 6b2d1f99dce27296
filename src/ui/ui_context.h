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

}  // namespace bw
