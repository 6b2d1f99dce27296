// The command panel at the left of the screen, x 0..86: where its buttons,
// panels and boxes lie, which pixels of each take a click, and where the
// pointer is held. The panels draw from here, the dispatch and the panels'
// own click rows hit-test here, and the scenario runner and the tests click
// here. Rectangles are inclusive surface pixels.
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
constexpr PixelRect FIRES_PROMPT_AREA = {1, 224, 85, 309};  // MANUAL's lines, above "# FIRES="
constexpr PixelRect CREW_MESSAGE_AREA = {1, 224, 85, 276};  // a crew's status lines or compass
constexpr PixelRect WIND_DIRECTION_FRAME = {0, 212, 86, 283};
constexpr PixelRect WIND_SPEED_FRAME = {0, 283, 86, 326};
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

// OPTION: the five option rows, then the three values of a chosen row.
constexpr int OPTION_ROWS = 5;
constexpr int16_t OPTION_ROW_Y[OPTION_ROWS + 1] = {0, 212, 224, 236, 248, 260};  // rows 1..5
constexpr int16_t OPTION_VALUE_Y[4] = {0, 290, 302, 314};                          // values 1..3
// STOP: RESUME, NEW, EXIT, and YES / NO under a question.
constexpr int16_t RESUME_BOX_Y = 212, NEW_BOX_Y = 224, EXIT_BOX_Y = 236;
constexpr int16_t ANSWER_BOX_Y = 312, YES_BOX_X = 1, NO_BOX_X = 41;
// START: GO, RANDOM, MANUAL, "# FIRES=".
constexpr int16_t GO_BOX_Y = 274, RANDOM_BOX_Y = 286, MANUAL_BOX_Y = 298, FIRES_BOX_Y = 310;
// A crew: CREW STOP, GO SECTOR, FIRE LINE, RETURN (tall boxes).
constexpr int16_t CREW_STOP_BOX_Y = 277, GO_SECTOR_BOX_Y = 289, FIRE_LINE_BOX_Y = 301, RETURN_BOX_Y = 313;
// An air unit: ENTER (a tall box).
constexpr int16_t ENTER_BOX_Y = 225;
// WIND: AUTO and MANUAL.
constexpr int16_t WIND_AUTO_BOX_Y = 303, WIND_MANUAL_BOX_Y = 314;

// ---- The crew panel's road compass: each arrow's rectangle, by road
// direction (index 1..4), both its picture and the pixels that take a click.
constexpr PixelRect ROAD_ARROWS[5] = {
    {0, 0, 0, 0},
    {56, 246, 68, 254},  // ROAD_EAST
    {12, 246, 24, 254},  // ROAD_WEST
    {35, 262, 45, 272},  // ROAD_SOUTH
    {35, 228, 45, 238},  // ROAD_NORTH
};

// ---- The wind panel: the speed arrows (manual only) and the compass labels,
// indexed by direction code (codes run clockwise and name where the wind
// comes from): the label as drawn, where it is drawn, and the pixels that
// take a click on it.
constexpr PixelRect SPEED_UP_ARROW = {3, 294, 13, 302};
constexpr PixelRect SPEED_DOWN_ARROW = {68, 295, 78, 303};
struct CompassLabel {
    const char* text;
    int16_t x, y;
    PixelRect click;
};
constexpr CompassLabel COMPASS_LABELS[8] = {
    {"SE", 63, 267, {62, 266, 82, 276}},
    {"S", 38, 275, {38, 275, 48, 285}},
    {"SW", 3, 267, {4, 266, 24, 276}},
    {"W", 2, 247, {2, 247, 12, 257}},
    {"NW", 4, 226, {4, 226, 24, 236}},
    {"N", 38, 220, {38, 220, 48, 230}},
    {"NE", 62, 226, {62, 226, 82, 236}},
    {"E", 72, 247, {72, 247, 82, 257}},
};

// ---- Where the pointer is held (its confinement range).
constexpr PixelRect HOLD_IN_PANEL = {0, 10, 86, 330};         // while the game runs or waits
constexpr PixelRect HOLD_ON_MAP = {83, 11, 639, 348};         // a destination prompt
constexpr PixelRect HOLD_ON_FIRE_STARTS = {83, 11, 610, 330}; // MANUAL fire starts
constexpr PixelRect HOLD_ON_GO = boxClick(GO_BOX_Y);          // every start placed
constexpr PixelRect HOLD_ON_VALUES = {62, 290, 86, 324};      // an option row's values
constexpr PixelRect HOLD_ON_ANSWERS = {1, 312, 81, 322};      // YES or NO
constexpr PixelRect HOLD_WHILE_STOPPED = {1, 1, 630, 340};    // the stop panel: look around

}  // namespace bw::layout
