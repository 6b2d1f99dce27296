#include "ui/mouse.h"

#include <algorithm>

#include "ui/ui_context.h"

namespace bw {

namespace {
void clampToRange(Mouse& m) {
    m.x = std::clamp(m.x, m.xMin, m.xMax);
    m.y = std::clamp(m.y, m.yMin, m.yMax);
}

// The machine's pointer is put where the game's is, while it is over the
// window.
void followGamePointer(UiContext& ui) {
    Mouse& m = ui.mouse;
    if (!m.overWindow || (m.machineX == m.x && m.machineY == m.y)) return;
    ui.platform.warpPointer(m.x, m.y);
    m.machineX = m.x;
    m.machineY = m.y;
}
}  // namespace

bool mouseReset(UiContext& ui) {
    Mouse& m = ui.mouse;
    m.present = ui.platform.mousePresent();
    m.counter = -1;
    m.xMin = 0;
    m.xMax = 639;
    m.yMin = 0;
    m.yMax = 349;
    m.x = 320;
    m.y = 175;
    m.buttons = 0;
    syncPointer(ui);
    return m.present;
}

void mouseShow(UiContext& ui) {
    if (ui.mouse.counter < 0) ++ui.mouse.counter;
    syncPointer(ui);
}

void mouseHide(UiContext& ui) {
    --ui.mouse.counter;
    syncPointer(ui);
}

// The logical pointer follows the physical one whenever that moves, held
// inside the confinement range; a pointer moved by mouseMoveTo stays where it
// was put until the physical pointer moves again.
void mouseTakeMove(UiContext& ui, int16_t x, int16_t y) {
    Mouse& m = ui.mouse;
    m.machineX = x;
    m.machineY = y;
    m.x = x;
    m.y = y;
    clampToRange(m);
    followGamePointer(ui);
}

void mouseWaitRelease(UiContext& ui) {
    while (mousePoll(ui).buttons != 0) ui.platform.waitMs(1);
}

void mouseMoveTo(UiContext& ui, int x, int y) {
    Mouse& m = ui.mouse;
    m.x = static_cast<int16_t>(x);
    m.y = static_cast<int16_t>(y);
    clampToRange(m);
    ui.platform.warpPointer(m.x, m.y);
    m.machineX = m.x;
    m.machineY = m.y;
    syncPointer(ui);
}

void mouseConfine(UiContext& ui, int xMin, int xMax, int yMin, int yMax) {
    Mouse& m = ui.mouse;
    m.xMin = static_cast<int16_t>(std::min(xMin, xMax));
    m.xMax = static_cast<int16_t>(std::max(xMin, xMax));
    m.yMin = static_cast<int16_t>(std::min(yMin, yMax));
    m.yMax = static_cast<int16_t>(std::max(yMin, yMax));
    clampToRange(m);
    followGamePointer(ui);
    syncPointer(ui);
}

void dropPressesOfGoneScreen(UiContext& ui) { ui.platform.dropPressesSincePoll(); }

}  // namespace bw
