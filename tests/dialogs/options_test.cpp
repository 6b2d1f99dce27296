// The options panel: the overview with its marker lines, the value boxes of a
// chosen row, the read-only list after GO, and storing the chosen values.
#include <gtest/gtest.h>

#include "named_rows.h"
#include "screen_checks.h"
#include "dialogs/options.h"
#include "fire/spread.h"
#include "test_support.h"

using namespace bw;
using bw::test::allColour;
using bw::test::showsText;
using bw::test::TestGame;

namespace {

// One row box of the panel. `row` counts from 1 and is the number that `selectedOption` and
// `storeOptionValue` take; `y` is the top of the box, and the caption is expected 3 pixels below
// it.
struct RowLook {
    int row;
    int y;
    int fill;
    int captionColour;
    const char* caption;
};
const RowLook ROW_LOOKS[] = {
    {1, 212, YELLOW, LIGHTRED, "FIRE SPEED"},
    {2, 224, RED, LIGHTCYAN, "CREW SPEED"},
    {3, 236, LIGHTCYAN, RED, "AIR SPEED"},
    {4, 248, LIGHTMAGENTA, DARKGRAY, "BOMB TIME"},
    {5, 260, WHITE, DARKGRAY, "FUEL TIME"},
};

// Indexed from 0, while `storeOptionValue` counts the same three values from 1.
const int VALUE_BOX_Y[3] = {290, 302, 314};
const int VALUE_BOX_FILL[3] = {LIGHTCYAN, LIGHTGREEN, LIGHTRED};
// Indexed by row number, so entry 0 is an empty filler that holds null pointers and must not be
// read. Row 5 says " NO WAIT" here, although its marker line and the list after GO both read 0
// MIN.
const char* const VALUE_CAPTIONS[6][3] = {
    {},
    {" SLOW", " NORMAL", " FAST"},
    {" SLOW", " NORMAL", " FAST"},
    {" SLOW", " NORMAL", " FAST"},
    {" SHORT", " NORMAL", " LONG"},
    {" NO WAIT", " 15 MIN", " 30 MIN"},
};
// Indexed by row number minus 1: row 4 has its marker line at MARKER_Y[3], y 304.
const int MARKER_Y[5] = {274, 284, 294, 304, 314};

// A box drawn by drawPanelBox at (0, y): DARKGRAY outline, filled inside.
// Its right end holds no caption, so the fill shows there.
::testing::AssertionResult showsBox(const Surface& sf, int y, int fill) {
    // The outline is sampled at half height on both sides. The fill check ends at y + 11 because
    // the next row box starts at y + 12, as with 212 and 224.
    if (sf.getpixel(0, y + 6) != DARKGRAY || sf.getpixel(86, y + 6) != DARKGRAY)
        return ::testing::AssertionFailure() << "no outline around the box at y " << y;
    return allColour(sf, 84, y + 1, 85, y + 11, fill);
}

}  // namespace

TEST(OptionsPanel, OverviewShowsFiveRowsAndDefaultMarkerLines) {
    TestGame t;
    // The pointer is shown before the panel is drawn, so the counter of 0 checked below means that
    // drawing left it shown.
    mouseReset(t.game);
    mouseShow(t.game);
    showOptionsPanel(t.game);

    // This has to be an ASSERT: `front()` on an empty vector is undefined, so the test must stop
    // here when no tone was played.
    ASSERT_FALSE(t.toneHz().empty());
    EXPECT_EQ(t.toneHz().front(), 300) << "the click cue comes first";
    EXPECT_EQ(t.game.mouse.counter, 0) << "the pointer is shown again after drawing";
    EXPECT_EQ(t.px(0, 300), LIGHTGRAY);
    EXPECT_EQ(t.px(86, 326), LIGHTGRAY);
    // The last marker line starts at 314 and its text is 8 pixels high, so 322 is the first row
    // below it that must be plain background.
    EXPECT_TRUE(allColour(t.sf, 1, 322, 85, 325, LIGHTBLUE));
    for (const RowLook& r : ROW_LOOKS) EXPECT_TRUE(showsBox(t.sf, r.y, r.fill)) << r.caption;

    for (const RowLook& r : ROW_LOOKS) EXPECT_TRUE(showsText(t.sf, 4, r.y + 3, r.caption, r.captionColour, r.fill));
    const char* const defaults[5] = {"FS> NORMAL", "CS> NORMAL", "AS> NORMAL", "BT> NORMAL", "FT>15 MIN"};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(showsText(t.sf, 2, MARKER_Y[i], defaults[i], YELLOW, LIGHTBLUE));
}

namespace {

// A table named after the text of its rows' `marker` or `caption`.
constexpr auto byMarker = [](const auto& info) { return bw::testrows::testName(info.param.marker); };
constexpr auto byCaption = [](const auto& info) { return bw::testrows::testName(info.param.caption); };

// One choice and its two visible results: the number kept in the option field and the text on the
// marker line. Both `row` and `valueIndex` count from 1.
struct StoredValueRow {
    int row, valueIndex, expectedValue;
    const char* marker;
};
// The three speeds fall from SLOW to FAST, as with 10, 8, 6 for the crew, while the two times rise
// with the value index.
const StoredValueRow STORED_VALUE_ROWS[] = {
    {1, 1, 8, "FS> SLOW"},   {1, 2, 7, "FS> NORMAL"},  {1, 3, 6, "FS> FAST"},
    {2, 1, 10, "CS> SLOW"},  {2, 2, 8, "CS> NORMAL"},  {2, 3, 6, "CS> FAST"},
    {3, 1, 3, "AS> SLOW"},   {3, 2, 2, "AS> NORMAL"},  {3, 3, 1, "AS> FAST"},
    {4, 1, 45, "BT> SHORT"}, {4, 2, 65, "BT> NORMAL"}, {4, 3, 85, "BT> LONG"},
    {5, 1, 0, "FT>0 MIN"},   {5, 2, 15, "FT>15 MIN"},  {5, 3, 30, "FT>30 MIN"},
};
class StoredValue : public ::testing::TestWithParam<StoredValueRow> {};

// Every field starts at 9, so both a missing write and a write to a neighbouring field fail the
// test.
TEST_P(StoredValue, ReachesItsFieldOnly) {
    const StoredValueRow& c = GetParam();
    TestGame t;
    t.s.options = {9, 9, 9, 9, 9};  // none of the stored values
    storeOptionValue(t.game, c.row, c.valueIndex);
    const OptionSettings& o = t.s.options;
    // The leading 0 pads the array so that a row number indexes it directly. The values are
    // copied, so this must follow the store: row 3 with value 1 gives {0, 9, 9, 3, 9, 9}.
    const int fields[6] = {0, o.fireSpeed, o.crewSpeed, o.airSpeed, o.bombTime, o.fuelTime};
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(fields[row], row == c.row ? c.expectedValue : 9) << "row " << c.row << " value " << c.valueIndex;
}

TEST_P(StoredValue, ShowsOnItsMarkerLine) {
    const StoredValueRow& c = GetParam();
    TestGame t;
    // Storing comes first because the panel is drawn once and its marker line has to show the new
    // value.
    storeOptionValue(t.game, c.row, c.valueIndex);
    showOptionsPanel(t.game);
    EXPECT_TRUE(showsText(t.sf, 2, MARKER_Y[c.row - 1], c.marker, YELLOW, LIGHTBLUE));
}

INSTANTIATE_TEST_SUITE_P(OptionsPanel, StoredValue, ::testing::ValuesIn(STORED_VALUE_ROWS), byMarker);

}  // namespace

TEST(OptionsPanel, FireSpeedRebuildsEveryDelayAndNormalRestoresTheCodes) {
    TestGame t;
    // SLOW, NORMAL, FAST and back: each delay is its code moved by the same step.
    const struct { int valueIndex, fireSpeed, shift; } steps[] = {{3, 6, -1}, {2, 7, 0}, {1, 8, 1}, {3, 6, -1}, {2, 7, 0}};
    // Each shift is the fire speed minus 7. NORMAL follows both FAST and SLOW-FAST, so delays that
    // were moved from their previous values instead of from the codes would fail: FAST and then
    // NORMAL would leave them at -1.
    for (const auto& st : steps) {
        storeOptionValue(t.game, 1, st.valueIndex);
        EXPECT_EQ(t.s.options.fireSpeed, st.fireSpeed);
        for (int d = 0; d < 8; ++d)
            for (int i = 0; i < 9; ++i)
                ASSERT_EQ(int(t.s.spread.spreadDelays[d][i]), WIND_WEIGHT_CODES[d][i] + st.shift)
                    << "fire speed " << st.fireSpeed << " direction " << d << " position " << i;
    }
    // At FAST the codes 7, 8 and 11 read 6, 7 and 10, and every one is present.
    storeOptionValue(t.game, 1, 3);
    // The mask keeps the index inside the 16 counters.
    int seen[16] = {};
    for (int d = 0; d < 8; ++d)
        for (int i = 0; i < 9; ++i) ++seen[t.s.spread.spreadDelays[d][i] & 15];
    // There are 8 directions of 9 positions, 72 delays in all, so a sum of 72 leaves no count for
    // another slot.
    EXPECT_EQ(seen[6] + seen[7] + seen[10], 72);
    EXPECT_GT(seen[6], 0);
    EXPECT_GT(seen[7], 0);
    EXPECT_GT(seen[10], 0);
}

namespace {

class ChosenRow : public ::testing::TestWithParam<RowLook> {};
TEST_P(ChosenRow, ShowsOnlyItselfAndThreeValueBoxes) {
    const RowLook& chosen = GetParam();
    TestGame t;
    // A row number here makes the panel show that row with its value boxes instead of the
    // overview.
    t.s.shell.selectedOption = static_cast<uint8_t>(chosen.row);
    showOptionsPanel(t.game);
    for (const RowLook& r : ROW_LOOKS) {
        if (r.row == chosen.row)
            EXPECT_TRUE(showsBox(t.sf, r.y, r.fill));
        else
            EXPECT_TRUE(allColour(t.sf, 1, r.y + 1, 85, r.y + 11, LIGHTBLUE)) << "row " << r.row;
    }
    EXPECT_TRUE(showsText(t.sf, 4, chosen.y + 3, chosen.caption, chosen.captionColour, chosen.fill));
    // The check stops at 289 because the first value box begins at 290.
    EXPECT_TRUE(allColour(t.sf, 1, 273, 85, 289, LIGHTBLUE)) << "no marker lines";
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(showsBox(t.sf, VALUE_BOX_Y[i], VALUE_BOX_FILL[i]));
        EXPECT_TRUE(showsText(t.sf, 4, VALUE_BOX_Y[i] + 3, VALUE_CAPTIONS[chosen.row][i], DARKGRAY,
                              VALUE_BOX_FILL[i]));
    }
}
INSTANTIATE_TEST_SUITE_P(OptionsPanel, ChosenRow, ::testing::ValuesIn(ROW_LOOKS), byCaption);

}  // namespace

TEST(OptionsPanel, AfterGoTheListShowsTheValuesChosenBeforeGo) {
    TestGame t;
    storeOptionValue(t.game, 1, 3);
    storeOptionValue(t.game, 2, 1);
    storeOptionValue(t.game, 3, 3);
    storeOptionValue(t.game, 4, 1);
    storeOptionValue(t.game, 5, 1);
    // This first drawing puts row boxes and marker lines on the surface, so the checks below prove
    // that the second drawing removes them.
    showOptionsPanel(t.game);  // the overview before GO
    t.s.shell.simStarted = true;
    showOptionsPanel(t.game);

    // No row boxes are left: their fills and outlines are gone.
    for (const RowLook& r : ROW_LOOKS) EXPECT_TRUE(allColour(t.sf, 84, r.y + 1, 86 - 1, r.y + 11, LIGHTBLUE)) << r.row;
    // The list's last line covers rows 304 to 311. The overview's fifth marker line stood at 314,
    // so any remains of it would show here.
    EXPECT_TRUE(allColour(t.sf, 1, 312, 85, 325, LIGHTBLUE)) << "no marker line under the list";

    // Each caption is followed by its value 10 pixels lower, and the next pair starts 20 pixels
    // after the last. The values are those stored above, so row 2 with value 1 reads " SLOW".
    const struct { int y; const char* text; } list[] = {
        {214, "FIRE SPEED"}, {224, " FAST"},     {234, "CREW SPEED"}, {244, " SLOW"},    {254, "AIR SPEED"},
        {264, " FAST"},      {274, "BOMB TIME"}, {284, " SHORT"},     {294, "FUEL TIME"}, {304, " 0 MIN"},
    };
    for (const auto& l : list) EXPECT_TRUE(showsText(t.sf, 2, l.y, l.text, YELLOW, LIGHTBLUE));
}
