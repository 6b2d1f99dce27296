// The status line across the top: acres on fire, acres burned, structures
// lost, the game clock, FIRE OUT, and the refuelling countdown of the air units
// (calls into the units: the air panel and button of a unit that is ready).
#pragma once

namespace bw {

struct Game;

void updateStatusLine(Game& g);

}  // namespace bw
