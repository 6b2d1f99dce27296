#include "shell/web/panel_touch.h"

#include "game/panel_layout.h"

namespace bw::web {

TouchTargets panelTouchTargets() {
    using namespace bw::layout;
    TouchTargets t;
    for (int unit = 1; unit <= 6; ++unit) t.buttonTop[t.buttons++] = unitButtonY(unit);
    for (int16_t top : {WIND_BUTTON_Y, OPTION_BUTTON_Y, START_BUTTON_Y}) t.buttonTop[t.buttons++] = top;
    t.buttonHeight = BUTTON_HEIGHT;
    t.buttonLeft = BUTTON_X;
    t.buttonRight = buttonRect(0).x2;
    t.columnTop = HOLD_IN_PANEL.y1;
    t.panelTop = PANEL_AREA.y1;
    t.panelBottom = PANEL_AREA.y2;
    // The boxes take x 1..81; the compass's E and SE labels reach 82.
    t.panelLastColumn = 82;
    return t;
}

}  // namespace bw::web
