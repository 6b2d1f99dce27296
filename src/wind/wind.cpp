// The wind's drift in AUTO: one draw a spread step that may veer, back, gust
// or ease it; and a new simulation's wind.
#include "wind/wind.h"

#include "state/rng.h"
#include "state/sim_state.h"

namespace bw {

namespace {
// The drift draws random(WIND_DRIFT_RANGE) once per spread step; a few of the
// values veer, back, gust or ease the wind.
constexpr int WIND_DRIFT_RANGE = 20000;
}  // namespace

void driftWind(WindState& w, Rng& rng) {
    switch (rng.random(WIND_DRIFT_RANGE)) {
        case 100:
        case 101:
            w.windDirection = static_cast<int8_t>(w.windDirection >= 7 ? 0 : w.windDirection + 1);
            break;
        case 1:
        case 2:
        case 3: {
            int speed = w.windSpeed + w.gustUpStep;
            w.windSpeed = static_cast<int8_t>(speed > MAX_WIND_SPEED ? MAX_WIND_SPEED : speed);
            break;
        }
        case 5:
        case 6:
        case 7: {
            int speed = w.windSpeed - w.gustDownStep;
            w.windSpeed = static_cast<int8_t>(speed < MIN_WIND_SPEED ? MIN_WIND_SPEED : speed);
            break;
        }
        case 59:
            w.windDirection = static_cast<int8_t>(w.windDirection <= 0 ? 7 : w.windDirection - 1);
            break;
        case 61: w.gustUpStep = 2; break;
        case 62: w.gustUpStep = 3; break;
        case 63: w.gustUpStep = 4; break;
        case 64: w.gustUpStep = 1; break;
        case 74: w.gustDownStep = 2; break;
        case 75: w.gustDownStep = 3; break;
        case 76: w.gustDownStep = 4; break;
        case 77: w.gustDownStep = 1; break;
        default: break;
    }
}

void resetWind(WindState& wind, Rng& rng) {
    wind.windAuto = true;
    wind.gustUpStep = 1;
    wind.gustDownStep = 1;
    // Never E (code 7) and never 60 knots at the start.
    wind.windDirection = static_cast<int8_t>(rng.random(7));
    wind.windSpeed = static_cast<int8_t>(rng.random(59) + 1);
    wind.drawnWindDirection = NO_DIRECTION_DRAWN;
    wind.drawnWindSpeed = 0;
}

}  // namespace bw
