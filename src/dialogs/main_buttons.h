// The button column: the six unit buttons, WIND, OPTION and START (STOP after
// GO), their click rows, and the switch to the panel a button shows. Calls
// into every panel: the switch draws the panel it shows (the crew, air, wind,
// options, stop and start panels), and the fire-out sweep switches to STOP.
#pragma once
#include "game/click_region.h"
#include "state/sim_state.h"

namespace bw {

struct Game;
class Surface;

// The button column's click rows: "CREW 1".."CREW 4", "AIR 1", "AIR 2",
// "WIND", "START", "STOP", "OPTION".
extern const ClickTable MAIN_BUTTON_ROWS;

// The column as a new simulation shows it. Does not hide the pointer.
void drawMainButtons(Surface& sf);
// START's button after GO: STOP, RED while the fire runs, LIGHTRED on the
// stop panel. Does not hide the pointer.
void drawStopButton(Surface& sf, bool running);

// Shows a panel that belongs to no unit (no unit is selected after it).
void selectPanel(Game& g, Panel panel);
// Shows unit u's panel (1..6: Crew for a crew, Air for an air unit).
void selectUnitPanel(Game& g, int u);

}  // namespace bw
