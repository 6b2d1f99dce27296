// Crew movement: straight paths across country, road driving, fire lines,
// stops and the arrival blink.
#pragma once

namespace bw {

struct Game;

void moveCrews(Game& g);
void roadStep(Game& g, int u);
void offerRoadDirections(Game& g, int u);
void arrivalBlink(Game& g, int u);

}  // namespace bw
