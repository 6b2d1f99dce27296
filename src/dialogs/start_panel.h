// The START panel: how many fires, RANDOM or MANUAL starts, then GO. Calls
// into the fire starts (fire/ignition.h) for the rules of a start and its
// marker, and into the button column for GO's switch to the wind panel.
#pragma once
#include "game/click_region.h"
#include "game/panel_layout.h"

namespace bw {

namespace layout {
// GO, RANDOM, MANUAL, "# FIRES=" (panel-wide boxes), and MANUAL's lines
// above "# FIRES=".
constexpr int16_t GO_BOX_Y = 274, RANDOM_BOX_Y = 286, MANUAL_BOX_Y = 298, FIRES_BOX_Y = 310;
constexpr PixelRect FIRES_PROMPT_AREA = {1, 224, 85, 309};
// Where the pointer is held: on the map's start area while MANUAL's starts
// are placed, on GO once every start is.
constexpr PixelRect HOLD_ON_FIRE_STARTS = {83, 11, 610, 330};
constexpr PixelRect HOLD_ON_GO = boxClick(GO_BOX_Y);
}  // namespace layout

struct Game;

// The START panel's click rows: "# FIRES=", "MANUAL", "RANDOM", "GO".
extern const ClickTable START_PANEL_ROWS;

void showStartPanel(Game& g);
// MANUAL's prompt: the pointer held where fires may start.
void promptManualFires(Game& g);
// RANDOM: every start drawn and placed, one a second.
void placeRandomFires(Game& g);
// The panel is shown and waits for starts on the map (MANUAL's or before
// either choice).
bool waitingForStarts(const Game& g);
// A map click while the panel waits for starts: one start placed there.
void placeFireAt(Game& g, int x, int y);

}  // namespace bw
