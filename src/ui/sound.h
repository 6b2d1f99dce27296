// Sound cues: every sound is tone(hz, ms), a square tone followed by as long a
// silence. Sounds block: nothing else happens while they last.
#pragma once
#include <cstdint>

namespace bw {

struct UiContext;

void tone(UiContext& ui, uint16_t hz, uint16_t ms);
void cueClick(UiContext& ui);          // 300 Hz, 20 ms
void cueConfirm(UiContext& ui);        // 1800 Hz, 50 ms
void cueStructureLost(UiContext& ui);  // 80 Hz, 20 ms
void cueFireOut(UiContext& ui);        // 900 down to 800 Hz, 5 ms each
void cueUnitLost(UiContext& ui);       // 3000 up to 3100 Hz, 5 ms each

}  // namespace bw
