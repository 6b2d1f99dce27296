// A whole game on the shipped map, headless: title, START, three fires at
// random, GO, the fire burns until it is out and the stop panel is selected.
#include <gtest/gtest.h>

#include <string>

#include "click_rows.h"
#include "dialogs/title.h"
#include "shell/reset.h"
#include "test_support.h"
#include "ui/mouse.h"

using namespace bw;
using bw::test::TestGame;

namespace {

TEST(Game, ThreeRandomFiresBurnFromGoToFireOut) {
    TestGame t;
    static const std::string map = std::string(BURNWATCH_SOURCE_DIR) + "/fmap.dat";
    t.game.mapPath = map.c_str();
    ASSERT_TRUE(mouseReset(t.game));
    t.platform.keyAt(t.platform.nowUs() + 1000);
    showTitleScreen(t.game);
    resetSimulation(t.game);
    ASSERT_FALSE(t.s.shell.mapMissing);
    ASSERT_FALSE(t.s.shell.mapReadFailed);
    t.pass();

    t.click(rowPoint(MAIN_BUTTON_ROWS, "START"));
    ASSERT_EQ(t.s.shell.selectedPanel, Panel::Start);
    for (int i = 0; i < 3; ++i) t.click(rowPoint(START_PANEL_ROWS, "# FIRES="));
    t.click(rowPoint(START_PANEL_ROWS, "RANDOM"));
    ASSERT_TRUE(t.s.starts.firesPlaced);
    for (int k = 1; k <= 3; ++k) {
        Point16 p = t.s.starts.fireStarts[k];
        EXPECT_TRUE(p.x >= 83 && p.x <= 609 && p.y >= 11 && p.y <= 329) << k;
        EXPECT_EQ(t.px(p.x, p.y), LIGHTRED) << k;
    }
    t.passes(3);  // the markers blink while GO is awaited
    t.click(rowPoint(START_PANEL_ROWS, "GO"));
    ASSERT_TRUE(t.s.shell.simStarted);
    EXPECT_EQ(t.s.shell.selectedPanel, Panel::Wind);

    // The status line grows while the fire runs.
    int32_t burned = 0;
    int grew = 0;
    bool out = t.runUntil(
        [&] {
            if (t.s.spread.acresBurned < burned) ADD_FAILURE() << "acres burned went down";
            if (t.s.spread.acresBurned > burned) ++grew, burned = t.s.spread.acresBurned;
            return !t.s.shell.running;
        },
        200'000'000);
    ASSERT_TRUE(out) << "the fire was still burning; acres burned " << t.s.spread.acresBurned;
    EXPECT_GT(grew, 10);
    EXPECT_TRUE(t.s.spread.fireOut);
    EXPECT_EQ(t.s.spread.acresOnFire, 0);
    EXPECT_EQ(t.s.shell.selectedPanel, Panel::Stop);

    TestGame ref;
    ref.sf.setfillstyle(SOLID_FILL, YELLOW);
    ref.sf.bar(0, 2, 130, 9);
    ref.sf.setcolor(DARKGRAY);
    ref.sf.outtextxy(2, 2, "    FIRE OUT");
    for (int y = 2; y <= 9; ++y)
        for (int x = 0; x <= 130; ++x) ASSERT_EQ(t.px(x, y), ref.px(x, y)) << x << "-" << y;
    // RESUME is not offered: a click there changes nothing.
    t.click(40, 217);
    EXPECT_FALSE(t.s.shell.running);
    RecordProperty("acresBurned", std::to_string(t.s.spread.acresBurned));
    RecordProperty("virtualSeconds", std::to_string(t.platform.nowUs() / 1000000));
}

}  // namespace
