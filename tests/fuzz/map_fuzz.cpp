// Fuzz target for the map reader and drawer: any bytes draw a complete map
// without reading outside the input, and cells the input does not supply are
// drawn as water, exactly as if the input had been padded with water cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "map/terrain.h"
#include "ui/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bw::Surface drawn;
    static bw::Surface padded;
    drawn.setbkcolor(bw::BLACK);
    drawn.cleardevice();
    bw::drawTerrainBytes(drawn, data, size);

    // The same map with every missing cell spelled out as water (0x0001) and
    // every word beyond the map dropped.
    std::vector<uint8_t> full(bw::MAP_FILE_BYTES);
    for (size_t i = 0; i < full.size(); i += 2) {
        full[i] = 0x00;
        full[i + 1] = 0x01;
    }
    size_t whole = (size / 2) * 2;
    std::memcpy(full.data(), data, whole < full.size() ? whole : full.size());
    padded.setbkcolor(bw::BLACK);
    padded.cleardevice();
    bw::drawTerrainBytes(padded, full.data(), full.size());

    if (std::memcmp(drawn.pixels(), padded.pixels(), bw::SCREEN_WIDTH * bw::SCREEN_HEIGHT) != 0) std::abort();
    return 0;
}
