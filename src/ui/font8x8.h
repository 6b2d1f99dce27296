// The default 8 x 8 bitmap font: one glyph of eight rows per character code,
// bit 7 of a row is the leftmost column.
#pragma once
#include <cstdint>

namespace bw {

extern const uint8_t FONT8X8[128][8];

}  // namespace bw
