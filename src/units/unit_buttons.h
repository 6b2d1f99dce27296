// A unit's button in the command panel's column, in each of its looks: a
// crew's is RED with a LIGHTCYAN caption, an air unit's LIGHTCYAN with a RED
// one; a crew's turns LIGHTRED while its arrival blinks (its caption off on
// every other step), an air unit's CYAN while it refuels.
#pragma once
#include <cstdint>

namespace bw {

class Surface;

enum class ButtonLook : uint8_t { Normal, Arrived, ArrivedBlank, Refuelling };

void drawUnitButton(Surface& sf, int u, ButtonLook look);

}  // namespace bw
