/*
 * Paints a unit's button from its number and look alone; the caller picks the look and no state is
 * kept here.
 */
#include "units/unit_buttons.h"

#include "game/panel_layout.h"
#include "state/unit_table.h"
#include "ui/text.h"
#include "ui/widgets.h"

namespace bw {

void drawUnitButton(Surface& sf, int u, ButtonLook look) {
    Text caption;
    if (look != ButtonLook::ArrivedBlank) caption << (isCrew(u) ? "CREW " : "AIR  ") << screenNumber(u);
    uint8_t face = isCrew(u) ? RED : LIGHTCYAN;
    const uint8_t text = isCrew(u) ? LIGHTCYAN : RED;
    // The look overrides the face for either kind of unit, while the caption colour still follows
    // the kind.
    if (look == ButtonLook::Arrived || look == ButtonLook::ArrivedBlank) face = LIGHTRED;
    if (look == ButtonLook::Refuelling) face = CYAN;
    drawBevelButton(sf, layout::BUTTON_X, layout::unitButtonY(u), face, text, caption.c_str());
}

}  // namespace bw
