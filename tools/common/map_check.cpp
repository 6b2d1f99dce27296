// The map check: the crews' homes, the airports and the command panel strip,
// judged by the pixels the game's own rules read.
#include "tools/common/map_check.h"

#include <algorithm>
#include <cstdio>

#include "map/colour_classes.h"
#include "map/terrain.h"
#include "state/unit_table.h"
#include "ui/colours.h"

namespace bw {

namespace {

constexpr const char* COLOUR_NAMES[16] = {
    "BLACK", "BLUE",       "GREEN",     "CYAN",     "RED",          "MAGENTA", "BROWN", "LIGHTGRAY",
    "DARKGRAY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN", "LIGHTRED", "LIGHTMAGENTA", "YELLOW", "WHITE",
};

// The sprite box's half sizes: 11 x 9 pixels around the unit's position.
constexpr int HALF_WIDTH = 5;
constexpr int HALF_HEIGHT = 4;
// The last map line: row 115's fill reaches one line below its cells.
constexpr int MAP_BOTTOM = MAP_ROWS * MAP_CELL_HEIGHT;

// Colours the fire can catch, in some wind: fuel, edge lines (from 40 knots)
// and WHITE road (from 20 knots).
constexpr bool canBurn(uint8_t c) {
    return c == GREEN || c == CYAN || c == RED || c == MAGENTA || c == BROWN || c == LIGHTBLUE || c == LIGHTGREEN ||
           c == LIGHTCYAN || c == WHITE;
}

bool road(const Surface& sf, int x, int y) { return isRoadColour(sf.getpixel(x, y)); }

MapProblem at(const Surface& sf, MapFault fault, int unit, int x, int y) {
    return {fault, unit, x, y, sf.getpixel(x, y), 0};
}

// Counts the pixels of a box that match, keeping the first met row by row.
template <typename Match>
bool firstInBox(const Surface& sf, int x1, int y1, int x2, int y2, Match match, MapProblem& found) {
    bool any = false;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            if (!match(sf.getpixel(x, y))) continue;
            if (any) {
                ++found.more;
            } else {
                any = true;
                found.x = x;
                found.y = y;
                found.colour = sf.getpixel(x, y);
                found.more = 0;
            }
        }
    return any;
}

// A crew at home is taken to have come up from the point below; its first
// drive steps north onto (x, y - 1) whatever is there, and its next road step
// looks at the road around that pixel, leaving out home: one road neighbour
// leads on, none is a dead end, one beside the last step is a junction, and
// two or more otherwise send the crew straight on, whatever lies there.
void checkHome(const Surface& sf, int u, std::vector<MapProblem>& problems) {
    const UnitHome& h = UNIT_HOMES[u];
    if (!road(sf, h.x, h.y)) problems.push_back(at(sf, MapFault::HomeOffRoad, u, h.x, h.y));
    if (!road(sf, h.previousX, h.previousY))
        problems.push_back(at(sf, MapFault::NoRoadBelowHome, u, h.previousX, h.previousY));
    const int x = h.x, y = h.y - 1;
    if (!road(sf, x, y)) {
        problems.push_back(at(sf, MapFault::NoRoadNorth, u, x, y));
        return;
    }
    int ways = 0, besideX = 0;
    bool beside = false;
    for (int px = x - 1; px <= x + 1; ++px)
        for (int py = y - 1; py <= y + 1; ++py) {
            if ((px == x && py == y) || (px == h.x && py == h.y) || !road(sf, px, py)) continue;
            ++ways;
            if (py == y && !beside) {
                beside = true;
                besideX = px;
            }
        }
    if (ways == 0)
        problems.push_back(at(sf, MapFault::RoadNorthEnds, u, x, y));
    else if (ways >= 2 && beside)
        problems.push_back(at(sf, MapFault::JunctionNorth, u, besideX, y));
    else if (ways >= 2 && !road(sf, x, y - 1))
        problems.push_back(at(sf, MapFault::RoadNorthForks, u, x, y - 1));
}

void checkAirport(const Surface& sf, int u, std::vector<MapProblem>& problems) {
    const UnitHome& h = UNIT_HOMES[u];
    MapProblem grass{MapFault::AirportOffGrass, u, 0, 0, 0, 0};
    if (firstInBox(sf, h.x - HALF_WIDTH, h.y - HALF_HEIGHT, h.x + HALF_WIDTH, h.y + HALF_HEIGHT,
                   [](uint8_t c) { return !isStartFireColour(c); }, grass))
        problems.push_back(grass);
    const int reachX = HALF_WIDTH + AIRPORT_ROAD_REACH, reachY = HALF_HEIGHT + AIRPORT_ROAD_REACH;
    MapProblem near{MapFault::AirportNoRoad, u, 0, 0, 0, 0};
    if (!firstInBox(sf, h.x - reachX, h.y - reachY, h.x + reachX, h.y + reachY, isRoadColour, near))
        problems.push_back({MapFault::AirportNoRoad, u, h.x, h.y, sf.getpixel(h.x, h.y), 0});
}

void checkPanelStrip(const Surface& sf, std::vector<MapProblem>& problems) {
    MapProblem roads{MapFault::PanelStripRoad, 0, 0, 0, 0, 0};
    MapProblem burns{MapFault::PanelStripBurns, 0, 0, 0, 0, 0};
    const bool anyRoad = firstInBox(sf, 0, 0, PANEL_STRIP_RIGHT, MAP_BOTTOM, isRoadColour, roads);
    const bool anyBurn = firstInBox(
        sf, 0, 0, PANEL_STRIP_RIGHT, MAP_BOTTOM, [](uint8_t c) { return canBurn(c) && !isRoadColour(c); }, burns);
    if (anyBurn) problems.push_back(burns);
    if (anyRoad) problems.push_back(roads);
}

std::string point(int x, int y) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", x, y);
    return text;
}

// The cell a pixel lies in, as the cell image numbers it (column, row from 0).
// The last map line, below row 115, is the overlap of that row's fill.
std::string cellOf(int x, int y) {
    return "cell " + point(std::min(x / MAP_CELL_WIDTH, MAP_COLUMNS - 1), std::min(y / MAP_CELL_HEIGHT, MAP_ROWS - 1));
}

std::string pixelIs(const MapProblem& p) {
    return point(p.x, p.y) + " is " + COLOUR_NAMES[p.colour & 15] + ", in " + cellOf(p.x, p.y);
}

std::string andMore(long more) {
    if (more <= 0) return "";
    return ", and " + std::to_string(more) + (more == 1 ? " more such pixel" : " more such pixels");
}

std::string range(int from, int to) {
    char text[32];
    std::snprintf(text, sizeof text, "%d..%d", from, to);
    return text;
}

}  // namespace

std::vector<MapProblem> checkMap(const Surface& sf) {
    std::vector<MapProblem> problems;
    for (int u = 1; u <= CREW_COUNT; ++u) checkHome(sf, u, problems);
    for (int u = CREW_COUNT + 1; u <= UNIT_COUNT; ++u) checkAirport(sf, u, problems);
    checkPanelStrip(sf, problems);
    return problems;
}

std::string describeMapProblem(const MapProblem& p) {
    const UnitHome& h = UNIT_HOMES[p.unit >= 1 && p.unit <= UNIT_COUNT ? p.unit : 0];
    const std::string home = "crew " + std::to_string(p.unit) + " home " + point(h.x, h.y) + ": ";
    const std::string airport = "AIR " + std::to_string(p.unit - CREW_COUNT) + " airport " + point(h.x, h.y) + ": ";
    const std::string strip = "command panel strip (x 0.." + std::to_string(PANEL_STRIP_RIGHT) + "): ";
    const std::string cell = cellOf(p.x, p.y);
    switch (p.fault) {
        case MapFault::HomeOffRoad:
            return home + "not on a road: the pixel is " + COLOUR_NAMES[p.colour & 15] + ", in " + cell;
        case MapFault::NoRoadBelowHome: return home + "no road below it: " + pixelIs(p);
        case MapFault::NoRoadNorth:
            return home + "no road to its north, where a crew's first drive goes: " + pixelIs(p);
        case MapFault::RoadNorthEnds:
            return home + "the road north ends at " + point(p.x, p.y) + ", in " + cell + ": a crew's first drive stops there";
        case MapFault::JunctionNorth:
            return home + "a road joins beside the first step north at " + point(p.x, p.y) + ", in " + cell +
                   ": a crew's first drive stops there at a junction";
        case MapFault::RoadNorthForks:
            return home + "the road north forks: a crew's first drive goes straight on off the road: " + pixelIs(p);
        case MapFault::AirportOffGrass:
            return airport + "its sprite box (" + range(h.x - HALF_WIDTH, h.x + HALF_WIDTH) + ", " +
                   range(h.y - HALF_HEIGHT, h.y + HALF_HEIGHT) + ") is not all grassland (GREEN or LIGHTGREEN): " +
                   pixelIs(p) + andMore(p.more);
        case MapFault::AirportNoRoad:
            return airport + "no road within " + std::to_string(AIRPORT_ROAD_REACH) + " pixels of its sprite box (" +
                   range(h.x - HALF_WIDTH - AIRPORT_ROAD_REACH, h.x + HALF_WIDTH + AIRPORT_ROAD_REACH) + ", " +
                   range(h.y - HALF_HEIGHT - AIRPORT_ROAD_REACH, h.y + HALF_HEIGHT + AIRPORT_ROAD_REACH) + ")";
        case MapFault::PanelStripBurns:
            return strip + "ground the fire can burn, which would burn into the panel: " + pixelIs(p) + andMore(p.more);
        case MapFault::PanelStripRoad:
            return strip + "road, which would take a crew under the panel: " + pixelIs(p) + andMore(p.more);
    }
    return "";
}

}  // namespace bw
