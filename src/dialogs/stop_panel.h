// The stop panel with RESUME, NEW and EXIT and their confirmations, and the
// end screen. RESUME switches to the wind panel through the button column
// (dialogs/main_buttons.h); a confirmed NEW or EXIT is left to the shell
// (ShellState::request, ShellState::exitConfirmed).
#pragma once
#include "game/click_region.h"

namespace bw {

struct Game;

// The stop panel's click rows: "RESUME", "EXIT", "NEW", "YES", "NO".
extern const ClickTable STOP_PANEL_ROWS;

void showStopPanel(Game& g);
void showEndScreen(Game& g);

}  // namespace bw
