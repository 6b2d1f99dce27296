// The crew panel: header, status messages or road compass, order boxes. Calls
// into the wind: the status box shows PAUSED or the wind again.
#pragma once
#include "game/click_region.h"

namespace bw {

struct Game;

// The crew panel's click rows: the road arrows (north, south, west, east),
// then CREW STOP, GO SECTOR, FIRE LINE, RETURN.
extern const ClickTable CREW_PANEL_ROWS;

// Crew u's panel, when it is the selected one.
void showCrewPanel(Game& g, int u);
// "HAS BEEN DESTROYED BY FIRE!" in the panel's message area (the air panel
// shows it too).
void showDestroyedMessage(Game& g, int u);

}  // namespace bw
