// The sixteen colours the surface's indices stand for: the standard EGA
// palette as 0xRRGGBB, indexed by colour (ui/colours.h names them). Every
// picture made of the surface (the window, the browser, the tools' PNGs)
// turns indices into colours through this one table.
#pragma once
#include <cstdint>

namespace bw {

constexpr uint32_t EGA_PALETTE[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace bw
