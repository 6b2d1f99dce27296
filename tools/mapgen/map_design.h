// The shipped terrain map, made from a fixed seed: the same bytes every run.
#pragma once
#include <cstdint>

#include "map/terrain.h"

namespace mapgen {

// Writes the whole map, bw::MAP_FILE_BYTES bytes in the fmap.dat format
// (cell words high byte first, row by row from the top).
void designMap(uint8_t* bytes);

}  // namespace mapgen
