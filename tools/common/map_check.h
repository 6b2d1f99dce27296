// What a map must offer the units and the command panel, read from the map as
// the game draws it (the terrain only: no panel, sprite or status line yet):
//
// - a crew's home is road (WHITE or BLACK), and so is the point below it,
//   where the crew counts as having come from; its first drive goes one pixel
//   north whatever lies there, so that pixel must be road too, and the next
//   road step from it must go on along the road (no dead end, no junction
//   beside it, no fork that sends the crew straight on off the road);
// - an airport's 11 x 9 sprite box lies on grassland (GREEN or LIGHTGREEN),
//   with a road within AIRPORT_ROAD_REACH pixels of the box;
// - the command panel strip, x 0..PANEL_STRIP_RIGHT, holds nothing the fire
//   can burn (the panel's buttons are drawn over the map and burn like fuel)
//   and no road (a crew driving there would go under the panel).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/panel_layout.h"
#include "ui/surface.h"

namespace bw {

constexpr int PANEL_STRIP_RIGHT = layout::PANEL_FRAME.x2;
constexpr int AIRPORT_ROAD_REACH = 8;

enum class MapFault {
    HomeOffRoad,      // the home pixel is not road
    NoRoadBelowHome,  // the point below the home is not road
    NoRoadNorth,      // the first drive's step north lands off the road
    RoadNorthEnds,    // no road goes on from that step: the drive stops there
    JunctionNorth,    // a road beside that step: the drive stops there
    RoadNorthForks,   // two ways on: the drive goes straight on, off the road
    AirportOffGrass,  // a pixel of the airport's sprite box is not grassland
    AirportNoRoad,    // no road near the airport
    PanelStripBurns,  // fuel or an edge line under the command panel
    PanelStripRoad,   // a road under the command panel
};

struct MapProblem {
    MapFault fault;
    int unit;        // 1..6; 0 for the panel strip
    int x, y;        // the pixel at fault (for a box or the strip, the first met row by row)
    uint8_t colour;  // its colour
    long more;       // further pixels with the same fault
};

// The problems of a drawn map, crews 1..4 first, then the airports, then the
// panel strip; empty when the map serves the game.
std::vector<MapProblem> checkMap(const Surface& sf);

// One line naming the place (the unit, the pixel and the cell (column, row)
// of the cell image it lies in) and what goes wrong there.
std::string describeMapProblem(const MapProblem& problem);

}  // namespace bw
