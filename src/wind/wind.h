// The wind: drift, the wind panels and indicator, and the status box.
#pragma once

namespace bw {

struct Game;

constexpr int MIN_WIND_SPEED = 1;
constexpr int MAX_WIND_SPEED = 60;
constexpr int WIND_DRIFT_RANGE = 20000;

void driftWind(Game& g);
void updateWind(Game& g);
void setWindDirection(Game& g, int code);
void showWindDirectionPanel(Game& g);
void showPausedStatus(Game& g);
// The wind panel rows of the click dispatch (AUTO, MANUAL, speed arrows, the
// eight labels). True when a row took the click.
bool windPanelClick(Game& g);

}  // namespace bw
