// The screen as a PNG: 640 x 350, the sixteen EGA colours as a palette.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bw::sim {

// Encodes width x height colour indices (0..15, row by row) as a 4-bit
// paletted PNG in memory. The bytes depend only on the pixels.
std::vector<uint8_t> encodePng(const uint8_t* indices, int width, int height);
// Writes bytes to a file; false (with `error` set) when it cannot.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
bool writeFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace bw::sim
