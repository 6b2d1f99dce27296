// The wind panel: the direction panel with its indicator over the speed
// panel, AUTO and MANUAL, the speed arrows and the compass labels; its click
// rows; and the status box in the bottom right corner, which shows the wind
// off the panel too.
#pragma once
#include "game/click_region.h"
#include "game/panel_layout.h"
#include "state/sim_state.h"
#include "wind/wind.h"

namespace bw {

namespace layout {
// The wind panel: the direction panel over the speed panel, AUTO and MANUAL
// (panel-wide boxes), the speed arrows (manual only) and the compass labels,
// indexed by direction code (codes run clockwise and name where the wind
// comes from): the label as drawn, where it is drawn, and the pixels that
// take a click on it.
constexpr PixelRect WIND_DIRECTION_FRAME = {0, 212, 86, 283};
constexpr PixelRect WIND_SPEED_FRAME = {0, 283, 86, 326};
constexpr int16_t WIND_AUTO_BOX_Y = 303, WIND_MANUAL_BOX_Y = 314;
constexpr PixelRect SPEED_UP_ARROW = {3, 294, 13, 302};
constexpr PixelRect SPEED_DOWN_ARROW = {68, 295, 78, 303};
struct CompassLabel {
    const char* text;
    int16_t x, y;
    PixelRect click;
};
constexpr CompassLabel COMPASS_LABELS[8] = {
    {"SE", 63, 267, {62, 266, 82, 276}},
    {"S", 38, 275, {38, 275, 48, 285}},
    {"SW", 3, 267, {4, 266, 24, 276}},
    {"W", 2, 247, {2, 247, 12, 257}},
    {"NW", 4, 226, {4, 226, 24, 236}},
    {"N", 38, 220, {38, 220, 48, 230}},
    {"NE", 62, 226, {62, 226, 82, 236}},
    {"E", 72, 247, {72, 247, 82, 257}},
};
}  // namespace layout

struct Game;

// Whether the wind is shown as it is: nothing for updateWind to do.
inline bool windShownAsItIs(const WindState& w) {
    return w.windSpeed == w.drawnWindSpeed && w.windDirection == w.drawnWindDirection;
}
// Shows the wind where it changed since it was last shown: the status box,
// and on the wind panel the direction panel and the speed panel.
void updateWind(Game& g);
// The status box at the bottom right: the wind, or PAUSED while a started
// game is stopped.
void showPausedStatus(Game& g);
// The wind panel's click rows: AUTO, MANUAL, the speed arrows ("SPEED UP",
// "SPEED DOWN"), the eight compass labels (by their text).
extern const ClickTable WIND_PANEL_ROWS;

}  // namespace bw
