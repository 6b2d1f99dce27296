// The runner gives every order the way a player does: by clicks on the real
// panels and the map, scripted on the headless machine's pointer, while the
// game's own main loop runs pass after pass. It reads back only what the
// player sees: the status line's counters and clock, the wind, the screen.
#include "sim.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "dialogs/main_buttons.h"
#include "dialogs/options.h"
#include "dialogs/start_panel.h"
#include "game/click_region.h"
#include "game/panel_layout.h"
#include "map/colour_classes.h"
#include "map/terrain.h"
#include "platform/headless/headless_platform.h"
#include "shell/dispatch.h"
#include "shell/game_loop.h"
#include "shell/reset.h"
#include "run_outputs.h"
#include "ui/mouse.h"
#include "units/air_panel.h"
#include "units/crew_panel.h"
#include "wind/wind_panel.h"

namespace bw::sim {

const char* const CSV_HEADER = "minute,day,time,acres_on_fire,acres_burned,structures_lost,wind_direction,wind_speed\n";

namespace {

// Where the player clicks: inside a row of the panels' click tables, found by
// its name, at the middle of the pixels that take the click (the button
// column and the panel-wide boxes at the column's middle x).
struct Spot {
    int16_t x, y;
};
// The row of that name; a name no table holds is the runner's own fault.
const ClickRegion& rowNamed(ClickTable rows, const std::string& name) {
    const ClickRegion* r = findRow(rows, name.c_str());
    if (r == nullptr) {
        std::fprintf(stderr, "burnwatch-sim: no click row \"%s\"\n", name.c_str());
        std::abort();
    }
    return *r;
}
Spot middleOf(ClickTable rows, const std::string& name) {
    const Point16 p = clickPoint(rowNamed(rows, name).rect);
    return {p.x, p.y};
}
int16_t rowY(ClickTable rows, const std::string& name) { return middleOf(rows, name).y; }
constexpr int16_t COLUMN_X = clickPoint(layout::buttonRect(0)).x;
// The button column.
int16_t crewButtonY(int n) { return rowY(MAIN_BUTTON_ROWS, "CREW " + std::to_string(n)); }
int16_t airButtonY(int n) { return rowY(MAIN_BUTTON_ROWS, "AIR " + std::to_string(n)); }
int16_t buttonY(const char* name) { return rowY(MAIN_BUTTON_ROWS, name); }
// The crew panel: its boxes, and the road arrows by road direction.
int16_t crewBoxY(const char* name) { return rowY(CREW_PANEL_ROWS, name); }
Spot roadArrow(int d) {
    constexpr const char* NAMES[5] = {"", "ROAD EAST", "ROAD WEST", "ROAD SOUTH", "ROAD NORTH"};
    return middleOf(CREW_PANEL_ROWS, NAMES[d]);
}
// The wind panel: the mode boxes, the speed arrows, the compass labels by code.
Spot windBox(const char* name) { return {COLUMN_X, rowY(WIND_PANEL_ROWS, name)}; }
Spot windSpot(const char* name) { return middleOf(WIND_PANEL_ROWS, name); }
Spot compassSpot(int code) { return windSpot(layout::COMPASS_LABELS[code].text); }
// The options panel: the five rows, and the value boxes on their right-hand
// part (where the pointer is held while a value is chosen).
int16_t optionRowY(int row) { return rowY(OPTIONS_PANEL_ROWS, "ROW " + std::to_string(row)); }
constexpr int16_t OPTION_VALUE_X = 70;
static_assert(OPTION_VALUE_X >= layout::HOLD_ON_VALUES.x1 && OPTION_VALUE_X <= layout::boxClick(0).x2,
              "a value box's spot lies where the pointer is held and the box takes the click");
int16_t optionValueY(int value) { return rowY(OPTIONS_PANEL_ROWS, "VALUE " + std::to_string(value)); }
// The start panel.
int16_t startBoxY(const char* name) { return rowY(START_PANEL_ROWS, name); }

constexpr uint32_t CLICK_HOLD_MS = 20;
constexpr uint32_t SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;

const char* colourName(int c) {
    static constexpr const char* NAMES[16] = {
        "BLACK", "BLUE (water)", "GREEN", "CYAN (a unit)", "RED", "MAGENTA (a structure)", "BROWN", "LIGHTGRAY",
        "DARKGRAY", "LIGHTBLUE (an edge line)", "LIGHTGREEN", "LIGHTCYAN", "LIGHTRED (burning)", "LIGHTMAGENTA (borate)",
        "YELLOW", "WHITE (a road)"};
    return NAMES[c & 15];
}

std::string pointText(int x, int y) { return std::to_string(x) + "-" + std::to_string(y); }

// A run that cannot go on (an order the game would keep waiting on).
struct RunError {
    std::string what;
};
// The run reached its end (the fire is out, or the stop minute) in the middle
// of an order.
struct RunOver {};
// An output of the run cannot be written: the run stops at once.
struct OutputFailed {};

// A thread's machine and game. Every run makes both again in place, so that
// it starts from a game exactly as new, in memory the thread's earlier runs
// have already brought in, instead of new pages for every run.
struct Seat {
    std::optional<HeadlessPlatform> platform;
    std::optional<Game> game;
    bool taken = false;
};

// The thread's seat, or one of the run's own while the thread's is taken (a
// run started from inside another's callbacks).
class SeatClaim {
public:
    SeatClaim() {
        thread_local std::unique_ptr<Seat> threadSeat;
        if (!threadSeat) threadSeat = std::make_unique<Seat>();
        if (!threadSeat->taken) {
            seat_ = threadSeat.get();
        } else {
            own_ = std::make_unique<Seat>();
            seat_ = own_.get();
        }
        seat_->taken = true;
    }
    ~SeatClaim() { seat_->taken = false; }
    SeatClaim(const SeatClaim&) = delete;
    SeatClaim& operator=(const SeatClaim&) = delete;

    // A new machine at that time of day and a new game on it; the last run's
    // game goes first, as it holds the machine.
    HeadlessPlatform& newPlatform(double secondsOfDay) {
        seat_->game.reset();
        return seat_->platform.emplace(secondsOfDay);
    }
    Game& newGame() { return seat_->game.emplace(*seat_->platform); }

private:
    Seat* seat_ = nullptr;
    std::unique_ptr<Seat> own_;
};

class Runner {
public:
    Runner(const Scenario& sc, const RunStart& setup, uint64_t seed, const RunSettings& settings)
        : sc_(sc), setup_(setup), settings_(settings),
          platform_(seat_.newPlatform(sc.timeOfDaySeconds + static_cast<double>(seed % 86400))), g_(seat_.newGame()) {
        result_.seed = seed;
        g_.mapPath = sc_.mapPath.c_str();
        if (settings_.wantBurned) burnedBits_.assign(SCREEN_PIXELS / 64 + 1, 0);
    }

    RunResult run(uint64_t seed) {
        try {
            csv(CSV_HEADER);
            mouseReset(g_);
            newSimulation();
            if (g_.s.shell.mapMissing) throw RunError{"map file " + sc_.mapPath + " cannot be opened"};
            if (g_.s.shell.mapReadFailed) throw RunError{std::string(g_.mapError)};
            // The reset seeded the generator from the clock; the scenario's
            // seed takes over from here (fire placement, drift, spread).
            g_.rng.seed(seed);
            setUp();
            // Whether the run is over is asked once after each order and
            // each pass: nothing else moves the clock or puts the fire out.
            size_t next = 0;
            const size_t orderCount = sc_.orders.size();
            bool ended = over();
            while (!ended) {
                while (next < orderCount && sc_.orders[next].minute <= minutes()) {
                    try {
                        give(sc_.orders[next]);
                    } catch (const RunOver&) {
                    }
                    ++next;
                    if ((ended = over())) break;
                }
                if (ended) break;
                step();
                ended = over();
            }
        } catch (const RunError& e) {
            result_.ok = false;
            result_.error = e.what;
            return result_;
        } catch (const RunOver&) {
        } catch (const HeadlessTimeout&) {
            result_.ok = false;
            result_.error = "the game kept waiting (virtual clock limit)";
            return result_;
        } catch (const OutputFailed&) {
            result_.ok = false;
            result_.error = "an output cannot be written";
            return result_;
        }
        result_.ok = true;
        result_.minutes = minutes();
        result_.fireOut = g_.s.spread.fireOut;
        result_.acresBurned = g_.s.spread.acresBurned;
        result_.acresOnFire = g_.s.spread.acresOnFire;
        result_.structuresLost = g_.s.status.structuresLost;
        result_.passes = platform_.passes();
        result_.virtualUs = platform_.nowUs();
        if (settings_.wantPng) result_.png = screenPng(g_.surface);
        return std::move(result_);
    }

private:
    // The new simulation the game makes at start-up, over the scenario's map
    // bytes as the game would have read them from the file.
    void newSimulation() {
        if (sc_.mapBytes.empty()) {
            resetSimulation(g_);
            return;
        }
        mouseReset(g_);
        mouseHide(g_);
        g_.mapError[0] = '\0';
        drawMap();
        resetOnDrawnMap(g_);
    }

    // The map drawn on the run's new surface. Every run of a thread on the
    // same map bytes draws the same picture from the same untouched surface,
    // so the thread keeps the surface as its first such run left it and
    // later runs take a copy of it.
    void drawMap() {
        struct DrawnMap {
            std::vector<uint8_t> bytes;
            std::unique_ptr<Surface> surface;
        };
        thread_local DrawnMap drawn;
        Surface& sf = g_.surface;
        const bool untouched = sf.version() == 0;
        if (untouched && drawn.surface && drawn.bytes == sc_.mapBytes) {
            sf = *drawn.surface;
            return;
        }
        sf.setbkcolor(BLACK);
        sf.cleardevice();
        drawTerrainBytes(sf, sc_.mapBytes.data(), sc_.mapBytes.size());
        if (!untouched) return;
        drawn.bytes = sc_.mapBytes;
        if (!drawn.surface) drawn.surface = std::make_unique<Surface>();
        *drawn.surface = sf;
    }

    // Each pixel that caught fire is added to the run's burned pixels once
    // (a pixel under a unit may catch twice: as the unit's picture, and as
    // the ground put back when the unit is lost).
    // Looked at after every pass that changed the fire table: a point that
    // catches fire takes a free slot, and the only point a pass retires is
    // the one its spread step started from, after that step's ignitions, so
    // a slot never changes hands within a pass. The slots active now that
    // were not at the last look are the pixels that caught fire since.
    // The counts say how many there are: the step's point is let go of if it
    // burned out, and the look ends once the rest are found, the words after
    // that holding nothing new. Where the counts do not add up so (a new
    // simulation), the look goes through every word.
    void noteBurning() {
        if (!wantBurned_) return;
        if (g_.s.spread.acresBurned == seenBurned_ && g_.fire.activeCount == seenActive_) return;
        lookAtBurning();
    }
    // The look itself, out of the pass's way: most passes change nothing.
    [[gnu::noinline]] void lookAtBurning() {
        const FirePointTable& t = g_.fire;
        const int64_t caught = static_cast<int64_t>(g_.s.spread.acresBurned) - seenBurned_;
        int retired = 0;
        const int stepPoint = g_.s.spread.currentFirePoint;
        if (stepPoint >= 1 && stepPoint <= MAX_FIRE_POINTS) {
            const int k = stepPoint - 1;
            const uint64_t bit = uint64_t{1} << (k % 64);
            uint64_t& seen = seenSlots_[k / 64];
            if ((seen & bit) != 0 && (t.activeBits[k / 64] & bit) == 0) {
                seen &= ~bit;
                retired = 1;
                seenFullBelow_ = std::min(seenFullBelow_, k / 64);
            }
        }
        const bool accounted = caught >= 0 && seenActive_ + caught - retired == t.activeCount;
        int64_t left = accounted ? caught : INT64_MAX;
        seenBurned_ = g_.s.spread.acresBurned;
        seenActive_ = t.activeCount;
        // No slot above the highest one ever handed out in the run has been
        // active: the words beyond it are empty in the table and in what the
        // last look saw, so the look ends there.
        const int highest = std::min<int>(g_.s.spread.highestFirePoint, MAX_FIRE_POINTS);
        seenWords_ = std::max(seenWords_, (highest + 63) / 64);
        // A word whose slots were all active at the last look holds none
        // newly burning: the look starts at the first that had a free one.
        for (int w = accounted ? seenFullBelow_ : 0; w < seenWords_ && left > 0; ++w) {
            const uint64_t active = t.activeBits[w];
            uint64_t fresh = active & ~seenSlots_[w];
            seenSlots_[w] = active;
            while (fresh != 0) {
                int slot = w * 64 + __builtin_ctzll(fresh) + 1;
                fresh &= fresh - 1;
                --left;
                const FirePoint& p = t.slot[slot];
                uint32_t pixel = static_cast<uint32_t>(p.row) * SCREEN_WIDTH + static_cast<uint32_t>(p.column);
                ++result_.ignitionsSeen;
                uint64_t& word = burnedBits_[pixel / 64];
                uint64_t bit = uint64_t{1} << (pixel % 64);
                if ((word & bit) != 0) continue;
                word |= bit;
                result_.burned.push_back(pixel);
            }
        }
        if (!accounted) seenFullBelow_ = 0;
        while (seenFullBelow_ < FIRE_BIT_WORDS && seenSlots_[seenFullBelow_] == ~uint64_t{0}) ++seenFullBelow_;
    }

    // Game minutes since GO, as the status line's clock shows them.
    int minutes() const {
        const SimState& s = g_.s;
        return (static_cast<int>(s.status.gameDay) - 1) * 1440 + s.status.gameHour * 60 + s.status.gameMinute;
    }
    // Asked after each pass and order: the minutes as the last pass left them.
    bool over() const {
        return started_ && (g_.s.spread.fireOut || minutesNow_ >= stopAt_);
    }

    // One pass of the main loop and its pacing step, then what the runner
    // records of it.
    // Only a pass moves the game's clock (its status line counts the
    // minutes), so the minutes are worked out once after each.
    void step() {
        runPass(g_);
        // The runner's own machine: called as such, not through the table.
        platform_.HeadlessPlatform::endPass();
        noteBurning();
        minutesNow_ = minutes();
        if (!g_.s.shell.simStarted) return;
        if (!started_ || lastMinute_ < minutesNow_) recordMinutes();
    }
    [[gnu::noinline]] void recordMinutes() {
        // The tones played are not kept: a minute's fit in the record's room.
        if (platform_.tones().size() > 1024) platform_.clearTones();
        if (!started_) {
            started_ = true;
            frames(0);
        }
        while (lastMinute_ < minutesNow_) {
            ++lastMinute_;
            row(lastMinute_);
            frames(lastMinute_);
            if (settings_.progress) settings_.progress(lastMinute_, sc_.stopMinutes);
        }
    }

    // The pictures due at a minute: at GO and every so many minutes.
    void frames(int minute) {
        if (settings_.timelapseEvery > 0 && minute % settings_.timelapseEvery == 0) frame(minute);
        if (settings_.gifEvery > 0 && minute % settings_.gifEvery == 0 && settings_.onGifFrame &&
            !settings_.onGifFrame(minute, g_.surface.pixels()))
            throw OutputFailed{};
    }

    void row(int minute) {
        const SimState& s = g_.s;
        char line[160];
        std::snprintf(line, sizeof line, "%d,%d,%02d:%02d,%d,%ld,%d,%s,%d\n", minute, s.status.gameDay, s.status.gameHour, s.status.gameMinute,
                      s.spread.acresOnFire, static_cast<long>(s.spread.acresBurned), s.status.structuresLost,
                      compassLabel(s.wind.windDirection), s.wind.windSpeed);
        csv(line);
    }

    void csv(const std::string& text) {
        if (!writeCsv(settings_.wantCsv, settings_.onCsv, result_.csv, text)) throw OutputFailed{};
    }

    void frame(int minute) {
        if (!settings_.onFrame) {
            result_.frames.push_back({minute, screenPng(g_.surface)});
        } else if (!settings_.onFrame(minute, screenPng(g_.surface))) {
            throw OutputFailed{};
        }
    }

    // The pointer brought to (x, y) for a press there: the game's pointer
    // follows the machine's only when that moves.
    void aim(int x, int y) {
        const Mouse& m = g_.mouse;
        if (x < m.xMin || x > m.xMax || y < m.yMin || y > m.yMax)
            throw RunError{"the pointer is held in x " + std::to_string(m.xMin) + ".." + std::to_string(m.xMax) + ", y " +
                           std::to_string(m.yMin) + ".." + std::to_string(m.yMax) + " and cannot reach " + pointText(x, y)};
        if (platform_.physicalX() == x && platform_.physicalY() == y && (m.x != x || m.y != y)) {
            platform_.moveTo(static_cast<int16_t>(x > m.xMin ? x - 1 : x + 1), static_cast<int16_t>(y));
            step();
        }
    }
    // The pass that takes the press just scheduled at (x, y).
    void takePress(int x, int y) {
        uint64_t before = platform_.passes();
        step();
        if (platform_.passes() != before + 1 || g_.s.shell.clickX != x || g_.s.shell.clickY != y)
            throw RunError{"a click at " + pointText(x, y) + " was taken at " + pointText(g_.s.shell.clickX, g_.s.shell.clickY)};
    }

    // A press at (x, y), released holdMs later, taken by the next pass.
    void click(int x, int y, uint32_t holdMs = CLICK_HOLD_MS) {
        aim(x, y);
        platform_.click(static_cast<int16_t>(x), static_cast<int16_t>(y), holdMs);
        takePress(x, y);
    }

    // The speed arrow held until the speed reads `speed`. The arrow steps
    // the speed once at the press and once more each time its repeat finds
    // the button still down; the runner lets go as soon as a step brings the
    // wanted speed, so the hold fits whatever a step costs.
    struct ArrowWatch {
        Runner* runner;
        int speed;
        uint64_t deadlineUs;  // lets go in any case: an arrow that does not step
        bool released;
    };
    static void watchArrow(void* context, uint64_t nowUs) {
        auto* w = static_cast<ArrowWatch*>(context);
        if (w->released || (w->runner->g_.s.wind.windSpeed != w->speed && nowUs < w->deadlineUs)) return;
        w->runner->platform_.releaseAt(nowUs);
        w->released = true;
    }
    void holdArrow(Spot arrow, int speed, int steps) {
        aim(arrow.x, arrow.y);
        platform_.moveTo(arrow.x, arrow.y);
        platform_.pressAt(platform_.nowUs());
        ArrowWatch watch{this, speed, platform_.nowUs() + static_cast<uint64_t>(steps + 1) * 1000000u, false};
        platform_.setClockHook(&Runner::watchArrow, &watch);
        try {
            takePress(arrow.x, arrow.y);
        } catch (...) {
            platform_.setClockHook(nullptr, nullptr);
            throw;
        }
        platform_.setClockHook(nullptr, nullptr);
    }

    // A click during an order: the order ends quietly if the run ends.
    void orderClick(int x, int y, uint32_t holdMs = CLICK_HOLD_MS) {
        click(x, y, holdMs);
        if (over()) throw RunOver{};
    }

    // An order is named by its line and the game minute it was given for.
    std::string where(const Order& o) const {
        return "line " + std::to_string(o.line) + " (minute " + std::to_string(o.minute) + ", \"" + o.text + "\")";
    }
    void warn(const Order& o, const std::string& why) { result_.warnings.push_back(where(o) + ": not taken: " + why); }

    // Options, the starting wind, the fire starts, GO.
    void setUp() {
        const OptionChoice& o = setup_.options;
        const int choices[6] = {0, o.fire, o.crew, o.air, o.bomb, o.fuel};
        bool any = false;
        for (int row = 1; row <= 5; ++row) any = any || choices[row] != 0;
        if (any) {
            click(COLUMN_X, buttonY("OPTION"));
            for (int row = 1; row <= 5; ++row) {
                if (choices[row] == 0) continue;
                click(COLUMN_X, optionRowY(row));
                click(OPTION_VALUE_X, optionValueY(choices[row]));
            }
        }
        if (setup_.windManual) setManualWind(setup_.windDirection, setup_.windSpeed);

        click(COLUMN_X, buttonY("START"));
        int count = setup_.randomFires > 0 ? setup_.randomFires : static_cast<int>(sc_.fires.size());
        for (int i = 0; i < count; ++i) click(COLUMN_X, startBoxY("# FIRES="));
        if (setup_.randomFires > 0) {
            click(COLUMN_X, startBoxY("RANDOM"));
        } else {
            click(COLUMN_X, startBoxY("MANUAL"));
            for (const FireStart& f : sc_.fires) {
                uint8_t c = g_.surface.getpixel(f.x, f.y);
                if (!isStartFireColour(c))
                    throw RunError{"line " + std::to_string(f.line) + ": no fire can start at " + pointText(f.x, f.y) +
                                   ": the pixel there is " + colourName(c) + ", not GREEN or LIGHTGREEN ground"};
                click(f.x, f.y);
            }
        }
        if (!g_.s.starts.firesPlaced) throw RunError{"the fire starts were not all placed"};
        click(COLUMN_X, startBoxY("GO"));
        if (!g_.s.shell.simStarted) throw RunError{"GO was not taken"};
    }

    // " WIND", " MANUAL" if the wind is in AUTO, the compass label, then a
    // tap on the speed arrow and, for the rest of the change, the arrow held
    // until the speed reads the wanted one.
    void setManualWind(int code, int speed) {
        click(COLUMN_X, buttonY("WIND"));
        if (g_.s.wind.windAuto) click(windBox("MANUAL").x, windBox("MANUAL").y);
        if (g_.s.wind.windDirection != code) click(compassSpot(code).x, compassSpot(code).y);
        for (int attempt = 0; attempt < 4 && g_.s.wind.windSpeed != speed; ++attempt) {
            int change = speed - g_.s.wind.windSpeed;
            Spot arrow = windSpot(change > 0 ? "SPEED UP" : "SPEED DOWN");
            if (attempt == 0)
                click(arrow.x, arrow.y);
            else
                holdArrow(arrow, speed, change > 0 ? change : -change);
        }
        if (g_.s.wind.windAuto || g_.s.wind.windDirection != code || g_.s.wind.windSpeed != speed)
            throw RunError{"the wind panel did not take the wind " + std::string(compassLabel(code)) + " " + std::to_string(speed)};
    }

    void give(const Order& o) {
        switch (o.kind) {
            case OrderKind::CrewGoto: crewTarget(o, crewBoxY("GO SECTOR")); break;
            case OrderKind::CrewFireLine: crewTarget(o, crewBoxY("FIRE LINE")); break;
            case OrderKind::CrewReturn: crewTarget(o, crewBoxY("RETURN")); break;
            case OrderKind::CrewRoad: crewRoad(o); break;
            case OrderKind::CrewStop: crewStop(o); break;
            case OrderKind::AirRun: airRun(o); break;
            case OrderKind::WindManual:
                setManualWind(o.direction, o.speed);
                if (over()) throw RunOver{};
                break;
            case OrderKind::WindAuto:
                orderClick(COLUMN_X, buttonY("WIND"));
                if (!g_.s.wind.windAuto) orderClick(windBox("AUTO").x, windBox("AUTO").y);
                break;
        }
    }

    // Why a crew would refuse a box on its panel.
    std::string crewRefusal(int u) const {
        const Unit& unit = g_.units[u];
        if (unit.destroyed) return "crew " + std::to_string(u) + " was destroyed";
        if (unit.roadDrive != 0) return "crew " + std::to_string(u) + " is driving on a road (only CREW STOP is taken)";
        return "the order was refused";
    }

    void crewTarget(const Order& o, int16_t boxY) {
        int u = o.unit;
        orderClick(COLUMN_X, crewButtonY(u));
        // A player looks at the ground before giving the order: a target the
        // crew cannot be sent to would hold the prompt for ever.
        uint8_t c = g_.surface.getpixel(o.x1, o.y1);
        if (!isDestinationColour(c)) {
            warn(o, "the target " + pointText(o.x1, o.y1) + " is " + colourName(c) + ", not ground a crew may be sent to");
            return;
        }
        orderClick(COLUMN_X, boxY);
        if (!g_.s.shell.choosingDestination) {
            warn(o, crewRefusal(u));
            return;
        }
        orderClick(o.x1, o.y1);
        if (g_.s.shell.choosingDestination)
            throw RunError{where(o) + ": the target " + pointText(o.x1, o.y1) + " was refused (it is now " +
                           colourName(g_.surface.getpixel(o.x1, o.y1)) + ") and the game waits for another"};
    }

    void crewRoad(const Order& o) {
        int u = o.unit;
        orderClick(COLUMN_X, crewButtonY(u));
        const Spot arrow = roadArrow(o.direction);
        orderClick(arrow.x, arrow.y);
        if (g_.units[u].roadDrive != o.direction) {
            static constexpr const char* NAMES[5] = {"", "east", "west", "south", "north"};
            warn(o, g_.units[u].destroyed ? crewRefusal(u) : std::string("no road is open to the ") + NAMES[o.direction]);
        }
    }

    void crewStop(const Order& o) {
        int u = o.unit;
        orderClick(COLUMN_X, crewButtonY(u));
        const Unit& unit = g_.units[u];
        if (unit.destroyed || (unit.roadDrive == 0 && !unit.moving)) {
            warn(o, unit.destroyed ? crewRefusal(u) : "crew " + std::to_string(u) + " is not moving");
            return;
        }
        orderClick(COLUMN_X, crewBoxY("CREW STOP"));
    }

    void airRun(const Order& o) {
        int u = airUnit(o.unit);
        orderClick(COLUMN_X, airButtonY(o.unit));
        orderClick(COLUMN_X, rowY(AIR_PANEL_ROWS, "ENTER"));
        const Unit& unit = g_.units[u];
        if (!g_.s.shell.choosingDestination) {
            std::string why = unit.destroyed      ? "the air unit was destroyed"
                              : unit.flying       ? "the air unit is flying"
                              : unit.refuelMinutes ? "the air unit is refuelling (" + std::to_string(unit.refuelMinutes) + " min)"
                                                   : "the order was refused";
            warn(o, why);
            return;
        }
        orderClick(o.x1, o.y1);
        orderClick(o.x2, o.y2);
        if (!g_.units[u].flying) throw RunError{where(o) + ": the air unit did not take off"};
    }

    const Scenario& sc_;
    const RunStart setup_;
    const RunSettings& settings_;
    // Looked at after every pass: kept here rather than behind the references.
    const bool wantBurned_ = settings_.wantBurned;
    const int stopAt_ = sc_.stopMinutes >= 0 ? sc_.stopMinutes : INT_MAX;  // no stop minute: never
    SeatClaim seat_;
    HeadlessPlatform& platform_;
    Game& g_;
    RunResult result_;
    bool started_ = false;
    int lastMinute_ = 0;
    int minutesNow_ = 0;  // the minutes after the last pass
    // What the last look at the fire table found.
    std::vector<uint64_t> burnedBits_;  // one bit per screen pixel: caught fire
    uint64_t seenSlots_[FIRE_BIT_WORDS] = {};  // the active slots
    int32_t seenBurned_ = 0;                   // acresBurned
    int32_t seenActive_ = 0;                   // the active slots' number
    int seenWords_ = 0;                        // the words up to the highest slot handed out so far
    int seenFullBelow_ = 0;                    // the words below it: every slot active
};
}  // namespace

RunResult runScenario(const Scenario& scenario, const RunStart& setup, uint64_t seed, const RunSettings& settings) {
    Runner runner(scenario, setup, seed, settings);
    return runner.run(seed);
}

RunResult runScenario(const Scenario& scenario, uint64_t seed, const RunSettings& settings) {
    return runScenario(scenario, startOf(scenario), seed, settings);
}

}  // namespace bw::sim
