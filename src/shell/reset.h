// A new simulation: map, units, every starting value, wind, options and the
// main screen.
#pragma once

namespace bw {

struct Game;

void resetSimulation(Game& g);
void drawCompass(Game& g);

}  // namespace bw
