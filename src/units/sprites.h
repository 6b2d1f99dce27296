// Unit sprites: the parked looks, drawing with the ground saved underneath,
// erasing by putting that ground back, and the overlap test.
//
// A sprite covers the world. The image saved under it holds the ground only,
// never another sprite: where sprites overlap, the one drawn later saves the
// ground the other has saved, and taking a sprite off shows the others that
// overlap it again. What the fire paints under a sprite goes into that ground
// too (paintUnderSprites), so that nothing it did is undone when the sprite
// moves or goes. Called by the fire table (fire/fire_table.cpp) for that.
#pragma once
#include <cstdint>

namespace bw {

struct Game;
struct UnitTable;

void makeUnitSprite(Game& g, int u);
void drawUnitAt(Game& g, int u, int x, int y);
void eraseUnit(Game& g, int u);
// Whether unit u stands on the map in its own sprite: drawn, or hidden for
// the moment under another unit's sprite that overlaps it.
bool unitSpriteOnMap(const Game& g, int u);
// Takes a lost unit's sprite off for good: off the screen if drawn, and a
// sprite hidden under another one is not shown again.
void takeOffLostUnit(Game& g, int u);
void redrawUnit(Game& g, int u);
// Units a and b stand where their sprites overlap.
bool spritesOverlap(const UnitTable& units, int a, int b);
void placeUnitsAtHome(Game& g);

// The ground at a pixel: what a sprite covering it has saved, else the screen.
uint8_t groundColour(const Game& g, int x, int y);
// Puts colour into the ground saved by every sprite that covers (x, y); the
// screen itself is the caller's.
void paintUnderSprites(Game& g, int x, int y, uint8_t colour);

}  // namespace bw
