// Crew movement. A movement pass runs whenever the crew clock has changed:
// road steps and blink steps happen on every pass, path steps on every second
// one, so a crew drives along a road twice as fast as it crosses country.
// The crew clock moves only when the fire reads the time (updateSimClock, in
// fire/fire_table.h): while nothing burns, the crews stand.
#include "units/crew_move.h"

#include "game/game.h"
#include "game/panel_layout.h"
#include "map/colour_classes.h"
#include "ui/sound.h"
#include "units/crew_panel.h"
#include "units/path.h"
#include "units/sprites.h"
#include "units/unit_buttons.h"
#include "units/unit_panel.h"

namespace bw {

namespace {

constexpr uint8_t ARRIVAL_BLINK_STEPS = 8;
constexpr uint16_t ARRIVAL_BEEP_HZ = 2000;
constexpr uint16_t ARRIVAL_BEEP_MS = 50;
// The command panel's bevels and texts are never road: the map starts right
// of it.
constexpr int MAP_LEFT = layout::PANEL_FRAME.x2 + 1;

// Road driving stays on the map: the command panel and the pixels off the
// screen are no road, and no road step enters them.
bool onMap(int x, int y) {
    return x >= MAP_LEFT && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

int sign(int v) { return (v > 0) - (v < 0); }

// The road around a crew: the pixels of the eight around its position that
// are road and on the map, other than the one it came from.
struct RoadNeighbours {
    Point16 at[8];
    uint8_t count = 0;
};

// Reads the road around crew u as the map shows it: the caller has taken the
// crew's own sprite off.
RoadNeighbours findRoadNeighbours(const Game& g, int u) {
    RoadNeighbours road;
    const Unit& unit = g.units[u];
    int x = unit.position.x, y = unit.position.y;
    for (int px = x - 1; px <= x + 1; ++px) {
        for (int py = y - 1; py <= y + 1; ++py) {
            if (px == x && py == y) continue;
            if (px == unit.previousPosition.x && py == unit.previousPosition.y) continue;
            if (!onMap(px, py)) continue;
            if (isRoadColour(g.surface.getpixel(px, py)))
                road.at[road.count++] = {static_cast<int16_t>(px), static_cast<int16_t>(py)};
        }
    }
    return road;
}

bool withinOnePixel(Point16 a, Point16 b) {
    int dx = a.x - b.x, dy = a.y - b.y;
    return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
}



// The crew stands on a road: the compass offers each way the road leads on
// and the way back, and the drive is over.
void offerRoadDirections(Game& g, int u) {
    Unit& unit = g.units[u];
    eraseUnit(g, u);  // the road is read on the map, not on the crew's sprite
    const RoadNeighbours road = findRoadNeighbours(g, u);
    drawUnitAt(g, u, unit.position.x, unit.position.y);
    clearRoadOpen(unit);
    int x = unit.position.x, y = unit.position.y;
    int px = unit.previousPosition.x, py = unit.previousPosition.y;
    for (int i = 0; i < road.count; ++i) {
        const Point16& n = road.at[i];
        if (n.x > x || px > x) unit.roadOpen[ROAD_EAST] = true;
        if (n.x < x || px < x) unit.roadOpen[ROAD_WEST] = true;
        if (n.y > y || py > y) unit.roadOpen[ROAD_SOUTH] = true;
        if (n.y < y || py < y) unit.roadOpen[ROAD_NORTH] = true;
    }
    unit.roadDrive = 0;
    unit.panelRefresh = true;
}

// The crew stops on the road where it stands. With no road around it the way
// back is let in as one (it is skipped while driving).
void stopOnRoadHere(Game& g, int u, const RoadNeighbours& road) {
    Unit& unit = g.units[u];
    if (road.count == 0) unit.previousPosition = unit.position;
    offerRoadDirections(g, u);
}

// One step along a straight path; water, a road (for RETURN) or a stop ends
// the path where the crew stands.
void pathStep(Game& g, int u) {
    Unit& unit = g.units[u];
    unit.active = true;
    unit.blinkCount = ARRIVAL_BLINK_STEPS;
    advanceStepPoint(unit);
    eraseUnit(g, u);  // the pixel ahead is judged on the map, not the sprite
    uint8_t ahead = g.surface.getpixel(unit.stepPoint.x, unit.stepPoint.y);
    if (unit.stopOnRoad && isRoadColour(ahead)) unit.destination = unit.stepPoint;
    if (ahead == STOP_COLOUR) {
        unit.stepPoint = unit.position;
        unit.destination = unit.stepPoint;
    }
    redrawUnit(g, u);
    if (unit.stopRequested) unit.destination = unit.stepPoint;
    moveUnitTo(g, u, unit.stepPoint.x, unit.stepPoint.y);

    if (withinOnePixel(unit.stepPoint, unit.destination)) {
        // A crew already on its destination (halted by water, a road or a
        // stop) settles where it stands: that is no step, and the way it came
        // stays the way back that the road compass offers.
        const Point16 cameFrom = unit.previousPosition;
        const bool alreadyThere = unit.position == unit.destination;
        moveUnitTo(g, u, unit.destination.x, unit.destination.y);
        if (alreadyThere) unit.previousPosition = cameFrom;
        unit.moving = false;
        clearRoadOpen(unit);
        unit.panelRefresh = true;
        if (unit.stopOnRoad) {
            offerRoadDirections(g, u);
            unit.stopOnRoad = false;
        }
    }
}

// One step of a road drive: the first step in the chosen direction, then on
// along the road until a junction or a dead end.
void roadStep(Game& g, int u) {
    Unit& unit = g.units[u];
    eraseUnit(g, u);  // the road is read on the map, not on the crew's sprite
    RoadNeighbours road = findRoadNeighbours(g, u);
    int x = unit.position.x, y = unit.position.y;

    if (unit.roadFirstStep) {
        // One pixel in the chosen direction, whatever its colour, unless that
        // leaves the map: then the drive ends where the crew stands.
        unit.stopRequested = false;
        unit.roadFirstStep = false;
        int nx = x, ny = y;
        switch (unit.roadDrive) {
        case ROAD_EAST: ++nx; break;
        case ROAD_WEST: --nx; break;
        case ROAD_SOUTH: ++ny; break;
        case ROAD_NORTH: --ny; break;
        default: break;
        }
        if (onMap(nx, ny))
            moveUnitTo(g, u, nx, ny);
        else
            stopOnRoadHere(g, u, road);
        return;
    }

    if (road.count == 1 && !unit.stopRequested) {
        moveUnitTo(g, u, road.at[0].x, road.at[0].y);
        return;
    }
    if (road.count == 1) road.count = 0;  // a pending stop
    if (road.count >= 2) {
        bool vertical = x == unit.previousPosition.x;
        bool horizontal = y == unit.previousPosition.y;
        bool junction = false;
        for (int i = 0; i < road.count; ++i) {
            const Point16& n = road.at[i];
            if ((vertical && n.y == y) || (horizontal && n.x == x)) junction = true;
        }
        if (!junction) {
            // Straight on, whatever the colour ahead; a pending stop waits for
            // a spot with one neighbour. The edge of the map is a dead end.
            int nx = x + sign(x - unit.previousPosition.x);
            int ny = y + sign(y - unit.previousPosition.y);
            if (onMap(nx, ny)) {
                moveUnitTo(g, u, nx, ny);
                return;
            }
        }
    }
    stopOnRoadHere(g, u, road);
}

// One step of the arrival blink: the button LIGHTRED, its caption on and off,
// a beep with the sprite off on every other step.
void arrivalBlink(Game& g, int u) {
    Unit& unit = g.units[u];
    refreshUnitPanel(g, u);
    if (unit.destroyed || unit.blinkCount == 0) return;
    if (unit.blinkCount % 2 == 0) {
        drawUnitButton(g.surface, u, ButtonLook::ArrivedBlank);
        eraseUnit(g, u);
        tone(g, ARRIVAL_BEEP_HZ, ARRIVAL_BEEP_MS);
    } else {
        drawUnitButton(g.surface, u, ButtonLook::Arrived);
    }
    redrawUnit(g, u);
    --unit.blinkCount;
}

void crewPass(Game& g, int u) {
    SimState& s = g.s;
    Unit& unit = g.units[u];
    if (unit.moving && !unit.destroyed) {
        if (s.pacing.crewHalfStep) pathStep(g, u);
        return;
    }
    if (unit.roadDrive != 0 && !unit.destroyed) {
        unit.active = true;
        unit.blinkCount = ARRIVAL_BLINK_STEPS;
        roadStep(g, u);
    }
    if (unit.roadDrive == 0 && unit.active && u == s.shell.selectedUnit && unit.stopRequested) {
        // The stop is acknowledged: the panel and the button shown normal.
        showCrewPanel(g, u);
        drawUnitButton(g.surface, u, ButtonLook::Normal);
        unit.active = false;
    }
    if (unit.roadDrive == 0 && unit.active && !unit.stopRequested) arrivalBlink(g, u);
}

}  // namespace

void moveCrews(Game& g) {
    SimState& s = g.s;
    if (!crewsDue(s)) return;
    mouseHide(g);
    for (int u = 1; u <= CREW_COUNT; ++u) crewPass(g, u);
    s.pacing.lastCrewClock = s.spread.crewClock;
    mouseShow(g);
    s.pacing.crewHalfStep = !s.pacing.crewHalfStep;
}





void resetUnitPacing(UnitPacing& pacing) {
    pacing.lastCrewClock = 0;
    pacing.lastAirClock = 0;
}

}  // namespace bw
