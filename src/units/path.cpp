#include "units/path.h"

#include <cmath>
#include <cstdlib>

#include "game/game.h"
#include "map/colour_classes.h"
#include "units/air_flight.h"
#include "units/sprites.h"

namespace bw {

void planPath(Unit& unit, int x0, int y0, int x1, int y1) {
    unit.position = {static_cast<int16_t>(x0), static_cast<int16_t>(y0)};
    unit.destination = {static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
    int dx = std::abs(x0 - x1);
    int dy = std::abs(y0 - y1);
    if (dx > dy) {
        unit.yMajor = false;
        unit.stepRatio = static_cast<double>(dy) / dx;
    } else {
        unit.yMajor = true;
        // A path of length zero: ratio 0, the unit arrives at its next step.
        unit.stepRatio = dy == 0 ? 0.0 : static_cast<double>(dx) / dy;
    }
    unit.xIncreasing = x1 > x0;
    unit.yIncreasing = y1 > y0;
    unit.stepPoint = unit.position;
    unit.stepAccumulator = 0;
}

StepAxes advanceStepPoint(Unit& unit) {
    StepAxes axes{false, unit.yMajor};
    unit.stepAccumulator += unit.stepRatio;
    int16_t xStep = unit.xIncreasing ? 1 : -1;
    int16_t yStep = unit.yIncreasing ? 1 : -1;
    if (unit.stepAccumulator >= 1.0) {
        unit.stepAccumulator -= std::floor(unit.stepAccumulator);
        axes.minorMoved = true;
        if (unit.yMajor)
            unit.stepPoint.x = static_cast<int16_t>(unit.stepPoint.x + xStep);
        else
            unit.stepPoint.y = static_cast<int16_t>(unit.stepPoint.y + yStep);
    }
    if (unit.yMajor)
        unit.stepPoint.y = static_cast<int16_t>(unit.stepPoint.y + yStep);
    else
        unit.stepPoint.x = static_cast<int16_t>(unit.stepPoint.x + xStep);
    return axes;
}

namespace {

// The colour a fire line or the borate trail leaves on ground of colour c: a
// road (WHITE, or BLACK) BLACK, water and shore lines (BLUE, LIGHTBLUE) BLUE.
uint8_t trailColour(uint8_t c, bool borate) {
    if (c == BLACK || c == WHITE) return BLACK;
    if (c == BLUE || c == LIGHTBLUE) return BLUE;
    return borate ? BORATE_COLOUR : FIRE_LINE_COLOUR;
}

// Paints one trail pixel into the world. Under another unit's sprite the
// ground lives in that unit's saved background: the trail is judged by that
// ground and goes into it, so that putting the background back never takes a
// fire line or borate away. (On the screen the moving sprite, drawn next one
// pixel on, covers the spot; taking it off shows any sprite beneath again.)
void paintTrailPixel(Game& g, int x, int y, bool borate) {
    const uint8_t trail = trailColour(groundColour(g, x, y), borate);
    paintUnderSprites(g, x, y, trail);
    g.surface.putpixel(x, y, trail);
}

}  // namespace

void moveUnitTo(Game& g, int u, int nx, int ny) {
    Unit& unit = g.units[u];
    eraseUnit(g, u);
    int x = unit.position.x, y = unit.position.y;
    if (unit.cuttingLine) {
        paintTrailPixel(g, x, y, false);
        paintTrailPixel(g, x + 1, y, false);
        paintTrailPixel(g, x, y + 1, false);
    }
    if (isAirUnit(u) && laysBorate(unit, g.s.options)) {
        paintTrailPixel(g, x, y, true);
        paintTrailPixel(g, x + 1, y, true);
        paintTrailPixel(g, x, y + 1, true);
    }
    unit.previousPosition = unit.position;
    unit.position = {static_cast<int16_t>(nx), static_cast<int16_t>(ny)};
    // Sprites under the moving one are taken off while they overlap it, so
    // that its saved background holds map pixels only (outside a prompt).
    for (int j = 1; j <= UNIT_COUNT; ++j) {
        Unit& other = g.units[j];
        if (j != u && spritesOverlap(g.units, u, j) && !other.destroyed && !g.s.shell.choosingDestination) {
            eraseUnit(g, j);
            other.spriteHidden = true;
        } else if (other.spriteHidden && !spritesOverlap(g.units, u, j)) {
            redrawUnit(g, j);
            other.spriteHidden = false;
        }
    }
    drawUnitAt(g, u, nx, ny);
}

}  // namespace bw
