// Showing the 640 x 350 indices in a window's own 32-bit pixels: keeps a
// copy of what is shown, finds the rows and columns that changed (the arrow
// pointer's old and new places included), converts and scales only those,
// and names the window rectangles to send. No SDL: any backend that owns a
// pixel buffer uses it (the window's surface, the page's canvas at the
// display's own pixels).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/letterbox.h"
#include "platform/platform.h"
#include "platform/scaler.h"
#include "platform/frame_convert.h"

namespace bw {

struct PointerLook {
    int16_t x = 0, y = 0;
    bool visible = false;
    bool operator==(const PointerLook& o) const { return x == o.x && y == o.y && visible == o.visible; }
};

class SurfacePresenter {
public:
    // Changed rows gathered into at most this many rectangles per frame.
    static constexpr int MAX_BANDS = 24;
    static constexpr int MAX_RECTS = MAX_BANDS + 2;

    SurfacePresenter() : converted_(SCREEN_WIDTH * SCREEN_HEIGHT, 0), shown_(SCREEN_WIDTH * SCREEN_HEIGHT, 0) {}

    // A window of outW x outH pixels; lut holds the 16 colours, black and
    // white the arrow's (black also the border's), all in the window's pixel
    // format. maxUpscale, when above 0, bounds the whole-number enlargement
    // before the smooth fit, as a renderer's largest texture would. The next
    // present redraws everything.
    void configure(int outW, int outH, const uint32_t lut[16], uint32_t black, uint32_t white, int maxUpscale = 0) {
        outW_ = outW;
        outH_ = outH;
        std::copy(lut, lut + 16, lut_);
        black_ = black;
        white_ = white;
        picture_ = pictureRect(outW, outH);
        int fx = 1, fy = 1;
        upscaleFactors(picture_, maxUpscale, fx, fy);
        scaler_.configure(picture_, fx, fy);
        full_ = true;
    }
    void redrawAll() { full_ = true; }
    const Rect& picture() const { return picture_; }

    // Brings pixels (rows of pitch pixels, the window's size) up to date with
    // indices and the pointer; writes the window rectangles that changed
    // into rects and returns how many (0: nothing changed).
    int present(const uint8_t* indices, PointerLook pointer, uint32_t* pixels, int pitch, Rect* rects) {
        int count = 0;
        if (full_) {
            std::memcpy(shown_.data(), indices, shown_.size());
            convertRect(indices, converted_.data(), SCREEN_WIDTH, lut_, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
            if (pointer.visible)
                drawArrow(converted_.data(), SCREEN_WIDTH, pointer.x, pointer.y, black_, white_, 0, 0,
                          SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
            for (int y = 0; y < outH_; ++y) std::fill_n(pixels + static_cast<int64_t>(y) * pitch, outW_, black_);
            scaler_.scale(converted_.data(), pixels, pitch, picture_);
            rects[count++] = {0, 0, outW_, outH_};
            full_ = false;
            shownPointer_ = pointer;
            return count;
        }
        ChangedBand bands[MAX_BANDS + 2];
        int n = findChangedBands(indices, shown_.data(), bands, MAX_BANDS);
        if (!(pointer == shownPointer_) && (pointer.visible || shownPointer_.visible)) {
            if (shownPointer_.visible) bands[n++] = arrowBox(shownPointer_);
            if (pointer.visible) bands[n++] = arrowBox(pointer);
        }
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            ChangedBand b = bands[i];
            b.x0 = std::max(b.x0, 0);
            b.y0 = std::max(b.y0, 0);
            b.x1 = std::min(b.x1, SCREEN_WIDTH - 1);
            b.y1 = std::min(b.y1, SCREEN_HEIGHT - 1);
            if (b.x0 > b.x1 || b.y0 > b.y1) continue;
            for (int y = b.y0; y <= b.y1; ++y)
                std::memcpy(&shown_[static_cast<size_t>(y) * SCREEN_WIDTH + b.x0], indices + y * SCREEN_WIDTH + b.x0,
                            static_cast<size_t>(b.x1 - b.x0 + 1));
            convertRect(indices, converted_.data(), SCREEN_WIDTH, lut_, b.x0, b.y0, b.x1, b.y1);
            bands[kept++] = b;
        }
        // The arrow lies over whatever was converted again.
        if (pointer.visible && kept > 0)
            drawArrow(converted_.data(), SCREEN_WIDTH, pointer.x, pointer.y, black_, white_, 0, 0, SCREEN_WIDTH - 1,
                      SCREEN_HEIGHT - 1);
        for (int i = 0; i < kept; ++i) {
            Rect r = scaler_.affected(bands[i].x0, bands[i].y0, bands[i].x1, bands[i].y1);
            if (r.w <= 0 || r.h <= 0) continue;
            scaler_.scale(converted_.data(), pixels, pitch, r);
            rects[count++] = r;
        }
        shownPointer_ = pointer;
        return count;
    }

private:
    static ChangedBand arrowBox(PointerLook p) {
        return {p.x, p.y, p.x + ARROW_WIDTH - 1, p.y + ARROW_HEIGHT - 1};
    }

    int outW_ = 0, outH_ = 0;
    uint32_t lut_[16] = {};
    uint32_t black_ = 0, white_ = 0;
    Rect picture_;
    Scaler scaler_;
    std::vector<uint32_t> converted_;  // 640 x 350 in the window's format, arrow included
    std::vector<uint8_t> shown_;       // the indices that converted_ shows
    PointerLook shownPointer_;
    bool full_ = true;
};

}  // namespace bw
