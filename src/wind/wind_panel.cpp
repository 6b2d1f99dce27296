// The wind panel: the manual controls, the direction panel with the
// indicator, the speed panel, and the status box in the bottom right corner.
#include "wind/wind_panel.h"

#include "game/game.h"
#include "game/panel_layout.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/widgets.h"

namespace bw {

namespace {

using layout::COMPASS_LABELS;
using layout::CompassLabel;

// The order in which clicks test the labels: N, SE, SW, NE, NW, S, E, W.
constexpr int LABEL_CLICK_ORDER[8] = {5, 0, 2, 6, 4, 1, 7, 3};

// The indicator arrow points downwind: a line from head to tail and an
// arrowhead whose first corner is the head.
struct WindArrow {
    int16_t headX, headY, tailX, tailY;
    int16_t ax, ay, bx, by;  // the two other corners of the arrowhead
};

constexpr WindArrow ARROWS[8] = {
    {20, 234, 60, 266, 32, 239, 26, 243},
    {40, 228, 40, 272, 45, 238, 35, 238},
    {60, 234, 20, 266, 48, 239, 54, 243},
    {68, 250, 12, 250, 56, 246, 56, 254},
    {60, 266, 20, 234, 48, 261, 54, 257},
    {40, 272, 40, 228, 45, 262, 35, 262},
    {20, 266, 60, 234, 32, 261, 26, 257},
    {12, 250, 68, 250, 24, 246, 24, 254},
};

constexpr uint32_t SPEED_REPEAT_MS = 100;
const char* directionLabel(int code) { return COMPASS_LABELS[code & 7].text; }

void drawIndicator(Game& g, int code) {
    Surface& sf = g.surface;
    const WindArrow& a = ARROWS[code & 7];
    sf.setcolor(CYAN);
    sf.setfillstyle(SOLID_FILL, LIGHTCYAN);
    sf.fillellipse(40, 250, 30, 23);
    sf.setcolor(RED);
    sf.setfillstyle(SOLID_FILL, RED);
    sf.fillpoly({a.headX, a.headY, a.ax, a.ay, a.bx, a.by, a.headX, a.headY});
    sf.line(a.headX, a.headY, a.tailX, a.tailY);
}

void drawSpeedPanel(Game& g) {
    Surface& sf = g.surface;
    const WindState& w = g.s.wind;
    sf.setcolor(DARKGRAY);
    sf.setfillstyle(SOLID_FILL, CYAN);
    sf.bar3d(layout::WIND_SPEED_FRAME, 0, true);
    sf.outtextxy(2, 285, "WIND SPEED");
    Text speed;
    speed << "  " << intToText(w.windSpeed) << " KTS";
    sf.setcolor(RED);
    sf.outtextxy(1, 295, speed.c_str());
    if (!w.windAuto) {
        sf.setcolor(WHITE);
        sf.setfillstyle(SOLID_FILL, WHITE);
        sf.fillpoly({8, 293, 13, 301, 3, 301, 8, 293});
        sf.fillpoly({73, 301, 78, 293, 68, 293, 73, 301});
    }
    drawPanelBox(g.surface, 0, layout::WIND_AUTO_BOX_Y, LIGHTCYAN, w.windAuto ? RED : CYAN, "  AUTO");
    drawPanelBox(g.surface, 0, layout::WIND_MANUAL_BOX_Y, LIGHTCYAN, w.windAuto ? CYAN : RED, " MANUAL");
}

// Back to AUTO or MANUAL: the whole wind panel is drawn again in the new mode.
void setWindMode(Game& g, bool autoMode) {
    WindState& w = g.s.wind;
    w.windAuto = autoMode;
    w.drawnWindDirection = NO_DIRECTION_DRAWN;
    w.drawnWindSpeed = 0;
    updateWind(g);
    cueClick(g);
}

// One change of speed per press, then one every 100 ms while any button stays
// down. The speed stays within 1..60 however long the arrow is held.
void repeatSpeedChange(Game& g, int step) {
    WindState& w = g.s.wind;
    do {
        int speed = w.windSpeed + step;
        if (speed > MAX_WIND_SPEED) speed = MAX_WIND_SPEED;
        if (speed < MIN_WIND_SPEED) speed = MIN_WIND_SPEED;
        w.windSpeed = static_cast<int8_t>(speed);
        updateWind(g);
        g.platform.waitMs(SPEED_REPEAT_MS);
    } while (mousePoll(g).buttons != 0);
}

// A compass label clicked in MANUAL: the wind comes from there now.
void setWindDirection(Game& g, int code) {
    g.s.wind.windDirection = static_cast<int8_t>(code);
    updateWind(g);
}

// The direction panel: its frame, title and the eight labels.
void showWindDirectionPanel(Game& g) {
    Surface& sf = g.surface;
    const WindState& w = g.s.wind;
    mouseHide(g);
    sf.setcolor(DARKGRAY);
    sf.setfillstyle(SOLID_FILL, CYAN);
    sf.bar3d(layout::WIND_DIRECTION_FRAME, 0, true);
    sf.outtextxy(4, 214, "WIND  DIR");
    // In AUTO the labels vanish into the panel's own CYAN; only the current one
    // shows, in RED.
    sf.setcolor(w.windAuto ? CYAN : WHITE);
    for (const CompassLabel& l : COMPASS_LABELS) sf.outtextxy(l.x, l.y, l.text);
    const CompassLabel& current = COMPASS_LABELS[w.windDirection & 7];
    sf.setcolor(RED);
    sf.outtextxy(current.x, current.y, current.text);
    mouseShow(g);
}

}  // namespace

namespace {
// The change shown. Kept out of line, so that the pass's look at whether the
// wind changed costs no more than the look.
[[gnu::noinline]] void showWindChange(Game& g) {
    WindState& w = g.s.wind;
    cueClick(g);
    showPausedStatus(g);
    // Off the wind panel only the status box shows the wind; a later switch to
    // the panel draws it whole.
    if (g.s.shell.selectedPanel == Panel::Wind) {
        if (w.windDirection != w.drawnWindDirection) {
            showWindDirectionPanel(g);
            mouseHide(g);
            drawIndicator(g, w.windDirection);
            mouseShow(g);
        }
        mouseHide(g);
        drawSpeedPanel(g);
        mouseShow(g);
    }
    w.drawnWindSpeed = static_cast<uint8_t>(w.windSpeed);
    w.drawnWindDirection = static_cast<uint8_t>(w.windDirection);
}
}  // namespace

void updateWind(Game& g) {
    if (windShownAsItIs(g.s.wind)) return;
    showWindChange(g);
}

void showPausedStatus(Game& g) {
    Surface& sf = g.surface;
    const SimState& s = g.s;
    mouseHide(g);
    sf.setcolor(DARKGRAY);
    sf.setfillstyle(SOLID_FILL, GREEN);
    sf.bar3d(543, 328, 639, 349, 0, true);
    if (s.shell.simStarted && !s.shell.running) {
        sf.setcolor(LIGHTRED);
        sf.outtextxy(545, 336, "   PAUSED");
    } else {
        sf.setcolor(LIGHTCYAN);
        Text speed;
        speed << "WS:" << intToText(s.wind.windSpeed);
        sf.outtextxy(545, 330, speed.c_str());
        Text direction;
        direction << "WD:" << directionLabel(s.wind.windDirection);
        sf.outtextxy(545, 340, direction.c_str());
        sf.outtextxy(590, 336, s.wind.windAuto ? "AUTO" : "MANUAL");
    }
    mouseShow(g);
}

namespace {

// Every control of the panel but MANUAL is manual only.
bool windManual(const Game& g) { return g.s.shell.selectedPanel == Panel::Wind && !g.s.wind.windAuto; }
bool windAuto(const Game& g) { return g.s.shell.selectedPanel == Panel::Wind && g.s.wind.windAuto; }

template <int Code>
void chooseDirection(Game& g) {
    setWindDirection(g, Code);
}
template <int N>
constexpr ClickRegion labelRow() {
    constexpr int code = LABEL_CLICK_ORDER[N];
    return {COMPASS_LABELS[code].text, COMPASS_LABELS[code].click, windManual, chooseDirection<code>};
}

using namespace layout;

// AUTO and MANUAL, the speed arrows, then the labels in their click order.
constexpr ClickRegion ROWS[] = {
    {"AUTO", boxClick(WIND_AUTO_BOX_Y), windManual, [](Game& g) { setWindMode(g, true); }},
    {"MANUAL", boxClick(WIND_MANUAL_BOX_Y), windAuto, [](Game& g) { setWindMode(g, false); }},
    {"SPEED UP", SPEED_UP_ARROW, windManual, [](Game& g) { repeatSpeedChange(g, +1); }},
    {"SPEED DOWN", SPEED_DOWN_ARROW, windManual, [](Game& g) { repeatSpeedChange(g, -1); }},
    labelRow<0>(), labelRow<1>(), labelRow<2>(), labelRow<3>(),
    labelRow<4>(), labelRow<5>(), labelRow<6>(), labelRow<7>(),
};

}  // namespace

const ClickTable WIND_PANEL_ROWS = ROWS;

}  // namespace bw
