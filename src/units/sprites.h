// Unit sprites: the parked looks, drawing with the ground saved underneath,
// erasing by putting that ground back, and the overlap test.
#pragma once

namespace bw {

struct Game;

void makeUnitSprite(Game& g, int u);
void drawUnitAt(Game& g, int u, int x, int y);
void eraseUnit(Game& g, int u);
void redrawUnit(Game& g, int u);
void clearRoadOpen(Game& g, int u);
bool spritesOverlap(const Game& g, int a, int b);
void placeUnitsAtHome(Game& g);

}  // namespace bw
