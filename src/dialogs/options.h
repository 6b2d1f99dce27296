// The options panel: the five option rows before GO, the read-only list
// after. Calls into the fire: a new fire speed rebuilds its delay table.
#pragma once

namespace bw {

struct Game;

void showOptionsPanel(Game& g);
// Stores value 1..3 of option row 1..5 (row 1 through setFireSpeed).
void storeOptionValue(Game& g, int row, int valueIndex);

}  // namespace bw
