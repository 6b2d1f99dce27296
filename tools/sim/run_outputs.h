// What a scenario run and a demo replay both make of the game they follow:
// the screen as a palette PNG, and the CSV text kept or handed on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/png_encode.h"
#include "ui/surface.h"

namespace bw::sim {

// Half a byte a pixel: the screen's 16 colour indices.
inline std::vector<uint8_t> screenPng(const Surface& sf) {
    constexpr int PNG_BITS = 4;
    return encodeIndexedPng(sf.pixels(), SCREEN_WIDTH, SCREEN_HEIGHT, PNG_BITS);
}

// CSV text added to `kept`, or handed to `onCsv` when one is set. False when
// onCsv could not write it: the run or replay stops at once.
inline bool writeCsv(bool wantCsv, const std::function<bool(const std::string&)>& onCsv, std::string& kept,
                     const std::string& text) {
    if (!wantCsv) return true;
    if (!onCsv) {
        kept += text;
        return true;
    }
    return onCsv(text);
}

}  // namespace bw::sim
