// The air unit panel and the ENTER box. Calls into the wind: the status box
// shows PAUSED or the wind again.
#pragma once
#include "game/click_region.h"
#include "game/panel_layout.h"

namespace bw {

namespace layout {
// ENTER (a tall box).
constexpr int16_t ENTER_BOX_Y = 225;
}  // namespace layout

struct Game;

void showAirPanel(Game& g, int u);
// The minutes left of unit u's refuelling, on its panel when it is the
// selected one; the whole panel again once none is left.
void showRefuelMinutes(Game& g, int u);
// The selected air unit's prompt for its run start (choosingRunStart) or
// its run end.
void promptRunPoint(Game& g);
// The air panel's click row: "  ENTER".
extern const ClickTable AIR_PANEL_ROWS;

}  // namespace bw
