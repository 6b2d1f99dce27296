// What each colour means to the rules that read pixels back.
#pragma once
#include <cstdint>

#include "ui/colours.h"

namespace bw {

// Pixels a crew may be sent to (and over which a crew's rubber band shows).
constexpr bool isDestinationColour(uint8_t c) {
    return c == GREEN || c == LIGHTGRAY || c == DARKGRAY || c == LIGHTGREEN;
}
// Pixels on which a fire may be started by hand or at random.
constexpr bool isStartFireColour(uint8_t c) { return c == GREEN || c == LIGHTGREEN; }
// Road for the crews: WHITE road, and BLACK (burnt road, or a line laid over it).
constexpr bool isRoadColour(uint8_t c) { return c == WHITE || c == BLACK; }
// Water stops a crew.
constexpr uint8_t STOP_COLOUR = BLUE;
constexpr uint8_t FIRE_LINE_COLOUR = LIGHTGRAY;
constexpr uint8_t BORATE_COLOUR = LIGHTMAGENTA;
// The centre pixel of a crew's and a parked air unit's sprite.
constexpr uint8_t UNIT_MARK_COLOUR = CYAN;

}  // namespace bw
