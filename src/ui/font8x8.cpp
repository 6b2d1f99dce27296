// Empty glyphs until the font is drawn.
#include "ui/font8x8.h"

namespace bw {

const uint8_t FONT8X8[128][8] = {};

}  // namespace bw
