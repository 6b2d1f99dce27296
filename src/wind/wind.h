// The wind: drift, the wind panels and indicator, and the status box.
#pragma once
#include "game/click_region.h"

namespace bw {

struct Game;
class Rng;
struct WindState;

constexpr int MIN_WIND_SPEED = 1;
constexpr int MAX_WIND_SPEED = 60;

// AUTO's drift, once per spread step: one draw that may veer, back, gust or
// ease the wind.
void driftWind(Game& g);
// A new simulation's wind: AUTO, no gust under way, a direction and speed
// drawn from rng (never E and never 60 knots at the start), nothing shown yet.
void resetWind(WindState& wind, Rng& rng);
// Shows the wind where it changed since it was last shown: the status box,
// and on the wind panel the direction panel and the speed panel.
void updateWind(Game& g);
// The status box at the bottom right: the wind, or PAUSED while a started
// game is stopped.
void showPausedStatus(Game& g);
// The wind panel's click rows: AUTO, MANUAL, the speed arrows ("SPEED UP",
// "SPEED DOWN"), the eight compass labels (by their text).
extern const ClickTable WIND_PANEL_ROWS;

}  // namespace bw
