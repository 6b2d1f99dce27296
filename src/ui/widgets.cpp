/*
 * Paints captioned boxes in three sizes and turns integers into text. Each box sets the surface's
 * shared colour and fill style, fills its area, then changes the colour for the caption. The
 * surface is left holding the caption colour and the box's fill, so a caller that draws next must
 * set its own.
 */
#include "ui/widgets.h"

#include "ui/mouse.h"
#include "ui/surface.h"
#include "ui/ui_context.h"

namespace bw {

void drawBevelButton(Surface& sf, int x, int y, int fillColour, int textColour, const char* caption) {
    sf.setcolor(LIGHTGRAY);
    sf.setfillstyle(SOLID_FILL, DARKGRAY);
    sf.fillpoly({x + 56, y, x + 56, y + 18, x, y + 18, x + 3, y + 15, x + 53, y + 15, x + 53, y + 3, x + 56, y});
    sf.setfillstyle(SOLID_FILL, WHITE);
    sf.fillpoly({x + 56, y, x + 53, y + 3, x + 3, y + 3, x + 3, y + 15, x, y + 18, x, y, x + 56, y});
    sf.setfillstyle(SOLID_FILL, fillColour);
    // The outline is still LIGHTGRAY here, so the face must be drawn before the colour changes for
    // the caption.
    sf.bar3d(x + 3, y + 3, x + 53, y + 15, 0, true);
    sf.setcolor(textColour);
    sf.outtextxy(x + 5, y + 6, caption);
}

void drawSmallBox(UiContext& ui, int x, int y, int fillColour, int textColour, const char* caption) {
    Surface& sf = ui.surface;
    sf.setcolor(DARKGRAY);
    sf.setfillstyle(SOLID_FILL, fillColour);
    mouseHide(ui);
    sf.bar3d(x, y, x + 40, y + 12, 0, true);
    sf.setcolor(textColour);
    sf.outtextxy(x + 2, y + 3, caption);
    mouseShow(ui);
}

void drawPanelBox(Surface& sf, int x, int y, int fillColour, int textColour, const char* caption) {
    sf.setcolor(DARKGRAY);
    sf.setfillstyle(SOLID_FILL, fillColour);
    sf.bar3d(x, y, x + 86, y + 12, 0, true);
    sf.setcolor(textColour);
    // Ten characters fit: from x + 4 they end at x + 83, inside the edge at x + 86.
    sf.outtextxy(x + 4, y + 3, caption);
}

Text intToText(int16_t n) {
    Text t;
    t << static_cast<int>(n);
    return t;
}

Text longToText(int32_t n) {
    Text t;
    t << static_cast<long long>(n);
    return t;
}

}  // namespace bw
