// The status line across the top: acres on fire, acres burned, structures
// lost, the game clock, FIRE OUT, and the refuelling countdown of the air units
// (calls into the units: the air panel and button of a unit that is ready).
#pragma once
#include "state/sim_state.h"

namespace bw {

struct Game;

// Whether the line has anything to show: the time moved since its last
// redraw, or the last burning pixel has just gone (with nothing burning the
// spread step reads the time no more, so waiting for it to move would never
// show the fire out).
inline bool statusLineDue(const SimState& s) {
    return s.spread.lastSpreadTime != s.status.lastStatusTime || (s.spread.acresOnFire < 1 && !s.spread.fireOut);
}
// The line redrawn where it is due.
void updateStatusLine(Game& g);

}  // namespace bw
