#include "units/sprites.h"

#include <algorithm>
#include <cstdlib>

#include "map/colour_classes.h"
#include "game/game.h"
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
    UnitSprite& sprite = g.sprites[u];
    sf.getimage(SCRATCH_X, SCRATCH_Y, SCRATCH_X + 10, SCRATCH_Y + 8, sprite.ground);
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
    sf.getimage(SCRATCH_X, SCRATCH_Y, SCRATCH_X + 10, SCRATCH_Y + 8, sprite.image);
    sf.putimage(SCRATCH_X, SCRATCH_Y, sprite.ground);
}

namespace {

constexpr int HALF_WIDTH = 5, HALF_HEIGHT = 4;

// The saved ground of unit u at the screen pixel (x, y) of its box.
uint8_t savedAt(const Game& g, int u, int x, int y) {
    const Point16& p = g.units[u].position;
    return g.sprites[u].ground.px[y - (p.y - HALF_HEIGHT)][x - (p.x - HALF_WIDTH)];
}

bool boxesOverlapAt(Point16 a, Point16 b) {
    return std::abs(a.x - b.x) <= 2 * HALF_WIDTH && std::abs(a.y - b.y) <= 2 * HALF_HEIGHT;
}

// Whether the pixel lies in the box of unit u's sprite at its position.
bool inSpriteBox(const Game& g, int u, int x, int y) {
    const Point16& p = g.units[u].position;
    return std::abs(x - p.x) <= HALF_WIDTH && std::abs(y - p.y) <= HALF_HEIGHT;
}

// Units whose sprite holds the ground it covers: on the screen, or hidden
// under another unit's sprite (a lost unit's sprite is off for good).
bool holdsGround(const Game& g, int u) {
    const Unit& unit = g.units[u];
    return unit.spriteDrawn || unit.spriteHidden;
}

// The sprites on the screen over the box centred on (x, y) show again where
// that box was: each puts its own pixels back inside the shared part.
void showOverlapping(Game& g, int u, int x, int y) {
    for (int j = 1; j <= UNIT_COUNT; ++j) {
        Unit& other = g.units[j];
        if (j == u || !other.spriteDrawn || !boxesOverlapAt(other.position, {static_cast<int16_t>(x), static_cast<int16_t>(y)}))
            continue;
        const int x1 = std::max(x, static_cast<int>(other.position.x)) - HALF_WIDTH;
        const int x2 = std::min(x, static_cast<int>(other.position.x)) + HALF_WIDTH;
        const int y1 = std::max(y, static_cast<int>(other.position.y)) - HALF_HEIGHT;
        const int y2 = std::min(y, static_cast<int>(other.position.y)) + HALF_HEIGHT;
        for (int py = y1; py <= y2; ++py)
            for (int px = x1; px <= x2; ++px)
                g.surface.putpixel(px, py,
                                   g.sprites[j].image.px[py - (other.position.y - HALF_HEIGHT)]
                                                        [px - (other.position.x - HALF_WIDTH)]);
    }
}

}  // namespace

void drawUnitAt(Game& g, int u, int x, int y) {
    Unit& unit = g.units[u];
    UnitSprite& sprite = g.sprites[u];
    g.surface.getimage(x - HALF_WIDTH, y - HALF_HEIGHT, x + HALF_WIDTH, y + HALF_HEIGHT, sprite.ground);
    // Where another sprite on the screen lies under the new box, the ground
    // is what that sprite saved, not its picture.
    for (int j = 1; j <= UNIT_COUNT; ++j) {
        Unit& other = g.units[j];
        if (j == u || !other.spriteDrawn || !boxesOverlapAt(other.position, {static_cast<int16_t>(x), static_cast<int16_t>(y)}))
            continue;
        for (int r = 0; r < IMAGE_MAX_HEIGHT; ++r)
            for (int c = 0; c < IMAGE_MAX_WIDTH; ++c) {
                const int px = x - HALF_WIDTH + c, py = y - HALF_HEIGHT + r;
                if (std::abs(px - other.position.x) <= HALF_WIDTH && std::abs(py - other.position.y) <= HALF_HEIGHT)
                    sprite.ground.px[r][c] = savedAt(g, j, px, py);
            }
    }
    g.surface.putimage(x - HALF_WIDTH, y - HALF_HEIGHT, sprite.image);
    unit.spriteDrawn = true;
}

void eraseUnit(Game& g, int u) {
    Unit& unit = g.units[u];
    g.surface.putimage(unit.position.x - HALF_WIDTH, unit.position.y - HALF_HEIGHT, g.sprites[u].ground);
    unit.spriteDrawn = false;
    showOverlapping(g, u, unit.position.x, unit.position.y);
}

bool unitSpriteOnMap(const Game& g, int u) { return holdsGround(g, u); }

void takeOffLostUnit(Game& g, int u) {
    Unit& unit = g.units[u];
    if (unit.spriteDrawn) eraseUnit(g, u);
    unit.spriteHidden = false;
}

void redrawUnit(Game& g, int u) {
    Unit& unit = g.units[u];
    g.surface.putimage(unit.position.x - HALF_WIDTH, unit.position.y - HALF_HEIGHT, g.sprites[u].image);
    unit.spriteDrawn = true;
}



uint8_t groundColour(const Game& g, int x, int y) {
    for (int j = 1; j <= UNIT_COUNT; ++j)
        if (holdsGround(g, j) && inSpriteBox(g, j, x, y)) return savedAt(g, j, x, y);
    return g.surface.getpixel(x, y);
}

// Called for every pixel the fire paints.
void paintUnderSprites(Game& g, int x, int y, uint8_t colour) {
    for (int j = 1; j <= UNIT_COUNT; ++j) {
        if (!holdsGround(g, j)) continue;
        const Unit& unit = g.units[j];
        const unsigned c = static_cast<unsigned>(x - unit.position.x + HALF_WIDTH);
        const unsigned r = static_cast<unsigned>(y - unit.position.y + HALF_HEIGHT);
        if (c <= 2 * HALF_WIDTH && r <= 2 * HALF_HEIGHT) g.sprites[j].ground.px[r][c] = colour;
    }
}

bool spritesOverlap(const UnitTable& units, int a, int b) {
    return boxesOverlapAt(units[a].position, units[b].position);
}

// The map has just been drawn: no sprite is on it.
void placeUnitsAtHome(Game& g) {
    for (int u = 1; u <= UNIT_COUNT; ++u) {
        g.units[u].spriteDrawn = false;
        g.units[u].spriteHidden = false;
    }
    for (int u = 1; u <= CREW_COUNT; ++u) {
        Unit& unit = g.units[u];
        makeUnitSprite(g, u);
        unit.position = {UNIT_HOMES[u].x, UNIT_HOMES[u].y};
        unit.previousPosition = {UNIT_HOMES[u].previousX, UNIT_HOMES[u].previousY};
        drawUnitAt(g, u, unit.position.x, unit.position.y);
        clearRoadOpen(g.units[u]);
        unit.roadOpen[ROAD_NORTH] = true;
    }
    for (int u = FIRST_AIR_UNIT; u <= UNIT_COUNT; ++u) {
        Unit& unit = g.units[u];
        makeUnitSprite(g, u);
        unit.position = {UNIT_HOMES[u].x, UNIT_HOMES[u].y};
        drawUnitAt(g, u, unit.position.x, unit.position.y);
    }
}

}  // namespace bw
