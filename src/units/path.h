// Straight paths shared by crews and air units: planning, the stepping rule,
// and the sprite move that paints a fire line or borate trail behind it.
#pragma once
#include <cstdint>

namespace bw {

struct Game;
struct Unit;

// Puts the unit at (x0, y0) and plans a straight path to (x1, y1); a path of
// length zero gets the ratio 0. The caller shows the new path on the unit's
// panel.
void planPath(Unit& unit, int x0, int y0, int x1, int y1);

struct StepAxes {
    bool minorMoved;  // the accumulator reached a whole step this time
    bool yMajor;      // which axis is the major one
};
// One step of stepPoint: the minor axis when the accumulated ratio reaches a
// whole number, then the major axis.
StepAxes advanceStepPoint(Unit& unit);

// Moves unit u's sprite to (x, y); a crew cutting a line and an air unit
// laying borate leave the trail behind on the pixels it left.
void moveUnitTo(Game& g, int u, int x, int y);

}  // namespace bw
