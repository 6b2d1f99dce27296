// Fatal errors shown to a desktop user too. A game started from a desktop
// menu or a file manager has no terminal, so what it says on stderr when it
// cannot go on (no map, a damaged demo, no window on a display that is there)
// would never be seen: while stderr is not a terminal and a display is
// there, what the program writes on stderr is also kept, and an exit code of
// 1 shows it in a message box (SDL's simple message box) before the program
// ends. BURNWATCH_NO_MESSAGE_BOX=1 turns the box off (the scripted tests,
// which read stderr themselves).
#pragma once
#include <string>

namespace bw {

// From here on, what is written on stderr is also kept, when a box would be
// shown at all; false when it would not (a terminal, no display, turned off).
bool keepFatalMessages();
// What was kept, the last lines first cut to a box's size.
std::string keptFatalMessages();
// Shows the kept lines in a message box when the exit code is 1 and there is
// something to show; returns when the box is closed.
void showFatalMessage(int exitCode);

}  // namespace bw
