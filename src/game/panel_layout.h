// The command panel at the left of the screen, x 0..86: what every panel
// shares (the button column, the panel's frame and areas, the shapes of its
// boxes, the sector readout) and where the pointer is held while no panel
// holds it elsewhere. Each panel's own rectangles are in its header, in this
// namespace too: the wind's in wind/wind.h, a crew's in units/crew_panel.h,
// an air unit's in units/air_panel.h, the options' in dialogs/options.h,
// START's in dialogs/start_panel.h, STOP's in dialogs/stop_panel.h.
// Rectangles are inclusive surface pixels.
#pragma once
#include <cstdint>

#include "ui/surface.h"

namespace bw::layout {

// ---- The button column: a bevel button covers x 12..68, y..y + 18 and takes
// a click anywhere on it. The six unit buttons, WIND and OPTION are 22 rows
// apart; START (STOP after GO) sits one row above that spacing.
constexpr int16_t BUTTON_X = 12;
constexpr int16_t BUTTON_HEIGHT = 18;
constexpr int16_t unitButtonY(int u) { return static_cast<int16_t>(15 + 22 * (u - 1)); }
constexpr int16_t WIND_BUTTON_Y = 147;
constexpr int16_t OPTION_BUTTON_Y = 169;
constexpr int16_t START_BUTTON_Y = 190;  // START before GO, STOP after
constexpr PixelRect buttonRect(int16_t y) { return {BUTTON_X, y, BUTTON_X + 56, static_cast<int16_t>(y + BUTTON_HEIGHT)}; }

// ---- The panel under the buttons, where the selected panel is drawn.
constexpr PixelRect PANEL_FRAME = {0, 212, 86, 326};     // every panel's bar3d
constexpr int16_t PANEL_HEADER_X = 2, PANEL_HEADER_Y = 214;  // a panel's first line
constexpr PixelRect PANEL_AREA = {0, 209, 86, 326};      // cleared by a new simulation
constexpr PixelRect PROMPT_AREA = {1, 224, 85, 326};     // a destination prompt's lines
// The sector readout under the panel, and its label.
constexpr PixelRect SECTOR_READOUT = {12, 340, 77, 348};
constexpr int16_t SECTOR_LABEL_Y = 330;

// ---- The boxes of the panels. A panel-wide box drawn at row y covers x 0..86,
// y..y + 12 and takes a click on x 1..81 of its first 11 rows; the crew
// panel's order boxes and ENTER take one on their first 12. A small box
// (YES, NO) at (x, y) covers x..x + 40, y..y + 12 and takes one on x..x + 39,
// y..y + 10.
constexpr PixelRect boxClick(int16_t y) { return {1, y, 81, static_cast<int16_t>(y + 10)}; }
constexpr PixelRect tallBoxClick(int16_t y) { return {1, y, 81, static_cast<int16_t>(y + 11)}; }
constexpr PixelRect smallBoxClick(int16_t x, int16_t y) {
    return {x, y, static_cast<int16_t>(x + 39), static_cast<int16_t>(y + 10)};
}

// ---- Where the pointer is held (its confinement range).
constexpr PixelRect HOLD_IN_PANEL = {0, 10, 86, 330};         // while the game runs or waits
constexpr PixelRect HOLD_ON_MAP = {83, 11, 639, 348};         // a destination prompt

}  // namespace bw::layout
