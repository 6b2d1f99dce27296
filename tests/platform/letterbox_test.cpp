// Where the picture stands in the window and how window points map to
// surface pixels: 4:3, centred, and a round trip back to the same pixel.
#include <gtest/gtest.h>

#include "named_rows.h"
#include "platform/letterbox.h"

using namespace bw;

// The picture is the largest centred 4:3 rectangle of the window.
namespace {

// One window size and the rectangle expected for it, given as x, y, width and height in window
// pixels.
struct PictureRow {
    const char* name;
    int w, h;
    Rect want;
};
// The tighter side sets the scale and the spare space is halved: at 1920x1080 the height allows
// 1080 * 4 / 3 = 1440 across, leaving (1920 - 1440) / 2 = 240 each side. A window of no size must
// give an empty rectangle.
const PictureRow PICTURE_ROWS[] = {
    {"exact 4:3", 640, 480, {0, 0, 640, 480}},
    {"larger 4:3", 1152, 864, {0, 0, 1152, 864}},
    {"wide window: pillars left and right", 1920, 1080, {240, 0, 1440, 1080}},
    {"tall window: bars above and below", 800, 1000, {0, 200, 800, 600}},
    {"no window", 0, 0, {0, 0, 0, 0}},
};
class PictureRect : public ::testing::TestWithParam<PictureRow> {};
TEST_P(PictureRect, IsTheLargestCentredFourByThreeRectangle) {
    const PictureRow& c = GetParam();
    Rect r = pictureRect(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
}
INSTANTIATE_TEST_SUITE_P(Letterbox, PictureRect, ::testing::ValuesIn(PICTURE_ROWS), testrows::byName);

}  // namespace

// The window opens at about ninety percent of the desktop, in 4:3.
namespace {

// uw and uh are the desktop space passed in, w and h the window size expected back.
struct WindowSizeRow {
    const char* name;
    int uw, uh, w, h;
};
// Ninety percent of 1920x1040 is 1728x936; the height is the tighter side, so the width becomes
// 936 * 4 / 3 = 1248. For 700x520 that would be 630x468, so the 640x480 minimum applies.
const WindowSizeRow WINDOW_SIZE_ROWS[] = {
    {"1280x1024", 1280, 1024, 1152, 864},
    {"1920x1040", 1920, 1040, 1248, 936},
    {"small desktop: still 640x480", 700, 520, 640, 480},
    {"3840x2160", 3840, 2160, 2592, 1944},
};
class InitialWindow : public ::testing::TestWithParam<WindowSizeRow> {};
TEST_P(InitialWindow, IsAboutNinetyPercentOfTheDesktopInFourByThree) {
    const WindowSizeRow& c = GetParam();
    int w = 0, h = 0;
    initialWindowSize(c.uw, c.uh, w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    // The ratio must hold exactly, with no pixel lost to rounding.
    EXPECT_EQ(w * 3, h * 4);
}
INSTANTIATE_TEST_SUITE_P(Letterbox, InitialWindow, ::testing::ValuesIn(WINDOW_SIZE_ROWS), testrows::byName);

}  // namespace

TEST(Letterbox, SurfacePixelsRoundTripAndPointsBesideThePictureFallOutside) {
    // The last picture is only 500 wide, so surface columns are narrower than a window pixel; the
    // round trip needs the fractional ox and oy.
    for (Rect r : {pictureRect(1152, 864), pictureRect(1920, 1080), pictureRect(500, 700)}) {
        for (int sy : {0, 1, 174, 348, 349})
            for (int sx : {0, 1, 320, 638, 639}) {
                double ox = 0, oy = 0;
                surfaceToOutput(r, sx, sy, ox, oy);
                // Starting at -1, outside the surface, keeps an unwritten result from passing for
                // pixel 0.
                int bx = -1, by = -1;
                outputToSurface(r, ox, oy, bx, by);
                EXPECT_EQ(bx, sx);
                EXPECT_EQ(by, sy);
            }
        int x = 0, y = 0;
        // Points beside the picture are not clamped to its edge: left gives a negative x, below
        // gives a y past 349.
        outputToSurface(r, r.x - 5, r.y + r.h + 5, x, y);
        EXPECT_LT(x, 0);
        EXPECT_GE(y, 350);
        outputToSurface(r, r.x, r.y, x, y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        // The far edges are exclusive, so a point just inside them still belongs to the last
        // pixel.
        outputToSurface(r, r.x + r.w - 0.01, r.y + r.h - 0.01, x, y);
        EXPECT_EQ(x, 639);
        EXPECT_EQ(y, 349);
    }
}

TEST(Letterbox, UpscaleIsTheSmallestWholeMultipleCoveringThePicture) {
    int fx = 0, fy = 0;
    upscaleFactors(pictureRect(1152, 864), 16384, fx, fy);
    EXPECT_EQ(fx, 2);  // 1280 >= 1152
    EXPECT_EQ(fy, 3);  // 1050 >= 864
    upscaleFactors(pictureRect(640, 480), 16384, fx, fy);
    EXPECT_EQ(fx, 1);
    EXPECT_EQ(fy, 2);
    // Covering would take 12 by 17, but 4096 / 640 allows 6 and 4096 / 350 allows 11.
    upscaleFactors(pictureRect(7680, 5760), 4096, fx, fy);  // held within the texture limit
    EXPECT_EQ(fx, 6);
    EXPECT_EQ(fy, 11);
}
