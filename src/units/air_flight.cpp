// Empty operations until this module is built.
#include "units/air_flight.h"

#include "state/game.h"

namespace bw {

void airRunClick(Game& g) { (void)g; }
void makeFlyingSprite(Game& g, int u) { (void)g; (void)u; }
void makeParkedSprite(Game& g, int u) { (void)g; (void)u; }
void moveAirUnits(Game& g) { (void)g; }

}  // namespace bw
