// The map workshop: turns an fmap.dat into pictures and a one-pixel-per-cell
// picture back into an fmap.dat, with the game's own cell drawing, and checks
// a map for what would break the game where the units live and under the
// command panel (tools/common/map_check.h).
//
//   burnwatch-map to-png MAP.dat OUT.png [--cells CELLS.png [--roads]] [--aspect OUT43.png]
//   burnwatch-map from-png CELLS.png OUT.dat
//   burnwatch-map check MAP.dat
//   burnwatch-map --help | --version
//
// The cell image is MAP_COLUMNS x MAP_ROWS pixels; each pixel's colour is one
// of the sixteen game colours and its index is the cell's terrain code. A
// WHITE pixel (code 15, drawn as GREEN fuel) is a road cell: from-png joins it
// to every neighbouring road cell. Water cells (codes 1 and 9, both drawn
// BLUE) get LIGHTBLUE edge lines on the sides that face land.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "map/terrain.h"

namespace mapworkshop {

constexpr int MAP_CELLS = bw::MAP_ROWS * bw::MAP_COLUMNS;
constexpr uint8_t ROAD_CODE = 15;  // WHITE in a cell image

// Cell words of the map bytes, decoded as the game decodes them: high byte
// first, cells the bytes do not supply are plain water.
std::vector<bw::CellWord> wordsFromMapBytes(const uint8_t* bytes, size_t length);

// The terrain codes as cell image indices, code 15 (drawn like code 2) as 2;
// with roadsWhite, every cell with a road is ROAD_CODE instead, so that
// from-png lays its road again.
std::vector<uint8_t> cellImageOfWords(const std::vector<bw::CellWord>& words, bool roadsWhite);

// The cell words for a cell image of colour indices (MAP_CELLS of them, row by
// row): each index is the terrain code, except ROAD_CODE: a road cell on the
// ground around it, with road bits towards its road neighbours. Water cells
// get edge lines towards land.
std::vector<bw::CellWord> wordsFromCellImage(const std::vector<uint8_t>& indices);

// The fmap.dat bytes of the cell words, high byte first.
std::vector<uint8_t> mapBytesOfWords(const std::vector<bw::CellWord>& words);

// The cell image in PNG bytes as game colour indices (MAP_CELLS of them, row
// by row). Any PNG of the right size whose pixels are all exactly game
// colours and opaque; a palette PNG's pixels must lie within its palette. On
// failure, error is one line naming `name` (and the first pixel at fault).
bool cellImageFromPng(const uint8_t* bytes, size_t size, const std::string& name, std::vector<uint8_t>& indices,
                      std::string& error);

// The whole command line; messages go to out and err. Returns the exit code:
// 0 done, 1 refused or failed (every output as it was) or, for check, a map
// with problems, 2 wrong usage (one line on err).
int runMapWorkshop(int argc, const char* const* argv, FILE* out, FILE* err);

}  // namespace mapworkshop
