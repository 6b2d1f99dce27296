#include "dialogs/title.h"

#include "game/game.h"
#include "state/version.h"
#include "ui/mouse.h"

namespace bw {

namespace {

// Where the twenty trees stand (x, y of each).
constexpr int16_t TITLE_TREES[20][2] = {
    {20, 20},   {50, 70},   {100, 150}, {140, 100}, {200, 50},  {230, 120}, {100, 10},
    {334, 156}, {300, 70},  {390, 60},  {440, 30},  {470, 100}, {350, 50},  {450, 150},
    {530, 120}, {270, 25},  {400, 170}, {520, 57},  {560, 43},  {600, 134},
};

// One layer of foliage: a chevron pointing up, 30 pixels wide.
constexpr int16_t TREE_LAYER[5][2] = {{15, 1}, {30, 30}, {15, 20}, {1, 30}, {15, 1}};

}  // namespace

// B U R N W A T C H. The upper bowl of the B is cut into its outline through
// the notch at its waist; its lower bowl is the inner part.
const LogoLetter LOGO_LETTERS[LOGO_LETTER_COUNT] = {
    // B
    {{{1, 1}, {20, 1}, {40, 1}, {48, 9}, {48, 19}, {43, 25}, {33, 21}, {15, 21}, {15, 12}, {33, 12}, {33, 21}, {43, 25}, {48, 31}, {48, 42}, {40, 50}, {20, 50}, {1, 50}, {1, 37}, {1, 25}, {1, 1}},
     INNER_RECTANGLE, 2, {{15, 30}, {34, 40}}},
    // U
    {{{1, 1}, {15, 1}, {15, 17}, {15, 34}, {18, 37}, {33, 37}, {36, 34}, {36, 17}, {36, 1}, {50, 1}, {50, 20}, {50, 30}, {50, 40}, {45, 45}, {40, 50}, {25, 50}, {11, 50}, {1, 40}, {1, 20}, {1, 1}},
     INNER_NONE, 0, {}},
    // R
    {{{1, 1}, {10, 1}, {20, 1}, {30, 1}, {40, 1}, {48, 9}, {48, 22}, {42, 28}, {46, 39}, {50, 50}, {35, 50}, {28, 31}, {15, 31}, {15, 40}, {15, 50}, {1, 50}, {1, 37}, {1, 25}, {1, 13}, {1, 1}},
     INNER_RECTANGLE, 2, {{15, 11}, {34, 21}}},
    // N
    {{{1, 1}, {14, 1}, {36, 30}, {36, 22}, {36, 15}, {36, 1}, {50, 1}, {50, 13}, {50, 25}, {50, 37}, {50, 50}, {37, 50}, {15, 21}, {15, 35}, {15, 50}, {1, 50}, {1, 37}, {1, 25}, {1, 13}, {1, 1}},
     INNER_NONE, 0, {}},
    // W
    {{{1, 1}, {7, 1}, {13, 1}, {16, 33}, {21, 14}, {25, 14}, {30, 14}, {35, 33}, {38, 1}, {44, 1}, {50, 1}, {44, 50}, {37, 50}, {31, 50}, {26, 32}, {25, 32}, {20, 50}, {13, 50}, {7, 50}, {1, 1}},
     INNER_NONE, 0, {}},
    // A
    {{{1, 50}, {18, 1}, {21, 1}, {25, 1}, {29, 1}, {33, 1}, {50, 50}, {46, 50}, {43, 50}, {39, 50}, {36, 50}, {32, 39}, {28, 39}, {25, 39}, {19, 39}, {15, 50}, {11, 50}, {8, 50}, {4, 50}, {1, 50}},
     INNER_POLYGON, 5, {{21, 29}, {30, 29}, {27, 13}, {24, 13}, {21, 29}}},
    // T
    {{{1, 1}, {13, 1}, {25, 1}, {37, 1}, {50, 1}, {50, 14}, {41, 14}, {33, 14}, {33, 23}, {33, 32}, {33, 41}, {33, 50}, {18, 50}, {18, 41}, {18, 32}, {18, 23}, {18, 14}, {9, 14}, {1, 14}, {1, 1}},
     INNER_NONE, 0, {}},
    // C
    {{{10, 1}, {26, 1}, {42, 1}, {50, 9}, {50, 16}, {36, 16}, {34, 14}, {17, 14}, {15, 16}, {15, 35}, {17, 37}, {34, 37}, {36, 35}, {50, 35}, {50, 42}, {42, 50}, {10, 50}, {1, 41}, {1, 10}, {10, 1}},
     INNER_NONE, 0, {}},
    // H
    {{{1, 1}, {15, 1}, {15, 19}, {25, 19}, {36, 19}, {36, 1}, {50, 1}, {50, 13}, {50, 25}, {50, 37}, {50, 50}, {36, 50}, {36, 32}, {15, 32}, {15, 50}, {1, 50}, {1, 37}, {1, 25}, {1, 13}, {1, 1}},
     INNER_NONE, 0, {}},

};

namespace {

constexpr const char* TITLE_LINE = "A FOREST FIRE SIMULATION AND COMMAND PROGRAM";
constexpr const char* PROMPT = "PRESS ANY KEY TO START";
constexpr int PROMPT_Y = 300;

void fillMoved(Surface& sf, const int16_t (*points)[2], int count, int dx, int dy) {
    int xy[2 * 20];
    for (int i = 0; i < count; ++i) {
        xy[2 * i] = points[i][0] + dx;
        xy[2 * i + 1] = points[i][1] + dy;
    }
    sf.fillpoly(count, xy);
}

}  // namespace

void drawTitleTree(Surface& sf, int x, int y) {
    sf.setcolor(BROWN);
    sf.setfillstyle(SOLID_FILL, BROWN);
    sf.bar(x + 12, y + 70, x + 18, y + 100);
    sf.setcolor(GREEN);
    sf.setfillstyle(SOLID_FILL, GREEN);
    for (int k = 0; k < 9; ++k) fillMoved(sf, TREE_LAYER, 5, x, y + 6 * k);
}

void drawLogoLetter(Surface& sf, int letter, int x, int y, int fillColour, int outlineColour) {
    if (letter < 0 || letter >= LOGO_LETTER_COUNT) return;
    const LogoLetter& l = LOGO_LETTERS[letter];
    sf.setcolor(outlineColour);
    sf.setfillstyle(SOLID_FILL, fillColour);
    fillMoved(sf, l.outline, 20, x, y);
    sf.setfillstyle(SOLID_FILL, RED);
    if (l.innerKind == INNER_POLYGON) {
        fillMoved(sf, l.inner, l.innerCount, x, y);
    } else if (l.innerKind == INNER_RECTANGLE) {
        sf.bar3d(l.inner[0][0] + x, l.inner[0][1] + y, l.inner[1][0] + x, l.inner[1][1] + y, 0, true);
    }
}

void showTitleScreen(UiContext& ui) {
    Surface& sf = ui.surface;
    // The pointer stays hidden here: the mouse counter is left as the reset set it.
    sf.setfillstyle(SOLID_FILL, BLACK);
    sf.bar(0, 0, 639, 349);
    for (const auto& t : TITLE_TREES) drawTitleTree(sf, t[0], t[1]);
    for (int l = 0; l < LOGO_LETTER_COUNT; ++l) {
        // Six red copies, each a pixel further on, make the extrusion behind the face.
        for (int j = 1; j <= 6; ++j) drawLogoLetter(sf, l, 68 * l + 23 + j, 63 + j, RED, RED);
        drawLogoLetter(sf, l, 68 * l + 30, 70, LIGHTRED, YELLOW);
    }
    sf.setcolor(LIGHTCYAN);
    sf.outtextxy(250, 160, "VERSION " BURNWATCH_VERSION_SHORT);
    sf.setcolor(YELLOW);
    sf.outtextxy(80, 130, TITLE_LINE);
    sf.setcolor(WHITE);
    sf.outtextxy((640 - 22 * 8) / 2, PROMPT_Y, PROMPT);

    // A key struck before the screen was up does not skip it.
    ui.platform.clearKeys();
    for (;;) {
        if (mousePoll(ui).buttons != 0) {
            mouseWaitRelease(ui);
            break;
        }
        if (ui.platform.keyPressed()) break;
        ui.platform.waitMs(10);
    }
    // Leave nothing behind for the next screen that asks for a key, and take
    // the title down at once so that the dismissal shows.
    ui.platform.clearKeys();
    sf.setfillstyle(SOLID_FILL, BLACK);
    sf.bar(0, 0, 639, 349);
}

}  // namespace bw
