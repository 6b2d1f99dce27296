// The window's icon (_NET_WM_ICON under X11): the installed icon's picture,
// drawn with the title screen's art by burnwatch-icon at build time.
#pragma once
#include <cstdint>

namespace bw {

constexpr int WINDOW_ICON_SIZE = 64;
// WINDOW_ICON_SIZE x WINDOW_ICON_SIZE pixels, R, G, B, A bytes, rows from the top.
extern const uint8_t WINDOW_ICON_RGBA[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4];

}  // namespace bw
