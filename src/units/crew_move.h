// Crew movement: straight paths across country, road driving, fire lines,
// stops and the arrival blink.
#pragma once

namespace bw {

struct Game;

// One movement pass of every crew, when the crew clock has moved on.
void moveCrews(Game& g);

}  // namespace bw
