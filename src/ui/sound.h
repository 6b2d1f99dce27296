// Sound cues: every sound is tone(hz, ms), a square tone followed by as long a
// silence. Sounds block: nothing else happens while they last.
#pragma once
#include <cstdint>

namespace bw {

struct Game;

void tone(Game& g, uint16_t hz, uint16_t ms);
void cueClick(Game& g);          // 300 Hz, 20 ms
void cueConfirm(Game& g);        // 1800 Hz, 50 ms
void cueStructureLost(Game& g);  // 80 Hz, 20 ms
void cueFireOut(Game& g);        // 900 down to 800 Hz, 5 ms each
void cueUnitLost(Game& g);       // 3000 up to 3100 Hz, 5 ms each

}  // namespace bw
