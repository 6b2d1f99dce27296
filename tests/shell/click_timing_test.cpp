// Clicks as players make them, 40-120 ms at any moment, in whole games on the
// fixture map: one made while the game waits (the markers' blink, a beep) is
// taken after the wait by the screen the player saw; one made during a wait
// that ends on another screen (the fire-out sweep, random placement) is not.
#include <gtest/gtest.h>

#include <random>

#include "crew_test_support.h"
#include "named_rows.h"
#include "shell/dispatch.h"
#include "shell_fixture.h"

using namespace bw;
using namespace bw::test;

namespace {

constexpr int PANEL_X = 40;
constexpr int GO_Y = layout::GO_BOX_Y + 5;

// START, "# FIRES=" `fires` times, RANDOM: GO offered, the markers blinking.
void toGoOffered(TestGame& t, int fires = 1) {
    startOnFixtureMap(t);
    t.pass();
    t.click(PANEL_X, 199, 60);
    for (int i = 0; i < fires; ++i) t.click(PANEL_X, layout::FIRES_BOX_Y + 5, 70);
    t.click(PANEL_X, layout::RANDOM_BOX_Y + 5, 90);
}

// Where a scripted click fell: the passes run by its press and by its
// release. Equal counts mean both fell inside one wait of the game.
struct ClickWatch {
    HeadlessPlatform* platform;
    uint64_t pressUs, releaseUs;
    int64_t passesAtPress = -1, passesAtRelease = -1;
};
void watchClick(void* context, uint64_t nowUs) {
    auto* w = static_cast<ClickWatch*>(context);
    if (w->passesAtPress < 0 && nowUs >= w->pressUs) w->passesAtPress = static_cast<int64_t>(w->platform->passes());
    if (w->passesAtRelease < 0 && nowUs >= w->releaseUs)
        w->passesAtRelease = static_cast<int64_t>(w->platform->passes());
}

// A click once a tone within [loHz, hiHz] has begun: pressed pressAfterMs
// into it, held holdMs.
struct ClickInTone {
    HeadlessPlatform* platform;
    uint16_t loHz, hiHz;
    int16_t x, y;
    uint32_t pressAfterMs, holdMs;
    bool done = false;
};
void clickInTone(void* context, uint64_t) {
    auto* c = static_cast<ClickInTone*>(context);
    const auto& tones = c->platform->tones();
    if (c->done || tones.empty() || tones.back().hz < c->loHz || tones.back().hz > c->hiHz) return;
    c->platform->clickAt(tones.back().startUs + c->pressAfterMs * 1000ull, c->x, c->y, c->holdMs);
    c->done = true;
}

}  // namespace

// GO is awaited while the markers blink, 200 ms of every pass: clicked at
// random phases with quick holds it is taken every time, also when the whole
// click falls inside a blink.
TEST(ClickTiming, GoClickedAtAnyPhaseOfTheBlinkIsTakenEveryTime) {
    std::mt19937 rng(2612);
    int insideOneWait = 0;
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        TestGame t;
        toGoOffered(t);
        ASSERT_TRUE(t.s.starts.firesPlaced);
        t.passes(static_cast<int>(rng() % 7));
        const uint64_t pressUs = t.platform.nowUs() + rng() % 400000;
        const uint32_t holdMs = 40 + rng() % 81;
        ClickWatch watch{&t.platform, pressUs, pressUs + holdMs * 1000ull};
        t.platform.setClockHook(watchClick, &watch);
        t.platform.clickAt(pressUs, PANEL_X, GO_Y, holdMs);
        EXPECT_TRUE(t.runUntil([&] { return t.s.shell.simStarted; }, 20)) << "hold " << holdMs << " ms";
        t.platform.setClockHook(nullptr, nullptr);
        insideOneWait += watch.passesAtPress == watch.passesAtRelease;
    }
    // Most clicks fell wholly inside a blink: the case is exercised.
    EXPECT_GE(insideOneWait, 8);
}

// A crew's arrival beeps hold the game 100 ms each: a quick click on another
// crew's button made inside one is taken once the beep is over.
TEST(ClickTiming, AQuickClickDuringACrewsArrivalBeepIsTaken) {
    TestGame t;
    startOnFixtureMap(t);
    t.pass();
    playOpening(t, {.fires = {{500, 300}}});
    const Point16 from = t.game.units[1].position;
    int16_t dx = 0, dy = 0;
    ASSERT_TRUE(destinationNear(t.game, from.x + 25, from.y, 15, dx, dy));
    t.click(PANEL_X, layout::unitButtonY(1) + 9, 60);  // CREW 1
    ASSERT_EQ(t.s.shell.selectedUnit, 1);
    t.s.shell.clickX = dx;  // sent there, as an accepted map click does
    t.s.shell.clickY = dy;
    issueUnitOrder(t.game);
    ClickInTone beep{&t.platform, 2000, 2000, PANEL_X, static_cast<int16_t>(layout::unitButtonY(2) + 9), 10, 60};
    t.platform.setClockHook(clickInTone, &beep);
    ASSERT_TRUE(t.runUntil([&] { return beep.done; }, 200000)) << "crew 1 never beeped";
    t.passes(5);
    t.platform.setClockHook(nullptr, nullptr);
    EXPECT_EQ(t.s.shell.selectedUnit, 2) << "the click on CREW 2 inside the beep was lost";
}

// The fire-out sweep ends on the stop panel: a click made during it, quick
// or held past its end, never lands on NEW; the next click does.
namespace {

struct SweepClickRow {
    const char* name;
    uint32_t holdMs;
};
const SweepClickRow SWEEP_CLICK_ROWS[] = {
    {"quick 50 ms", 50}, {"slow 120 ms", 120}, {"held 1500 ms past the sweeps end", 1500}};
class SweepClick : public ::testing::TestWithParam<SweepClickRow> {};
TEST_P(SweepClick, NeverLandsOnNew) {
    const uint32_t holdMs = GetParam().holdMs;
    TestGame t;
    startOnFixtureMap(t);
    t.fill(87, 11, 639, 327, BLUE);
    t.fill(449, 59, 451, 61, GREEN);  // a fire with nothing around it
    t.pass();
    t.click(PANEL_X, 199, 60);
    t.click(PANEL_X, layout::FIRES_BOX_Y + 5, 70);
    t.click(PANEL_X, layout::MANUAL_BOX_Y + 5, 80);
    t.click(450, 60, 90);
    ClickInTone sweep{&t.platform, 800, 900, PANEL_X, 228, 300, holdMs};  // NEW on the stop panel
    t.platform.setClockHook(clickInTone, &sweep);
    t.click(PANEL_X, GO_Y, 100);
    ASSERT_TRUE(t.runUntil([&] { return t.s.shell.selectedPanel == Panel::Stop; }, 200000));
    t.passes(2000);
    t.platform.setClockHook(nullptr, nullptr);
    ASSERT_TRUE(sweep.done);
    EXPECT_FALSE(t.s.shell.newPending) << "the click of the sweep landed on NEW";
    t.click(PANEL_X, 228, 70);
    EXPECT_TRUE(t.s.shell.newPending) << "the next click on NEW was not taken";
}
INSTANTIATE_TEST_SUITE_P(ClickTiming, SweepClick, ::testing::ValuesIn(SWEEP_CLICK_ROWS), testrows::byName);

}  // namespace

// Random placement holds the game a second a start and ends on the GO panel:
// clicks made meanwhile where GO comes are not taken by GO; the next is.
namespace {

// Two fires placed at random, a second each: a click on GO's place this long
// after RANDOM.
struct PlacementClickRow {
    const char* name;
    uint32_t atMs;
};
const PlacementClickRow PLACEMENT_CLICK_ROWS[] = {{"150 ms in, placing the first fire", 150},
                                                  {"900 ms in, placing the first fire", 900},
                                                  {"1500 ms in, placing the second fire", 1500},
                                                  {"2020 ms in, near the end of placing", 2020}};
class PlacementClick : public ::testing::TestWithParam<PlacementClickRow> {};
TEST_P(PlacementClick, IsNotTakenByGo) {
    const uint32_t atMs = GetParam().atMs;
    TestGame t;
    startOnFixtureMap(t);
    t.pass();
    t.click(PANEL_X, 199, 60);
    t.click(PANEL_X, layout::FIRES_BOX_Y + 5, 70);
    t.click(PANEL_X, layout::FIRES_BOX_Y + 5, 70);
    t.platform.clickAt(t.platform.nowUs(), PANEL_X, layout::RANDOM_BOX_Y + 5, 90);
    t.platform.clickAt(t.platform.nowUs() + atMs * 1000ull, PANEL_X, GO_Y, 80);
    t.passes(3);
    ASSERT_TRUE(t.s.starts.firesPlaced);
    t.passes(50);
    EXPECT_FALSE(t.s.shell.simStarted) << "GO took a click made before it was shown";
    t.click(PANEL_X, GO_Y, 60);
    EXPECT_TRUE(t.s.shell.simStarted);
}
INSTANTIATE_TEST_SUITE_P(ClickTiming, PlacementClick, ::testing::ValuesIn(PLACEMENT_CLICK_ROWS), testrows::byName);

}  // namespace
