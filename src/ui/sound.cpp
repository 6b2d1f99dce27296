#include "ui/sound.h"

#include "state/game.h"

namespace bw {

void tone(Game& g, uint16_t hz, uint16_t ms) {
    g.platform.speaker(hz);
    g.platform.waitMs(ms);
    g.platform.speakerOff();
    g.platform.waitMs(ms);
}

void cueClick(Game& g) { tone(g, 300, 20); }
void cueConfirm(Game& g) { tone(g, 1800, 50); }
void cueStructureLost(Game& g) { tone(g, 80, 20); }

void cueFireOut(Game& g) {
    for (int f = 900; f >= 800; --f) tone(g, static_cast<uint16_t>(f), 5);
}

void cueUnitLost(Game& g) {
    for (int f = 3000; f <= 3100; ++f) tone(g, static_cast<uint16_t>(f), 5);
}

}  // namespace bw
