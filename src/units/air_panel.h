// The air unit panel and the ENTER box. Calls into the wind: the status box
// shows PAUSED or the wind again.
#pragma once
#include "game/click_region.h"

namespace bw {

struct Game;

void showAirPanel(Game& g, int u);
// The selected air unit's prompt for its run start (choosingRunStart) or
// its run end.
void promptRunPoint(Game& g);
// The air panel's click row: "  ENTER".
extern const ClickTable AIR_PANEL_ROWS;

}  // namespace bw
