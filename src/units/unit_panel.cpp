/*
 * Picks the crew or air panel by unit number, and redraws a marked unit's panel once before
 * clearing its mark.
 */
#include "units/unit_panel.h"

#include "game/game.h"
#include "units/air_panel.h"
#include "units/crew_panel.h"

namespace bw {

void showUnitPanel(Game& g, int u) {
    if (isCrew(u))
        showCrewPanel(g, u);
    else
        showAirPanel(g, u);
}

void refreshUnitPanel(Game& g, int u) {
    Unit& unit = g.units[u];
    if (!unit.panelRefresh) return;
    showUnitPanel(g, u);
    unit.panelRefresh = false;
}

}  // namespace bw
