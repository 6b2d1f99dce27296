// Empty operations until this module is built.
#include "units/crew_panel.h"

#include "state/game.h"

namespace bw {

void showCrewPanel(Game& g, int u) { (void)g; (void)u; }
void showProceedingMessage(Game& g, int u) { (void)g; (void)u; }
void showRoadRetreatMessage(Game& g, int u) { (void)g; (void)u; }
void showStoppedMessage(Game& g, int u) { (void)g; (void)u; }
void showDestroyedMessage(Game& g, int u) { (void)g; (void)u; }
void drawRoadArrow(Game& g, int d, int colour) { (void)g; (void)d; (void)colour; }

}  // namespace bw
