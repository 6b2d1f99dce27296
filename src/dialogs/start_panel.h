// The START panel: how many fires, RANDOM or MANUAL starts, then GO. Calls
// into the fire starts (fire/ignition.h) for the rules of a start and its
// marker, and into the button column for GO's switch to the wind panel.
#pragma once
#include "game/click_region.h"

namespace bw {

struct Game;

// The START panel's click rows: "# FIRES=", "MANUAL", "RANDOM", "GO".
extern const ClickTable START_PANEL_ROWS;

void showStartPanel(Game& g);
// MANUAL's prompt: the pointer held where fires may start.
void promptManualFires(Game& g);
// RANDOM: every start drawn and placed, one a second.
void placeRandomFires(Game& g);
// A map click while the panel waits for starts: one start placed there.
void placeFireAt(Game& g, int x, int y);

}  // namespace bw
