#include "ui/sound.h"

#include "ui/mouse.h"
#include "ui/ui_context.h"

namespace bw {

// A tone holds the game; a click made meanwhile is read after it.
void tone(UiContext& ui, uint16_t hz, uint16_t ms) {
    ui.platform.speaker(hz);
    ui.platform.waitMs(ms);
    ui.platform.speakerOff();
    ui.platform.waitMs(ms);
}

void cueClick(UiContext& ui) { tone(ui, 300, 20); }
void cueConfirm(UiContext& ui) { tone(ui, 1800, 50); }
void cueStructureLost(UiContext& ui) { tone(ui, 80, 20); }

void cueFireOut(UiContext& ui) {
    for (int f = 900; f >= 800; --f) tone(ui, static_cast<uint16_t>(f), 5);
}

void cueUnitLost(UiContext& ui) {
    for (int f = 3000; f <= 3100; ++f) tone(ui, static_cast<uint16_t>(f), 5);
}

}  // namespace bw
