// The stop panel with RESUME, NEW and EXIT and their confirmations, and the
// end screen. RESUME switches to the wind panel through the button column
// (dialogs/main_buttons.h); a confirmed NEW or EXIT is left to the shell
// (ShellState::request, ShellState::exitConfirmed).
#pragma once
#include "game/click_region.h"
#include "game/panel_layout.h"

namespace bw {

namespace layout {
// RESUME, NEW, EXIT (panel-wide boxes), and YES / NO (small boxes) under a
// question.
constexpr int16_t RESUME_BOX_Y = 212, NEW_BOX_Y = 224, EXIT_BOX_Y = 236;
constexpr int16_t ANSWER_BOX_Y = 312, YES_BOX_X = 1, NO_BOX_X = 41;
// Where the pointer is held: on YES or NO while an answer is awaited,
// anywhere on the screen otherwise (the player may look around).
constexpr PixelRect HOLD_ON_ANSWERS = {1, 312, 81, 322};
constexpr PixelRect HOLD_WHILE_STOPPED = {1, 1, 630, 340};
}  // namespace layout

struct Game;
struct UiContext;

// The stop panel's click rows: "RESUME", "EXIT", "NEW", "YES", "NO".
extern const ClickTable STOP_PANEL_ROWS;

void showStopPanel(Game& g);
// Waits for a key on the machine; the game's records are not touched.
void showEndScreen(UiContext& ui);

}  // namespace bw
