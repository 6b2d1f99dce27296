// The status line across the top: acres on fire, acres burned, structures
// lost, the game clock, FIRE OUT, and the refuelling countdown of the air units.
#pragma once

namespace bw {

struct Game;

void updateStatusLine(Game& g);

}  // namespace bw
