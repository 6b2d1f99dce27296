// The fire point table: the record of burning pixels (its operations and the
// simulation clock are the fire's, in fire/fire_table.h).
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

// Words of the occupancy bits: bit k of activeBits stands for slot k + 1.
constexpr int FIRE_BIT_WORDS = MAX_FIRE_POINTS / 64;  // 125

struct FirePointTable {
    FirePoint slot[MAX_FIRE_POINTS + 1];            // index 1..8000
    uint8_t burnOutColour[MAX_FIRE_POINTS + 1] = {};  // index 1..8000
    int32_t activeCount = 0;                        // slots whose row is not FREE_SLOT
    // Occupancy index kept beside the rows by the fire table operations (the
    // only writers of row), so that the lowest free slot and the next active
    // slot are found with a few bit scans instead of walking 8000 slots.
    uint64_t activeBits[FIRE_BIT_WORDS] = {};  // set: the slot is active
    uint64_t nonEmptyWords[2] = {};            // set: the activeBits word has an active slot
    uint64_t fullWords[2] = {};                // set: the activeBits word has no free slot
};

}  // namespace bw
