// The tools' PNG pictures, encoded in memory: the bytes depend only on the
// pixels, so the same pixels always give the same file.
#pragma once
#include <cstdint>
#include <vector>

namespace bw {

// width x height colour indices (0..15, row by row) as a palette PNG of the
// sixteen game colours, 4 or 8 bits a pixel. Empty if it cannot be encoded.
std::vector<uint8_t> encodeIndexedPng(const uint8_t* indices, int width, int height, int bitsPerPixel);

// width x height 0xRRGGBB colours (row by row) as an 8-bit RGB PNG.
std::vector<uint8_t> encodeRgbPng(const uint32_t* colours, int width, int height);

}  // namespace bw
