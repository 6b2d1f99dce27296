// The six units that fight the fire: crews 1..4 and air units 5 and 6 (their
// sprites' pixels are kept beside the surface, in the game context).
#pragma once
#include <cstdint>

#include "state/sim_state.h"

namespace bw {

constexpr int CREW_COUNT = 4;
constexpr int UNIT_COUNT = 6;
// Units 1..4 are the crews, FIRST_AIR_UNIT..UNIT_COUNT the air units.
constexpr int FIRST_AIR_UNIT = CREW_COUNT + 1;

enum RoadDirection : uint8_t { ROAD_EAST = 1, ROAD_WEST = 2, ROAD_SOUTH = 3, ROAD_NORTH = 4 };

// An air unit's flight: out to the run start, the bombing run, home, landed.
enum FlightLeg : uint8_t { FLIGHT_OUTBOUND = 0, FLIGHT_BOMBING_RUN = 1, FLIGHT_HOMEBOUND = 2, FLIGHT_LANDED = 3 };

struct Unit {
    Point16 position;
    Point16 previousPosition;
    Point16 stepPoint;
    Point16 destination;
    double stepAccumulator = 0;
    double stepRatio = 0;
    bool yMajor = false;
    bool xIncreasing = false;
    bool yIncreasing = false;
    bool roadOpen[5] = {};  // index 1..4 by RoadDirection
    uint8_t roadDrive = 0;
    bool roadFirstStep = false;
    bool moving = false;
    bool stopRequested = false;
    bool destroyed = false;
    bool cuttingLine = false;
    bool stopOnRoad = false;
    bool panelRefresh = false;
    bool active = false;
    uint8_t blinkCount = 0;
    bool spriteHidden = false;
    // The sprite is on the screen (drawn and not taken off since).
    bool spriteDrawn = false;
    // Air units only.
    bool flying = false;
    uint8_t flightLeg = FLIGHT_OUTBOUND;  // a FlightLeg
    uint8_t borateUsed = 0;
    uint16_t refuelMinutes = 0;
    Point16 runStart;
    Point16 runEnd;
};

struct UnitTable {
    Unit unit[UNIT_COUNT + 1];  // index 1..6; 0 unused
    Unit& operator[](int u) { return unit[u]; }
    const Unit& operator[](int u) const { return unit[u]; }
};

struct UnitHome {
    int16_t x, y;
    int16_t previousX, previousY;  // crews only
};

// Homes of the crews (with the point one pixel below) and the airports.
constexpr UnitHome UNIT_HOMES[UNIT_COUNT + 1] = {
    {0, 0, 0, 0},
    {470, 165, 470, 166},
    {258, 250, 258, 251},
    {190, 117, 190, 118},
    {122, 34, 122, 35},
    {102, 309, 0, 0},
    {362, 42, 0, 0},
};

// No road direction offered to the crew any more.
inline void clearRoadOpen(Unit& unit) {
    for (bool& open : unit.roadOpen) open = false;
}

// A new simulation's units, once they stand at home: no order, no drive, none
// lost or hidden, the air units landed and fuelled. Their homes, road
// openings and sprites are the unit modules' to set.
inline void resetUnitOrders(UnitTable& units) {
    for (int u = 1; u <= UNIT_COUNT; ++u) {
        Unit& unit = units[u];
        unit.roadDrive = 0;
        unit.active = false;
        unit.moving = false;
        unit.cuttingLine = false;
        unit.stopRequested = false;
        unit.stopOnRoad = false;
        unit.destroyed = false;
        unit.spriteHidden = false;
        unit.refuelMinutes = 0;
        unit.flying = false;
    }
}

constexpr bool isCrew(int u) { return u >= 1 && u <= CREW_COUNT; }
constexpr bool isAirUnit(int u) { return u >= FIRST_AIR_UNIT && u <= UNIT_COUNT; }
// The number shown to the player: 1..4 for crews, 1 or 2 for air units.
constexpr int screenNumber(int u) { return isAirUnit(u) ? u - FIRST_AIR_UNIT + 1 : u; }
// The panel that shows unit u.
constexpr Panel unitPanel(int u) { return isCrew(u) ? Panel::Crew : Panel::Air; }
// The unit of air unit n (1 or 2).
constexpr int airUnit(int n) { return FIRST_AIR_UNIT + n - 1; }

}  // namespace bw
