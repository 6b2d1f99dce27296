// Start-up, the main loop and shutdown.
#pragma once

namespace bw {

struct Game;

// One tick of a running simulation, in the fixed order.
void tick(Game& g);
// One pass of the main loop (without the pacing wait).
void runPass(Game& g);
// The whole program on the game's platform: start-up, title screen, the
// loop, shutdown. Returns the exit code.
int runProgram(Game& g);

}  // namespace bw
