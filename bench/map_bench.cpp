// Loading and drawing the shipped map (two passes over fmap.dat), drawing the
// same bytes from memory, and, as the reference, a plain copy of one screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "map/terrain.h"
#include "platform/headless/headless_platform.h"
#include "game/game.h"

namespace {

// `make bench` runs from the repository root; a run from build/ finds it one up.
const char* shippedMapPath() {
    for (const char* path : {"fmap.dat", "../fmap.dat"}) {
        if (FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
            return path;
        }
    }
    return nullptr;
}

void BM_LoadTerrainMap(benchmark::State& state) {
    const char* path = shippedMapPath();
    if (path == nullptr) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    static bw::HeadlessPlatform platform;
    static bw::Game game(platform);
    game.mapPath = path;
    for (auto _ : state) {
        bw::MapLoad result = bw::loadTerrainMap(game);
        game.mouse.counter = 0;  // each load hides the pointer once more
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadTerrainMap)->Unit(benchmark::kMicrosecond);

void BM_DrawTerrainBytes(benchmark::State& state) {
    const char* path = shippedMapPath();
    if (path == nullptr) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    std::vector<uint8_t> bytes(bw::MAP_FILE_BYTES);
    FILE* f = std::fopen(path, "rb");
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    static bw::Surface sf;
    for (auto _ : state) {
        bw::drawTerrainBytes(sf, bytes.data(), got);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawTerrainBytes)->Unit(benchmark::kMicrosecond);

// The reference: copying the 640 x 350 indices once.
void BM_CopyScreen(benchmark::State& state) {
    static uint8_t from[bw::SCREEN_HEIGHT][bw::SCREEN_WIDTH];
    static uint8_t to[bw::SCREEN_HEIGHT][bw::SCREEN_WIDTH];
    std::memset(from, 2, sizeof from);
    for (auto _ : state) {
        std::memcpy(to, from, sizeof to);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
