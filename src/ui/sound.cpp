#include "ui/sound.h"

#include "state/game.h"
#include "ui/mouse.h"

namespace bw {

// The game takes no input while a tone plays: a click made meanwhile is
// dropped.
void tone(Game& g, uint16_t hz, uint16_t ms) {
    InputPause pause(g);
    g.platform.speaker(hz);
    g.platform.waitMs(ms);
    g.platform.speakerOff();
    g.platform.waitMs(ms);
}

void cueClick(Game& g) { tone(g, 300, 20); }
void cueConfirm(Game& g) { tone(g, 1800, 50); }
void cueStructureLost(Game& g) { tone(g, 80, 20); }

// The sweeps are one stretch without input each, however many tones.
void cueFireOut(Game& g) {
    InputPause pause(g);
    for (int f = 900; f >= 800; --f) tone(g, static_cast<uint16_t>(f), 5);
}

void cueUnitLost(Game& g) {
    InputPause pause(g);
    for (int f = 3000; f <= 3100; ++f) tone(g, static_cast<uint16_t>(f), 5);
}

}  // namespace bw
