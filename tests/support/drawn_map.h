// A map file's bytes drawn by the game's own map reader onto a fresh black
// surface, for the tests that compare what the tools make with what the
// game shows.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "map/terrain.h"
#include "ui/colours.h"
#include "ui/surface.h"

namespace bw::test {

inline std::unique_ptr<Surface> drawMap(const std::vector<uint8_t>& bytes) {
    auto sf = std::make_unique<Surface>();
    sf->setbkcolor(BLACK);
    sf->cleardevice();
    drawTerrainBytes(*sf, bytes.data(), bytes.size());
    return sf;
}

}  // namespace bw::test
