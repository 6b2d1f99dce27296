// What changed in the picture since it was last shown: a few rectangles of
// surface pixels, so that the page redraws only those parts (a burning map
// changes a few rows at a time; a page without a graphics processor scales
// every pixel it is asked to). Plain C++, no browser.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/letterbox.h"

namespace bw::web {

// Changed rows closer than this are taken into one rectangle.
constexpr int DAMAGE_MERGE_ROWS = 8;

// Compares now with shown, row by row (width x height pixels each), copies
// the changed rows into shown, and writes up to maxRects rectangles that
// cover every changed pixel into out; returns how many. Rectangles are
// bands of rows, top to bottom, each as wide as its changes; when there are
// more bands than maxRects the last one takes in the rest.
inline int changedRects(const uint32_t* now, uint32_t* shown, int width, int height, Rect* out, int maxRects) {
    int count = 0;
    int bottom = -1;  // last row of out[count - 1]
    for (int y = 0; y < height; ++y) {
        const uint32_t* a = now + static_cast<size_t>(y) * width;
        uint32_t* b = shown + static_cast<size_t>(y) * width;
        if (std::memcmp(a, b, sizeof(uint32_t) * static_cast<size_t>(width)) == 0) continue;
        int x0 = 0, x1 = width - 1;
        while (a[x0] == b[x0]) ++x0;
        while (a[x1] == b[x1]) --x1;
        std::memcpy(b, a, sizeof(uint32_t) * static_cast<size_t>(width));
        bool join = count > 0 && (y - bottom <= DAMAGE_MERGE_ROWS || count == maxRects);
        if (!join) {
            out[count++] = Rect{x0, y, x1 - x0 + 1, 1};
        } else {
            Rect& r = out[count - 1];
            int left = r.x < x0 ? r.x : x0;
            int right = r.x + r.w - 1 > x1 ? r.x + r.w - 1 : x1;
            r.x = left;
            r.w = right - left + 1;
            r.h = y - r.y + 1;
        }
        bottom = y;
    }
    return count;
}

}  // namespace bw::web
