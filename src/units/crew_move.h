// Crew movement: straight paths across country, road driving, fire lines,
// stops and the arrival blink.
#pragma once
#include "state/sim_state.h"

namespace bw {

struct Game;

// Whether the crew clock has moved on since the crews' last pass.
inline bool crewsDue(const SimState& s) { return s.spread.crewClock != s.pacing.lastCrewClock; }
// One movement pass of every crew, when the crew clock has moved on.
void moveCrews(Game& g);
// A new simulation's unit pacing: crews and air units step at the first
// clock reading. The crews' half step runs on from the last simulation.
void resetUnitPacing(UnitPacing& pacing);

}  // namespace bw
