// Empty operations until this module is built.
#include "units/orders.h"

#include "state/game.h"

namespace bw {

bool crewPanelClick(Game& g) { (void)g; return false; }
void promptDestination(Game& g) { (void)g; }
void promptFireLine(Game& g) { (void)g; }
void promptReturn(Game& g) { (void)g; }
void orderRoadDrive(Game& g, int d) { (void)g; (void)d; }
void issueUnitOrder(Game& g) { (void)g; }

}  // namespace bw
