// The options panel: the five option rows before GO, the read-only list
// after. Calls into the fire: a new fire speed rebuilds its delay table.
#pragma once
#include "game/click_region.h"

namespace bw {

struct Game;

void showOptionsPanel(Game& g);
// Stores value 1..3 of option row 1..5 (row 1 through setFireSpeed).
void storeOptionValue(Game& g, int row, int valueIndex);
// A new simulation's options: every one back to its default, the fire's delay
// table rebuilt for the default fire speed.
void resetOptions(Game& g);
// The options panel's click rows before GO: "ROW 1".."ROW 5", then
// "VALUE 1".."VALUE 3" of the chosen row.
extern const ClickTable OPTIONS_PANEL_ROWS;

}  // namespace bw
