// The wind as a rule: its random drift in AUTO and a new simulation's wind.
// The panel that shows and sets it is wind/wind_panel.h.
#pragma once

namespace bw {

class Rng;
struct WindState;

constexpr int MIN_WIND_SPEED = 1;
constexpr int MAX_WIND_SPEED = 60;

// AUTO's drift, once per spread step: one draw from rng that may veer, back,
// gust or ease the wind.
void driftWind(WindState& wind, Rng& rng);
// A new simulation's wind: AUTO, no gust under way, a direction and speed
// drawn from rng (never E and never 60 knots at the start), nothing shown yet.
void resetWind(WindState& wind, Rng& rng);

}  // namespace bw
