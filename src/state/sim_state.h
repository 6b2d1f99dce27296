// SimState: the game's records, one per module: the shell's, the fire's
// cursor, counters and clocks, the status line's game clock, the wind, the
// options, the fire starts, the units' pacing. Plain data, fixed in size; each
// record's defaults are its fields' initial values, and a new simulation
// resets it through its module (shell/reset.cpp lists the calls).
#pragma once
#include <cstdint>

namespace bw {

// The panel shown under the buttons. A unit's panel is Crew for the crews
// (units 1..4) and Air for the air units (5, 6); selectedUnit says whose.
enum class Panel : uint8_t { Wind, Crew, Air, Options, Stop, Start };

// selectedUnit while no unit's panel is shown.
constexpr uint8_t NO_UNIT = 0;

constexpr int MAX_FIRES = 5;
// As many markers as fire points (the fire point table's size).
constexpr int MAX_FIRE_MARKERS = 8000;

struct Point16 {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const Point16&) const = default;
};

// drawnWindDirection while no compass indicator is drawn (no direction code).
constexpr uint8_t NO_DIRECTION_DRAWN = 8;

// Wind fields (wind module).
struct WindState {
    int8_t windDirection = 0;  // 0..7, the point the wind comes from
    int8_t windSpeed = 1;      // knots, 1..60
    bool windAuto = true;
    uint8_t gustUpStep = 1;
    uint8_t gustDownStep = 1;
    uint8_t drawnWindDirection = NO_DIRECTION_DRAWN;
    uint8_t drawnWindSpeed = 0;      // 0: nothing valid drawn
    bool operator==(const WindState&) const = default;
};

// The options' values, as the rules use them; the options panel offers three
// of each, and every new simulation starts from the defaults below.
enum : uint8_t { FIRE_SPEED_SLOW = 8, FIRE_SPEED_NORMAL = 7, FIRE_SPEED_FAST = 6 };  // the base spread delay
enum : uint8_t { CREW_SPEED_SLOW = 10, CREW_SPEED_NORMAL = 8, CREW_SPEED_FAST = 6 };  // ticks per crew clock step
enum : uint8_t { AIR_SPEED_SLOW = 3, AIR_SPEED_NORMAL = 2, AIR_SPEED_FAST = 1 };      // ticks per air clock step
enum : uint8_t { BOMB_TIME_SHORT = 45, BOMB_TIME_NORMAL = 65, BOMB_TIME_LONG = 85 };  // the borate trail's length
enum : uint8_t { FUEL_TIME_NONE = 0, FUEL_TIME_15 = 15, FUEL_TIME_30 = 30 };          // refuelling minutes

struct OptionSettings {
    uint8_t fireSpeed = FIRE_SPEED_NORMAL;
    uint8_t crewSpeed = CREW_SPEED_NORMAL;
    uint8_t airSpeed = AIR_SPEED_NORMAL;
    uint8_t bombTime = BOMB_TIME_NORMAL;
    uint8_t fuelTime = FUEL_TIME_15;
    bool operator==(const OptionSettings&) const = default;
};

// The fire starts of the START panel (fire ignition module).
struct FireStarts {
    uint8_t firesToPlace = 0;
    uint8_t fireCount = 0;
    Point16 fireStarts[MAX_FIRES + 1];  // index 1..5
    bool firesPlaced = false;
    // Markers actually on the map (drawn and not yet erased), so that GO can
    // blink and erase every one of them, whatever the order of the clicks.
    // "# FIRES=" may be clicked again while starts remain to be placed, so a
    // simulation can take more than MAX_FIRES starts before GO: the list holds
    // one marker per fire point the table can take.
    int16_t markerCount = 0;
    Point16 markers[MAX_FIRE_MARKERS + 1];  // index 1..markerCount
    bool operator==(const FireStarts&) const = default;
};

// The clocks the crews and the air units last stepped at (unit movement).
struct UnitPacing {
    uint16_t lastCrewClock = 0;
    bool crewHalfStep = false;  // every second crew clock step moves a crew
    uint16_t lastAirClock = 0;
    bool operator==(const UnitPacing&) const = default;
};

// What a panel's click asks of the shell, carried out once the click is
// dispatched: the panels are game modules and do not call the shell.
enum class ShellRequest : uint8_t { None, NewSimulation };

// The shell's record: the shown panel and the selections, the run's flags,
// the map's load, the pointer, the readout and the last click.
struct ShellState {
    Panel selectedPanel = Panel::Wind;
    uint8_t selectedUnit = NO_UNIT;  // 1..6 while its Crew or Air panel is shown
    bool running = false;
    bool simStarted = false;
    bool exitPending = false;
    bool newPending = false;
    bool exitConfirmed = false;
    ShellRequest request = ShellRequest::None;
    bool mapMissing = false;
    bool mapReadFailed = false;  // a read failed after fmap.dat opened
    uint8_t selectedOption = 0;
    bool choosingDestination = false;
    bool choosingRunStart = false;
    int16_t pointerX = 0, pointerY = 0;
    int16_t readoutX = 0, readoutY = 0;
    int16_t clickX = 0, clickY = 0;
    uint8_t clickColour = 0;
    bool operator==(const ShellState&) const = default;
};

// The fire's cursor in the fire point table, its counters, its clocks and
// its delay table (the fire modules).
struct SpreadState {
    int16_t currentFirePoint = 1;
    int16_t highestFirePoint = 1;
    int16_t acresOnFire = 0;
    int32_t acresBurned = 0;
    bool fireOut = true;
    // The burn-out colour of the last neighbour the spread step found able to
    // catch (the step hands each ignition its own); a fire start takes it:
    // DARKGRAY, as the reset sets it.
    uint8_t pendingBurnOutColour = 8;
    // SimTime is counted in 32 bits from a tick count that runs on from the
    // start of the simulation: the platform's count since midnight, unwrapped
    // at its midnight turn.
    int32_t simStartTime = 0;      // tick value / 16 at the start
    uint32_t clockStartTicks = 0;  // platform ticks at the start
    uint32_t clockLastTicks = 0;   // platform ticks at the last reading
    int64_t clockElapsedTicks = 0; // ticks since the start, unwrapped
    int32_t lastSpreadTime = 0;
    // The clocks crews and aircraft step by: set by updateSimClock whenever
    // the fire reads the time (fire/fire_table.h), so they stand still while
    // nothing burns.
    uint16_t crewClock = 0;
    uint16_t airClock = 0;
    // What the last reading derived, given again while the tick count and
    // the speed options stand: the fire reads the time nine times a step,
    // and the count moves only about 18 times a second. A zero speed marks
    // nothing derived since the clock started.
    struct ClockReading {
        int32_t simTime = 0;
        uint16_t crewClock = 0, airClock = 0;
        uint8_t crewSpeed = 0, airSpeed = 0;
        bool operator==(const ClockReading&) const = default;
    } clockReading;
    // The spread delay table, rebuilt by setFireSpeed.
    uint8_t spreadDelays[8][9] = {};
    bool operator==(const SpreadState&) const = default;
};

// The status line's game clock and what it counts (the status line module).
struct StatusClock {
    int16_t structuresLost = 0;
    int32_t lastStatusTime = 0;
    uint16_t gameDay = 1;  // 16 bits: no wrap after day 255
    uint8_t gameHour = 0;
    uint8_t gameMinute = 0;
    bool operator==(const StatusClock&) const = default;
};

struct SimState {
    ShellState shell;

    SpreadState spread;
    StatusClock status;
    WindState wind;
    OptionSettings options;

    FireStarts starts;
    UnitPacing pacing;
};

}  // namespace bw
