#include "shell/game_loop.h"

#include "dialogs/main_buttons.h"
#include "dialogs/stop_panel.h"
#include "dialogs/title.h"
#include "fire/fire_table.h"
#include "fire/ignition.h"
#include "fire/spread.h"
#include "fire/status_line.h"
#include "shell/dispatch.h"
#include "shell/reset.h"
#include "game/game.h"
#include "units/air_flight.h"
#include "units/crew_move.h"
#include "units/orders.h"
#include "ui/mouse.h"
#include "wind/wind_panel.h"

namespace bw {

namespace {
// The tick's body, laid into the pass itself: it runs on almost every pass.
[[gnu::always_inline]] inline void tickInPass(Game& g) {
    advanceFirePoint(g);
    spreadFromPoint(g, g.s.spread.currentFirePoint);
    // Each of these looks first whether it has anything to do; the looks are
    // made here as well, so that a tick with nothing to do makes no call.
    if (statusLineDue(g.s)) updateStatusLine(g);
    if (crewsDue(g.s)) moveCrews(g);
    if (airDue(g.s)) moveAirUnits(g);
    // A band from a unit that moved starts again from where it now stands.
    if (bandFollowsUnit(g.s.shell, g.band)) followBand(g);
    if (!windShownAsItIs(g.s.wind)) updateWind(g);
    if (g.s.spread.fireOut) {
        selectPanel(g, Panel::Stop);
        // A click made during the fire-out sweep was aimed at the panel the
        // sweep ended: it never lands on NEW or EXIT.
        dropPressesOfGoneScreen(g);
    }
}
}  // namespace

void tick(Game& g) { tickInPass(g); }

void runPass(Game& g) {
    SimState& s = g.s;
    MouseReading reading = mousePoll(g);
    s.shell.pointerX = reading.x;
    s.shell.pointerY = reading.y;
    // Most passes the pointer stands where the readout shows it: looked at
    // here, so that such a pass makes no call for it.
    if (s.shell.pointerX != s.shell.readoutX || s.shell.pointerY != s.shell.readoutY) updateSectorReadout(g);
    if (reading.buttons != 0) {
        // A press is one click however long it is held; the simulation waits.
        s.shell.clickX = reading.x;
        s.shell.clickY = reading.y;
        dispatchClick(g);
        mouseWaitRelease(g);
    }
    if (s.shell.running) tickInPass(g);
    if (markersBlink(s)) blinkFireMarkers(g);
}

int runProgram(Game& g) {
    SimState& s = g.s;
    if (!mouseReset(g)) {
        g.platform.console("Program terminated - No mouse detected");
        return 1;
    }
    showTitleScreen(g);
    resetSimulation(g);
    do {
        runPass(g);
        g.platform.endPass();
    } while (!s.shell.exitConfirmed && !s.shell.mapMissing && !s.shell.mapReadFailed);

    if (s.shell.exitConfirmed) showEndScreen(g);
    if (s.shell.mapMissing) {
        if (g.mapNotFound != nullptr) g.platform.console(g.mapNotFound);
        g.platform.console("Program terminated - Map file missing");
        return 1;
    }
    if (s.shell.mapReadFailed) {
        g.platform.console(g.mapError);
        return 1;
    }
    return 0;
}

}  // namespace bw
