// Our own presentation scaler, for backends that draw the window's pixels
// themselves: the 640 x 350 picture (already turned into 32-bit pixels)
// enlarged by whole multiples with nearest neighbour, then fitted smoothly
// (bilinear) to the 4:3 picture rectangle, in one pass that never builds the
// enlarged picture. Only the window pixels that changed source pixels reach
// are redrawn. No SDL and no allocation per frame: the tables are built when
// the picture's size changes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/letterbox.h"
#include "platform/platform.h"

namespace bw {

// Bilinear weights are in 1/256.
constexpr int SCALE_WEIGHT_ONE = 256;

// One axis of the fit: output pixel i (0 .. outSize-1, from the picture's
// edge) blends source pixels a[i] and b[i] with b's weight w[i]. Sampling
// follows a texture's linear filter: the output pixel's centre is mapped
// into the enlarged picture, where the two nearest enlarged pixels are
// blended, clamped at the edges; an enlarged pixel is a source pixel
// repeated factor times.
struct ScaleAxis {
    std::vector<uint16_t> a, b, w;
    // Source pixel s is read by output pixels first[s] .. last[s].
    std::vector<int> first, last;

    void build(int outSize, int srcSize, int factor) {
        a.assign(static_cast<size_t>(std::max(outSize, 0)), 0);
        b.assign(a.size(), 0);
        w.assign(a.size(), 0);
        first.assign(static_cast<size_t>(srcSize), outSize);
        last.assign(static_cast<size_t>(srcSize), -1);
        if (outSize <= 0 || srcSize <= 0) return;
        const int64_t enlarged = static_cast<int64_t>(srcSize) * factor;
        for (int i = 0; i < outSize; ++i) {
            // Centre of output pixel i in enlarged pixels, less half a pixel,
            // in 1/256 rounded to nearest: ((i + 0.5) * enlarged / outSize - 0.5) * 256.
            int64_t pos = ((2 * i + 1) * enlarged * SCALE_WEIGHT_ONE + outSize) / (2 * static_cast<int64_t>(outSize)) -
                          SCALE_WEIGHT_ONE / 2;
            int64_t e0 = pos >= 0 ? pos / SCALE_WEIGHT_ONE : -1;
            int frac = static_cast<int>(pos - e0 * SCALE_WEIGHT_ONE);
            int64_t e1 = e0 + 1;
            e0 = std::clamp<int64_t>(e0, 0, enlarged - 1);
            e1 = std::clamp<int64_t>(e1, 0, enlarged - 1);
            int s0 = static_cast<int>(e0 / factor), s1 = static_cast<int>(e1 / factor);
            if (s0 == s1) frac = 0;
            a[i] = static_cast<uint16_t>(s0);
            b[i] = static_cast<uint16_t>(s1);
            w[i] = static_cast<uint16_t>(frac);
            first[s0] = std::min(first[s0], i);
            last[s0] = std::max(last[s0], i);
            if (frac != 0) {
                first[s1] = std::min(first[s1], i);
                last[s1] = std::max(last[s1], i);
            }
        }
    }
};

// (p * (256 - w) + q * w) / 256 in each of the four 8-bit lanes, rounded.
inline uint32_t blendPixels(uint32_t p, uint32_t q, uint32_t w) {
    uint32_t iw = SCALE_WEIGHT_ONE - w;
    uint32_t rb = ((p & 0x00FF00FFu) * iw + (q & 0x00FF00FFu) * w + 0x00800080u) >> 8;
    uint32_t ag = (((p >> 8) & 0x00FF00FFu) * iw + ((q >> 8) & 0x00FF00FFu) * w + 0x00800080u) >> 8;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

struct Scaler {
    Rect picture;  // in output pixels
    int factorX = 1, factorY = 1;
    ScaleAxis x, y;

    void configure(const Rect& pictureRect, int fx, int fy) {
        picture = pictureRect;
        factorX = std::max(1, fx);
        factorY = std::max(1, fy);
        x.build(picture.w, SCREEN_WIDTH, factorX);
        y.build(picture.h, SCREEN_HEIGHT, factorY);
    }

    // The output pixels that read source pixels x0..x1, y0..y1 (inclusive);
    // empty (w or h 0) when the picture has no size.
    Rect affected(int x0, int y0, int x1, int y1) const {
        Rect r;
        if (picture.w <= 0 || picture.h <= 0) return r;
        x0 = std::clamp(x0, 0, SCREEN_WIDTH - 1);
        x1 = std::clamp(x1, 0, SCREEN_WIDTH - 1);
        y0 = std::clamp(y0, 0, SCREEN_HEIGHT - 1);
        y1 = std::clamp(y1, 0, SCREEN_HEIGHT - 1);
        int ox0 = picture.w, ox1 = -1, oy0 = picture.h, oy1 = -1;
        // A source pixel so small in the output that no output pixel reads
        // it still changes nothing; its neighbours' ranges bound the rest.
        for (int s = x0; s <= x1; ++s) {
            ox0 = std::min(ox0, x.first[s]);
            ox1 = std::max(ox1, x.last[s]);
        }
        for (int s = y0; s <= y1; ++s) {
            oy0 = std::min(oy0, y.first[s]);
            oy1 = std::max(oy1, y.last[s]);
        }
        if (ox1 < ox0 || oy1 < oy0) return r;
        r.x = picture.x + ox0;
        r.y = picture.y + oy0;
        r.w = ox1 - ox0 + 1;
        r.h = oy1 - oy0 + 1;
        return r;
    }

    // Draws the output pixels of r (output coordinates, clipped to the
    // picture) from src, 640 x 350 pixels in rows of SCREEN_WIDTH, into dst,
    // rows of dstPitch pixels whose first pixel is output (0, 0).
    void scale(const uint32_t* src, uint32_t* dst, int dstPitch, Rect r) const {
        int cx0 = std::max(r.x, picture.x) - picture.x, cx1 = std::min(r.x + r.w, picture.x + picture.w) - picture.x;
        int cy0 = std::max(r.y, picture.y) - picture.y, cy1 = std::min(r.y + r.h, picture.y + picture.h) - picture.y;
        if (cx0 >= cx1 || cy0 >= cy1) return;
        const uint16_t* xa = x.a.data();
        const uint16_t* xb = x.b.data();
        const uint16_t* xw = x.w.data();
        for (int oy = cy0; oy < cy1; ++oy) {
            const uint32_t* rowA = src + y.a[oy] * SCREEN_WIDTH;
            const uint32_t* rowB = src + y.b[oy] * SCREEN_WIDTH;
            uint32_t wy = y.w[oy];
            uint32_t* out = dst + static_cast<int64_t>(picture.y + oy) * dstPitch + picture.x;
            if (wy == 0) {
                for (int ox = cx0; ox < cx1; ++ox) {
                    uint32_t p = rowA[xa[ox]];
                    uint32_t wx = xw[ox];
                    out[ox] = wx == 0 ? p : blendPixels(p, rowA[xb[ox]], wx);
                }
            } else {
                for (int ox = cx0; ox < cx1; ++ox) {
                    uint32_t wx = xw[ox];
                    uint32_t p00 = rowA[xa[ox]], p10 = rowB[xa[ox]];
                    if (wx == 0) {
                        out[ox] = p00 == p10 ? p00 : blendPixels(p00, p10, wy);
                    } else {
                        uint32_t p01 = rowA[xb[ox]], p11 = rowB[xb[ox]];
                        out[ox] = blendPixels(blendPixels(p00, p01, wx), blendPixels(p10, p11, wx), wy);
                    }
                }
            }
        }
    }
};

// A band of surface rows y0..y1 in which columns x0..x1 hold every change.
struct ChangedBand {
    int x0, y0, x1, y1;
};

// Changed rows at most this many rows apart are redrawn as one band.
constexpr int CHANGED_BAND_MERGE_ROWS = 4;

// Compares the surface (now) with the copy last shown, row by row, and
// gathers the changed rows into at most maxBands bands: rows at most
// mergeGap rows apart join one band, and past maxBands the rest joins the
// last. Returns the number of bands (0: nothing changed).
inline int findChangedBands(const uint8_t* now, const uint8_t* shown, ChangedBand* bands, int maxBands,
                            int mergeGap = CHANGED_BAND_MERGE_ROWS) {
    int count = 0;
    for (int yy = 0; yy < SCREEN_HEIGHT; ++yy) {
        const uint8_t* a = now + yy * SCREEN_WIDTH;
        const uint8_t* b = shown + yy * SCREEN_WIDTH;
        if (std::memcmp(a, b, SCREEN_WIDTH) == 0) continue;
        int lo = 0, hi = SCREEN_WIDTH - 1;
        while (a[lo] == b[lo]) ++lo;
        while (a[hi] == b[hi]) --hi;
        if (count > 0 && (yy - bands[count - 1].y1 <= mergeGap || count == maxBands)) {
            ChangedBand& last = bands[count - 1];
            last.x0 = std::min(last.x0, lo);
            last.x1 = std::max(last.x1, hi);
            last.y1 = yy;
        } else {
            bands[count++] = {lo, yy, hi, yy};
        }
    }
    return count;
}

}  // namespace bw
