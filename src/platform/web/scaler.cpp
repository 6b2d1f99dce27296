#include "platform/web/scaler.h"

#include <algorithm>
#include <cmath>

namespace bw::web {

namespace {

// The taps of n output pixels over a picture of `source` pixels enlarged
// `factor` times and fitted to n: bilinear on the enlarged picture, whose
// pixels are whole blocks of one surface pixel each.
template <class Tap>
void sampling(std::vector<Tap>& taps, int n, int source, int factor) {
    taps.resize(static_cast<size_t>(std::max(n, 0)));
    const int enlarged = source * factor;
    const double step = static_cast<double>(enlarged) / n;
    for (int i = 0; i < n; ++i) {
        double u = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(enlarged - 1));
        int u0 = static_cast<int>(std::floor(u));
        int u1 = std::min(u0 + 1, enlarged - 1);
        Tap& t = taps[static_cast<size_t>(i)];
        t.a = static_cast<int16_t>(u0 / factor);
        t.b = static_cast<int16_t>(u1 / factor);
        t.weight = t.a == t.b ? 0 : static_cast<uint16_t>(std::lround((u - u0) * 256));
    }
}

// Each 8-bit channel of p and q mixed, q weighing w of 256.
inline uint32_t mix(uint32_t p, uint32_t q, uint32_t w) {
    if (w == 0) return p;
    uint32_t v = 256 - w;
    uint32_t rb = (((p & 0x00FF00FFu) * v + (q & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((((p >> 8) & 0x00FF00FFu) * v + ((q >> 8) & 0x00FF00FFu) * w + 0x00800080u)) & 0xFF00FF00u;
    return rb | ag;
}

}  // namespace

void PictureScaler::layout(int width, int height, int maxUpscaleSize) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    picture_ = pictureRect(width_, height_);
    int fx = 1, fy = 1;
    upscaleFactors(picture_, maxUpscaleSize, fx, fy);
    sampling(columns_, picture_.w, SCREEN_WIDTH, fx);
    sampling(rows_, picture_.h, SCREEN_HEIGHT, fy);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
}

void PictureScaler::renderRows(const uint32_t* frame, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
        const Tap& ty = rows_[static_cast<size_t>(y - picture_.y)];
        const uint32_t* ra = frame + static_cast<size_t>(ty.a) * SCREEN_WIDTH;
        const uint32_t* rb = frame + static_cast<size_t>(ty.b) * SCREEN_WIDTH;
        uint32_t* out = pixels_.data() + static_cast<size_t>(y) * width_;
        for (int x = x0; x <= x1; ++x) {
            const Tap& tx = columns_[static_cast<size_t>(x - picture_.x)];
            uint32_t top = mix(ra[tx.a], ra[tx.b], tx.weight);
            out[x] = ty.weight == 0 ? top : mix(top, mix(rb[tx.a], rb[tx.b], tx.weight), ty.weight);
        }
    }
}

void PictureScaler::renderAll(const uint32_t* frame) {
    std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u);  // opaque black around the picture
    if (picture_.w <= 0 || picture_.h <= 0) return;
    renderRows(frame, picture_.x, picture_.x + picture_.w - 1, picture_.y, picture_.y + picture_.h - 1);
}

Rect PictureScaler::renderPart(const uint32_t* frame, const Rect& r) {
    if (r.w <= 0 || r.h <= 0 || picture_.w <= 0 || picture_.h <= 0) return Rect{};
    // The canvas columns and rows whose taps reach into r (taps only grow
    // along a row or column).
    auto reach = [](const std::vector<Tap>& taps, int first, int last, int& from, int& to) {
        from = -1;
        to = -1;
        for (size_t i = 0; i < taps.size(); ++i) {
            if (taps[i].b < first || taps[i].a > last) continue;
            if (from < 0) from = static_cast<int>(i);
            to = static_cast<int>(i);
        }
    };
    int cx0, cx1, cy0, cy1;
    reach(columns_, r.x, r.x + r.w - 1, cx0, cx1);
    reach(rows_, r.y, r.y + r.h - 1, cy0, cy1);
    if (cx0 < 0 || cy0 < 0) return Rect{};
    renderRows(frame, picture_.x + cx0, picture_.x + cx1, picture_.y + cy0, picture_.y + cy1);
    return Rect{picture_.x + cx0, picture_.y + cy0, cx1 - cx0 + 1, cy1 - cy0 + 1};
}

}  // namespace bw::web
