// The stop panel with and without RESUME, the EXIT and NEW confirmations, and
// the end screen that waits for a key.
#include <gtest/gtest.h>

#include <vector>

#include "named_rows.h"
#include "screen_checks.h"
#include "dialogs/stop_panel.h"
#include "test_support.h"

using namespace bw;
using bw::test::allColour;
using bw::test::showsText;
using bw::test::TestGame;

namespace {

// A box drawn by drawPanelBox at (0, y): DARKGRAY outline, filled inside.
::testing::AssertionResult showsBox(const Surface& sf, int y, int fill) {
    // Columns 84 and 85 lie right of the caption: "  RESUME" starts at x 4 and its 8 characters of
    // 8 pixels end at x 67.
    if (sf.getpixel(0, y + 6) != DARKGRAY || sf.getpixel(86, y + 6) != DARKGRAY)
        return ::testing::AssertionFailure() << "no outline around the box at y " << y;
    return allColour(sf, 84, y + 1, 85, y + 11, fill);
}

// A game with the pointer shown and free over the whole screen, as the stop
// panel finds it when opened from the STOP button.
struct StopGame : TestGame {
    // The limits set here are the ones the tests read back, so a panel that narrows them without
    // asking for confirmation is noticed.
    StopGame() {
        mouseReset(game);
        mouseShow(game);
        mouseConfine(game, 1, 630, 1, 340);
    }
};

// Checks what the plain panel and both confirmations share. The expected fills are read from the
// pending flags, so a test must set these before it draws the panel. RESUME is left to the callers
// because it depends on `fireOut`.
void expectStoppedLook(TestGame& t) {
    // The STOP button's face, inside its bevel, left of the caption.
    EXPECT_TRUE(allColour(t.sf, 16, 194, 64, 195, LIGHTRED));
    // The caption occupies rows 196 to 203, so this is the first face row below it.
    EXPECT_TRUE(allColour(t.sf, 16, 204, 64, 204, LIGHTRED));
    EXPECT_EQ(t.px(0, 300), LIGHTGRAY);
    EXPECT_EQ(t.px(86, 326), LIGHTGRAY);
    EXPECT_TRUE(allColour(t.sf, 1, 325, 85, 325, YELLOW));
    // A pending choice turns its box from the dark to the light shade of the same colour.
    EXPECT_TRUE(showsBox(t.sf, 224, t.s.shell.newPending ? LIGHTGREEN : GREEN));
    EXPECT_TRUE(showsBox(t.sf, 236, t.s.shell.exitPending ? LIGHTRED : RED));
}

}  // namespace

namespace {

// `name` labels the generated test; `fireOut` is copied into the game state before the panel is
// drawn.
struct StopReasonRow {
    const char* name;
    bool fireOut;
};
const StopReasonRow STOP_REASON_ROWS[] = {{"stopped by the player", false}, {"fire out", true}};
class StopReason : public ::testing::TestWithParam<StopReasonRow> {};
TEST_P(StopReason, OffersResumeOnlyWhileTheFireBurns) {
    const bool fireOut = GetParam().fireOut;
    StopGame t;
    t.s.spread.fireOut = fireOut;
    showStopPanel(t.game);

    // Comparing the whole vector also rules out a second tone; a confirmation would add 1800 after
    // the 300.
    EXPECT_EQ(t.toneHz(), std::vector<uint16_t>{300}) << "the click cue and no confirm cue";
    EXPECT_EQ(t.game.mouse.counter, 0);
    expectStoppedLook(t);
    if (fireOut)
        EXPECT_TRUE(allColour(t.sf, 1, 213, 85, 223, YELLOW)) << "no RESUME after the fire is out";
    else
        EXPECT_TRUE(showsBox(t.sf, 212, WHITE));
    // This area starts below the EXIT box and covers both the question, from y 252, and the YES
    // and NO boxes.
    EXPECT_TRUE(allColour(t.sf, 1, 249, 85, 323, YELLOW)) << "no confirmation";
    const Mouse& m = t.game.mouse;
    EXPECT_EQ((std::vector<int>{m.xMin, m.xMax, m.yMin, m.yMax}), (std::vector<int>{1, 630, 1, 340}))
        << "the pointer still roams the screen";
}
INSTANTIATE_TEST_SUITE_P(StopPanel, StopReason, ::testing::ValuesIn(STOP_REASON_ROWS), testrows::byName);

}  // namespace

TEST(StopPanel, CaptionsOfTheStopButtonAndItsBoxes) {
    StopGame t;
    t.s.spread.fireOut = false;
    showStopPanel(t.game);
    EXPECT_TRUE(showsText(t.sf, 17, 196, " STOP", BLACK, LIGHTRED));
    EXPECT_TRUE(showsText(t.sf, 4, 215, "  RESUME", DARKGRAY, WHITE));
    EXPECT_TRUE(showsText(t.sf, 4, 227, "   NEW", DARKGRAY, GREEN));
    EXPECT_TRUE(showsText(t.sf, 4, 239, "   EXIT", DARKGRAY, RED));
}

namespace {

// `exit` selects which of the two pending flags is set, and `lines` pairs the y of each expected
// text line with its text.
struct ConfirmCase {
    const char* name;
    bool exit;
    std::vector<std::pair<int, const char*>> lines;
};

const ConfirmCase CONFIRM_CASES[] = {
    {"exit",
     true,
     {{252, "EXIT"}, {262, "BURNWATCH"}, {272, "<THIS"}, {282, "PROGRAM>"}, {292, "  ARE YOU"}, {302, "   SURE?"}}},
    {"new", false, {{252, "START NEW"}, {262, "BURNWATCH"}, {272, "SIMULATION"}, {292, "  ARE YOU"}, {302, "   SURE?"}}},
};

class Confirmation : public ::testing::TestWithParam<ConfirmCase> {};
TEST_P(Confirmation, AsksYesOrNoAndHoldsThePointerOnIt) {
    const ConfirmCase& c = GetParam();
    StopGame t;
    t.s.spread.fireOut = false;
    // Exactly one flag is set in each case, so the box of the other choice must keep its dark
    // fill.
    t.s.shell.exitPending = c.exit;
    t.s.shell.newPending = !c.exit;
    showStopPanel(t.game);
    // The order matters: the click cue sounds first, then the confirm cue.
    EXPECT_EQ(t.toneHz(), (std::vector<uint16_t>{300, 1800}));
    EXPECT_EQ(t.game.mouse.counter, 0);
    expectStoppedLook(t);
    EXPECT_TRUE(showsBox(t.sf, 212, WHITE));
    if (c.exit)
        EXPECT_TRUE(showsText(t.sf, 4, 239, "   EXIT", DARKGRAY, LIGHTRED));
    else
        EXPECT_TRUE(showsText(t.sf, 4, 227, "   NEW", DARKGRAY, LIGHTGREEN));
    for (const auto& [y, text] : c.lines) EXPECT_TRUE(showsText(t.sf, 2, y, text, DARKGRAY, YELLOW));
    // The EXIT question has a line at 282 where the NEW question leaves a gap, so text at that
    // height would belong to the wrong question.
    if (!c.exit) {
        EXPECT_TRUE(allColour(t.sf, 1, 282, 85, 289, YELLOW)) << "nothing at y 282";
    }

    // YES and NO: small boxes, outlined, with their fill right of the caption.
    EXPECT_EQ(t.px(1, 318), DARKGRAY);
    // The two boxes share this edge: the YES fill ends at x 40, and NO runs on to its own right
    // edge at x 81.
    EXPECT_EQ(t.px(41, 318), DARKGRAY);
    EXPECT_EQ(t.px(81, 318), DARKGRAY);
    // " YES" starts at x 3 and takes 32 pixels, up to 34, so from 36 on only the fill shows. " NO"
    // ends at 66 in the same way.
    EXPECT_TRUE(allColour(t.sf, 36, 313, 40, 323, LIGHTGREEN));
    EXPECT_TRUE(allColour(t.sf, 70, 313, 80, 323, LIGHTRED));
    EXPECT_TRUE(allColour(t.sf, 82, 312, 85, 323, YELLOW));
    EXPECT_TRUE(showsText(t.sf, 3, 315, " YES", DARKGRAY, LIGHTGREEN));
    EXPECT_TRUE(showsText(t.sf, 43, 315, " NO", DARKGRAY, LIGHTRED));

    const Mouse& m = t.game.mouse;
    EXPECT_EQ((std::vector<int>{m.xMin, m.xMax, m.yMin, m.yMax}), (std::vector<int>{1, 81, 312, 322}));
    // Narrow limits are not enough. The pointer could be anywhere on the screen before, so its own
    // position must now lie inside them too.
    EXPECT_TRUE(m.x >= 1 && m.x <= 81 && m.y >= 312 && m.y <= 322);
}
INSTANTIATE_TEST_SUITE_P(StopPanel, Confirmation, ::testing::ValuesIn(CONFIRM_CASES), testrows::byName);

}  // namespace

namespace {
// Microseconds in a millisecond; the platform's clock and its scheduled input count in
// microseconds.
constexpr uint64_t MS = 1000;

// Every pixel is CYAN but those of the caption's cells, which are CYAN or WHITE.
::testing::AssertionResult showsEndScreen(const Surface& sf) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // "HIT ANY KEY" has 11 characters of 8 pixels, hence 88 columns, x 270 to 357, and 8
            // rows.
            bool caption = x >= 270 && x < 270 + 88 && y >= 340 && y < 348;
            uint8_t c = sf.getpixel(x, y);
            if (c != CYAN && !(caption && c == WHITE))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << int(c);
        }
    }
    return ::testing::AssertionSuccess();
}
}  // namespace

TEST(EndScreen, CyanWithHitAnyKeyAndThePointerHidden) {
    StopGame t;
    // The surface is painted in other colours first, so a pixel that the end screen fails to cover
    // shows up.
    t.fill(0, 0, 639, 349, GREEN);
    t.fill(100, 100, 120, 120, RED);
    // The key must be scheduled before the call, which does not return until it arrives, and must
    // lie in the future because a key pressed before entry is ignored.
    t.platform.keyAt(t.platform.nowUs() + 50 * MS);
    showEndScreen(t.game);
    EXPECT_FALSE(t.platform.pointerVisible());
    EXPECT_TRUE(showsEndScreen(t.sf));
    EXPECT_TRUE(showsText(t.sf, 270, 340, "HIT ANY KEY", WHITE, CYAN));
}

namespace {

// One way of waiting. A negative `keyAtMs` means that the screen must still be waiting when the
// clock runs out.
struct EndRow {
    const char* name;
    bool staleKey;    // a key pressed before the screen came up (the title's)
    bool clicks;      // mouse presses while the screen waits
    int64_t keyAtMs;  // a key while it waits; -1 for none
};
const EndRow END_ROWS[] = {
    {"a key while waiting", false, false, 300},
    {"a key left from before is ignored", true, false, 400},
    {"mouse clicks are ignored", false, true, 500},
    {"clicks alone never end it", false, true, -1},
    {"a stale key alone never ends it", true, false, -1},
};
class EndScreenWait : public ::testing::TestWithParam<EndRow> {};
TEST_P(EndScreenWait, OnlyAKeyPressedAfterEntryEndsIt) {
    const EndRow& c = GetParam();
    StopGame t;
    uint64_t start = t.platform.nowUs();
    if (c.staleKey) {
        t.platform.keyAt(start);
        // Moving the clock past the key's time makes it pending before the screen opens, which the
        // next line confirms.
        t.platform.advanceUs(5 * MS);
        ASSERT_TRUE(t.platform.keyPressed());
        // The start is taken again so that later input is timed from after this advance.
        start = t.platform.nowUs();
    }
    if (c.clicks) {
        // Presses fall at 40, 80 and 120 ms, each held for 20 ms, so the last release at 140 ms
        // comes well before the key at 500 ms.
        for (int i = 1; i <= 3; ++i) {
            t.platform.pressAt(start + i * 40 * MS, i);
            t.platform.releaseAt(start + i * 40 * MS + 20 * MS);
        }
    }
    // The sign is tested before the casts below, since -1 would become a huge unsigned time.
    if (c.keyAtMs >= 0) {
        t.platform.keyAt(start + static_cast<uint64_t>(c.keyAtMs) * MS);
        showEndScreen(t.game);
        uint64_t keyAt = start + static_cast<uint64_t>(c.keyAtMs) * MS;
        EXPECT_GE(t.platform.nowUs(), keyAt);
        EXPECT_LE(t.platform.nowUs(), keyAt + 20 * MS) << "the key ends the wait promptly";
    } else {
        // The limit turns an endless wait into a HeadlessTimeout once the clock has run 60 seconds
        // past the start.
        t.platform.setTimeLimitUs(start + 60'000 * MS);
        EXPECT_THROW(showEndScreen(t.game), HeadlessTimeout) << "still waiting after a minute";
    }
}
INSTANTIATE_TEST_SUITE_P(EndScreen, EndScreenWait, ::testing::ValuesIn(END_ROWS), testrows::byName);

}  // namespace
