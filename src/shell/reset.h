// A new simulation: map, units, every starting value, wind, options and the
// main screen.
#pragma once

namespace bw {

struct Game;

void resetSimulation(Game& g);
// The part of a new simulation that follows the drawing of the map: units,
// starting values, wind, options and the main screen over the terrain now on
// the surface. resetSimulation calls it once the map is drawn; tests and
// tools call it over a map painted by other means (the pointer hidden twice,
// as after mouseReset and the map drawing).
void resetOnDrawnMap(Game& g);

}  // namespace bw
