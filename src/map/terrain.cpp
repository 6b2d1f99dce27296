// Empty operations until this module is built.
#include "map/terrain.h"

#include "state/game.h"

namespace bw {

MapLoad loadTerrainMap(Game& g) { (void)g; return MapLoad::Missing; }
void drawTerrainBytes(Surface& sf, const uint8_t* bytes, size_t length) { (void)sf; (void)bytes; (void)length; }
void drawCellTerrain(Surface& sf, CellWord word, int x0, int y0) { (void)sf; (void)word; (void)x0; (void)y0; }
void drawCellRoads(Surface& sf, CellWord word, int x0, int y0) { (void)sf; (void)word; (void)x0; (void)y0; }

}  // namespace bw
