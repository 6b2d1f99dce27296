#include "units/sprites.h"

#include <cstdlib>

#include "map/colour_classes.h"
#include "state/game.h"
#include "ui/text.h"

namespace bw {

namespace {
// A free 11 x 9 patch of the screen where the parked looks are painted and
// captured; it is left exactly as it was found.
constexpr int SCRATCH_X = 300;
constexpr int SCRATCH_Y = 300;
}  // namespace

void makeUnitSprite(Game& g, int u) {
    Surface& sf = g.surface;
    Unit& unit = g.units[u];
    sf.getimage(SCRATCH_X, SCRATCH_Y, SCRATCH_X + 10, SCRATCH_Y + 8, unit.backgroundImage);
    int block = isCrew(u) ? RED : LIGHTCYAN;
    int digit = isCrew(u) ? LIGHTCYAN : RED;
    sf.setcolor(block);
    sf.setfillstyle(SOLID_FILL, block);
    sf.bar3d(SCRATCH_X, SCRATCH_Y, SCRATCH_X + 10, SCRATCH_Y + 8, 0, true);
    sf.setcolor(digit);
    Text number;
    number << screenNumber(u);
    sf.outtextxy(SCRATCH_X + 2, SCRATCH_Y + 1, number.c_str());
    sf.putpixel(SCRATCH_X + 5, SCRATCH_Y + 4, UNIT_MARK_COLOUR);
    sf.getimage(SCRATCH_X, SCRATCH_Y, SCRATCH_X + 10, SCRATCH_Y + 8, unit.spriteImage);
    sf.putimage(SCRATCH_X, SCRATCH_Y, unit.backgroundImage);
}

void drawUnitAt(Game& g, int u, int x, int y) {
    Unit& unit = g.units[u];
    g.surface.getimage(x - 5, y - 4, x + 5, y + 4, unit.backgroundImage);
    g.surface.putimage(x - 5, y - 4, unit.spriteImage);
}

void eraseUnit(Game& g, int u) {
    const Unit& unit = g.units[u];
    g.surface.putimage(unit.position.x - 5, unit.position.y - 4, unit.backgroundImage);
}

void redrawUnit(Game& g, int u) {
    const Unit& unit = g.units[u];
    g.surface.putimage(unit.position.x - 5, unit.position.y - 4, unit.spriteImage);
}

void clearRoadOpen(Game& g, int u) {
    for (bool& open : g.units[u].roadOpen) open = false;
}

bool spritesOverlap(const Game& g, int a, int b) {
    const Point16& pa = g.units[a].position;
    const Point16& pb = g.units[b].position;
    return std::abs(pa.x - pb.x) <= 10 && std::abs(pa.y - pb.y) <= 8;
}

void placeUnitsAtHome(Game& g) {
    for (int u = 1; u <= CREW_COUNT; ++u) {
        Unit& unit = g.units[u];
        makeUnitSprite(g, u);
        unit.position = {UNIT_HOMES[u].x, UNIT_HOMES[u].y};
        unit.previousPosition = {UNIT_HOMES[u].previousX, UNIT_HOMES[u].previousY};
        drawUnitAt(g, u, unit.position.x, unit.position.y);
        clearRoadOpen(g, u);
        unit.roadOpen[ROAD_NORTH] = true;
    }
    for (int u = 5; u <= UNIT_COUNT; ++u) {
        Unit& unit = g.units[u];
        makeUnitSprite(g, u);
        unit.position = {UNIT_HOMES[u].x, UNIT_HOMES[u].y};
        drawUnitAt(g, u, unit.position.x, unit.position.y);
    }
}

}  // namespace bw
