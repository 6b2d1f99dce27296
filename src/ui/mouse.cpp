#include "ui/mouse.h"

#include <algorithm>

#include "state/game.h"

namespace bw {

namespace {
void syncPointer(Game& g) { g.platform.setPointer(g.mouse.x, g.mouse.y, g.mouse.counter == 0); }

void clampToRange(Mouse& m) {
    m.x = std::clamp(m.x, m.xMin, m.xMax);
    m.y = std::clamp(m.y, m.yMin, m.yMax);
}

// The machine's pointer is put where the game's is, while it is over the
// window.
void followGamePointer(Game& g) {
    Mouse& m = g.mouse;
    if (!m.overWindow || (m.machineX == m.x && m.machineY == m.y)) return;
    g.platform.warpPointer(m.x, m.y);
    m.machineX = m.x;
    m.machineY = m.y;
}
}  // namespace

bool mouseReset(Game& g) {
    Mouse& m = g.mouse;
    m.present = g.platform.mousePresent();
    m.counter = -1;
    m.xMin = 0;
    m.xMax = 639;
    m.yMin = 0;
    m.yMax = 349;
    m.x = 320;
    m.y = 175;
    m.buttons = 0;
    syncPointer(g);
    return m.present;
}

void mouseShow(Game& g) {
    if (g.mouse.counter < 0) ++g.mouse.counter;
    syncPointer(g);
}

void mouseHide(Game& g) {
    --g.mouse.counter;
    syncPointer(g);
}

// The logical pointer follows the physical one whenever that moves, held
// inside the confinement range; a pointer moved by mouseMoveTo stays where it
// was put until the physical pointer moves again.
MouseReading mousePoll(Game& g) {
    Mouse& m = g.mouse;
    PointerInput in = g.platform.pollInput();
    m.overWindow = in.overWindow;
    if (in.moved) {
        m.machineX = in.x;
        m.machineY = in.y;
        m.x = in.x;
        m.y = in.y;
        clampToRange(m);
        followGamePointer(g);
    }
    m.buttons = in.buttons;
    syncPointer(g);
    return {m.buttons, m.x, m.y};
}

void mouseWaitRelease(Game& g) {
    while (mousePoll(g).buttons != 0) g.platform.waitMs(1);
}

void mouseMoveTo(Game& g, int x, int y) {
    Mouse& m = g.mouse;
    m.x = static_cast<int16_t>(x);
    m.y = static_cast<int16_t>(y);
    clampToRange(m);
    g.platform.warpPointer(m.x, m.y);
    m.machineX = m.x;
    m.machineY = m.y;
    syncPointer(g);
}

void mouseConfine(Game& g, int xMin, int xMax, int yMin, int yMax) {
    Mouse& m = g.mouse;
    m.xMin = static_cast<int16_t>(std::min(xMin, xMax));
    m.xMax = static_cast<int16_t>(std::max(xMin, xMax));
    m.yMin = static_cast<int16_t>(std::min(yMin, yMax));
    m.yMax = static_cast<int16_t>(std::max(yMin, yMax));
    clampToRange(m);
    followGamePointer(g);
    syncPointer(g);
}

void beginInputPause(Game& g) {
    if (g.mouse.inputPauses++ == 0) g.platform.blockInput(true);
}

void endInputPause(Game& g) {
    if (g.mouse.inputPauses > 0 && --g.mouse.inputPauses == 0) g.platform.blockInput(false);
}

bool clickInRect(const Game& g, int x1, int x2, int y1, int y2) {
    return x1 <= g.s.clickX && g.s.clickX <= x2 && y1 <= g.s.clickY && g.s.clickY <= y2;
}

}  // namespace bw
