// The table of burning pixels.
#pragma once
#include <cstdint>

namespace bw {

constexpr int MAX_FIRE_POINTS = 8000;
constexpr int16_t FREE_SLOT = -1;

struct FirePoint {
    int16_t row = FREE_SLOT;  // y; FREE_SLOT marks a free slot
    int16_t column = 0;       // x
    int32_t ignitionTime = 0; // SimTime of ignition
};

struct FirePointTable {
    FirePoint slot[MAX_FIRE_POINTS + 1];            // index 1..8000
    uint8_t burnOutColour[MAX_FIRE_POINTS + 1] = {};  // index 1..8000
    int32_t activeCount = 0;                        // slots whose row is not FREE_SLOT
};

}  // namespace bw
