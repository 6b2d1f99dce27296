// The picture as the page's canvas shows it, made here rather than by the
// browser's own image scaling (which differs from browser to browser, blurs
// when it enlarges, and can be redrawn in parts only approximately): the
// 640 x 350 picture enlarged by whole numbers, nearest neighbour, then fitted
// to its 4:3 place with one bilinear step, black around. Any part can be
// drawn again alone, pixel for pixel as a whole drawing makes it. Plain C++,
// no browser, so that it can be checked on its own.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/letterbox.h"

namespace bw::web {

class PictureScaler {
public:
    // A canvas of width x height pixels; the picture's place and the
    // sampling of each canvas column and row follow from it.
    void layout(int width, int height, int maxUpscaleSize);

    // frame: SCREEN_WIDTH x SCREEN_HEIGHT pixels of four 8-bit channels
    // (any order: each channel is scaled alike). The whole canvas.
    void renderAll(const uint32_t* frame);
    // Only the canvas pixels that the surface rectangle r reaches; returns
    // them as a canvas rectangle (empty when r is).
    Rect renderPart(const uint32_t* frame, const Rect& r);

    int width() const { return width_; }
    int height() const { return height_; }
    const Rect& picture() const { return picture_; }
    const uint32_t* pixels() const { return pixels_.data(); }

private:
    // Where a canvas column (or row) of the picture samples the enlarged
    // picture: two surface columns and the weight of the second, 0..256.
    struct Tap {
        int16_t a, b;
        uint16_t weight;
    };
    void renderRows(const uint32_t* frame, int x0, int x1, int y0, int y1);

    int width_ = 0, height_ = 0;
    Rect picture_;
    std::vector<Tap> columns_, rows_;  // one per canvas column / row of the picture
    std::vector<uint32_t> pixels_;
};

}  // namespace bw::web
