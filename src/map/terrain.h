// The terrain map: the fmap.dat format and the drawing of its cells.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bw {

struct Game;
class Surface;

constexpr int MAP_ROWS = 116;
constexpr int MAP_COLUMNS = 160;
constexpr int MAP_CELL_WIDTH = 4;
constexpr int MAP_CELL_HEIGHT = 3;
constexpr int MAP_READ_BLOCK = 2048;
constexpr size_t MAP_FILE_BYTES = 2u * MAP_ROWS * MAP_COLUMNS;  // 37,120

using CellWord = uint16_t;

enum class MapLoad { Drawn, Missing, ReadError };

// Reads fmap.dat (g.mapPath) and draws it over the whole screen: fills,
// structures and edge lines first, roads in a second pass. Hides the pointer
// and leaves it hidden. Missing: the file cannot be opened as a regular file
// (the screen is cleared, nothing drawn). ReadError: a read failed after the
// file opened; g.mapError holds one line naming the file and the error.
MapLoad loadTerrainMap(Game& g);

// Draws map bytes already in memory with the same two passes, cells the bytes
// do not supply drawn as water. Used by the map tools and the fuzzer.
void drawTerrainBytes(Surface& sf, const uint8_t* bytes, size_t length);

void drawCellTerrain(Surface& sf, CellWord word, int x0, int y0);
void drawCellRoads(Surface& sf, CellWord word, int x0, int y0);

}  // namespace bw
