// The options and stop panels driven through the click dispatch, as the
// player uses them: value choices held on the value boxes, the locked panel
// after GO, the stop panel's confirmations and pointer ranges, and NEW + YES.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "click_rows.h"
#include "screen_checks.h"
#include "dialogs/options.h"
#include "shell/dispatch.h"
#include "test_support.h"

using namespace bw;
using bw::test::allColour;
using bw::test::showsText;
using bw::test::TestGame;

namespace {

using Range = std::vector<int>;
Range rangeOf(const Game& g) { return {g.mouse.xMin, g.mouse.xMax, g.mouse.yMin, g.mouse.yMax}; }
const Range COMMAND_PANEL = {0, 86, 10, 330};
const Range WHOLE_SCREEN = {1, 630, 1, 340};
const Range ANSWER_ROW = {1, 81, 312, 322};
const Range VALUE_BOXES = {62, 86, 290, 324};

// The button column's foot and the lower command area, as drawn.
std::vector<uint8_t> panelPixels(const TestGame& t) {
    std::vector<uint8_t> p;
    for (int y = 190; y <= 326; ++y)
        for (int x = 0; x <= 86; ++x) p.push_back(t.px(x, y));
    return p;
}

// A game in its set-up phase, pointer shown and held in the command panel.
struct PanelGame : TestGame {
    PanelGame() {
        mouseReset(game);
        mouseShow(game);
        mouseConfine(game, 0, 86, 10, 330);
    }
};

}  // namespace

TEST(OptionsDispatch, AValueIsChosenOnlyOnAValueBox) {
    PanelGame t;
    selectPanel(t.game, Panel::Options);
    t.click(40, 240);  // AIR SPEED
    ASSERT_EQ(t.s.shell.selectedOption, 3);
    EXPECT_EQ(rangeOf(t.game), VALUE_BOXES);

    // Between the boxes and right of them nothing is chosen and nothing redrawn.
    const std::vector<uint8_t> before = panelPixels(t);
    const int misses[][2] = {{70, 301}, {70, 313}, {82, 295}, {86, 318}, {84, 307}};
    for (const auto& m : misses) {
        t.platform.clearTones();
        t.click(m[0], m[1]);
        EXPECT_EQ(t.s.shell.selectedOption, 3) << m[0] << "," << m[1];
        EXPECT_EQ(t.s.options.airSpeed, 2);
        EXPECT_TRUE(t.toneHz().empty());
        EXPECT_EQ(panelPixels(t), before);
    }

    t.click(70, 318);  // FAST
    EXPECT_EQ(t.s.options.airSpeed, 1);
    EXPECT_EQ(t.s.shell.selectedOption, 0);
    EXPECT_EQ(rangeOf(t.game), COMMAND_PANEL);
    EXPECT_TRUE(showsText(t.sf, 2, 294, "AS> FAST", YELLOW, LIGHTBLUE));
}

TEST(OptionsDispatch, AfterGoRowClicksChangeNothing) {
    PanelGame t;
    selectPanel(t.game, Panel::Options);
    t.click(40, 265);  // FUEL TIME
    t.click(70, 295);  // NO WAIT
    ASSERT_EQ(t.s.options.fuelTime, 0);
    t.s.shell.simStarted = true;
    selectPanel(t.game, Panel::Options);
    const std::vector<uint8_t> locked = panelPixels(t);
    for (int y : {215, 227, 240, 251, 265, 295, 306, 318}) {
        t.platform.clearTones();
        t.click(40, y);
        EXPECT_EQ(t.s.shell.selectedOption, 0) << y;
        EXPECT_TRUE(t.toneHz().empty()) << y;
        EXPECT_EQ(panelPixels(t), locked) << y;
    }
    EXPECT_EQ(t.s.options.fuelTime, 0);
    EXPECT_EQ(t.s.options.fireSpeed, 7);
    EXPECT_TRUE(showsText(t.sf, 2, 304, " 0 MIN", YELLOW, LIGHTBLUE));
}

TEST(StopDispatch, AnswerRowWithNothingPendingAndThePointerRanges) {
    PanelGame t;
    t.s.shell.simStarted = true;
    t.s.shell.running = true;
    t.s.spread.fireOut = false;
    t.click(rowPoint(MAIN_BUTTON_ROWS, "STOP"));
    ASSERT_EQ(t.s.shell.selectedPanel, Panel::Stop);
    EXPECT_FALSE(t.s.shell.running);
    EXPECT_EQ(rangeOf(t.game), WHOLE_SCREEN) << "the map can be inspected while stopped";
    const std::vector<uint8_t> stopped = panelPixels(t);

    // Left half of the answer row: only the click cue.
    t.platform.clearTones();
    t.click(20, 317);
    EXPECT_EQ(t.toneHz(), std::vector<uint16_t>{300});
    EXPECT_EQ(panelPixels(t), stopped);
    EXPECT_EQ(rangeOf(t.game), WHOLE_SCREEN);
    EXPECT_FALSE(t.s.shell.exitConfirmed);

    // Right half: the panel again (its cue) and the pointer back in the panel.
    t.platform.clearTones();
    t.click(60, 317);
    EXPECT_EQ(t.toneHz(), std::vector<uint16_t>{300});
    EXPECT_EQ(panelPixels(t), stopped);
    EXPECT_EQ(rangeOf(t.game), COMMAND_PANEL);

    // STOP while stopped frees the pointer again.
    t.click(40, 199);
    EXPECT_EQ(rangeOf(t.game), WHOLE_SCREEN);
    EXPECT_EQ(panelPixels(t), stopped);

    // EXIT holds the pointer on YES and NO; NO lets it back into the panel.
    t.click(40, 240);
    EXPECT_TRUE(t.s.shell.exitPending);
    EXPECT_EQ(rangeOf(t.game), ANSWER_ROW);
    t.click(60, 317);
    EXPECT_FALSE(t.s.shell.exitPending);
    EXPECT_EQ(rangeOf(t.game), COMMAND_PANEL);
    EXPECT_EQ(panelPixels(t), stopped);

    t.click(rowPoint(STOP_PANEL_ROWS, "NEW"));
    EXPECT_TRUE(t.s.shell.newPending);
    EXPECT_EQ(rangeOf(t.game), ANSWER_ROW);
    t.click(60, 317);
    EXPECT_FALSE(t.s.shell.newPending);
    EXPECT_EQ(panelPixels(t), stopped);

    t.click(40, 240);
    t.click(rowPoint(STOP_PANEL_ROWS, "YES"));
    EXPECT_TRUE(t.s.shell.exitConfirmed);
}

TEST(StopDispatch, NoResumeAfterTheFireIsOut) {
    PanelGame t;
    t.s.shell.simStarted = true;
    t.s.spread.fireOut = true;
    selectPanel(t.game, Panel::Stop);
    EXPECT_TRUE(allColour(t.sf, 1, 213, 85, 223, YELLOW));
    const std::vector<uint8_t> stopped = panelPixels(t);
    t.platform.clearTones();
    t.click(40, 217);
    EXPECT_FALSE(t.s.shell.running);
    EXPECT_EQ(t.s.shell.selectedPanel, Panel::Stop);
    EXPECT_TRUE(t.toneHz().empty());
    EXPECT_EQ(panelPixels(t), stopped);
}

TEST(StopDispatch, NewAndYesStartAFreshSimulationWithDefaults) {
    PanelGame t;
    std::string path = std::string(BURNWATCH_BINARY_DIR) + "/dialogs_new_yes_fmap.dat";
    // A map of plain light fuel.
    bw::test::writeMapFile(path, std::vector<uint16_t>(116 * 160, 0));
    t.game.mapPath = path.c_str();
    t.s.options = {6, 10, 3, 45, 0};
    t.s.wind.windDirection = 7;
    t.s.wind.windSpeed = 60;
    t.s.shell.simStarted = true;
    t.s.spread.fireOut = false;
    t.click(rowPoint(MAIN_BUTTON_ROWS, "STOP"));
    t.click(rowPoint(STOP_PANEL_ROWS, "NEW"));
    t.click(rowPoint(STOP_PANEL_ROWS, "YES"));

    EXPECT_FALSE(t.s.shell.mapMissing);
    EXPECT_FALSE(t.s.shell.simStarted);
    EXPECT_FALSE(t.s.shell.running);
    EXPECT_EQ(t.s.shell.selectedPanel, Panel::Wind);
    const OptionSettings& o = t.s.options;
    EXPECT_EQ((std::vector<int>{o.fireSpeed, o.crewSpeed, o.airSpeed, o.bombTime, o.fuelTime}),
              (std::vector<int>{7, 8, 2, 65, 15}));
    EXPECT_LE(t.s.wind.windDirection, 6);
    EXPECT_LE(t.s.wind.windSpeed, 59);
    EXPECT_GE(t.s.wind.windSpeed, 1);
    EXPECT_EQ(rangeOf(t.game), COMMAND_PANEL);
    EXPECT_TRUE(allColour(t.sf, 0, 209, 86, 326, BLUE)) << "the panel area is plain blue again";
    EXPECT_TRUE(showsText(t.sf, 17, 196, "START", BLACK, LIGHTRED));

    // Options can be changed again.
    selectPanel(t.game, Panel::Options);
    t.click(40, 228);
    EXPECT_EQ(t.s.shell.selectedOption, 2);
    std::remove(path.c_str());
}

TEST(WholeRun, ExitThroughTheEndScreenWaitsForAKeyPressedThere) {
    TestGame t;
    std::string map = std::string(BURNWATCH_SOURCE_DIR) + "/fmap.dat";
    t.game.mapPath = map.c_str();
    HeadlessPlatform& p = t.platform;
    constexpr uint64_t S = 1000000;
    bw::test::PlayerClicks clickAt{p};
    p.keyAt(S / 2);      // dismisses the title screen
    clickAt(2, 40, 199);   // START
    clickAt(4, 40, 315);   // # FIRES=1
    clickAt(6, 40, 291);   // RANDOM: one fire, one second
    clickAt(10, 40, 279);  // GO, while the markers blink
    clickAt(12, 40, 199);  // STOP
    clickAt(14, 40, 240);  // EXIT
    p.keyAt(15 * S);       // a key while stopped: nobody reads it
    clickAt(16, 20, 317);  // YES
    p.keyAt(30 * S);       // the key that ends the end screen
    p.setTimeLimitUs(120 * S);

    int rc = runProgram(t.game);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(t.s.shell.exitConfirmed);
    EXPECT_GE(p.nowUs(), 30 * S) << "the key pressed before the end screen did not end it";
    EXPECT_LT(p.nowUs(), 30 * S + S / 10);
    EXPECT_EQ(t.px(5, 5), CYAN);
    EXPECT_EQ(t.px(630, 100), CYAN);
    EXPECT_TRUE(showsText(t.sf, 270, 340, "HIT ANY KEY", WHITE, CYAN));
    EXPECT_FALSE(p.pointerVisible());
}
