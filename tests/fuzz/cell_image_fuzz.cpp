// Fuzz target for the map workshop's cell image reader: any bytes are either
// read as a cell image of game colours or refused with one line naming the
// file; an image that is read comes back the same through the workshop's own
// cell image PNG, and makes a map file of the right size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "map/terrain.h"
#include "tools/common/png_encode.h"
#include "tools/mapworkshop/workshop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> indices;
    std::string error;
    if (!mapworkshop::cellImageFromPng(data, size, "fuzz.png", indices, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        if (error.rfind("fuzz.png", 0) != 0 && error.rfind("cannot read fuzz.png: ", 0) != 0) std::abort();
        return 0;
    }
    if (indices.size() != static_cast<size_t>(mapworkshop::MAP_CELLS)) std::abort();
    for (uint8_t c : indices)
        if (c > 15) std::abort();
    std::vector<uint8_t> again;
    std::vector<uint8_t> png = bw::encodeIndexedPng(indices.data(), bw::MAP_COLUMNS, bw::MAP_ROWS, 8);
    if (!mapworkshop::cellImageFromPng(png.data(), png.size(), "again.png", again, error) || again != indices) std::abort();
    if (mapworkshop::mapBytesOfWords(mapworkshop::wordsFromCellImage(indices)).size() != bw::MAP_FILE_BYTES) std::abort();
    return 0;
}
