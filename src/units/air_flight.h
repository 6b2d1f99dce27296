// Air unit flight: the bombing run clicks, take-off, the three legs, borate,
// landing and the parked look.
#pragma once

namespace bw {

struct Game;

// A map click while a run prompt waits for an air unit: the run start, then
// the run end (which launches the flight).
void airRunClick(Game& g);
void makeFlyingSprite(Game& g, int u);
void makeParkedSprite(Game& g, int u);
void moveAirUnits(Game& g);

}  // namespace bw
