// The wind: drift outcomes and clamps, the manual controls of the wind panel
// with their conditions and the hold-to-repeat, the panel and status box
// drawings, and the drift rate over a long run.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "click_rows.h"
#include "fire_support.h"
#include "named_rows.h"
#include "shell_fixture.h"
#include "shell/dispatch.h"
#include "test_support.h"
#include "ui/widgets.h"
#include "wind/wind_panel.h"

using namespace bw;
using bw::test::TestGame;

namespace {

constexpr const char* LABELS[8] = {"SE", "S", "SW", "W", "NW", "N", "NE", "E"};
// A table over the eight direction codes: each code's test is named after
// its label.
std::string directionName(const ::testing::TestParamInfo<int>& info) { return LABELS[info.param]; }
struct XY {
    int x, y;
};
constexpr XY LABEL_AT[8] = {{63, 267}, {38, 275}, {3, 267}, {2, 247}, {4, 226}, {38, 220}, {62, 226}, {72, 247}};

// The caption as outtextxy draws it at (x, y): its glyph pixels in colour and,
// when background >= 0, every other pixel of its character cells in background.
::testing::AssertionResult captionAt(const Surface& sf, int x, int y, const char* text, int colour,
                                     int background = -1) {
    auto scratch = std::make_unique<Surface>();
    scratch->setcolor(WHITE);
    scratch->outtextxy(x, y, text);
    int cells = static_cast<int>(std::char_traits<char>::length(text));
    int glyphPixels = 0;
    for (int yy = y; yy < y + 8; ++yy)
        for (int xx = x; xx < x + 8 * cells; ++xx) {
            bool glyph = scratch->getpixel(xx, yy) == WHITE;
            glyphPixels += glyph;
            int want = glyph ? colour : background;
            if (want >= 0 && sf.getpixel(xx, yy) != want)
                return ::testing::AssertionFailure() << "\"" << text << "\" at (" << x << "," << y << "): pixel ("
                                                     << xx << "," << yy << ") is " << int(sf.getpixel(xx, yy))
                                                     << ", want " << want;
        }
    if (glyphPixels == 0) return ::testing::AssertionFailure() << "\"" << text << "\" has no glyph pixels";
    return ::testing::AssertionSuccess();
}

bool clickWind(TestGame& t, int x, int y) {
    t.s.shell.clickX = static_cast<int16_t>(x);
    t.s.shell.clickY = static_cast<int16_t>(y);
    return takeFirstRow(t.game, WIND_PANEL_ROWS);
}

// What selecting the wind panel does: the whole panel is drawn.
void showWindPanel(TestGame& t) {
    t.s.shell.selectedPanel = Panel::Wind;
    t.s.wind.drawnWindDirection = NO_DIRECTION_DRAWN;
    t.s.wind.drawnWindSpeed = 0;
    updateWind(t.game);
}

void setWind(TestGame& t, int direction, int speed, bool autoMode) {
    t.s.wind.windDirection = static_cast<int8_t>(direction);
    t.s.wind.windSpeed = static_cast<int8_t>(speed);
    t.s.wind.windAuto = autoMode;
}

}  // namespace

// ---------------------------------------------------------------- drift

namespace {

// One drift from direction 3, 30 kts, gust steps 2 and 3, with the draw r.
struct DriftRow {
    const char* name;
    uint32_t r;
    int direction, speed, up, down;  // after the drift
};
const DriftRow DRIFT_ROWS[] = {
    {"r 0 changes nothing", 0, 3, 30, 2, 3},
    {"r 1 gusts up by the up step", 1, 3, 32, 2, 3},
    {"r 2 gusts up by the up step", 2, 3, 32, 2, 3},
    {"r 3 gusts up by the up step", 3, 3, 32, 2, 3},
    {"r 4 changes nothing", 4, 3, 30, 2, 3},
    {"r 5 drops by the down step", 5, 3, 27, 2, 3},
    {"r 6 drops by the down step", 6, 3, 27, 2, 3},
    {"r 7 drops by the down step", 7, 3, 27, 2, 3},
    {"r 8 changes nothing", 8, 3, 30, 2, 3},
    {"r 58 changes nothing", 58, 3, 30, 2, 3},
    {"r 59 backs the wind", 59, 2, 30, 2, 3},
    {"r 60 changes nothing", 60, 3, 30, 2, 3},
    {"r 61 sets the up step 2", 61, 3, 30, 2, 3},
    {"r 62 sets the up step 3", 62, 3, 30, 3, 3},
    {"r 63 sets the up step 4", 63, 3, 30, 4, 3},
    {"r 64 sets the up step 1", 64, 3, 30, 1, 3},
    {"r 65 changes nothing", 65, 3, 30, 2, 3},
    {"r 73 changes nothing", 73, 3, 30, 2, 3},
    {"r 74 sets the down step 2", 74, 3, 30, 2, 2},
    {"r 75 sets the down step 3", 75, 3, 30, 2, 3},
    {"r 76 sets the down step 4", 76, 3, 30, 2, 4},
    {"r 77 sets the down step 1", 77, 3, 30, 2, 1},
    {"r 78 changes nothing", 78, 3, 30, 2, 3},
    {"r 99 changes nothing", 99, 3, 30, 2, 3},
    {"r 100 veers the wind", 100, 4, 30, 2, 3},
    {"r 101 veers the wind", 101, 4, 30, 2, 3},
    {"r 102 changes nothing", 102, 3, 30, 2, 3},
    {"r 19999 changes nothing", 19999, 3, 30, 2, 3},
};
class DrawnValue : public ::testing::TestWithParam<DriftRow> {};
TEST_P(DrawnValue, HasItsOutcome) {
    const DriftRow& c = GetParam();
    TestGame t;
    WindState& w = t.s.wind;
    setWind(t, 3, 30, true);
    w.gustUpStep = 2;
    w.gustDownStep = 3;
    uint32_t script[] = {c.r, 100};  // the second value must stay unread
    t.game.rng.script(script, 2);
    driftWind(t.game.s.wind, t.game.rng);
    EXPECT_EQ(t.game.rng.scriptRemaining(), 1u) << "one draw per drift";
    EXPECT_EQ(w.windDirection, c.direction);
    EXPECT_EQ(w.windSpeed, c.speed);
    EXPECT_EQ(w.gustUpStep, c.up);
    EXPECT_EQ(w.gustDownStep, c.down);
    EXPECT_EQ(t.platform.tones().size(), 0u) << "the drift draws and sounds nothing";
}
INSTANTIATE_TEST_SUITE_P(WindDrift, DrawnValue, ::testing::ValuesIn(DRIFT_ROWS), testrows::byName);

}  // namespace

TEST(WindDrift, DirectionWrapsAndSpeedClampsAtOneAndSixty) {
    // The drift needs only the wind and the generator.
    TestGame t;
    WindState& w = t.s.wind;
    setWind(t, 7, 58, true);
    // Steps of 4 both ways, then: veer 7 -> 0, back 0 -> 7, twice up from 58
    // (62 and 64 held at 60), and down to 1 and below from 9.
    const uint32_t script[] = {63, 76, 100, 59, 59, 1, 2};
    t.game.rng.script(script, 7);
    driftWind(w, t.game.rng);
    driftWind(w, t.game.rng);
    driftWind(w, t.game.rng);
    EXPECT_EQ(w.windDirection, 0);
    driftWind(w, t.game.rng);
    EXPECT_EQ(w.windDirection, 7);
    driftWind(w, t.game.rng);
    EXPECT_EQ(w.windDirection, 6);
    driftWind(w, t.game.rng);
    EXPECT_EQ(w.windSpeed, 60);
    driftWind(w, t.game.rng);
    EXPECT_EQ(w.windSpeed, 60);

    w.windSpeed = 9;
    const uint32_t down[] = {5, 6, 7};
    t.game.rng.script(down, 3);
    driftWind(w, t.game.rng);
    EXPECT_EQ(w.windSpeed, 5);
    driftWind(w, t.game.rng);
    EXPECT_EQ(w.windSpeed, 1);
    driftWind(w, t.game.rng);
    EXPECT_EQ(w.windSpeed, 1);
}

// At 1000 passes a second, 30 minutes of burning are 1.8 million drifts. Per
// pass the wind turns with probability 3 / 20000 and tries a speed change with
// 6 / 20000: about 9 turns and at most about 18 speed changes a minute.
TEST(WindDrift, ThirtyMinutesInAutoChangeTheWindAtTheExpectedRate) {
    constexpr long PASSES_PER_MINUTE = 60L * PASSES_PER_SECOND;
    constexpr int MINUTES = 30;
    TestGame t;
    t.game.rng.seed(20240611);
    setWind(t, 2, 30, true);
    long directionChanges = 0, speedChanges = 0;
    int minDir = 1 << 30, maxDir = 0, minSpeed = 1 << 30, maxSpeed = 0;
    for (int minute = 0; minute < MINUTES; ++minute) {
        int dir = 0, speed = 0;
        for (long p = 0; p < PASSES_PER_MINUTE; ++p) {
            int8_t d0 = t.s.wind.windDirection, s0 = t.s.wind.windSpeed;
            driftWind(t.game.s.wind, t.game.rng);
            dir += t.s.wind.windDirection != d0;
            speed += t.s.wind.windSpeed != s0;
            ASSERT_GE(t.s.wind.windSpeed, MIN_WIND_SPEED);
            ASSERT_LE(t.s.wind.windSpeed, MAX_WIND_SPEED);
            ASSERT_GE(t.s.wind.windDirection, 0);
            ASSERT_LE(t.s.wind.windDirection, 7);
        }
        directionChanges += dir;
        speedChanges += speed;
        minDir = std::min(minDir, dir), maxDir = std::max(maxDir, dir);
        minSpeed = std::min(minSpeed, speed), maxSpeed = std::max(maxSpeed, speed);
    }
    double dirPerMinute = static_cast<double>(directionChanges) / MINUTES;
    double speedPerMinute = static_cast<double>(speedChanges) / MINUTES;
    std::printf("wind over %d minutes: %.2f direction changes a minute (%d..%d), %.2f speed changes a minute (%d..%d)\n",
                MINUTES, dirPerMinute, minDir, maxDir, speedPerMinute, minSpeed, maxSpeed);
    // Turns: 270 expected in 30 minutes (Poisson, sd 16): 170..370 is over six sd.
    EXPECT_GE(directionChanges, 170);
    EXPECT_LE(directionChanges, 370);
    // Speed tries: 540 expected (sd 23); a try at a clamp changes nothing, so
    // fewer changes, but the walk spends far less than half its time at 1 or 60.
    EXPECT_LE(speedChanges, 680);
    EXPECT_GE(speedChanges, 200);
}

// ---------------------------------------------------------------- clicks

TEST(WindPanelClicks, AutoIgnoresEveryManualControlAndManualIgnoresItsOwnBox) {
    TestGame t;
    setWind(t, 4, 30, true);
    showWindPanel(t);
    t.platform.clearTones();
    const uint64_t drawn = t.sf.version();
    const XY autoOnly[] = {{1, 303}, {81, 313}, {3, 294}, {13, 302}, {68, 295}, {78, 303},
                           {38, 220}, {62, 266}, {82, 276}, {4, 266}, {62, 226}, {24, 236},
                           {48, 285}, {72, 247}, {2, 257}};
    for (const XY& p : autoOnly) {
        EXPECT_FALSE(clickWind(t, p.x, p.y)) << p.x << "," << p.y;
        EXPECT_TRUE(t.s.wind.windAuto);
        EXPECT_EQ(t.s.wind.windDirection, 4);
        EXPECT_EQ(t.s.wind.windSpeed, 30);
    }
    EXPECT_EQ(t.sf.version(), drawn) << "nothing is drawn";
    EXPECT_TRUE(t.platform.tones().empty());

    ASSERT_TRUE(clickWind(t, 81, 324));  // the corner of " MANUAL" takes it
    EXPECT_FALSE(t.s.wind.windAuto);
    t.platform.clearTones();
    const uint64_t manualDrawn = t.sf.version();
    EXPECT_FALSE(clickWind(t, 1, 314));
    EXPECT_FALSE(clickWind(t, 40, 324));
    EXPECT_FALSE(t.s.wind.windAuto);
    EXPECT_EQ(t.sf.version(), manualDrawn);
    EXPECT_TRUE(t.platform.tones().empty());
}

TEST(WindPanelClicks, OtherPanelsAndMissesFallThrough) {
    TestGame t;
    setWind(t, 4, 30, false);
    t.s.shell.selectedPanel = Panel::Crew, t.s.shell.selectedUnit = 3;  // a crew panel
    EXPECT_FALSE(clickWind(t, 40, 220));
    EXPECT_FALSE(clickWind(t, 5, 300));
    EXPECT_EQ(t.s.wind.windDirection, 4);
    EXPECT_EQ(t.s.wind.windSpeed, 30);
    t.s.shell.selectedPanel = Panel::Wind;
    // Just outside the rectangles: between labels, beside the arrows, below MANUAL.
    const XY misses[] = {{49, 220}, {37, 230}, {25, 226}, {61, 236}, {14, 294}, {2, 302},
                         {67, 296}, {79, 300}, {40, 325}, {82, 310}, {13, 247}, {83, 266}};
    for (const XY& p : misses) EXPECT_FALSE(clickWind(t, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(t.s.wind.windDirection, 4);
    EXPECT_EQ(t.s.wind.windSpeed, 30);
    EXPECT_FALSE(t.s.wind.windAuto);
}

namespace {

// Label rectangles by code, tested at both corners.
const int rects[8][4] = {{62, 82, 266, 276}, {38, 48, 275, 285}, {4, 24, 266, 276}, {2, 12, 247, 257},
                             {4, 24, 226, 236},  {38, 48, 220, 230}, {62, 82, 226, 236}, {72, 82, 247, 257}};
class Label : public ::testing::TestWithParam<std::tuple<int, int>> {};
TEST_P(Label, SetsItsDirectionInManual) {
    const auto [code, corner] = GetParam();
    TestGame t;
    int start = (code + 3) % 8;
    setWind(t, start, 30, false);
    showWindPanel(t);
    t.platform.clearTones();
    int x = rects[code][corner], y = rects[code][2 + corner];
    ASSERT_TRUE(clickWind(t, x, y)) << "code " << code;
    EXPECT_EQ(t.s.wind.windDirection, code);
    EXPECT_EQ(t.s.wind.drawnWindDirection, code);
    EXPECT_EQ(t.toneHz(), std::vector<uint16_t>{300}) << "one click cue from the redraw";
    // A second click on the current label changes nothing and is silent.
    t.platform.clearTones();
    ASSERT_TRUE(clickWind(t, x, y));
    EXPECT_TRUE(t.platform.tones().empty());
}
INSTANTIATE_TEST_SUITE_P(WindPanelClicks, Label, ::testing::Combine(::testing::Range(0, 8), ::testing::Range(0, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(LABELS[std::get<0>(info.param)]) +
                                    (std::get<1>(info.param) == 0 ? "_top_left_corner" : "_bottom_right_corner");
                         });

}  // namespace

namespace {

// Each x of the down arrow's row 303, which is also the AUTO box's top row.
class PixelSharedByAutoBoxAndDownArrow : public ::testing::TestWithParam<int> {};
TEST_P(PixelSharedByAutoBoxAndDownArrow, SwitchesToAuto) {
    const int x = GetParam();
    TestGame t;
    setWind(t, 1, 30, false);
    showWindPanel(t);
    ASSERT_TRUE(clickWind(t, x, 303));
    EXPECT_TRUE(t.s.wind.windAuto);
    EXPECT_EQ(t.s.wind.windSpeed, 30);
}
INSTANTIATE_TEST_SUITE_P(WindPanelClicks, PixelSharedByAutoBoxAndDownArrow, ::testing::Range(68, 79),
                         [](const ::testing::TestParamInfo<int>& info) { return "x_" + std::to_string(info.param); });

}  // namespace

// One row up it is the down arrow.
TEST(WindPanelClicks, OneRowAboveTheAutoBoxIsTheDownArrow) {
    TestGame t;
    setWind(t, 1, 30, false);
    showWindPanel(t);
    ASSERT_TRUE(clickWind(t, 70, 302));
    EXPECT_FALSE(t.s.wind.windAuto);
    EXPECT_EQ(t.s.wind.windSpeed, 29);
}

namespace {

// Each change costs its click cue (40 ms) plus the 100 ms wait; a repeat
// that changes nothing costs the wait alone. The press ends at the first
// poll at or after the release.
struct HoldRow {
    const char* name;
    int x, y, speed;
    uint32_t holdMs;
    int speedAfter;
    uint64_t elapsedMs;
    size_t cues;
};
const HoldRow HOLD_ROWS[] = {
    {"up arrow press already over changes once", 8, 298, 30, 0, 31, 140, 1},
    {"down arrow press already over changes once", 73, 298, 30, 0, 29, 140, 1},
    {"up arrow held a second repeats while polls at 140 to 980 read it down", 8, 298, 30, 1000, 38, 1120, 8},
    {"up arrow held at 60 makes ten silent repeats", 8, 298, 60, 1000, 60, 1000, 0},
    {"down arrow held at 1 makes ten silent repeats", 73, 298, 1, 1000, 1, 1000, 0},
    {"up arrow held from 57 reaches 60 then repeats silently", 8, 298, 57, 1000, 60, 1020, 3},
};
class SpeedArrow : public ::testing::TestWithParam<HoldRow> {};
TEST_P(SpeedArrow, AShortPressChangesTheSpeedOnceAndAHoldRepeatsEveryHundredMs) {
    const HoldRow& c = GetParam();
    TestGame t;
    setWind(t, 2, c.speed, false);
    showWindPanel(t);
    t.platform.clearTones();
    uint64_t start = t.platform.nowUs();
    if (c.holdMs > 0) {
        t.platform.pressAt(start);
        t.platform.releaseAt(start + c.holdMs * 1000ull);
    }
    uint64_t before = t.sf.version();
    ASSERT_TRUE(clickWind(t, c.x, c.y));
    EXPECT_EQ(t.s.wind.windSpeed, c.speedAfter) << c.speed << " held " << c.holdMs;
    EXPECT_EQ((t.platform.nowUs() - start) / 1000, c.elapsedMs) << c.speed << " held " << c.holdMs;
    EXPECT_EQ(t.platform.tones().size(), c.cues);
    if (c.cues == 0) {
        EXPECT_EQ(t.sf.version(), before) << "nothing drawn while the speed stays";
    }
    EXPECT_EQ(t.game.mouse.buttons, 0) << "the repeat ends only on release";
}
INSTANTIATE_TEST_SUITE_P(WindPanelClicks, SpeedArrow, ::testing::ValuesIn(HOLD_ROWS), testrows::byName);

}  // namespace

// ---------------------------------------------------------------- drawing

namespace {

// Arrowhead corners by code; the arrowhead of code + 2 must stay uncoloured.
const int heads[8][6] = {{20, 234, 32, 239, 26, 243}, {40, 228, 45, 238, 35, 238}, {60, 234, 48, 239, 54, 243},
                             {68, 250, 56, 246, 56, 254}, {60, 266, 48, 261, 54, 257}, {40, 272, 45, 262, 35, 262},
                             {20, 266, 32, 261, 26, 257}, {12, 250, 24, 246, 24, 254}};
class FullPanel : public ::testing::TestWithParam<int> {};
TEST_P(FullPanel, ShowsTheIndicatorOfTheDirection) {
    const int code = GetParam();
    TestGame t;
    t.fill(0, 200, 100, 349, MAGENTA);
    setWind(t, code, 25, true);
    showWindPanel(t);
    EXPECT_EQ(t.toneHz(), std::vector<uint16_t>{300}) << "one click cue for the full drawing";
    // Direction and speed panel boxes, outlined DARKGRAY, filled CYAN.
    EXPECT_EQ(t.px(0, 212), DARKGRAY);
    EXPECT_EQ(t.px(86, 282), DARKGRAY);
    EXPECT_EQ(t.px(0, 326), DARKGRAY);
    EXPECT_EQ(t.px(86, 290), DARKGRAY);
    EXPECT_EQ(t.px(84, 214), CYAN);
    EXPECT_EQ(t.px(84, 290), CYAN);
    EXPECT_EQ(t.px(87, 250), MAGENTA);
    // The ellipse: CYAN rim, LIGHTCYAN inside.
    EXPECT_EQ(t.px(10, 250), CYAN);
    EXPECT_EQ(t.px(70, 250), CYAN);
    EXPECT_EQ(t.px(30, 245), LIGHTCYAN);
    // The arrow: its line through the centre, its head filled RED.
    EXPECT_EQ(t.px(40, 250), RED);
    const int* h = heads[code];
    EXPECT_EQ(t.px(h[0], h[1]), RED) << code;
    EXPECT_EQ(t.px((h[0] + h[2] + h[4]) / 3, (h[1] + h[3] + h[5]) / 3), RED) << code;
    const int* other = heads[(code + 2) % 8];
    EXPECT_EQ(t.px((other[0] + other[2] + other[4]) / 3, (other[1] + other[3] + other[5]) / 3), LIGHTCYAN)
        << code;
    // AUTO: no speed arrows; both boxes LIGHTCYAN with DARKGRAY outline.
    EXPECT_EQ(t.px(8, 298), CYAN);
    EXPECT_EQ(t.px(73, 297), CYAN);
    EXPECT_EQ(t.px(84, 308), LIGHTCYAN);
    EXPECT_EQ(t.px(84, 320), LIGHTCYAN);
    EXPECT_EQ(t.px(40, 314), DARKGRAY);
    // The status box.
    EXPECT_EQ(t.px(543, 328), DARKGRAY);
    EXPECT_EQ(t.px(639, 349), DARKGRAY);
    EXPECT_EQ(t.px(544, 348), GREEN);
    EXPECT_EQ(t.px(542, 340), BLACK);
    EXPECT_EQ(t.s.wind.drawnWindDirection, code);
    EXPECT_EQ(t.s.wind.drawnWindSpeed, 25);
    EXPECT_EQ(t.game.mouse.counter, -1) << "hide and show balance";
}
INSTANTIATE_TEST_SUITE_P(WindDrawing, FullPanel, ::testing::Range(0, 8), directionName);

}  // namespace

// The indicator of each direction, pixel for pixel: the CYAN and LIGHTCYAN
// ellipse, then the RED arrowhead and the RED line from head to tail, at the
// points of the direction's row (a wrong tail or corner shows).
namespace {

struct Arrow {
    int headX, headY, tailX, tailY, ax, ay, bx, by;
};
const Arrow arrows[8] = {
        {20, 234, 60, 266, 32, 239, 26, 243}, {40, 228, 40, 272, 45, 238, 35, 238},
        {60, 234, 20, 266, 48, 239, 54, 243}, {68, 250, 12, 250, 56, 246, 56, 254},
        {60, 266, 20, 234, 48, 261, 54, 257}, {40, 272, 40, 228, 45, 262, 35, 262},
        {20, 266, 60, 234, 32, 261, 26, 257}, {12, 250, 68, 250, 24, 246, 24, 254},
};
class Indicator : public ::testing::TestWithParam<int> {};
TEST_P(Indicator, IsDrawnFromItsDirectionsPoints) {
    const int code = GetParam();
    TestGame t;
    setWind(t, code, 25, code % 2 == 0);
    showWindPanel(t);
    auto want = std::make_unique<Surface>();
    want->setcolor(CYAN);
    want->setfillstyle(SOLID_FILL, LIGHTCYAN);
    want->fillellipse(40, 250, 30, 23);
    const Arrow& a = arrows[code];
    want->setcolor(RED);
    want->setfillstyle(SOLID_FILL, RED);
    want->fillpoly({a.headX, a.headY, a.ax, a.ay, a.bx, a.by, a.headX, a.headY});
    want->line(a.headX, a.headY, a.tailX, a.tailY);
    int wrong = 0;
    for (int y = 228; y <= 272; ++y)
        for (int x = 11; x <= 69; ++x) {
            const uint8_t w = want->getpixel(x, y);
            if (w == BLACK) continue;  // outside the ellipse: the panel's own
            wrong += t.px(x, y) != w;
        }
    EXPECT_EQ(wrong, 0);
}
INSTANTIATE_TEST_SUITE_P(WindDrawing, Indicator, ::testing::Range(0, 8), directionName);

}  // namespace

namespace {

class Captions : public ::testing::TestWithParam<std::tuple<bool, int>> {};
TEST_P(Captions, OfTheFullPanelInAutoAndManual) {
    const auto [autoMode, code] = GetParam();
    TestGame t;
    setWind(t, code, 7, autoMode);
    showWindPanel(t);
    EXPECT_TRUE(captionAt(t.sf, 4, 214, "WIND  DIR", DARKGRAY));
    for (int l = 0; l < 8; ++l) {
        int want = l == code ? RED : autoMode ? CYAN : WHITE;
        EXPECT_TRUE(captionAt(t.sf, LABEL_AT[l].x, LABEL_AT[l].y, LABELS[l], want));
    }
    EXPECT_TRUE(captionAt(t.sf, 2, 285, "WIND SPEED", DARKGRAY, CYAN));
    EXPECT_TRUE(captionAt(t.sf, 1, 295, "  7 KTS", RED));
    EXPECT_TRUE(captionAt(t.sf, 4, 306, "  AUTO", autoMode ? RED : CYAN, LIGHTCYAN));
    EXPECT_TRUE(captionAt(t.sf, 4, 317, " MANUAL", autoMode ? CYAN : RED, LIGHTCYAN));
    Text ws, wd;
    ws << "WS:" << 7;
    wd << "WD:" << LABELS[code];
    EXPECT_TRUE(captionAt(t.sf, 545, 330, ws.c_str(), LIGHTCYAN));
    EXPECT_TRUE(captionAt(t.sf, 545, 340, wd.c_str(), LIGHTCYAN));
    EXPECT_TRUE(captionAt(t.sf, 590, 336, autoMode ? "AUTO" : "MANUAL", LIGHTCYAN));
}
INSTANTIATE_TEST_SUITE_P(WindDrawing, Captions, ::testing::Combine(::testing::Bool(), ::testing::Range(0, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "AUTO_" : "MANUAL_") +
                                    LABELS[std::get<1>(info.param)];
                         });

}  // namespace

TEST(WindDrawing, PressingManualDrawsTheManualPanel) {
    TestGame t;
    setWind(t, 6, 44, true);
    showWindPanel(t);
    EXPECT_EQ(t.px(8, 298), CYAN);
    t.platform.clearTones();
    ASSERT_TRUE(clickWind(t, 40, 318));
    EXPECT_FALSE(t.s.wind.windAuto);
    EXPECT_EQ(t.toneHz(), (std::vector<uint16_t>{300, 300})) << "the redraw's cue and the press's cue";
    // The two WHITE speed arrows.
    EXPECT_EQ(t.px(8, 293), WHITE);
    EXPECT_EQ(t.px(8, 298), WHITE);
    EXPECT_EQ(t.px(3, 301), WHITE);
    EXPECT_EQ(t.px(73, 301), WHITE);
    EXPECT_EQ(t.px(73, 296), WHITE);
    EXPECT_EQ(t.px(68, 293), WHITE);
    EXPECT_EQ(t.px(40, 250), RED);
    for (int l = 0; l < 8; ++l)
        EXPECT_TRUE(captionAt(t.sf, LABEL_AT[l].x, LABEL_AT[l].y, LABELS[l], l == 6 ? RED : WHITE));
    EXPECT_TRUE(captionAt(t.sf, 4, 317, " MANUAL", RED, LIGHTCYAN));
    EXPECT_TRUE(captionAt(t.sf, 4, 306, "  AUTO", CYAN, LIGHTCYAN));
    EXPECT_TRUE(captionAt(t.sf, 590, 336, "MANUAL", LIGHTCYAN, GREEN));
    EXPECT_TRUE(captionAt(t.sf, 545, 340, "WD:NE", LIGHTCYAN, GREEN));
}

TEST(WindDrawing, ASpeedChangeLeavesTheDirectionPanelAlone) {
    TestGame t;
    setWind(t, 3, 20, false);
    showWindPanel(t);
    t.paint(30, 245, YELLOW);   // inside the indicator
    t.paint(84, 214, YELLOW);   // inside the direction panel
    t.paint(84, 290, YELLOW);   // inside the speed panel
    t.paint(600, 345, YELLOW);  // inside the status box
    t.s.wind.windSpeed = 21;
    updateWind(t.game);
    EXPECT_EQ(t.px(30, 245), YELLOW);
    EXPECT_EQ(t.px(84, 214), YELLOW);
    EXPECT_EQ(t.px(84, 290), CYAN);
    EXPECT_EQ(t.px(600, 345), GREEN);
    // Nothing differs from what was drawn: nothing is drawn, nothing sounds.
    t.platform.clearTones();
    uint64_t v = t.sf.version();
    updateWind(t.game);
    EXPECT_EQ(t.sf.version(), v);
    EXPECT_TRUE(t.platform.tones().empty());
    // A turn redraws both panels.
    t.s.wind.windDirection = 4;
    t.paint(84, 290, YELLOW);
    updateWind(t.game);
    EXPECT_EQ(t.px(30, 245), LIGHTCYAN);
    EXPECT_EQ(t.px(84, 214), CYAN);
    EXPECT_EQ(t.px(84, 290), CYAN);
}

TEST(WindDrawing, DriftOffTheWindPanelUpdatesOnlyTheStatusBox) {
    TestGame t;
    setWind(t, 5, 33, true);
    t.s.shell.running = true;
    t.s.shell.simStarted = true;
    showWindPanel(t);
    t.s.shell.selectedPanel = Panel::Crew, t.s.shell.selectedUnit = 2;                 // a crew panel is shown now
    t.fill(0, 212, 86, 326, MAGENTA);      // stands for the crew panel
    t.platform.clearTones();
    const uint32_t script[] = {100, 1, 4, 59};  // veer, gust, nothing, back
    t.game.rng.script(script, 4);
    for (int i = 0; i < 4; ++i) {
        driftWind(t.game.s.wind, t.game.rng);
        t.paint(600, 345, YELLOW);
        updateWind(t.game);
        bool changed = i != 2;
        EXPECT_EQ(t.px(600, 345), changed ? GREEN : YELLOW) << i;
    }
    EXPECT_EQ(t.toneHz(), (std::vector<uint16_t>{300, 300, 300})) << "one click cue per change";
    for (int y = 212; y <= 326; ++y)
        for (int x = 0; x <= 86; ++x) ASSERT_EQ(t.px(x, y), MAGENTA) << x << "," << y;
    EXPECT_EQ(t.s.wind.windDirection, 5);
    EXPECT_EQ(t.s.wind.windSpeed, 34);

    // Selecting the wind panel again draws it whole with one cue.
    t.platform.clearTones();
    showWindPanel(t);
    EXPECT_EQ(t.toneHz(), std::vector<uint16_t>{300});
    EXPECT_EQ(t.px(84, 214), CYAN);
    EXPECT_EQ(t.px(30, 245), LIGHTCYAN);
    EXPECT_EQ(t.px(84, 308), LIGHTCYAN);
    EXPECT_TRUE(captionAt(t.sf, 545, 330, "WS:34", LIGHTCYAN, GREEN));
    EXPECT_TRUE(captionAt(t.sf, 545, 340, "WD:N", LIGHTCYAN, GREEN));
    EXPECT_TRUE(captionAt(t.sf, 1, 295, "  34 KTS", RED));
}

namespace {

struct RunStateRow {
    const char* name;
    bool simStarted, running, paused;
};
const RunStateRow RUN_STATE_ROWS[] = {
    {"before GO", false, false, false}, {"running", true, true, false}, {"stopped after GO", true, false, true}};
struct ShownPanelRow {
    const char* name;
    Panel panel;
    int unit;
};
const ShownPanelRow SHOWN_PANEL_ROWS[] = {{"wind panel", Panel::Wind, 0},
                                          {"crew 1 panel", Panel::Crew, 1},
                                          {"air 1 panel", Panel::Air, 5},
                                          {"options panel", Panel::Options, 0},
                                          {"stop panel", Panel::Stop, 0}};
class StatusBox : public ::testing::TestWithParam<std::tuple<RunStateRow, ShownPanelRow>> {};
TEST_P(StatusBox, ShowsPausedOnlyAfterGoWhileNotRunning) {
    const RunStateRow& c = std::get<0>(GetParam());
    const auto [name, panel, unit] = std::get<1>(GetParam());
    TestGame t;
    setWind(t, 0, 12, false);
    t.s.shell.simStarted = c.simStarted;
    t.s.shell.running = c.running;
    t.s.shell.selectedPanel = panel, t.s.shell.selectedUnit = static_cast<uint8_t>(unit);
    t.s.wind.drawnWindDirection = NO_DIRECTION_DRAWN;
    updateWind(t.game);
    if (c.paused) {
        EXPECT_TRUE(captionAt(t.sf, 545, 336, "   PAUSED", LIGHTRED, GREEN)) << int(panel) << " unit " << unit;
        int readoutPixels = 0;
        for (int y = 328; y <= 349; ++y)
            for (int x = 543; x <= 639; ++x) readoutPixels += t.px(x, y) == LIGHTCYAN;
        EXPECT_EQ(readoutPixels, 0) << "no wind readout under PAUSED";
    } else {
        EXPECT_TRUE(captionAt(t.sf, 545, 330, "WS:12", LIGHTCYAN, GREEN)) << int(panel) << " unit " << unit;
        EXPECT_TRUE(captionAt(t.sf, 545, 340, "WD:SE", LIGHTCYAN, GREEN)) << int(panel) << " unit " << unit;
        EXPECT_TRUE(captionAt(t.sf, 590, 336, "MANUAL", LIGHTCYAN, GREEN)) << int(panel) << " unit " << unit;
    }
    // Called on its own (as the stop panel does), the same.
    t.fill(543, 328, 639, 349, BLACK);
    showPausedStatus(t.game);
    EXPECT_EQ(t.px(543, 328), DARKGRAY);
    if (c.paused) {
        EXPECT_TRUE(captionAt(t.sf, 545, 336, "   PAUSED", LIGHTRED, GREEN));
    } else {
        EXPECT_TRUE(captionAt(t.sf, 545, 340, "WD:SE", LIGHTCYAN, GREEN));
    }
}
INSTANTIATE_TEST_SUITE_P(WindDrawing, StatusBox,
                         ::testing::Combine(::testing::ValuesIn(RUN_STATE_ROWS), ::testing::ValuesIn(SHOWN_PANEL_ROWS)),
                         [](const ::testing::TestParamInfo<std::tuple<RunStateRow, ShownPanelRow>>& info) {
                             return testrows::testName(std::get<0>(info.param).name) + "_" +
                                    testrows::testName(std::get<1>(info.param).name);
                         });

}  // namespace

// ---------------------------------------------------------------- in the game

TEST(WindInTheGame, PanelClicksGoThroughTheLoop) {
    TestGame t;
    setWind(t, 2, 30, true);
    selectPanel(t.game, Panel::Wind);
    t.click(40, 318);  // " MANUAL"
    ASSERT_FALSE(t.s.wind.windAuto);
    t.click(40, 222);  // "N"
    EXPECT_EQ(t.s.wind.windDirection, 5);
    t.click(73, 303);  // the pixel shared with the down arrow: back to AUTO
    EXPECT_TRUE(t.s.wind.windAuto);
    EXPECT_EQ(t.s.wind.windSpeed, 30);
    t.click(40, 318);
    ASSERT_FALSE(t.s.wind.windAuto);
}

// In a running game: STOP shows "   PAUSED" in the status box, RESUME the
// wind again; and the WIND button after a crew panel draws the whole wind
// panel again, as it was, although the wind has not changed since.
TEST(WindInTheGame, StopShowsPausedAndWindAfterACrewPanelDrawsTheWholePanel) {
    using namespace bw::test;
    TestGame t;
    startOnFixtureMap(t);
    t.pass();
    playOpening(t, {.fires = {{500, 300}}, .windFrom = 3});  // MANUAL, from W
    const Picture shown(t.sf);
    auto panelAsShown = [&] {
        int differ = 0;
        for (int y = 212; y <= 326; ++y)
            for (int x = 0; x <= 86; ++x) differ += t.px(x, y) != shown.px[y][x];
        return differ;
    };
    t.click(rowPoint(MAIN_BUTTON_ROWS, "CREW 1"));
    ASSERT_EQ(t.s.shell.selectedUnit, 1);
    ASSERT_GT(panelAsShown(), 1000) << "the crew panel covers the wind panel";
    t.click(rowPoint(MAIN_BUTTON_ROWS, "WIND"));
    ASSERT_EQ(t.s.shell.selectedPanel, Panel::Wind);
    EXPECT_EQ(panelAsShown(), 0) << "the wind panel was not drawn whole again";

    t.click(rowPoint(MAIN_BUTTON_ROWS, "STOP"));
    ASSERT_EQ(t.s.shell.selectedPanel, Panel::Stop);
    EXPECT_TRUE(captionAt(t.sf, 545, 336, "   PAUSED", LIGHTRED, GREEN));
    t.click(rowPoint(STOP_PANEL_ROWS, "RESUME"));
    ASSERT_TRUE(t.s.shell.running);
    const std::string speed = "WS:" + std::to_string(t.s.wind.windSpeed);
    EXPECT_TRUE(captionAt(t.sf, 545, 330, speed.c_str(), LIGHTCYAN, GREEN));
    EXPECT_TRUE(captionAt(t.sf, 545, 340, "WD:W", LIGHTCYAN, GREEN));
}

namespace {

// Burns a fire from the middle of a uniform GREEN field for a minute under a
// fixed manual wind of 30 knots; returns the mean y offset, from the ignition
// point, of every pixel that is no longer GREEN.
double burntCentroidDy(int direction, long* burnt) {
    TestGame t;
    t.fill(0, 0, 639, 349, GREEN);
    bw::test::resetFire(t.game, direction, 30);
    t.s.shell.selectedPanel = Panel::Crew, t.s.shell.selectedUnit = 1;  // the wind panel stays off the field
    const int cx = 320, cy = 175;
    bw::test::startFireAt(t.game, cx, cy);
    t.s.spread.fireOut = false;
    t.s.spread.acresOnFire = 1;
    t.s.shell.running = true;
    t.s.shell.simStarted = true;
    t.passes(60 * PASSES_PER_SECOND);
    EXPECT_FALSE(t.s.spread.fireOut) << "direction " << direction << ": still burning after a minute";
    long n = 0, sumDy = 0;
    for (int y = cy - 100; y <= cy + 100; ++y)  // the field around the fire, clear of every panel
        for (int x = cx - 150; x <= cx + 150; ++x) {
            if (t.px(x, y) == GREEN) continue;
            ++n;
            sumDy += y - cy;
        }
    *burnt = n;
    return n == 0 ? 0.0 : static_cast<double>(sumDy) / n;
}

}  // namespace

TEST(WindInTheGame, OppositeManualWindsBurnTowardOppositeSides) {
    long burntN = 0, burntS = 0;
    double fromNorth = burntCentroidDy(5, &burntN);  // driven south: larger y
    double fromSouth = burntCentroidDy(1, &burntS);  // driven north
    std::printf("after a minute: wind from N %ld pixels, centroid dy %+.2f; from S %ld pixels, dy %+.2f\n",
                burntN, fromNorth, burntS, fromSouth);
    ASSERT_GT(burntN, 50);
    ASSERT_GT(burntS, 50);
    EXPECT_GT(fromNorth, 3.0);
    EXPECT_LT(fromSouth, -3.0);
}
