// Empty operations until this module is built.
#include "units/air_panel.h"

#include "state/game.h"

namespace bw {

void showAirPanel(Game& g, int u) { (void)g; (void)u; }
bool airPanelClick(Game& g) { (void)g; return false; }

}  // namespace bw
