// Where the 640 x 350 picture stands in the window: a 4:3 rectangle, centred,
// black around it, and the mapping between window points and surface pixels.
// Plain arithmetic, no SDL: shared by every backend that shows the picture,
// and checked on its own.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/platform.h"

namespace bw {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle that fits in an output of w x h pixels, centred.
inline Rect pictureRect(int outW, int outH) {
    Rect r;
    if (outW <= 0 || outH <= 0) return r;
    if (static_cast<int64_t>(outW) * 3 > static_cast<int64_t>(outH) * 4) {
        r.h = outH;
        r.w = static_cast<int>(static_cast<int64_t>(outH) * 4 / 3);
    } else {
        r.w = outW;
        r.h = static_cast<int>(static_cast<int64_t>(outW) * 3 / 4);
    }
    r.x = (outW - r.w) / 2;
    r.y = (outH - r.h) / 2;
    return r;
}

// The window size to open on a desktop whose usable area is usableW x usableH:
// the largest 4:3 size within about 90% of it, at least 640 x 480 where the
// desktop is that large.
inline void initialWindowSize(int usableW, int usableH, int& w, int& h) {
    int maxW = usableW * 9 / 10, maxH = usableH * 9 / 10;
    int units = std::min(maxW / 4, maxH / 3);  // w = 4 units, h = 3 units
    w = 4 * units;
    h = 3 * units;
    if ((w < 640 || h < 480) && usableW >= 640 && usableH >= 480) {
        w = 640;
        h = 480;
    }
    if (w < 320 || h < 240) {  // a tiny or unknown desktop: a modest window anyway
        w = 640;
        h = 480;
    }
}

// The surface pixel under an output point (may lie outside 0..639, 0..349
// when the point is beside the picture).
inline void outputToSurface(const Rect& r, double ox, double oy, int& sx, int& sy) {
    if (r.w <= 0 || r.h <= 0) {
        sx = sy = 0;
        return;
    }
    double fx = std::floor((ox - r.x) * SCREEN_WIDTH / r.w);
    double fy = std::floor((oy - r.y) * SCREEN_HEIGHT / r.h);
    sx = static_cast<int>(std::clamp(fx, -32768.0, 32767.0));
    sy = static_cast<int>(std::clamp(fy, -32768.0, 32767.0));
}

// The output point at the centre of a surface pixel.
inline void surfaceToOutput(const Rect& r, int sx, int sy, double& ox, double& oy) {
    ox = r.x + (sx + 0.5) * r.w / SCREEN_WIDTH;
    oy = r.y + (sy + 0.5) * r.h / SCREEN_HEIGHT;
}

// Integer nearest-neighbour factors for the intermediate picture: the
// smallest whole multiples of 640 x 350 that cover the picture rectangle,
// within the renderer's largest texture.
inline void upscaleFactors(const Rect& r, int maxTexture, int& fx, int& fy) {
    fx = std::max(1, (r.w + SCREEN_WIDTH - 1) / SCREEN_WIDTH);
    fy = std::max(1, (r.h + SCREEN_HEIGHT - 1) / SCREEN_HEIGHT);
    if (maxTexture > 0) {
        fx = std::max(1, std::min(fx, maxTexture / SCREEN_WIDTH));
        fy = std::max(1, std::min(fy, maxTexture / SCREEN_HEIGHT));
    }
}

}  // namespace bw
