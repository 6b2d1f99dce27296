// Empty operations until this module is built.
#include "units/crew_move.h"

#include "state/game.h"

namespace bw {

void moveCrews(Game& g) { (void)g; }
void findRoadNeighbours(Game& g, int u) { (void)g; (void)u; }
void roadStep(Game& g, int u) { (void)g; (void)u; }
void offerRoadDirections(Game& g, int u) { (void)g; (void)u; }
void arrivalBlink(Game& g, int u) { (void)g; (void)u; }

}  // namespace bw
