// The crew panel: header, status messages or road compass, order boxes. Calls
// into the wind: the status box shows PAUSED or the wind again.
#pragma once
#include "game/click_region.h"
#include "game/panel_layout.h"

namespace bw {

namespace layout {
// CREW STOP, GO SECTOR, FIRE LINE, RETURN (tall boxes), and the area of the
// crew's status lines or road compass above them.
constexpr int16_t CREW_STOP_BOX_Y = 277, GO_SECTOR_BOX_Y = 289, FIRE_LINE_BOX_Y = 301, RETURN_BOX_Y = 313;
constexpr PixelRect CREW_MESSAGE_AREA = {1, 224, 85, 276};
// The road compass: each arrow's rectangle, by road direction (index 1..4),
// both its picture and the pixels that take a click.
constexpr PixelRect ROAD_ARROWS[5] = {
    {0, 0, 0, 0},
    {56, 246, 68, 254},  // ROAD_EAST
    {12, 246, 24, 254},  // ROAD_WEST
    {35, 262, 45, 272},  // ROAD_SOUTH
    {35, 228, 45, 238},  // ROAD_NORTH
};
}  // namespace layout

struct Game;

// The crew panel's click rows: the road arrows (north, south, west, east),
// then CREW STOP, GO SECTOR, FIRE LINE, RETURN.
extern const ClickTable CREW_PANEL_ROWS;

// Crew u's panel, when it is the selected one.
void showCrewPanel(Game& g, int u);
// "HAS BEEN DESTROYED BY FIRE!" in the panel's message area (the air panel
// shows it too).
void showDestroyedMessage(Game& g, int u);

}  // namespace bw
