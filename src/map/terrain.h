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
constexpr size_t MAP_FILE_BYTES = 2u * MAP_ROWS * MAP_COLUMNS;  // 37,120

using CellWord = uint16_t;

// The parts of a cell word: the terrain code, the edge lines along the
// cell's sides, and the road segments from its centre.
constexpr CellWord CELL_CODE_MASK = 0x000F;
constexpr CellWord CELL_EDGE_MASK = 0x00F0;
constexpr CellWord CELL_ROAD_MASK = 0xFF00;
constexpr CellWord EDGE_LEFT = 0x0010, EDGE_BOTTOM = 0x0020, EDGE_RIGHT = 0x0040, EDGE_TOP = 0x0080;
// Diagonals to the cell's corners, then straight roads to its sides' middles.
constexpr CellWord ROAD_NW = 0x0100, ROAD_SW = 0x0200, ROAD_SE = 0x0400, ROAD_NE = 0x0800;
constexpr CellWord ROAD_W = 0x1000, ROAD_S = 0x2000, ROAD_E = 0x4000, ROAD_N = 0x8000;
// The terrain code of a structure: GREEN with a BROWN block and a MAGENTA centre.
constexpr int STRUCTURE_CODE = 14;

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

}  // namespace bw
