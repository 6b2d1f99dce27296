// A scenario for the runner: the map, the options, the fire starts, the wind
// and the orders a player gives at given game minutes, read from a small
// line-based text file; and the parameters a sweep varies.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bw::sim {

enum class OrderKind : uint8_t {
    CrewGoto,      // GO SECTOR to (x1, y1)
    CrewFireLine,  // FIRE LINE to (x1, y1)
    CrewReturn,    // RETURN toward (x1, y1), stopping on the first road
    CrewRoad,      // a compass arrow: road drive in `direction` (1 E, 2 W, 3 S, 4 N)
    CrewStop,      // CREW STOP
    AirRun,        // a bombing run from (x1, y1) to (x2, y2)
    WindManual,    // MANUAL, then `direction` (compass code) and `speed`
    WindAuto,      // AUTO
};

struct Order {
    int line = 0;    // line of the scenario file, for messages
    int minute = 0;  // game minute after GO at which it is given
    OrderKind kind = OrderKind::CrewGoto;
    int unit = 0;    // crew 1..4, or air unit 1..2 as the player numbers them
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int direction = 0;
    int speed = 0;
    std::string text;  // the order as written, for messages
};

struct FireStart {
    int line = 0;
    int x = 0, y = 0;
};

// Option values as the index of the value box: 1 first, 2 second, 3 third;
// 0 leaves the game's default.
struct OptionChoice {
    int fire = 0, crew = 0, air = 0, bomb = 0, fuel = 0;
};

// What a sweep may vary: the five options, the start wind, the number of
// random fires.
enum class Parameter : uint8_t { WindSpeed, WindDirection, FireSpeed, CrewSpeed, AirSpeed, BombTime, FuelTime, Fires };
constexpr int PARAMETER_COUNT = 8;
// The name a vary line and the CSV headers use ("wind_speed", ...).
const char* parameterName(Parameter p);

// "vary NAME V1 V2 ...": the values in the scenario's own terms (knots, a
// compass code, an option's value box 1..3, a number of fires) and as the
// tables show them ("40", "NE", "FAST", "15").
struct Vary {
    int line = 0;
    Parameter parameter = Parameter::WindSpeed;
    std::vector<int> values;
    std::vector<std::string> labels;
};

// The most combinations a sweep may have.
constexpr long MAX_COMBINATIONS = 100000;

// How a run starts: what a sweep may change.
struct RunStart {
    OptionChoice options;
    int randomFires = 0;
    bool windManual = false;
    int windDirection = 0;
    int windSpeed = 0;
};

struct Scenario {
    // Where the map was found: a relative map line beside the scenario, in
    // the working folder, or in the data folders (see parseScenario).
    std::string mapPath = "fmap.dat";
    // The map file as read when the scenario was: every run draws it from
    // here, so that runs share nothing but these bytes.
    std::vector<uint8_t> mapBytes;
    // FNV-1a (64 bits) of the scenario's text and then the map's bytes: the
    // same for the same files wherever they lie.
    uint64_t fingerprint = 0;
    uint64_t textFingerprint = 0;  // of the text alone
    uint64_t mapChecksum = 0;      // of the map's bytes alone (see mapChecksum)
    uint64_t seed = 1;
    double timeOfDaySeconds = 10 * 3600.0;
    OptionChoice options;
    int randomFires = 0;  // "fires random N"
    std::vector<FireStart> fires;  // "fire X Y" lines, in order
    bool startWindManual = false;
    int startWindDirection = 0;  // compass code
    int startWindSpeed = 0;
    std::vector<Order> orders;  // sorted by minute, file order within a minute
    int stopMinutes = -1;       // -1: run until the fire is out
    // In file order. The fields above hold the first combination, so that
    // the scenario run alone is its sweep's first combination.
    std::vector<Vary> varies;
};

// The start as the scenario's lines give it.
RunStart startOf(const Scenario& sc);
// Combinations of the sweep, 1 without vary lines: every value of each vary
// line with every value of the others, the last line's values changing
// fastest. Combination c is 0..combinationCount-1.
long combinationCount(const Scenario& sc);
RunStart startFor(const Scenario& sc, long combination);
// Which value of axis `axis` combination c takes, of axes with these
// numbers of values (the last axis changing fastest).
size_t valueIndex(const std::vector<size_t>& sizes, long combination, size_t axis);

// Reads a scenario from text. `folder` is the scenario file's folder (empty
// for the working directory): a relative map path is looked for there, then
// in the working folder (the path, then its file name), then its file name
// in the data folder beside the program and in the installed data folder.
// On failure returns false and sets `error` to "line N: what is wrong" (or
// just what is wrong when no one line is at fault).
bool parseScenario(const std::string& text, const std::string& folder, Scenario& out, std::string& error);
// The most a scenario file may have; a longer one is refused unread.
constexpr size_t SCENARIO_MAX_BYTES = 1u << 20;

// Reads and parses a scenario file: a regular file of at most
// SCENARIO_MAX_BYTES. Errors are one line: "cannot read PATH: why", or the
// parse error after "PATH: ".
bool loadScenario(const std::string& path, Scenario& out, std::string& error);

// "NAME V1 V2 ..." as after "vary" in a scenario (for files that list a
// sweep's values, such as the runner's part files). On failure returns false
// with the error as the parser gives it, without the line.
bool parseVaryText(const std::string& text, Vary& out, std::string& error);

// FNV-1a, 64 bits, continuing from `hash` (start with FNV_START).
constexpr uint64_t FNV_START = 0xcbf29ce484222325ull;
uint64_t fnv1a(uint64_t hash, const void* data, size_t size);

// Finds a map file as parseScenario does for a map line naming `given` in a
// scenario in `folder`, and reads it: returns "" with `found` the path and
// `bytes` the map's bytes, or the reason ("map file PATH ...").
std::string findMapFile(const std::string& given, const std::string& folder, std::string& found, std::vector<uint8_t>& bytes);

// The checksum a part file gives a map: FNV-1a of its size and its bytes.
uint64_t mapChecksum(const std::vector<uint8_t>& bytes);

// The compass label of a direction code (0 "SE" .. 7 "E").
const char* compassLabel(int code);

}  // namespace bw::sim
