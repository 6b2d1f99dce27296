// A click on the screen: the shown panel's rows, the button column's, then
// the map; what a panel's row asks of the shell; the sector readout and the
// rubber band. The panels hold their own rows: the button column
// (dialogs/main_buttons.h), START (dialogs/start_panel.h), STOP
// (dialogs/stop_panel.h), the options (dialogs/options.h), the wind
// (wind/wind.h), a crew (units/crew_panel.h), an air unit
// (units/air_panel.h).
#pragma once
#include "dialogs/main_buttons.h"
#include "dialogs/start_panel.h"
#include "dialogs/stop_panel.h"
#include "game/click_region.h"
#include "state/sim_state.h"

namespace bw {

struct Game;

// The click rows of panel p.
ClickTable panelRows(Panel p);

// A click: the shown panel's rows, then the button column's, then the map.
// A new simulation asked for by the row that took it starts before it
// returns.
void dispatchClick(Game& g);
// The sector under the pointer, and the rubber band of a waiting prompt.
void updateSectorReadout(Game& g);

}  // namespace bw
