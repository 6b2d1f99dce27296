// Our presentation scaler: the same pixels as enlarging by whole multiples
// and then fitting with a texture's linear filter, done in two plain steps;
// redrawing only the affected rectangle gives the same window as redrawing
// all; the changed-row bands hold every change.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/scaler.h"

using namespace bw;

namespace {

// The generator's output is fixed by its seed, so equal seeds give equal pictures; the redraw test
// counts on this to start each change from the same pixels. Alpha is 0xFF in every pixel.
std::vector<uint32_t> samplePicture(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> src(SCREEN_WIDTH * SCREEN_HEIGHT);
    // Blocks of colour with single odd pixels: edges everywhere.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            src[y * SCREEN_WIDTH + x] = ((x / 3 + y / 2) % 5 == 0) ? 0xFF000000u | (rng() & 0xFFFFFFu)
                                                                    : 0xFF00AA00u + static_cast<uint32_t>((x / 7) % 3);
    return src;
}

// The definition in two steps: the enlarged picture built pixel by pixel,
// then each output pixel sampled at its centre with bilinear weights
// rounded to 1/256, clamped at the edges.
std::vector<uint32_t> reference(const std::vector<uint32_t>& src, const Rect& pic, int fx, int fy, int outW,
                                int outH) {
    int ew = SCREEN_WIDTH * fx, eh = SCREEN_HEIGHT * fy;
    std::vector<uint32_t> big(static_cast<size_t>(ew) * eh);
    for (int y = 0; y < eh; ++y)
        for (int x = 0; x < ew; ++x) big[static_cast<size_t>(y) * ew + x] = src[(y / fy) * SCREEN_WIDTH + x / fx];
    // Gives the two neighbouring pixels of a centre and returns the second one's weight in 256ths.
    // Centre 1.3 gives p = 0.8, w = 205, so pixels 0 and 1 with weight 205.
    auto tap = [](double centre, int size, int& i0, int& i1) {
        double p = centre - 0.5;
        // Rounding comes before the split into index and fraction, which keeps the fraction in
        // 0..255: p = 0.999 gives w = 256, hence pixel 1 with weight 0, not pixel 0 with weight
        // 256.
        int w = static_cast<int>(std::floor(p * 256 + 0.5));
        i0 = static_cast<int>(std::floor(w / 256.0));
        int frac = w - i0 * 256;
        // i1 must be taken from i0 before i0 is clamped. At the left edge i0 = -1 gives i1 = 0, so
        // both taps land on pixel 0; clamping i0 first would blend in pixel 1.
        i1 = std::clamp(i0 + 1, 0, size - 1);
        i0 = std::clamp(i0, 0, size - 1);
        return frac;
    };
    // The weights add up to 256 and the 128 rounds to nearest, so a lane cannot pass 255 and spill
    // into the next.
    auto lerp = [](uint32_t p, uint32_t q, int w) {
        uint32_t r = 0;
        for (int s = 0; s < 32; s += 8) {
            int a = (p >> s) & 0xFF, b = (q >> s) & 0xFF;
            r |= static_cast<uint32_t>((a * (256 - w) + b * w + 128) >> 8) << s;
        }
        return r;
    };
    // Pixels outside the picture keep this filler. The test fills its own buffer with the same
    // value, so a stray write by the scaler counts as a mismatch.
    std::vector<uint32_t> out(static_cast<size_t>(outW) * outH, 0xDEADBEEF);
    for (int oy = 0; oy < pic.h; ++oy)
        for (int ox = 0; ox < pic.w; ++ox) {
            int x0, x1, y0, y1;
            int wx = tap((ox + 0.5) * ew / pic.w, ew, x0, x1);
            int wy = tap((oy + 0.5) * eh / pic.h, eh, y0, y1);
            // Rows are blended first and rounded to whole bytes, then the two results are blended
            // down the column. The other order can round differently, and the test compares
            // exactly.
            uint32_t top = lerp(big[static_cast<size_t>(y0) * ew + x0], big[static_cast<size_t>(y0) * ew + x1], wx);
            uint32_t bottom = lerp(big[static_cast<size_t>(y1) * ew + x0], big[static_cast<size_t>(y1) * ew + x1], wx);
            out[static_cast<size_t>(pic.y + oy) * outW + pic.x + ox] = lerp(top, bottom, wy);
        }
    return out;
}

struct Size { int w, h; };
// Window sizes both larger and smaller than the source: 500 is narrower than its 640 columns, and
// 1280x350 stretches only one side by a whole factor.
const Size SIZES[] = {{640, 480}, {1152, 864}, {1001, 777}, {1920, 1080}, {500, 700}, {1280, 350}};

}  // namespace

TEST(Scaler, MatchesEnlargingThenFittingInTwoSteps) {
    std::vector<uint32_t> src = samplePicture(1);
    for (Size s : SIZES) {
        Rect pic = pictureRect(s.w, s.h);
        int fx = 0, fy = 0;
        upscaleFactors(pic, 0, fx, fy);
        Scaler sc;
        sc.configure(pic, fx, fy);
        std::vector<uint32_t> out(static_cast<size_t>(s.w) * s.h, 0xDEADBEEF);
        sc.scale(src.data(), out.data(), s.w, pic);
        std::vector<uint32_t> want = reference(src, pic, fx, fy, s.w, s.h);
        size_t bad = 0;
        // Mismatches are summed, so a failing size reports one count instead of a line per pixel.
        for (size_t i = 0; i < out.size(); ++i) bad += out[i] != want[i];
        EXPECT_EQ(bad, 0u) << s.w << "x" << s.h;
    }
}

TEST(Scaler, WholeMultiplesCopyEachPixelWithoutBlending) {
    std::vector<uint32_t> src = samplePicture(2);
    for (int k : {1, 2, 3}) {
        Rect pic{0, 0, SCREEN_WIDTH * k, SCREEN_HEIGHT * k};
        Scaler sc;
        sc.configure(pic, k, k);
        // The picture fills this buffer, which starts at zero. Source pixels all have alpha 0xFF,
        // so one left undrawn is counted as bad.
        std::vector<uint32_t> out(static_cast<size_t>(pic.w) * pic.h);
        sc.scale(src.data(), out.data(), pic.w, pic);
        size_t bad = 0;
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x)
                bad += out[static_cast<size_t>(y) * pic.w + x] != src[(y / k) * SCREEN_WIDTH + x / k];
        EXPECT_EQ(bad, 0u) << "factor " << k;
    }
}

// A change redrawn through affected() alone leaves the window exactly as a
// full redraw of the changed picture would.
TEST(Scaler, RedrawingTheAffectedRectangleEqualsAFullRedraw) {
    struct Change { int x0, y0, x1, y1; };
    // Corners are inclusive: two opposite corner pixels, one inner pixel, a flat strip of two
    // rows, a full-height column eight wide and a small block.
    const Change changes[] = {{0, 0, 0, 0}, {639, 349, 639, 349}, {100, 50, 100, 50}, {83, 11, 609, 12},
                              {320, 0, 327, 349}, {5, 300, 12, 310}};
    for (Size s : SIZES) {
        Rect pic = pictureRect(s.w, s.h);
        int fx = 0, fy = 0;
        upscaleFactors(pic, 0, fx, fy);
        Scaler sc;
        sc.configure(pic, fx, fy);
        for (const Change& c : changes) {
            std::vector<uint32_t> src = samplePicture(3);
            std::vector<uint32_t> partial(static_cast<size_t>(s.w) * s.h, 0);
            sc.scale(src.data(), partial.data(), s.w, pic);
            // Flipping all colour bits guarantees that each pixel in the rectangle really changes,
            // whatever its colour was.
            for (int y = c.y0; y <= c.y1; ++y)
                for (int x = c.x0; x <= c.x1; ++x) src[y * SCREEN_WIDTH + x] ^= 0x00FFFFFFu;
            // This draws over the old picture, so an affected rectangle that misses an output
            // pixel blended from a changed neighbour leaves a stale value there. One that is
            // larger than needed still passes.
            sc.scale(src.data(), partial.data(), s.w, sc.affected(c.x0, c.y0, c.x1, c.y1));
            std::vector<uint32_t> full(static_cast<size_t>(s.w) * s.h, 0);
            sc.scale(src.data(), full.data(), s.w, pic);
            EXPECT_TRUE(partial == full) << s.w << "x" << s.h << " change at " << c.x0 << "," << c.y0;
        }
    }
}

TEST(Scaler, BlendWeighsEachByteLaneOnItsOwn) {
    struct Case { uint32_t p, q, w, want; };
    // Weights run from 0 to 256 inclusive, and both ends must return an input unchanged. The 155
    // case needs rounding, as truncation would give 0x66; the 128 case puts full lanes beside
    // empty ones, where a carry would show.
    const Case cases[] = {
        {0xFF000000u, 0xFF00AA00u, 0, 0xFF000000u},
        {0xFF000000u, 0xFF00AA00u, 256, 0xFF00AA00u},
        {0xFF000000u, 0xFF00AA00u, 155, 0xFF006700u},  // 170 * 155 / 256 = 102.9
        {0x00FF00FFu, 0xFF00FF00u, 128, 0x80808080u},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 77, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(blendPixels(c.p, c.q, c.w), c.want) << std::hex << c.p << " " << c.q;
}

TEST(Scaler, ChangedBandsHoldEveryChangedPixel) {
    std::vector<uint8_t> shown(SCREEN_WIDTH * SCREEN_HEIGHT, 2), now = shown;
    ChangedBand bands[8];
    EXPECT_EQ(findChangedBands(now.data(), shown.data(), bands, 8), 0);

    const int points[][2] = {{0, 0}, {639, 0}, {300, 2}, {10, 100}, {639, 120}, {600, 349}, {320, 200}, {321, 203}};
    for (auto& p : points) now[p[1] * SCREEN_WIDTH + p[0]] = 4;
    // Five separate groups of rows do not fit in two bands or one, so the smaller caps require
    // bands to be merged without losing a point.
    for (int cap : {8, 2, 1}) {
        int n = findChangedBands(now.data(), shown.data(), bands, cap);
        EXPECT_LE(n, cap);
        for (auto& p : points) {
            bool inside = false;
            for (int i = 0; i < n; ++i)
                inside |= p[0] >= bands[i].x0 && p[0] <= bands[i].x1 && p[1] >= bands[i].y0 && p[1] <= bands[i].y1;
            EXPECT_TRUE(inside) << p[0] << "," << p[1] << " with at most " << cap << " bands";
        }
    }
    // Rows 0 and 2 join (closer than the gap); rows 100, 120, 200..203 and
    // 349 stand alone: five bands, the first spanning the whole width.
    int n = findChangedBands(now.data(), shown.data(), bands, 8);
    // A fatal check, because the lines below read bands by index and the array still holds results
    // from the earlier calls.
    ASSERT_EQ(n, 5);
    EXPECT_EQ(bands[0].x0, 0);
    EXPECT_EQ(bands[0].x1, 639);
    // Bands come from top to bottom, so index 3 follows those of rows 0..2, 100 and 120.
    EXPECT_EQ(bands[3].y0, 200);
    EXPECT_EQ(bands[3].y1, 203);
    // The columns are the union over the band's rows: 320 comes from row 200 and 321 from row 203.
    EXPECT_EQ(bands[3].x0, 320);
    EXPECT_EQ(bands[3].x1, 321);
}
