// The game's command line, read before any window opens: the options, the
// help and version texts, and where the map file is looked for.
//
// The options are one table (command_line.cpp): a new option is a row there,
// a field in GameOptions and, if it takes a value, a parse of that value.
#pragma once
#include <string>
#include <vector>

namespace bw {

// What the player asked for on the command line.
struct GameOptions {
    std::string mapPath;  // --map FILE; empty: fmap.dat in the usual places
    bool fullscreen = false;
    bool mute = false;
    std::string recordPath;  // --record FILE: the game played is written there as a demo
    std::string playPath;    // --play FILE: the demo there is shown instead of a game
    double speed = 1.0;      // --speed N: times the recorded speed, for --play
};

// What --speed accepts: from a tenth of real speed to a thousand times it.
constexpr double MIN_PLAY_SPEED = 0.1;
constexpr double MAX_PLAY_SPEED = 1000.0;

enum class CommandAction { Play, Help, Version, UsageError };

struct CommandLine {
    CommandAction action = CommandAction::Play;
    GameOptions options;
    std::string error;  // UsageError: one line saying what was wrong
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// "usage: burnwatch [--map FILE] ...", without a line end.
std::string usageLine();
// The whole --help text, and the --version line, each ending in a line end.
std::string helpText();
std::string versionText();

// Where the game looks for its map: the folder it was started in, the data
// folder beside the program (../share/games/burnwatch from its games/ folder,
// dataBesideProgram) and the data folder it was built to be installed with.
struct MapPlaces {
    std::string workingDir;   // absolute
    std::string programPath;  // the running program, absolute; empty if unknown
    std::string dataDir;      // the installed data folder
};
// The data folder reached from the program's own folder, for an install
// that was moved or staged elsewhere.
std::string dataBesideProgram(const std::string& programPath);
// The places of this process (getcwd, /proc/self/exe, the built-in folder).
MapPlaces currentMapPlaces();

struct MapSearch {
    std::string path;                // the first map found; empty for none
    std::vector<std::string> looked; // every place tried, in order
};
// --map FILE is the only place when given (relative to the working folder);
// otherwise fmap.dat in each place above, each place once. A place counts
// when it holds a readable regular file.
MapSearch findMap(const GameOptions& options, const MapPlaces& places);
// "no map file at A, B or C": each place looked in, for when no map is there.
std::string mapNotFoundText(const std::vector<std::string>& looked);

}  // namespace bw
