// The options panel: the five option rows before GO, the read-only list
// after. Calls into the fire: a new fire speed rebuilds its delay table.
#pragma once
#include "game/click_region.h"
#include "game/panel_layout.h"

namespace bw {

namespace layout {
// The five option rows, then the three values of a chosen row (panel-wide
// boxes); the pointer is held on the values while a row is chosen.
constexpr int OPTION_ROWS = 5;
constexpr int16_t OPTION_ROW_Y[OPTION_ROWS + 1] = {0, 212, 224, 236, 248, 260};  // rows 1..5
constexpr int16_t OPTION_VALUE_Y[4] = {0, 290, 302, 314};                          // values 1..3
constexpr PixelRect HOLD_ON_VALUES = {62, 290, 86, 324};
}  // namespace layout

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
