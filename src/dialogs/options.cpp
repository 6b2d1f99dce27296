// The options panel: the five option rows and their current settings before
// GO, the three value boxes of a chosen row, and the read-only list after GO.
#include "dialogs/options.h"

#include "fire/spread.h"
#include "game/game.h"
#include "game/panel_frame.h"
#include "game/panel_layout.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/widgets.h"

namespace bw {

namespace {

using layout::OPTION_ROWS;

// The panel has two levels, steered by selectedOption: 0 shows the list, 1 to 5 the values of that
// row. A click on a row goes through selectOption, which stores the number, confines the pointer
// and redraws; a click on a value stores the setting and returns to 0 the same way. Once
// simStarted is set, neither rowOpen nor valueOpen holds, so clicks here no longer change a
// setting.
struct OptionRow {
    uint8_t fill;
    uint8_t captionColour;
    const char* caption;
    uint8_t values[3];         // first, second, third value box
    const char* valueCaptions[3];
};

// Entry 0 is an empty filler, so a row number from selectedOption indexes the table directly. The
// order must match the cases in currentValue and storeOptionValue.
const OptionRow ROWS[OPTION_ROWS + 1] = {
    {},
    {YELLOW, LIGHTRED, "FIRE SPEED", {FIRE_SPEED_SLOW, FIRE_SPEED_NORMAL, FIRE_SPEED_FAST}, {" SLOW", " NORMAL", " FAST"}},
    {RED, LIGHTCYAN, "CREW SPEED", {CREW_SPEED_SLOW, CREW_SPEED_NORMAL, CREW_SPEED_FAST}, {" SLOW", " NORMAL", " FAST"}},
    {LIGHTCYAN, RED, "AIR SPEED", {AIR_SPEED_SLOW, AIR_SPEED_NORMAL, AIR_SPEED_FAST}, {" SLOW", " NORMAL", " FAST"}},
    {LIGHTMAGENTA, DARKGRAY, "BOMB TIME", {BOMB_TIME_SHORT, BOMB_TIME_NORMAL, BOMB_TIME_LONG}, {" SHORT", " NORMAL", " LONG"}},
    {WHITE, DARKGRAY, "FUEL TIME", {FUEL_TIME_NONE, FUEL_TIME_15, FUEL_TIME_30}, {" NO WAIT", " 15 MIN", " 30 MIN"}},
};

constexpr uint8_t VALUE_BOX_FILL[3] = {LIGHTCYAN, LIGHTGREEN, LIGHTRED};

// Row 5 is the default case, so a number outside 1 to 4 also yields the fuel time.
uint8_t currentValue(const OptionSettings& o, int row) {
    switch (row) {
        case 1: return o.fireSpeed;
        case 2: return o.crewSpeed;
        case 3: return o.airSpeed;
        case 4: return o.bombTime;
        default: return o.fuelTime;
    }
}

// The caption of a row's current value; empty if the field holds none of the
// row's three values.
const char* currentCaption(const OptionSettings& o, int row) {
    uint8_t v = currentValue(o, row);
    // For row 1 with fireSpeed at FIRE_SPEED_FAST, the match comes at i = 2 and gives " FAST".
    for (int i = 0; i < 3; ++i) {
        if (ROWS[row].values[i] == v) return ROWS[row].valueCaptions[i];
    }
    return "";
}

void drawRow(Game& g, int row) {
    const OptionRow& r = ROWS[row];
    drawPanelBox(g.surface, 0, layout::OPTION_ROW_Y[row], r.fill, r.captionColour, r.caption);
}

// Before GO: one marker line per option under the rows.
void drawMarkerLines(Game& g) {
    const OptionSettings& o = g.s.options;
    Surface& sf = g.surface;
    static const char* const PREFIX[4] = {"FS>", "CS>", "AS>", "BT>"};
    for (int row = 1; row <= 4; ++row) {
        Text t;
        t << PREFIX[row - 1] << currentCaption(o, row);
        // The lines are 10 pixels apart: row 1 at 274, row 4 at 304, which puts the fuel line
        // below at 314.
        sf.outtextxy(2, 274 + 10 * (row - 1), t.c_str());
    }
    Text ft;
    // Fuel time is printed as its number, not through currentCaption, so it shows even a value
    // that no box offers.
    ft << "FT>" << intToText(o.fuelTime) << " MIN";
    sf.outtextxy(2, 314, ft.c_str());
}

// After GO: the settings as a list in place of the rows.
void drawLockedList(Game& g) {
    const OptionSettings& o = g.s.options;
    Surface& sf = g.surface;
    for (int row = 1; row <= 4; ++row) {
        // Each option takes 20 pixels, caption first and value 10 below. Row 4 has them at 274 and
        // 284, so the fuel time follows at 294 and 304.
        int y = 214 + 20 * (row - 1);
        sf.outtextxy(2, y, ROWS[row].caption);
        sf.outtextxy(2, y + 10, currentCaption(o, row));
    }
    sf.outtextxy(2, 294, ROWS[5].caption);
    Text ft;
    ft << " " << intToText(o.fuelTime) << " MIN";
    sf.outtextxy(2, 304, ft.c_str());
}

}  // namespace

void showOptionsPanel(Game& g) {
    const SimState& s = g.s;
    Surface& sf = g.surface;
    cueClick(g);
    mouseHide(g);

    drawPanelFrame(sf, LIGHTGRAY, LIGHTBLUE);

    int chosen = s.shell.selectedOption;
    if (!s.shell.simStarted) {
        if (chosen == 0) {
            for (int row = 1; row <= OPTION_ROWS; ++row) drawRow(g, row);
        } else if (chosen <= OPTION_ROWS) {
            drawRow(g, chosen);
        }
    }

    if (chosen == 0) {
        // Sets the text colour for both lists, as neither helper sets its own.
        sf.setcolor(YELLOW);
        if (s.shell.simStarted) {
            drawLockedList(g);
        } else {
            drawMarkerLines(g);
        }
    } else if (chosen <= OPTION_ROWS) {
        for (int i = 0; i < 3; ++i) {
            // The box positions count from 1, while the fills and captions count from 0.
            drawPanelBox(g.surface, 0, layout::OPTION_VALUE_Y[i + 1], VALUE_BOX_FILL[i], DARKGRAY,
                         ROWS[chosen].valueCaptions[i]);
        }
    }

    mouseShow(g);
}

void storeOptionValue(Game& g, int row, int valueIndex) {
    // Both numbers count from 1, and a bad one leaves the settings unchanged. Row 2 with
    // valueIndex 3 reads values[2], which is CREW_SPEED_FAST.
    if (row < 1 || row > OPTION_ROWS || valueIndex < 1 || valueIndex > 3) return;
    uint8_t v = ROWS[row].values[valueIndex - 1];
    OptionSettings& o = g.s.options;
    switch (row) {
        // Fire speed goes through its setter, unlike the plain fields below; resetOptions does the
        // same.
        case 1: setFireSpeed(g, v); break;
        case 2: o.crewSpeed = v; break;
        case 3: o.airSpeed = v; break;
        case 4: o.bombTime = v; break;
        case 5: o.fuelTime = v; break;
    }
}

namespace {

using namespace layout;

// An option row chosen (1..5), or none (0): the pointer held on the values
// or in the panel, the panel drawn again.
void selectOption(Game& g, int n) {
    // Must be stored before showOptionsPanel, which reads it to pick the level to draw.
    g.s.shell.selectedOption = static_cast<uint8_t>(n);
    if (n != 0) {
        mouseConfine(g, HOLD_ON_VALUES);
    } else {
        mouseConfine(g, HOLD_IN_PANEL);
    }
    showOptionsPanel(g);
}

bool rowOpen(const Game& g) {
    return g.s.shell.selectedPanel == Panel::Options && !g.s.shell.simStarted && g.s.shell.selectedOption == 0;
}
bool valueOpen(const Game& g) {
    return g.s.shell.selectedPanel == Panel::Options && !g.s.shell.simStarted && g.s.shell.selectedOption != 0;
}

template <int Row>
void chooseRow(Game& g) {
    selectOption(g, Row);
}
template <int Value>
void storeValue(Game& g) {
    // The store comes first because it needs the chosen row. After selectOption(g, 0) the row
    // would be 0, and storeOptionValue would drop the value.
    storeOptionValue(g, g.s.shell.selectedOption, Value);
    selectOption(g, 0);
}

// The five rows, then the three values of a chosen row.
constexpr ClickRegion CLICK_ROWS[] = {
    {"ROW 1", boxClick(OPTION_ROW_Y[1]), rowOpen, chooseRow<1>},
    {"ROW 2", boxClick(OPTION_ROW_Y[2]), rowOpen, chooseRow<2>},
    {"ROW 3", boxClick(OPTION_ROW_Y[3]), rowOpen, chooseRow<3>},
    {"ROW 4", boxClick(OPTION_ROW_Y[4]), rowOpen, chooseRow<4>},
    {"ROW 5", boxClick(OPTION_ROW_Y[5]), rowOpen, chooseRow<5>},
    {"VALUE 1", boxClick(OPTION_VALUE_Y[1]), valueOpen, storeValue<1>},
    {"VALUE 2", boxClick(OPTION_VALUE_Y[2]), valueOpen, storeValue<2>},
    {"VALUE 3", boxClick(OPTION_VALUE_Y[3]), valueOpen, storeValue<3>},
};

}  // namespace

const ClickTable OPTIONS_PANEL_ROWS = CLICK_ROWS;


void resetOptions(Game& g) {
    g.s.options = OptionSettings{};
    // The assignment above bypasses the setter, so the default fire speed is passed through it
    // here.
    setFireSpeed(g, g.s.options.fireSpeed);
}

}  // namespace bw
