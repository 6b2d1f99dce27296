// The fire spread step: one burning pixel ignites its neighbours by colour,
// wind and time, and burns out. Calls into the units (a unit destroyed through
// its centre pixel) and the wind (the drift at the start of every step).
#pragma once
#include <cstdint>

namespace bw {

struct Game;

constexpr int BURN_OUT_AGE = 9;
extern const uint8_t WIND_WEIGHT_CODES[8][9];

void spreadFromPoint(Game& g, int p);
// fireSpeed := s and spreadDelays rebuilt: code 7 -> s, 8 -> s + 1, 11 -> s + 4.
void setFireSpeed(Game& g, int s);

}  // namespace bw
