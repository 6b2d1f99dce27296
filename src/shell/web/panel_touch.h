// Where the command panel's buttons and boxes stand, as the page's touch
// handling needs them (a touch beside a button is taken by the nearest
// button): read from the panel's layout, so that a button that moves takes
// its touches with it. The page's part of the shell: it stands above both
// the game's layout and the web machine.
#pragma once
#include "platform/web/touch.h"

namespace bw::web {

TouchTargets panelTouchTargets();

}  // namespace bw::web
