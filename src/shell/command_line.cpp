/*
 * Turns the program's arguments into a CommandLine, writes the help, usage and version texts, and
 * searches for the map file. One table of options drives both parsing and texts: parseCommandLine
 * looks each argument up there and lets the row's function store the value, while usageLine and
 * helpText walk the same rows. The parsed options then go to findMap together with the candidate
 * folders, which currentMapPlaces gathers from the process. The search keeps every place it tried,
 * so that mapNotFoundText can name them when none held a map.
 */
#include "shell/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "state/version.h"

#ifndef BURNWATCH_DATA_DIR
#error "BURNWATCH_DATA_DIR (the installed data folder) comes from the build: configure with CMake"
#endif
#ifndef BURNWATCH_DOC_DIR
#error "BURNWATCH_DOC_DIR (the installed documentation) comes from the build: configure with CMake"
#endif
#ifndef BURNWATCH_DATA_FROM_PROGRAM
#error "BURNWATCH_DATA_FROM_PROGRAM (the data folder from the program's) comes from the build: configure with CMake"
#endif

namespace bw {

namespace {

constexpr const char* PROGRAM = "burnwatch";
constexpr const char* MAP_FILE_NAME = "fmap.dat";
constexpr size_t HELP_COLUMN = 18;  // where the options' help begins

// One option of the command line. A flag has no valueName; an option with
// one takes its value as the next argument or after '=' (--map=FILE), and
// refuses an empty one. The help may run over several lines ('\n').
struct OptionRule {
    const char* name;
    const char* valueName;
    const char* help;
    // Stores the option in the command line; false with error set when the
    // value is not acceptable.
    bool (*apply)(CommandLine& cl, const char* value, std::string& error);
};

// The empty value is refused because an empty mapPath later means that --map was not given;
// recordPath and playPath follow the same rule.
bool applyMap(CommandLine& cl, const char* value, std::string& error) {
    if (*value == '\0') {
        error = "--map needs a FILE";
        return false;
    }
    cl.options.mapPath = value;
    return true;
}
bool applyFullscreen(CommandLine& cl, const char*, std::string&) {
    cl.options.fullscreen = true;
    return true;
}
bool applyMute(CommandLine& cl, const char*, std::string&) {
    cl.options.mute = true;
    return true;
}
bool applyRecord(CommandLine& cl, const char* value, std::string& error) {
    if (*value == '\0') {
        error = "--record needs a FILE";
        return false;
    }
    cl.options.recordPath = value;
    return true;
}
bool applyPlay(CommandLine& cl, const char* value, std::string& error) {
    if (*value == '\0') {
        error = "--play needs a FILE";
        return false;
    }
    cl.options.playPath = value;
    return true;
}
// A plain decimal number: digits and at most one point, so that no sign,
// exponent, hexadecimal form or word ("inf", "nan") slips through.
bool applySpeed(CommandLine& cl, const char* value, std::string& error) {
    int digits = 0, points = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9')
            ++digits;
        else if (*c == '.')
            ++points;
        else
            digits = -1000;
    }
    // Malformed text becomes 0.0, which lies below MIN_PLAY_SPEED, so it gets the same message as
    // a number out of range. ".5" has one digit and one point and passes as 0.5; "1.2.3" has two
    // points and is refused, as is "." without a digit.
    double speed = digits > 0 && points <= 1 ? std::strtod(value, nullptr) : 0.0;
    if (!(speed >= MIN_PLAY_SPEED && speed <= MAX_PLAY_SPEED)) {
        error = std::string("--speed takes a number from 0.1 to 1000, not ") + (*value != '\0' ? value : "nothing");
        return false;
    }
    cl.options.speed = speed;
    return true;
}
bool applyHelp(CommandLine& cl, const char*, std::string&) {
    // Help outranks version in either order: it replaces Version here, while applyVersion replaces
    // only Play.
    if (cl.action == CommandAction::Play || cl.action == CommandAction::Version) cl.action = CommandAction::Help;
    return true;
}
bool applyVersion(CommandLine& cl, const char*, std::string&) {
    if (cl.action == CommandAction::Play) cl.action = CommandAction::Version;
    return true;
}

// The row order is the order shown in the usage line and the help.
const OptionRule OPTIONS[] = {
    {"--map", "FILE", "play on this map file; without it, fmap.dat in the working\nfolder, then in the data folder",
     applyMap},
    {"--fullscreen", nullptr, "start fullscreen (Alt+Enter or F11 switch back and forth)", applyFullscreen},
    {"--mute", nullptr, "play without sound", applyMute},
    {"--record", "FILE", "record the game you play into FILE, a demo", applyRecord},
    {"--play", "FILE", "show the demo in FILE as it was played; Escape ends it", applyPlay},
    {"--speed", "N", "show it N times faster (0.1 to 1000; 1 is as played)", applySpeed},
    {"--help", nullptr, "show this help and exit (also -h)", applyHelp},
    {"--version", nullptr, "show the version and exit (also -V)", applyVersion},
};

const OptionRule* findOption(const std::string& name) {
    for (const OptionRule& o : OPTIONS)
        if (name == o.name) return &o;
    // The short forms lead to the long option's row, so they need no rows of their own and stay
    // out of the usage line.
    if (name == "-h") return findOption("--help");
    if (name == "-V") return findOption("--version");
    return nullptr;
}

// stat follows symbolic links, so a link to a map counts. The S_ISREG test is needed because a
// folder can pass the access check too.
bool isReadableFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// The same place by two spellings (a symlinked bin/, a trailing "/.")
// counts once.
std::string placeKey(const std::filesystem::path& p) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and accepts a missing tail, so a
    // place without a map still gets a key. If it fails, the key falls back to the spelling alone.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(p, ec);
    return (ec ? p.lexically_normal() : canonical).string();
}

}  // namespace

// Stops at the first bad argument, leaving the options before it already stored, so a caller must
// look at action before using them. When an option is repeated, the last value wins.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    bool speedGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name = arg, value;
        // Tells "--map=", an empty value that is refused, from "--map", which takes the next
        // argument whatever it looks like.
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Only the first '=' splits, so "--map=a=b" names the file "a=b".
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                inlineValue = true;
            }
        }
        const OptionRule* option = findOption(name);
        if (option == nullptr) {
            cl.action = CommandAction::UsageError;
            // A lone "-" is reported as an unexpected argument, like a plain word.
            cl.error = arg.size() > 1 && arg[0] == '-' ? "unknown option " + arg : "unexpected argument " + arg;
            return cl;
        }
        if (option->valueName == nullptr && inlineValue) {
            cl.action = CommandAction::UsageError;
            cl.error = std::string(option->name) + " takes no value";
            return cl;
        }
        // A value missing at the end reads as an empty one, which each
        // option refuses in its own words.
        if (option->valueName != nullptr && !inlineValue && i + 1 < argc) value = argv[++i];
        std::string error;
        if (!option->apply(cl, value.c_str(), error)) {
            cl.action = CommandAction::UsageError;
            cl.error = error;
            return cl;
        }
        // Remembered apart from the value, since "--speed 1" leaves options.speed at its default
        // and could not be told from no --speed at all.
        speedGiven = speedGiven || option->apply == applySpeed;
    }
    // Checked after the loop so that the order of the options does not matter: --speed may come
    // before --play. A conflict also overrides a request for help or version.
    const char* conflict = nullptr;
    if (!cl.options.recordPath.empty() && !cl.options.playPath.empty())
        conflict = "--record and --play do not go together";
    else if (speedGiven && cl.options.playPath.empty())
        conflict = "--speed goes with --play";
    if (conflict != nullptr) {
        cl.action = CommandAction::UsageError;
        cl.error = conflict;
    }
    return cl;
}

std::string usageLine() {
    std::string line = std::string("usage: ") + PROGRAM;
    for (const OptionRule& o : OPTIONS) {
        line += " [";
        line += o.name;
        if (o.valueName != nullptr) line += std::string(" ") + o.valueName;
        line += "]";
    }
    return line;
}

std::string helpText() {
    std::string text = usageLine() + "\n\nBURNWATCH, a forest-fire command game for one player.\n\n";
    for (const OptionRule& o : OPTIONS) {
        std::string left = std::string("  ") + o.name + (o.valueName != nullptr ? std::string(" ") + o.valueName : "");
        // Pads to the help column, or by two blanks when the option is too long for it: "  --map
        // FILE" is 12 characters and grows to 18, while one of 17 would grow to 19.
        left.resize(std::max<size_t>(left.size() + 2, HELP_COLUMN), ' ');
        // A line break in the help is followed by HELP_COLUMN blanks, which keeps continued lines
        // under the first.
        for (const char* h = o.help; *h != '\0'; ++h) left += *h == '\n' ? "\n" + std::string(HELP_COLUMN, ' ') : std::string(1, *h);
        text += left + "\n";
    }
    text += std::string("\nThe data folder: " BURNWATCH_DATA_FROM_PROGRAM " beside the program's folder, or\n") +
            BURNWATCH_DATA_DIR +
            ".\n"
            "The window's size, position and fullscreen state are kept between games\n"
            "in $XDG_CONFIG_HOME/burnwatch/window.conf (~/.config/burnwatch/window.conf).\n"
            "\nThe manual: man 6 burnwatch; the guides: " BURNWATCH_DOC_DIR "/docs/\n";
    return text;
}

std::string versionText() { return std::string(PROGRAM) + " " + VERSION + "\n"; }

MapPlaces currentMapPlaces() {
    MapPlaces places;
    char buffer[PATH_MAX + 1];
    // On failure workingDir stays empty, and findMap uses "." instead.
    if (::getcwd(buffer, sizeof buffer) != nullptr) places.workingDir = buffer;
    // readlink writes no terminating zero, so the path is taken by the returned length. If it
    // fails, programPath stays empty and findMap skips that place.
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n > 0) places.programPath.assign(buffer, static_cast<size_t>(n));
    places.dataDir = BURNWATCH_DATA_DIR;
    return places;
}

// The ".." steps are kept here and removed by findMap: with "../share/games/burnwatch",
// /opt/games/burnwatch gives /opt/games/../share/games/burnwatch, then /opt/share/games/burnwatch.
std::string dataBesideProgram(const std::string& programPath) {
    return (std::filesystem::path(programPath).parent_path() / BURNWATCH_DATA_FROM_PROGRAM).string();
}

// The first place is always recorded, so looked is never empty; chooseMap relies on this when it
// takes looked.front().
MapSearch findMap(const GameOptions& options, const MapPlaces& places) {
    namespace fs = std::filesystem;
    MapSearch search;
    std::vector<std::string> keys;
    // Records a place unless its key was seen before, and keeps the first readable file as the
    // result. Later places are still recorded after a hit, but no longer change the path.
    auto look = [&](const fs::path& file) {
        std::string path = file.lexically_normal().string();
        std::string key = placeKey(file);
        for (const std::string& k : keys)
            if (k == key) return;
        keys.push_back(key);
        search.looked.push_back(path);
        if (search.path.empty() && isReadableFile(path)) search.path = path;
    };
    fs::path cwd = places.workingDir.empty() ? fs::path(".") : fs::path(places.workingDir);
    if (!options.mapPath.empty()) {
        fs::path given(options.mapPath);
        // The search ends here even if the file is missing, so a mistyped --map is reported rather
        // than replaced by another map.
        look(given.is_absolute() ? given : cwd / given);
        return search;
    }
    look(cwd / MAP_FILE_NAME);
    if (!places.programPath.empty()) look(fs::path(dataBesideProgram(places.programPath)) / MAP_FILE_NAME);
    if (!places.dataDir.empty()) look(fs::path(places.dataDir) / MAP_FILE_NAME);
    return search;
}

std::string mapNotFoundText(const std::vector<std::string>& looked) {
    std::string line = "no map file at ";
    for (size_t i = 0; i < looked.size(); ++i) {
        // The last place is joined with "or", those before it with commas: one gives "A", two "A
        // or B", three "A, B or C".
        if (i > 0) line += i + 1 == looked.size() ? " or " : ", ";
        line += looked[i];
    }
    return line;
}

}  // namespace bw
