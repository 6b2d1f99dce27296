// The command panel: the ordered table of click regions, panel switching, the
// sector readout and the rubber band.
#pragma once
#include "state/sim_state.h"

namespace bw {

struct Game;

void dispatchClick(Game& g);
// Shows a panel that belongs to no unit (no unit is selected after it).
void selectPanel(Game& g, Panel panel);
// Shows unit u's panel (1..6: Crew for a crew, Air for an air unit).
void selectUnitPanel(Game& g, int u);
// The sector under the pointer, and the rubber band of a waiting prompt.
void updateSectorReadout(Game& g);

}  // namespace bw
