/*
 * Turns the text of a scenario into a checked Scenario: map bytes, start settings, fire starts,
 * timed orders, vary lines and the hashes that identify them. loadScenario reads the file and
 * passes its text to parseScenario, which cuts each line into Tokens and hands them to small
 * parsers. These throw Fail, which ends up as one line of error text. Rules that span several
 * lines are checked after the last line is read, and the caller's Scenario is assigned only once
 * everything has passed. Afterwards startFor turns a combination number into the start settings of
 * one run.
 */
#include "scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "map/terrain.h"
#include "shell/command_line.h"
#include "tools/common/tool_files.h"

namespace bw::sim {

namespace {

// Compass codes by label; codes run clockwise from SE.
constexpr const char* COMPASS_LABELS[8] = {"SE", "S", "SW", "W", "NW", "N", "NE", "E"};

// Where the game lets the pointer go while it waits for a map click.
constexpr int MAP_X1 = 83, MAP_X2 = 639, MAP_Y1 = 11, MAP_Y2 = 348;    // unit prompts
// Narrower than the unit range above: 620,100 is a valid crew target but is refused as a fire
// start.
constexpr int FIRE_X1 = 83, FIRE_X2 = 610, FIRE_Y1 = 11, FIRE_Y2 = 330;  // manual fire starts

// Carries only the reason, without a line number, because the parsers that throw it do not all
// know their line. parseScenario puts "line N: " in front and parseVaryText passes it on bare; it
// must not leave either of them.
struct Fail {
    std::string what;
};

// Reads a map file as the game does (its first 37,120 bytes; what is
// missing is water). Returns why it cannot serve, as the end of a sentence
// naming it; empty when it can. Only a regular file is a map, and a FIFO is
// refused without waiting for a writer.
std::string readMap(const std::string& path, std::vector<uint8_t>& bytes) {
    InputFile in;
    bool more = false;
    if (in.open(path)) {
        // A file longer than the map is no error, so `more` is not looked at.
        if (in.read(MAP_FILE_BYTES, bytes, more)) return "";
        return "cannot be read: " + in.detail;
    }
    // The problem is kept apart from other open failures so that a folder or a FIFO is named as
    // such.
    if (in.problem == InputProblem::NotRegular) return "is " + in.detail + ", not a regular file";
    return "cannot be opened";
}

// Finds a map line's file where the game finds its map: a relative path
// beside the scenario first, then in the working folder (the path, then its
// file name alone), then the file name in the data folder beside the
// program and in the installed data folder; an absolute path only where it
// names. The first place where something lies is the map, read as above;
// when nothing lies anywhere, the message names every place looked at.
}  // namespace

// Returns an empty string on success, otherwise the whole error message. `found` is set either
// way: to the place that was read, or to the name as given when nothing lies anywhere.
std::string findMapFile(const std::string& given, const std::string& folder, std::string& found,
                            std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    const fs::path p(given);
    std::vector<fs::path> places;
    if (p.is_absolute()) {
        places.push_back(p);
    } else {
        const MapPlaces where = currentMapPlaces();
        const fs::path cwd = where.workingDir.empty() ? fs::path(".") : fs::path(where.workingDir);
        // With no scenario folder this is the same place as the next one; the list may hold such
        // doubles, and the loop below drops them.
        places.push_back(folder.empty() ? p : fs::path(folder) / p);
        places.push_back(p);
        // A path that ends in a slash has no file name; appending an empty one would look up the
        // data folder itself.
        if (p.has_filename()) {
            places.push_back(p.filename());
            if (!where.programPath.empty())
                places.push_back(fs::path(dataBesideProgram(where.programPath)) / p.filename());
            if (!where.dataDir.empty()) places.push_back(fs::path(where.dataDir) / p.filename());
        }
    }
    std::vector<std::string> looked;
    for (const fs::path& place : places) {
        const std::string path = place.lexically_normal().string();
        // Places are compared in normal form, so "./a.dat" and "a.dat" count as one and the error
        // message names each place once.
        if (std::find(looked.begin(), looked.end(), path) != looked.end()) continue;
        looked.push_back(path);
        std::error_code ec;
        // The first test sees a symbolic link itself, so a link whose target is gone still counts
        // as something lying there. It is then reported as a map that cannot be opened, where
        // skipping it would quietly pick another map further down the list. The error_code forms
        // report trouble without throwing.
        if (!fs::exists(fs::symlink_status(path, ec)) && !fs::exists(fs::status(path, ec))) continue;
        found = path;
        const std::string problem = readMap(path, bytes);
        // The search ends at the first thing found even if it cannot be read: a bad map beside the
        // scenario is an error, not a reason to run on a different one.
        return problem.empty() ? "" : "map file " + path + " " + problem;
    }
    found = given;
    return "map file " + given + " cannot be opened: there is " + mapNotFoundText(looked);
}

namespace {

std::string lower(std::string s) {
    // tolower takes only unsigned char values or EOF, so a negative char from a non-ASCII byte has
    // to be converted first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Whole decimal number in lo..hi.
long number(const std::string& token, const char* what, long lo, long hi) {
    if (token.empty()) throw Fail{std::string("missing ") + what};
    // A leading minus is accepted as part of a number so that "-5" gets the range message; "-"
    // alone and "+5" are not whole numbers.
    size_t i = token[0] == '-' ? 1 : 0;
    if (i == token.size()) throw Fail{std::string(what) + " \"" + token + "\" is not a whole number"};
    for (size_t k = i; k < token.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(token[k])))
            throw Fail{std::string(what) + " \"" + token + "\" is not a whole number"};
    // The length is tested before stol because stol throws its own exception on overflow, which
    // the handlers for Fail would not catch. Twelve characters fit a 64-bit long.
    if (token.size() > 12) throw Fail{std::string(what) + " " + token + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi)};
    long v = std::stol(token);
    if (v < lo || v > hi)
        throw Fail{std::string(what) + " " + token + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi)};
    return v;
}

// The words of one line, split at white space and taken from left to right. next() throws with the
// name of the missing word, so each caller says what it expected. A parser with a fixed number of
// words must have end() called after it, or extra words pass unnoticed; the parsers that loop
// until done() need no such call.
class Tokens {
public:
    explicit Tokens(const std::string& line) {
        std::istringstream in(line);
        std::string t;
        while (in >> t) list_.push_back(t);
    }
    bool done() const { return pos_ >= list_.size(); }
    std::string peek() const { return done() ? std::string() : list_[pos_]; }
    std::string next(const char* what) {
        if (done()) throw Fail{std::string("missing ") + what};
        return list_[pos_++];
    }
    long num(const char* what, long lo, long hi) { return number(next(what), what, lo, hi); }
    void end() {
        if (!done()) throw Fail{"unexpected \"" + list_[pos_] + "\" at the end of the line"};
    }

private:
    std::vector<std::string> list_;
    size_t pos_ = 0;
};

// The code is the label's index in COMPASS_LABELS, whatever the case of the word: "nw" gives 4.
// compassLabel is the way back.
int compassCode(const std::string& token) {
    std::string up = token;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int code = 0; code < 8; ++code)
        if (up == COMPASS_LABELS[code]) return code;
    throw Fail{"wind direction \"" + token + "\" is not one of N NE E SE S SW W NW"};
}

// Reads x, then y, each checked against the area for unit prompts. `what` only names the point in
// messages, as in "target x". x is already stored when y fails, which does no harm because the
// exception drops the whole order.
void mapPoint(Tokens& t, int& x, int& y, const char* what) {
    std::string wx = std::string(what) + " x";
    std::string wy = std::string(what) + " y";
    x = static_cast<int>(t.num(wx.c_str(), MAP_X1, MAP_X2));
    y = static_cast<int>(t.num(wy.c_str(), MAP_Y1, MAP_Y2));
}

// "options fire=normal crew=fast ..."
void parseOptions(Tokens& t, OptionChoice& o, int (&seenOn)[5], int line) {
    if (t.done()) throw Fail{"options: give at least one of fire= crew= air= bomb= fuel="};
    while (!t.done()) {
        std::string item = lower(t.next("option"));
        size_t eq = item.find('=');
        if (eq == std::string::npos) throw Fail{"option \"" + item + "\" is not of the form name=value"};
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        struct Kind {
            const char* key;
            const char* values[3];
            int OptionChoice::*field;
        };
        // The order of both levels matters. A row's index is also its slot in seenOn, and a
        // value's position decides the number that is stored.
        static constexpr Kind KINDS[5] = {
            {"fire", {"slow", "normal", "fast"}, &OptionChoice::fire},
            {"crew", {"slow", "normal", "fast"}, &OptionChoice::crew},
            {"air", {"slow", "normal", "fast"}, &OptionChoice::air},
            {"bomb", {"short", "normal", "long"}, &OptionChoice::bomb},
            {"fuel", {"0", "15", "30"}, &OptionChoice::fuel},
        };
        int k = 0;
        while (k < 5 && key != KINDS[k].key) ++k;
        if (k == 5) throw Fail{"unknown option \"" + key + "\" (expected fire, crew, air, bomb or fuel)"};
        // seenOn belongs to the whole scenario, not to this line, so a repeat is found across
        // several options lines too. Zero means not given yet, which works because lines count
        // from 1.
        if (seenOn[k] != 0) throw Fail{"option " + key + " given twice (first on line " + std::to_string(seenOn[k]) + ")"};
        int v = 0;
        while (v < 3 && value != KINDS[k].values[v]) ++v;
        if (v == 3)
            throw Fail{"option " + key + "=" + value + ": expected " + KINDS[k].values[0] + ", " + KINDS[k].values[1] +
                       " or " + KINDS[k].values[2]};
        // Choices are stored from 1 to 3: "fuel=30" matches position 2 and is stored as 3.
        // parseVary stores its named values in the same way.
        o.*(KINDS[k].field) = v + 1;
        seenOn[k] = line;
    }
}

// Serves both the wind line and a timed wind order. For auto, direction and speed keep what they
// held; manual requires both. It checks the end of the line itself, so callers do not.
void parseWind(Tokens& t, bool& manual, int& direction, int& speed) {
    std::string mode = lower(t.next("wind mode (auto or manual)"));
    if (mode == "auto") {
        manual = false;
    } else if (mode == "manual") {
        manual = true;
        direction = compassCode(t.next("wind direction"));
        speed = static_cast<int>(t.num("wind speed", 1, 60));
    } else {
        throw Fail{"wind mode \"" + mode + "\" is neither auto nor manual"};
    }
    t.end();
}

// Expects "at MINUTE" to be taken already and fills only the fields its kind of order uses. The
// meaning of `direction` depends on that kind: a compass code 0..7 for a manual wind, but 1..4 for
// a crew's road order. Each branch makes sure that nothing follows on the line.
void parseOrder(Tokens& t, Order& o) {
    std::string who = lower(t.next("order (crew, air or wind)"));
    if (who == "wind") {
        bool manual = false;
        parseWind(t, manual, o.direction, o.speed);
        o.kind = manual ? OrderKind::WindManual : OrderKind::WindAuto;
        return;
    }
    if (who == "crew") {
        o.unit = static_cast<int>(t.num("crew number", 1, 4));
        std::string what = lower(t.next("crew order (goto, fireline, return, road or stop)"));
        if (what == "goto" || what == "fireline" || what == "return") {
            o.kind = what == "goto" ? OrderKind::CrewGoto : what == "fireline" ? OrderKind::CrewFireLine : OrderKind::CrewReturn;
            mapPoint(t, o.x1, o.y1, "target");
        } else if (what == "road") {
            // Road directions are numbered 1 east, 2 west, 3 south, 4 north, and are unrelated to
            // the compass codes.
            o.kind = OrderKind::CrewRoad;
            std::string d = lower(t.next("road direction"));
            if (d == "east" || d == "e") o.direction = 1;
            else if (d == "west" || d == "w") o.direction = 2;
            else if (d == "south" || d == "s") o.direction = 3;
            else if (d == "north" || d == "n") o.direction = 4;
            else throw Fail{"road direction \"" + d + "\" is not one of north, south, west, east"};
        } else if (what == "stop") {
            o.kind = OrderKind::CrewStop;
        } else {
            throw Fail{"unknown crew order \"" + what + "\" (expected goto, fireline, return, road or stop)"};
        }
        t.end();
        return;
    }
    if (who == "air") {
        o.unit = static_cast<int>(t.num("air unit number", 1, 2));
        std::string what = lower(t.next("air order (run)"));
        if (what != "run") throw Fail{"unknown air order \"" + what + "\" (expected run)"};
        o.kind = OrderKind::AirRun;
        // An air run is the one order with two points: the start goes into x1, y1 and the end into
        // x2, y2.
        mapPoint(t, o.x1, o.y1, "run start");
        mapPoint(t, o.x2, o.y2, "run end");
        t.end();
        return;
    }
    throw Fail{"unknown order \"" + who + "\" (expected crew, air or wind)"};
}

// One parameter that a vary line may name. parseVary lowers the case of the name and raises that
// of the values before comparing, so names must be written here in lower case and values in upper
// case.
struct ParameterKind {
    Parameter parameter;
    const char* name;
    const char* values[3];  // named values as the option boxes give them; none for numbers and directions
};
// The rows must stand in the order of the Parameter enum, because parameterName uses the enum's
// number as an index. A row out of place would give wrong names in messages.
constexpr ParameterKind PARAMETERS[PARAMETER_COUNT] = {
    {Parameter::WindSpeed, "wind_speed", {}},
    {Parameter::WindDirection, "wind_direction", {}},
    {Parameter::FireSpeed, "fire_speed", {"SLOW", "NORMAL", "FAST"}},
    {Parameter::CrewSpeed, "crew_speed", {"SLOW", "NORMAL", "FAST"}},
    {Parameter::AirSpeed, "air_speed", {"SLOW", "NORMAL", "FAST"}},
    {Parameter::BombTime, "bomb_time", {"SHORT", "NORMAL", "LONG"}},
    {Parameter::FuelTime, "fuel_time", {"0", "15", "30"}},
    {Parameter::Fires, "fires", {}},
};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "vary NAME V1 V2 ...", after the keyword.
Vary parseVary(Tokens& t, int line) {
    Vary v;
    // Kept for the checks after the last line, which report a clash between lines at the vary
    // line's own number.
    v.line = line;
    std::string name = lower(t.next("parameter to vary"));
    int k = 0;
    while (k < PARAMETER_COUNT && name != PARAMETERS[k].name) ++k;
    if (k == PARAMETER_COUNT)
        throw Fail{"unknown parameter \"" + name +
                   "\" to vary (expected wind_speed, wind_direction, fire_speed, crew_speed, air_speed, bomb_time, "
                   "fuel_time or fires)"};
    const ParameterKind& kind = PARAMETERS[k];
    v.parameter = kind.parameter;
    if (t.done()) throw Fail{"vary " + name + ": give one or more values"};
    const std::string what = "vary " + name + " value";
    while (!t.done()) {
        std::string token = t.next("value");
        int value = 0;
        std::string label;
        switch (kind.parameter) {
            case Parameter::WindSpeed:
                value = static_cast<int>(number(token, what.c_str(), 1, 60));
                label = std::to_string(value);
                break;
            case Parameter::Fires:
                value = static_cast<int>(number(token, what.c_str(), 1, 5));
                label = std::to_string(value);
                break;
            case Parameter::WindDirection:
                // The message of compassCode speaks of a wind direction in general; it is replaced
                // by one that names the vary line's parameter.
                try {
                    value = compassCode(token);
                } catch (const Fail&) {
                    throw Fail{"vary " + name + ": \"" + token + "\" is not one of N NE E SE S SW W NW"};
                }
                // Made from the code, not from the word as typed, so "nw" is labelled "NW".
                label = compassLabel(value);
                break;
            default: {
                // The five parameters with named values come here. "long" for bomb_time matches
                // position 2 and gives value 3 with label LONG; "15" for fuel_time is also looked
                // up as a name and gives value 2, not 15.
                std::string up = upper(token);
                int i = 0;
                while (i < 3 && up != kind.values[i]) ++i;
                if (i == 3)
                    throw Fail{"vary " + name + ": \"" + token + "\" is not one of " + kind.values[0] + " " +
                               kind.values[1] + " " + kind.values[2]};
                value = i + 1;
                label = kind.values[i];
            }
        }
        // Compares parsed values, not words, so "5" and "05" count as the same wind speed. A
        // repeated value would make two combinations with identical settings.
        if (std::find(v.values.begin(), v.values.end(), value) != v.values.end())
            throw Fail{"vary " + name + ": " + label + " given twice"};
        // values and labels grow together: the same index in both belongs to one choice.
        v.values.push_back(value);
        v.labels.push_back(label);
    }
    return v;
}

// The field of a setup that a parameter sets.
int& field(RunStart& s, Parameter p) {
    switch (p) {
        case Parameter::WindSpeed: return s.windSpeed;
        case Parameter::WindDirection: return s.windDirection;
        case Parameter::FireSpeed: return s.options.fire;
        case Parameter::CrewSpeed: return s.options.crew;
        case Parameter::AirSpeed: return s.options.air;
        case Parameter::BombTime: return s.options.bomb;
        case Parameter::FuelTime: return s.options.fuel;
        case Parameter::Fires: break;
    }
    // Fires leaves the switch to end here, so that each path returns a field. A Parameter added
    // without a case of its own would also land here and overwrite the number of fires.
    return s.randomFires;
}

// Varying either half of the wind switches it to manual, since an automatic wind takes no fixed
// speed or direction from the scenario. That the other half is set as well is checked in
// parseScenario, not here.
void apply(RunStart& s, Parameter p, int value) {
    field(s, p) = value;
    if (p == Parameter::WindSpeed || p == Parameter::WindDirection) s.windManual = true;
}

}  // namespace

// The mask keeps the index inside the table for any code: 9 gives the label of 1, "S", and -1 that
// of 7, "E".
const char* compassLabel(int code) { return COMPASS_LABELS[code & 7]; }

const char* parameterName(Parameter p) { return PARAMETERS[static_cast<int>(p)].name; }

bool parseVaryText(const std::string& text, Vary& out, std::string& error) {
    try {
        Tokens t(text);
        out = parseVary(t, 0);
        return true;
    } catch (const Fail& f) {
        error = f.what;
        return false;
    }
}

// The length is hashed before the contents, so it counts towards the checksum as well.
uint64_t mapChecksum(const std::vector<uint8_t>& bytes) {
    const uint64_t size = bytes.size();
    return fnv1a(fnv1a(FNV_START, &size, sizeof size), bytes.data(), bytes.size());
}

// Returns the running hash, so that a result can be passed in again to continue with more data;
// the order of the pieces therefore matters, and a size of 0 returns the hash unchanged. The
// multiplication is meant to wrap at 64 bits.
uint64_t fnv1a(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

RunStart startOf(const Scenario& sc) {
    RunStart s;
    s.options = sc.options;
    s.randomFires = sc.randomFires;
    s.windManual = sc.startWindManual;
    s.windDirection = sc.startWindDirection;
    s.windSpeed = sc.startWindSpeed;
    return s;
}

// Without vary lines the product is 1: a plain scenario is one combination. For a parsed scenario
// the result is at most MAX_COMBINATIONS.
long combinationCount(const Scenario& sc) {
    long n = 1;
    for (const Vary& v : sc.varies) n *= static_cast<long>(v.values.size());
    return n;
}

// Reads the combination number as digits, one per vary line, with the last line changing fastest.
// With sizes 2 and 3, combination 4 is divided by 3 for axis 0, giving 1, and taken modulo 3 for
// axis 1, also giving 1: the second value of both. Sizes must not be 0; parseVary refuses a line
// without values.
size_t valueIndex(const std::vector<size_t>& sizes, long combination, size_t axis) {
    long c = combination;
    for (size_t k = sizes.size(); k-- > axis + 1;) c /= static_cast<long>(sizes[k]);
    return static_cast<size_t>(c % static_cast<long>(sizes[axis]));
}

// Starts from the scenario's own settings and overwrites the field of each vary line. That is why
// it works for any combination even though parseScenario has already put combination 0 into those
// settings.
RunStart startFor(const Scenario& sc, long combination) {
    RunStart s = startOf(sc);
    std::vector<size_t> sizes;
    for (const Vary& v : sc.varies) sizes.push_back(v.values.size());
    for (size_t k = 0; k < sc.varies.size(); ++k) apply(s, sc.varies[k].parameter, sc.varies[k].values[valueIndex(sizes, combination, k)]);
    return s;
}

bool parseScenario(const std::string& text, const std::string& folder, Scenario& out, std::string& error) {
    Scenario sc;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    // Each holds the line where its keyword was first seen, or 0 for not yet, so one number serves
    // both the test and the message.
    int mapLine = 0, seedLine = 0, timeLine = 0, windLine = 0, stopLine = 0, randomLine = 0;
    int optionLines[5] = {};
    int varyLines[PARAMETER_COUNT] = {};
    bool windAutoLine = false;
    try {
        while (std::getline(in, raw)) {
            ++line;
            size_t hash = raw.find('#');
            // A # starts a comment wherever it stands, even inside a word, so a map name can hold
            // neither that character nor a space.
            if (hash != std::string::npos) raw.erase(hash);
            Tokens t(raw);
            if (t.done()) continue;
            std::string key = lower(t.next("keyword"));
            auto once = [&](int& seen, const char* what) {
                if (seen != 0) throw Fail{std::string(what) + " given twice (first on line " + std::to_string(seen) + ")"};
                seen = line;
            };
            if (key == "map") {
                once(mapLine, "map");
                // Only keywords and fixed words have their case lowered; the path is used as
                // written.
                std::string path = t.next("map file name");
                t.end();
                std::string problem = findMapFile(path, folder, sc.mapPath, sc.mapBytes);
                if (!problem.empty()) throw Fail{problem};
            } else if (key == "seed") {
                once(seedLine, "seed");
                std::string v = t.next("seed");
                // The limit of 19 digits keeps stoull from overflowing: 9999999999999999999 is
                // below 2^64, while some numbers of 20 digits are not.
                if (v.empty() || v.size() > 19 || !std::all_of(v.begin(), v.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                    throw Fail{"seed \"" + v + "\" is not a whole number 0..9999999999999999999"};
                sc.seed = std::stoull(v);
                t.end();
            } else if (key == "time") {
                once(timeLine, "time");
                std::string v = t.next("time of day (HH:MM)");
                t.end();
                int h = -1, m = -1;
                char c = 0;
                // The extra %c catches trailing text: "07:30x" yields three matches where exactly
                // two are wanted. The length test refuses "7:30".
                if (std::sscanf(v.c_str(), "%d:%d%c", &h, &m, &c) != 2 || h < 0 || h > 23 || m < 0 || m > 59 || v.size() != 5)
                    throw Fail{"time \"" + v + "\" is not a time of day HH:MM (00:00..23:59)"};
                // Seconds since midnight: 07:30 becomes 27000.
                sc.timeOfDaySeconds = h * 3600.0 + m * 60.0;
            } else if (key == "options") {
                parseOptions(t, sc.options, optionLines, line);
            } else if (key == "fires") {
                once(randomLine, "fires random");
                std::string how = lower(t.next("\"random\""));
                if (how != "random") throw Fail{"fires \"" + how + "\": expected fires random N (or fire X Y lines)"};
                sc.randomFires = static_cast<int>(t.num("number of fires", 1, 5));
                t.end();
                // The two ways of starting fires exclude each other whichever comes first in the
                // file; the fire branch below has the matching test for the other order.
                if (!sc.fires.empty())
                    throw Fail{"fires random cannot be combined with fire X Y lines (line " + std::to_string(sc.fires[0].line) + ")"};
            } else if (key == "fire") {
                FireStart f;
                f.line = line;
                f.x = static_cast<int>(t.num("fire x", FIRE_X1, FIRE_X2));
                f.y = static_cast<int>(t.num("fire y", FIRE_Y1, FIRE_Y2));
                t.end();
                if (randomLine != 0)
                    throw Fail{"fire X Y cannot be combined with fires random (line " + std::to_string(randomLine) + ")"};
                if (sc.fires.size() == 5) throw Fail{"more than 5 fire starts (the game takes 1 to 5)"};
                sc.fires.push_back(f);
            } else if (key == "wind") {
                once(windLine, "wind");
                parseWind(t, sc.startWindManual, sc.startWindDirection, sc.startWindSpeed);
                // Records that auto was asked for explicitly. startWindManual alone does not tell
                // whether there was a wind line, and the vary checks below need to know.
                windAutoLine = !sc.startWindManual;
            } else if (key == "vary") {
                Vary v = parseVary(t, line);
                int& seen = varyLines[static_cast<int>(v.parameter)];
                if (seen != 0)
                    throw Fail{std::string("vary ") + parameterName(v.parameter) + " given twice (first on line " +
                               std::to_string(seen) + ")"};
                seen = line;
                sc.varies.push_back(std::move(v));
            } else if (key == "at") {
                Order o;
                o.line = line;
                o.minute = static_cast<int>(t.num("minute", 0, 10000000));
                // The comment is already cut off here. The order's text keeps its "at" and the
                // writer's own case, with the white space at both ends removed.
                o.text = raw;
                while (!o.text.empty() && std::isspace(static_cast<unsigned char>(o.text.back()))) o.text.pop_back();
                size_t start = o.text.find_first_not_of(" \t");
                o.text = start == std::string::npos ? std::string() : o.text.substr(start);
                parseOrder(t, o);
                sc.orders.push_back(o);
            } else if (key == "stop") {
                once(stopLine, "stop");
                std::string how = lower(t.next("stop condition (fireout or minutes N)"));
                if (how == "fireout") {
                    // -1 stands for running until the fire is out; it cannot clash with a limit in
                    // minutes, which is at least 1.
                    sc.stopMinutes = -1;
                } else if (how == "minutes") {
                    sc.stopMinutes = static_cast<int>(t.num("minutes", 1, 10000000));
                } else {
                    throw Fail{"stop \"" + how + "\": expected stop fireout or stop minutes N"};
                }
                t.end();
            } else {
                throw Fail{"unknown keyword \"" + key + "\" (expected map, seed, time, options, fires, fire, wind, at, stop or vary)"};
            }
        }
        // What the vary lines need of the others; then the first combination
        // in the scenario's own fields.
        long combinations = 1;
        // These checks wait for the end of the file because the lines may come in any order.
        // `line` is set back to the vary line so that the handler below reports that one and not
        // the last line read.
        for (const Vary& v : sc.varies) {
            line = v.line;
            const std::string name = std::string("vary ") + parameterName(v.parameter);
            if ((v.parameter == Parameter::WindSpeed || v.parameter == Parameter::WindDirection) && windAutoLine)
                throw Fail{name + " sets a manual wind, but line " + std::to_string(windLine) + " sets wind auto"};
            // A manual wind needs both halves. "vary wind_speed 5 10" on its own is refused; it
            // passes with a wind manual line or with a second vary line for the direction.
            if (v.parameter == Parameter::WindSpeed && !sc.startWindManual && varyLines[static_cast<int>(Parameter::WindDirection)] == 0)
                throw Fail{name + ": the wind's direction is missing (add wind manual DIR SPEED or vary wind_direction)"};
            if (v.parameter == Parameter::WindDirection && !sc.startWindManual && varyLines[static_cast<int>(Parameter::WindSpeed)] == 0)
                throw Fail{name + ": the wind's speed is missing (add wind manual DIR SPEED or vary wind_speed)"};
            if (v.parameter == Parameter::Fires && !sc.fires.empty())
                throw Fail{name + " places the fires at random, but line " + std::to_string(sc.fires[0].line) + " places one by hand"};
            // Tested after every factor, so the product is still small when the next one is
            // multiplied in and cannot overflow.
            combinations *= static_cast<long>(v.values.size());
            if (combinations > MAX_COMBINATIONS)
                throw Fail{"the vary lines make more than " + std::to_string(MAX_COMBINATIONS) + " combinations"};
        }
        // Must come before the test for a fire start below: with "vary fires 2 4" and no fires
        // line, it is this step that sets randomFires to 2.
        RunStart first = startFor(sc, 0);
        sc.options = first.options;
        sc.randomFires = first.randomFires;
        sc.startWindManual = first.windManual;
        sc.startWindDirection = first.windDirection;
        sc.startWindSpeed = first.windSpeed;
    } catch (const Fail& f) {
        error = "line " + std::to_string(line) + ": " + f.what;
        return false;
    }
    // Something absent has no line to point at, so this error and the next carry no line number.
    if (sc.randomFires == 0 && sc.fires.empty()) {
        error = "no fire start: add \"fires random N\" or \"fire X Y\" lines";
        return false;
    }
    // Without a map line the path that the Scenario starts out with is read directly; the search
    // through several folders is only for a named map.
    if (mapLine == 0) {
        std::string problem = readMap(sc.mapPath, sc.mapBytes);
        if (!problem.empty()) {
            error = "no map line, and fmap.dat in the working directory " + problem;
            return false;
        }
    }
    // Orders for the same minute must keep their order in the file, hence the stable sort: minutes
    // 10, 5, 10 become 5, then the first 10, then the second.
    std::stable_sort(sc.orders.begin(), sc.orders.end(), [](const Order& a, const Order& b) { return a.minute < b.minute; });
    const uint64_t textBytes = text.size();
    // Covers the text alone, comments and spacing included. The length goes in first because the
    // map's bytes are hashed on from here for the fingerprint: without it, bytes moved from the
    // end of the text to the start of the map would give the same result.
    sc.textFingerprint = fnv1a(fnv1a(FNV_START, &textBytes, sizeof textBytes), text.data(), text.size());
    sc.fingerprint = fnv1a(sc.textFingerprint, sc.mapBytes.data(), sc.mapBytes.size());
    sc.mapChecksum = mapChecksum(sc.mapBytes);
    out = std::move(sc);
    return true;
}

bool loadScenario(const std::string& path, Scenario& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWholeInput(path, SCENARIO_MAX_BYTES, "a scenario file", bytes, error)) return false;
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (!parseScenario(std::string(bytes.begin(), bytes.end()), folder, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace bw::sim
