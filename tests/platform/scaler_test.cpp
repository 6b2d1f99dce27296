// Our presentation scaler: the same pixels as enlarging by whole multiples
// and then fitting with a texture's linear filter, done in two plain steps;
// redrawing only the affected rectangle gives the same window as redrawing
// all; the changed-row bands hold every change. And the presenter over it,
// as the window and the page's canvas use it: the picture 4:3 in black,
// colours exact, edges crisp, and the rectangles it names enough to bring
// what is on the screen up to a whole drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "named_rows.h"
#include "platform/palette.h"
#include "platform/scaler.h"
#include "platform/surface_presenter.h"

using namespace bw;

namespace {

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
    auto tap = [](double centre, int size, int& i0, int& i1) {
        double p = centre - 0.5;
        int w = static_cast<int>(std::floor(p * 256 + 0.5));
        i0 = static_cast<int>(std::floor(w / 256.0));
        int frac = w - i0 * 256;
        i1 = std::clamp(i0 + 1, 0, size - 1);
        i0 = std::clamp(i0, 0, size - 1);
        return frac;
    };
    auto lerp = [](uint32_t p, uint32_t q, int w) {
        uint32_t r = 0;
        for (int s = 0; s < 32; s += 8) {
            int a = (p >> s) & 0xFF, b = (q >> s) & 0xFF;
            r |= static_cast<uint32_t>((a * (256 - w) + b * w + 128) >> 8) << s;
        }
        return r;
    };
    std::vector<uint32_t> out(static_cast<size_t>(outW) * outH, 0xDEADBEEF);
    for (int oy = 0; oy < pic.h; ++oy)
        for (int ox = 0; ox < pic.w; ++ox) {
            int x0, x1, y0, y1;
            int wx = tap((ox + 0.5) * ew / pic.w, ew, x0, x1);
            int wy = tap((oy + 0.5) * eh / pic.h, eh, y0, y1);
            uint32_t top = lerp(big[static_cast<size_t>(y0) * ew + x0], big[static_cast<size_t>(y0) * ew + x1], wx);
            uint32_t bottom = lerp(big[static_cast<size_t>(y1) * ew + x0], big[static_cast<size_t>(y1) * ew + x1], wx);
            out[static_cast<size_t>(pic.y + oy) * outW + pic.x + ox] = lerp(top, bottom, wy);
        }
    return out;
}

struct Size { int w, h; };
const Size SIZES[] = {{640, 480}, {1152, 864}, {1001, 777}, {1920, 1080}, {500, 700}, {1280, 350}};

// One test per output size, named by it (640x480).
std::string sizeName(const ::testing::TestParamInfo<Size>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

class EverySize : public ::testing::TestWithParam<Size> {};
TEST_P(EverySize, MatchesEnlargingThenFittingInTwoSteps) {
    const Size s = GetParam();
    std::vector<uint32_t> src = samplePicture(1);
    Rect pic = pictureRect(s.w, s.h);
    int fx = 0, fy = 0;
    upscaleFactors(pic, 0, fx, fy);
    Scaler sc;
    sc.configure(pic, fx, fy);
    std::vector<uint32_t> out(static_cast<size_t>(s.w) * s.h, 0xDEADBEEF);
    sc.scale(src.data(), out.data(), s.w, pic);
    std::vector<uint32_t> want = reference(src, pic, fx, fy, s.w, s.h);
    size_t bad = 0;
    for (size_t i = 0; i < out.size(); ++i) bad += out[i] != want[i];
    EXPECT_EQ(bad, 0u) << s.w << "x" << s.h;
}
INSTANTIATE_TEST_SUITE_P(Scaler, EverySize, ::testing::ValuesIn(SIZES), sizeName);

}  // namespace

TEST(Scaler, WholeMultiplesCopyEachPixelWithoutBlending) {
    std::vector<uint32_t> src = samplePicture(2);
    for (int k : {1, 2, 3}) {
        Rect pic{0, 0, SCREEN_WIDTH * k, SCREEN_HEIGHT * k};
        Scaler sc;
        sc.configure(pic, k, k);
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
            for (int y = c.y0; y <= c.y1; ++y)
                for (int x = c.x0; x <= c.x1; ++x) src[y * SCREEN_WIDTH + x] ^= 0x00FFFFFFu;
            sc.scale(src.data(), partial.data(), s.w, sc.affected(c.x0, c.y0, c.x1, c.y1));
            std::vector<uint32_t> full(static_cast<size_t>(s.w) * s.h, 0);
            sc.scale(src.data(), full.data(), s.w, pic);
            EXPECT_TRUE(partial == full) << s.w << "x" << s.h << " change at " << c.x0 << "," << c.y0;
        }
    }
}

// The blend weighs each byte lane on its own.
namespace {

struct BlendRow {
    const char* name;
    uint32_t p, q, w, want;
};
const BlendRow BLEND_ROWS[] = {
    {"weight 0 is the first", 0xFF000000u, 0xFF00AA00u, 0, 0xFF000000u},
    {"weight 256 is the second", 0xFF000000u, 0xFF00AA00u, 256, 0xFF00AA00u},
    {"170 times 155 over 256 is 102", 0xFF000000u, 0xFF00AA00u, 155, 0xFF006700u},
    {"every lane halfway", 0x00FF00FFu, 0xFF00FF00u, 128, 0x80808080u},
    {"white with white", 0xFFFFFFFFu, 0xFFFFFFFFu, 77, 0xFFFFFFFFu},
};
class Blend : public ::testing::TestWithParam<BlendRow> {};
TEST_P(Blend, WeighsEachByteLaneOnItsOwn) {
    const BlendRow& c = GetParam();
    EXPECT_EQ(blendPixels(c.p, c.q, c.w), c.want) << std::hex << c.p << " " << c.q;
}
INSTANTIATE_TEST_SUITE_P(Scaler, Blend, ::testing::ValuesIn(BLEND_ROWS), testrows::byName);

}  // namespace

TEST(Scaler, ChangedBandsHoldEveryChangedPixel) {
    std::vector<uint8_t> shown(SCREEN_WIDTH * SCREEN_HEIGHT, 2), now = shown;
    ChangedBand bands[8];
    EXPECT_EQ(findChangedBands(now.data(), shown.data(), bands, 8), 0);

    const int points[][2] = {{0, 0}, {639, 0}, {300, 2}, {10, 100}, {639, 120}, {600, 349}, {320, 200}, {321, 203}};
    for (auto& p : points) now[p[1] * SCREEN_WIDTH + p[0]] = 4;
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
    ASSERT_EQ(n, 5);
    EXPECT_EQ(bands[0].x0, 0);
    EXPECT_EQ(bands[0].x1, 639);
    EXPECT_EQ(bands[3].y0, 200);
    EXPECT_EQ(bands[3].y1, 203);
    EXPECT_EQ(bands[3].x0, 320);
    EXPECT_EQ(bands[3].x1, 321);
}

// Rows at most the merge distance apart make one band, as wide as the
// changes in it; past the most bands asked for, the rest joins the last.
namespace {

constexpr int BAND_GAP = CHANGED_BAND_MERGE_ROWS;
constexpr int RIGHT = SCREEN_WIDTH - 1, BOTTOM = SCREEN_HEIGHT - 1;
struct BandRow {
    const char* name;
    std::vector<std::pair<int, int>> changes;
    int maxBands;
    std::vector<ChangedBand> want;
};
const BandRow BAND_ROWS[] = {
    {"nothing changed", {}, 8, {}},
    {"one pixel", {{5, 6}}, 8, {{5, 6, 5, 6}}},
    {"the corners", {{0, 0}, {RIGHT, BOTTOM}}, 8, {{0, 0, 0, 0}, {RIGHT, BOTTOM, RIGHT, BOTTOM}}},
    {"rows within the merge distance", {{3, 10}, {20, 10 + BAND_GAP}}, 8, {{3, 10, 20, 10 + BAND_GAP}}},
    {"rows beyond it", {{3, 10}, {20, 11 + BAND_GAP}}, 8, {{3, 10, 3, 10}, {20, 11 + BAND_GAP, 20, 11 + BAND_GAP}}},
    {"more bands than asked for", {{1, 0}, {2, 20}, {3, 40}}, 2, {{1, 0, 1, 0}, {2, 20, 3, 40}}},
};
class ChangedBands : public ::testing::TestWithParam<BandRow> {};
TEST_P(ChangedBands, TakeNearRowsTogether) {
    const BandRow& c = GetParam();
    std::vector<uint8_t> shown(SCREEN_WIDTH * SCREEN_HEIGHT, 7), now = shown;
    for (auto [x, y] : c.changes) now[y * SCREEN_WIDTH + x] = 9;
    ChangedBand bands[8];
    int n = findChangedBands(now.data(), shown.data(), bands, c.maxBands);
    ASSERT_EQ(n, static_cast<int>(c.want.size()));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(bands[i].x0, c.want[i].x0) << "#" << i;
        EXPECT_EQ(bands[i].y0, c.want[i].y0) << "#" << i;
        EXPECT_EQ(bands[i].x1, c.want[i].x1) << "#" << i;
        EXPECT_EQ(bands[i].y1, c.want[i].y1) << "#" << i;
    }
}
INSTANTIATE_TEST_SUITE_P(Scaler, ChangedBands, ::testing::ValuesIn(BAND_ROWS), testrows::byName);

}  // namespace

namespace {

constexpr uint32_t BLACK_PX = 0xFF000000u, WHITE_PX = 0xFFFFFFFFu;

// A presenter drawing into an output of w x h pixels, in 0xAARRGGBB, with
// the enlargement bounded as the page bounds it.
struct Output {
    int w, h;
    SurfacePresenter presenter;
    std::vector<uint32_t> pixels;
    Output(int width, int height) : w(width), h(height), pixels(static_cast<size_t>(width) * height, 0xDEADBEEFu) {
        uint32_t lut[16];
        for (int i = 0; i < 16; ++i) lut[i] = 0xFF000000u | EGA_PALETTE[i];
        presenter.configure(w, h, lut, BLACK_PX, WHITE_PX, 8192);
    }
    int present(const std::vector<uint8_t>& indices, Rect* rects, PointerLook pointer = {}) {
        return presenter.present(indices.data(), pointer, pixels.data(), w, rects);
    }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
    const Rect& picture() const { return presenter.picture(); }
};

// Surface pixels by column: colour left of column `edge`, another from it on.
std::vector<uint8_t> columnsOf(uint8_t left, uint8_t right, int edge) {
    std::vector<uint8_t> f(SCREEN_WIDTH * SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) f[y * SCREEN_WIDTH + x] = x < edge ? left : right;
    return f;
}

// Canvas pixels across the picture's middle row that are neither black nor white.
int blendedAcrossTheMiddle(const Output& o) {
    int blended = 0, y = o.picture().y + o.picture().h / 2;
    for (int x = o.picture().x; x < o.picture().x + o.picture().w; ++x)
        blended += o.at(x, y) != BLACK_PX && o.at(x, y) != WHITE_PX;
    return blended;
}

}  // namespace

namespace {
struct WindowRow { int w, h; Rect want; };
const WindowRow WINDOW_ROWS[] = {{1000, 600, {100, 0, 800, 600}}, {640, 900, {0, 210, 640, 480}},
                                 {2960, 2250, {0, 15, 2960, 2220}}, {321, 241, {0, 0, 321, 240}}};
class EveryWindow : public ::testing::TestWithParam<WindowRow> {};
TEST_P(EveryWindow, ThePictureStandsFourByThreeInBlackWithItsColoursExact) {
    const WindowRow& c = GetParam();
    const uint32_t green = 0xFF00AA00u;
    std::vector<uint8_t> frame(SCREEN_WIDTH * SCREEN_HEIGHT, 2);  // GREEN
    Output o(c.w, c.h);
    Rect rects[SurfacePresenter::MAX_RECTS];
    ASSERT_EQ(o.present(frame, rects), 1);
    EXPECT_EQ(rects[0].w, c.w);
    EXPECT_EQ(rects[0].h, c.h);
    const Rect& p = o.picture();
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
    EXPECT_EQ(p.w, c.want.w);
    EXPECT_EQ(p.h, c.want.h);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
            wrong += o.at(x, y) != (inside ? green : BLACK_PX);
        }
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
}
INSTANTIATE_TEST_SUITE_P(Presenter, EveryWindow, ::testing::ValuesIn(WINDOW_ROWS), [](const auto& row) {
    return std::to_string(row.param.w) + "x" + std::to_string(row.param.h);
});
}  // namespace

TEST(Presenter, EdgesStayCrispAndTheFitIsSmoothBetweenWholeMultiples) {
    // Black left of surface column 320, white from it on: blended output
    // pixels across the edge none at twice the size; at 4.6 times at most
    // two (a smooth enlargement of the 640 pixels straight to that size
    // would blend four).
    std::vector<uint8_t> edge = columnsOf(0, 15, 320);
    struct Case { int w, h, mostBlended; };
    for (const Case& c : {Case{1280, 960, 0}, Case{2960, 2220, 2}, Case{1000, 750, 2}}) {
        Output o(c.w, c.h);
        Rect rects[SurfacePresenter::MAX_RECTS];
        o.present(edge, rects);
        EXPECT_LE(blendedAcrossTheMiddle(o), c.mostBlended) << c.w << "x" << c.h;
    }
    // Columns of one pixel, black and white by turns: at twice the size
    // every output pixel is black or white; at 1.56 times the fit blends.
    std::vector<uint8_t> stripes(SCREEN_WIDTH * SCREEN_HEIGHT);
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) stripes[i] = (i % SCREEN_WIDTH) % 2 ? 15 : 0;
    for (auto [w, wantBlended] : {std::pair{1280, false}, std::pair{1000, true}}) {
        Output o(w, w * 3 / 4);
        Rect rects[SurfacePresenter::MAX_RECTS];
        o.present(stripes, rects);
        int blended = blendedAcrossTheMiddle(o);
        EXPECT_EQ(blended > 0, wantBlended) << w << ": " << blended << " blended";
    }
}

// What the screen shows is only what the presenter's rectangles carry: after
// changes here and there and a move of the arrow, those rectangles bring it
// to exactly what a whole drawing of the new picture makes; with nothing
// changed, nothing is named.
TEST(Presenter, TheRectanglesItNamesBringTheScreenToAWholeDrawing) {
    std::srand(7);
    for (auto [w, h] : {std::pair{1152, 865}, std::pair{777, 555}, std::pair{320, 240}, std::pair{2960, 2250}}) {
        std::vector<uint8_t> before(SCREEN_WIDTH * SCREEN_HEIGHT), after;
        for (uint8_t& p : before) p = static_cast<uint8_t>(std::rand() & 15);
        after = before;
        Output parts(w, h), whole(w, h);
        Rect rects[SurfacePresenter::MAX_RECTS];
        const PointerLook was{300, 120, true}, now{450, 100, true};
        ASSERT_EQ(parts.present(before, rects, was), 1);
        std::vector<uint32_t> screen = parts.pixels;
        // A few changed rectangles, the corners of the picture among them.
        const Rect changes[] = {{0, 0, 3, 2}, {637, 348, 3, 2}, {100, 40, 1, 1}, {300, 200, 57, 19}, {0, 340, 640, 10}};
        for (const Rect& r : changes)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) after[y * SCREEN_WIDTH + x] ^= 15;
        int n = parts.present(after, rects, now);
        EXPECT_GT(n, 0) << w << "x" << h;
        for (int i = 0; i < n; ++i) {
            const Rect& r = rects[i];
            ASSERT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h)
                << w << "x" << h << " #" << i;
            for (int y = r.y; y < r.y + r.h; ++y)
                std::copy_n(&parts.pixels[static_cast<size_t>(y) * w + r.x], r.w, &screen[static_cast<size_t>(y) * w + r.x]);
        }
        whole.present(after, rects, now);
        int differ = 0;
        for (size_t i = 0; i < screen.size(); ++i) differ += screen[i] != whole.pixels[i];
        EXPECT_EQ(differ, 0) << w << "x" << h;
        EXPECT_EQ(parts.present(after, rects, now), 0) << w << "x" << h;
    }
}
