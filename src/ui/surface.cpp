#include "ui/surface.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "ui/font8x8.h"

namespace bw {

Surface::Surface() {
    std::memset(view_, 0, sizeof view_);
    std::memset(over_.px, 0, sizeof over_.px);
}

// The overlay's pixels are copied only where one of the two planes has a
// line in it: an empty plane is all 0.
OverlayPlane& OverlayPlane::operator=(const OverlayPlane& other) {
    if (this != &other && (count != 0 || other.count != 0)) std::memcpy(px, other.px, sizeof px);
    count = other.count;
    return *this;
}

void Surface::copyWorldRows(int y0, int rows, uint8_t* out) const {
    const size_t n = static_cast<size_t>(rows) * SCREEN_WIDTH;
    std::memcpy(out, &view_[y0][0], n);
    if (over_.count == 0) return;
    const uint8_t* over = &over_.px[y0][0];
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(out[i] ^ over[i]);
}

bool Surface::worldRowsEqual(int y0, int rows, const uint8_t* rowsToMatch) const {
    const size_t n = static_cast<size_t>(rows) * SCREEN_WIDTH;
    if (over_.count == 0) return std::memcmp(&view_[y0][0], rowsToMatch, n) == 0;
    const uint8_t* shown = &view_[y0][0];
    const uint8_t* over = &over_.px[y0][0];
    for (size_t i = 0; i < n; ++i)
        if (static_cast<uint8_t>(shown[i] ^ over[i]) != rowsToMatch[i]) return false;
    return true;
}

void Surface::setcolor(int colour) { colour_ = static_cast<uint8_t>(colour & 15); }

void Surface::setfillstyle(int /*pattern*/, int colour) {
    fillColour_ = static_cast<uint8_t>(colour & 15);
}

void Surface::setlinestyle(int /*style*/, unsigned /*pattern*/, int thickness) {
    thickness_ = thickness == THICK_WIDTH ? THICK_WIDTH : NORM_WIDTH;
}

void Surface::setwritemode(int mode) { writeMode_ = mode == XOR_PUT ? XOR_PUT : COPY_PUT; }

void Surface::setbkcolor(int colour) { bkColour_ = static_cast<uint8_t>(colour & 15); }

void Surface::cleardevice() {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) hspan(0, SCREEN_WIDTH - 1, y, bkColour_);
    ++version_;
}

uint8_t Surface::viewpixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return BLUE;
    return view_[y][x];
}

// The same pixels as a thin line of the world, each touched once, so that a
// second identical call restores the overlay.
void Surface::overlayline(int x1, int y1, int x2, int y2, int colour) {
    const uint8_t c = static_cast<uint8_t>(colour & 15);
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x1 >= 0 && y1 >= 0 && x1 < SCREEN_WIDTH && y1 < SCREEN_HEIGHT) {
            uint8_t& o = over_.px[y1][x1];
            const bool wasSet = o != 0;
            o = static_cast<uint8_t>(o ^ c);
            over_.count += (o != 0) - wasSet;
            // The world under it stands: the shown pixel changes by the same.
            view_[y1][x1] = static_cast<uint8_t>(view_[y1][x1] ^ c);
        }
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
    ++version_;
}

// Bresenham from (x1, y1) to (x2, y2); every pixel of the line is touched once.
void Surface::thinLine(int x1, int y1, int x2, int y2, uint8_t colour, bool xorMode) {
    // A row or a column takes the same pixels as the general walk below, each
    // once: a row without XOR is one span of the world.
    if (y1 == y2 && !xorMode) {
        hspan(std::min(x1, x2), std::max(x1, x2), y1, colour);
        return;
    }
    if (x1 == x2 || y1 == y2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) plot(x, y, colour, xorMode);
        return;
    }
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, colour, xorMode);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// A thick line is three thin lines side by side, centred on the path: rows
// above and below a mostly horizontal line, columns left and right of a
// mostly vertical one.
void Surface::styledLine(int x1, int y1, int x2, int y2, bool xorMode) {
    if (thickness_ == THICK_WIDTH) {
        bool horizontal = std::abs(x2 - x1) >= std::abs(y2 - y1);
        for (int o = -1; o <= 1; ++o) {
            if (horizontal)
                thinLine(x1, y1 + o, x2, y2 + o, colour_, xorMode);
            else
                thinLine(x1 + o, y1, x2 + o, y2, colour_, xorMode);
        }
    } else {
        thinLine(x1, y1, x2, y2, colour_, xorMode);
    }
}

void Surface::line(int x1, int y1, int x2, int y2) {
    styledLine(x1, y1, x2, y2, writeMode_ == XOR_PUT);
    ++version_;
}

void Surface::rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    bool xorMode = writeMode_ == XOR_PUT;
    if (thickness_ == THICK_WIDTH) {
        styledLine(x1, y1, x2, y1, xorMode);
        styledLine(x2, y1, x2, y2, xorMode);
        styledLine(x1, y2, x2, y2, xorMode);
        styledLine(x1, y1, x1, y2, xorMode);
    } else {
        // Each outline pixel exactly once, so that XOR twice restores it.
        for (int x = x1; x <= x2; ++x) {
            plot(x, y1, colour_, xorMode);
            if (y2 != y1) plot(x, y2, colour_, xorMode);
        }
        for (int y = y1 + 1; y < y2; ++y) {
            plot(x1, y, colour_, xorMode);
            if (x2 != x1) plot(x2, y, colour_, xorMode);
        }
    }
    ++version_;
}

void Surface::hspan(int x1, int x2, int y, uint8_t colour) {
    if (y < 0 || y >= SCREEN_HEIGHT) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, SCREEN_WIDTH - 1);
    if (x1 > x2) return;
    if (over_.count == 0) {
        std::memset(&view_[y][x1], colour, static_cast<size_t>(x2 - x1 + 1));
        return;
    }
    for (int x = x1; x <= x2; ++x) view_[y][x] = static_cast<uint8_t>(colour ^ over_.px[y][x]);
}

void Surface::bar(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int y = std::max(y1, 0); y <= std::min(y2, SCREEN_HEIGHT - 1); ++y) hspan(x1, x2, y, fillColour_);
    ++version_;
}

void Surface::bar3d(int x1, int y1, int x2, int y2, int /*depth*/, bool /*top*/) {
    bar(x1, y1, x2, y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    styledLine(x1, y1, x2, y1, false);
    styledLine(x2, y1, x2, y2, false);
    styledLine(x1, y2, x2, y2, false);
    styledLine(x1, y1, x1, y2, false);
    ++version_;
}

// Scan-line fill sampled at pixel rows (half-open in y, so shared vertices are
// counted once), spans from the first to the last pixel centre inside; then the
// closed outline in the current colour.
void Surface::fillpoly(int numPoints, const int* xy) {
    if (numPoints < 2) return;
    int minY = xy[1], maxY = xy[1];
    for (int i = 1; i < numPoints; ++i) {
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    minY = std::max(minY, 0);
    maxY = std::min(maxY, SCREEN_HEIGHT - 1);
    constexpr int MAX_CROSSINGS = 64;
    double crossings[MAX_CROSSINGS];
    for (int y = minY; y <= maxY; ++y) {
        int count = 0;
        for (int i = 0; i < numPoints && count < MAX_CROSSINGS; ++i) {
            int j = (i + 1) % numPoints;
            int xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            if (yi == yj) continue;
            if ((yi <= y && y < yj) || (yj <= y && y < yi))
                crossings[count++] = xi + static_cast<double>(y - yi) * (xj - xi) / (yj - yi);
        }
        std::sort(crossings, crossings + count);
        for (int k = 0; k + 1 < count; k += 2) {
            int a = static_cast<int>(std::ceil(crossings[k] - 1e-9));
            int b = static_cast<int>(std::floor(crossings[k + 1] + 1e-9));
            hspan(a, b, y, fillColour_);
        }
    }
    for (int i = 0; i < numPoints; ++i) {
        int j = (i + 1) % numPoints;
        styledLine(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], false);
    }
    ++version_;
}

void Surface::fillpoly(std::initializer_list<int> xy) {
    fillpoly(static_cast<int>(xy.size() / 2), xy.begin());
}

// The ellipse is the set of pixels within the radii; its outline is the set's
// pixels that have a neighbour outside it.
// Each row of the ellipse is one run of pixels, -w .. w about the centre
// (w: its half-width, -1 for a row outside); a pixel is on the edge where
// one of its four neighbours lies outside: at its row's ends, or beyond the
// half-width of the row above or below.
void Surface::fillellipse(int cx, int cy, int rx, int ry) {
    if (rx < 0 || ry < 0) return;
    if (rx == 0 || ry == 0) {
        plot(cx, cy, colour_, false);  // the centre alone, all edge
        ++version_;
        return;
    }
    const long long rx2 = static_cast<long long>(rx) * rx, ry2 = static_cast<long long>(ry) * ry;
    auto halfWidth = [&](int dy) {
        if (dy < -ry || dy > ry) return -1;
        const long long room = rx2 * ry2 - static_cast<long long>(dy) * dy * rx2;
        int w = rx;
        while (static_cast<long long>(w) * w * ry2 > room) --w;
        return w;
    };
    int above = -1, here = halfWidth(-ry);
    for (int dy = -ry; dy <= ry; ++dy) {
        const int below = halfWidth(dy + 1);
        for (int dx = -here; dx <= here; ++dx) {
            const int ax = dx < 0 ? -dx : dx;
            const bool edge = ax == here || ax > above || ax > below;
            plot(cx + dx, cy + dy, edge ? colour_ : fillColour_, false);
        }
        above = here;
        here = below;
    }
    ++version_;
}

namespace {
// For each glyph row's bits (leftmost pixel in the top bit), the bytes of an
// eight-pixel row in memory that the set pixels take, 0xFF each.
constexpr auto GLYPH_ROW_BYTES = [] {
    std::array<uint64_t, 256> m{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (int col = 0; col < 8; ++col)
            if (bits & (0x80u >> col)) m[bits] |= uint64_t{0xFF} << (8 * col);
    return m;
}();
}  // namespace

void Surface::outtextxy(int x, int y, const char* text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        const uint8_t* glyph = FONT8X8[static_cast<unsigned char>(text[i]) & 127];
        const int gx = x + 8 * i;
        const bool across = gx >= 0 && gx + 7 < SCREEN_WIDTH;  // the glyph's columns all on the screen
        for (int row = 0; row < 8; ++row) {
            unsigned bits = glyph[row];
            const int gy = y + row;
            if (bits == 0 || gy < 0 || gy >= SCREEN_HEIGHT) continue;
            if (!across) {
                for (int col = 0; col < 8; ++col)
                    if (bits & (0x80u >> col)) plot(gx + col, gy, colour_, false);
                continue;
            }
            // Only the glyph's set pixels, straight into the row: its eight
            // bytes at once, the set pixels' bytes taken from the colour.
            uint8_t* view = &view_[gy][gx];
            const uint8_t* over = &over_.px[gy][gx];
            if constexpr (std::endian::native == std::endian::little) {
                const uint64_t mask = GLYPH_ROW_BYTES[bits];
                uint64_t shown = colour_ * 0x0101010101010101ull;
                if (over_.count != 0) {
                    uint64_t o;
                    std::memcpy(&o, over, 8);
                    shown ^= o;
                }
                uint64_t v;
                std::memcpy(&v, view, 8);
                v = (v & ~mask) | (shown & mask);
                std::memcpy(view, &v, 8);
            } else {
                while (bits != 0) {
                    const int col = std::countl_zero(static_cast<uint8_t>(bits));
                    bits &= ~(0x80u >> col);
                    view[col] = over_.count == 0 ? colour_ : static_cast<uint8_t>(colour_ ^ over[col]);
                }
            }
        }
    }
    ++version_;
}

unsigned Surface::imagesize(int x1, int y1, int x2, int y2) const {
    return static_cast<unsigned>(4 + (std::abs(x2 - x1) + 1) * (std::abs(y2 - y1) + 1));
}

void Surface::getimage(int x1, int y1, int x2, int y2, Image& image) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    image.width = static_cast<int16_t>(std::min(x2 - x1 + 1, IMAGE_MAX_WIDTH));
    image.height = static_cast<int16_t>(std::min(y2 - y1 + 1, IMAGE_MAX_HEIGHT));
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c) image.px[r][c] = getpixel(x1 + c, y1 + r);
}

void Surface::putimage(int x, int y, const Image& image) {
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c) plot(x + c, y + r, image.px[r][c], false);
    ++version_;
}

}  // namespace bw
