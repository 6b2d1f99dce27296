// The command panel: the ordered table of click regions, panel switching, the
// sector readout and the rubber band.
#pragma once
#include "game/click_region.h"
#include "state/sim_state.h"

namespace bw {

struct Game;

// The click rows of the panels whose clicks switch panels or start a new
// simulation: STOP ("RESUME", "EXIT", "NEW", "YES", "NO"), START ("# FIRES=",
// "MANUAL", "RANDOM", "GO"), and the button column ("CREW 1".."CREW 4",
// "AIR 1", "AIR 2", "WIND", "START", "STOP", "OPTION").
extern const ClickTable STOP_PANEL_ROWS;
extern const ClickTable START_PANEL_ROWS;
extern const ClickTable MAIN_BUTTON_ROWS;
// The click rows of panel p.
ClickTable panelRows(Panel p);

// A click: the shown panel's rows, then the button column's, then the map.
void dispatchClick(Game& g);
// Shows a panel that belongs to no unit (no unit is selected after it).
void selectPanel(Game& g, Panel panel);
// Shows unit u's panel (1..6: Crew for a crew, Air for an air unit).
void selectUnitPanel(Game& g, int u);
// The sector under the pointer, and the rubber band of a waiting prompt.
void updateSectorReadout(Game& g);

}  // namespace bw
