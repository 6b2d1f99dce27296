// Air unit flight: the bombing run clicks, take-off, the three legs, borate,
// landing and the parked look.
#pragma once
#include "state/sim_state.h"

namespace bw {

struct Game;
struct OptionSettings;
struct Unit;

// A map click while a run prompt waits for an air unit: the run start, then
// the run end (which launches the flight).
void airRunClick(Game& g);
// The flying look, made the unit's sprite as it takes off.
void makeFlyingSprite(Game& g, int u);
// Whether the air clock has moved on since the air units' last step. It
// moves only when the fire reads the time (updateSimClock): a late step does
// not catch up.
inline bool airDue(const SimState& s) { return s.spread.airClock != s.pacing.lastAirClock; }
// One step of every flying air unit, when the air clock has moved on.
void moveAirUnits(Game& g);

// The borate trail. On its bombing run an air unit lays it behind every move
// (moveUnitTo paints it) while borate is left. Its length is the bomb time
// option, in distance flown along the run (borateUsed, spent by spendBorate
// in air_flight.cpp): 2 for an x pixel and 3 for a (taller) y pixel, counted
// minor axis first and each only while borate remains; when none is left,
// the run ends where the unit is. Whether an air unit lays the trail at its
// next move:
bool laysBorate(const Unit& unit, const OptionSettings& options);

}  // namespace bw
