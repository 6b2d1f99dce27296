#include "shell/game_main.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/demo/demo_playback.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"
#include "shell/game_loop.h"
#include "game/game.h"
#include "map/terrain.h"
#include "state/version.h"

namespace bw {

namespace {

// The help or the version on out: exit code 0 when all of it was written,
// 1 with one line on err when not (a full disk, a closed pipe).
int writeAnswer(const std::string& text, FILE* out, FILE* err) {
    errno = 0;
    bool written = std::fputs(text.c_str(), out) >= 0;
    if (std::fflush(out) == 0 && written && !std::ferror(out)) return 0;
    std::fprintf(err, "burnwatch: cannot write the output: %s\n", errno != 0 ? std::strerror(errno) : "write error");
    return 1;
}

// Where the game reads its map, and the line that says where it was looked
// for when there is none.
struct MapChoice {
    bool found = false;
    std::string path;
    std::string notFound;
};

MapChoice chooseMap(const GameOptions& options, const MapPlaces& places) {
    MapSearch search = findMap(options, places);
    MapChoice map;
    map.found = !search.path.empty();
    // Where no map is found the game still starts, shows its title and ends
    // after it with the map-missing message; the reset tries the first place.
    map.path = map.found ? search.path : search.looked.front();
    map.notFound = "burnwatch: " + mapNotFoundText(map.found ? std::vector<std::string>{map.path} : search.looked);
    return map;
}

// A map named with --map is looked at before any window opens: one that
// cannot be read ends the program with one line (false); one of another size
// than a map file gets one line saying how it is drawn, and is played.
bool givenMapUsable(const GameOptions& options, const MapChoice& map, FILE* err) {
    if (options.mapPath.empty()) return true;
    const char* given = options.mapPath.c_str();
    struct stat info;
    if (::stat(map.path.c_str(), &info) != 0) {
        std::fprintf(err, "burnwatch: cannot read %s: %s\n", given, std::strerror(errno));
        return false;
    }
    if (!map.found) {
        std::fprintf(err, "burnwatch: cannot read %s: %s\n", given,
                     S_ISDIR(info.st_mode)   ? "it is a folder, not a map file"
                     : !S_ISREG(info.st_mode) ? "not a regular file"
                                              : std::strerror(EACCES));
        return false;
    }
    const auto size = static_cast<uintmax_t>(info.st_size);
    if (size != MAP_FILE_BYTES)
        std::fprintf(err, "burnwatch: note: %s has %ju bytes, not %zu; %s\n", given, size, MAP_FILE_BYTES,
                     size < MAP_FILE_BYTES ? "the cells it does not supply are drawn as water"
                                           : "the bytes after the last cell are not drawn");
    return true;
}

// The identity of the map a demo is recorded on or played on: without a
// map there is no game to record or to show.
bool mapIdentity(const MapChoice& map, DemoMapIdentity& identity, FILE* err) {
    char error[512] = {};
    if (!map.found) {
        std::fprintf(err, "%s\n", map.notFound.c_str());
        return false;
    }
    if (!readMapIdentity(map.path.c_str(), identity, error, sizeof error)) {
        std::fprintf(err, "burnwatch: %s\n", error);
        return false;
    }
    return true;
}

// Whether two paths name one file (a hard link, a symbolic link, two
// spellings): by the file's identity, not its name.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A game in the window (or whatever machine open gives), recorded into
// options.recordPath when that is set.
int playGame(const GameOptions& options, const MapChoice& map, const PlatformOpener& open, FILE* err) {
    char error[512] = {};
    DemoMapIdentity identity;
    DemoOutput demoOut;
    const char* demoPath = options.recordPath.c_str();
    const bool recording = !options.recordPath.empty();
    if (recording) {
        // The demo never goes over the map it is recorded on: refused before
        // anything is opened, as a usage error.
        if (map.found && sameFile(options.recordPath, map.path)) {
            std::fprintf(err, "burnwatch: cannot record into %s: it is the map file the game plays on\n", demoPath);
            return 2;
        }
        if (!mapIdentity(map, identity, err)) return 1;
        if (!checkDemoOutput(demoPath, error, sizeof error)) {
            std::fprintf(err, "burnwatch: %s\n", error);
            return 1;
        }
    }

    // The demo's file is made only once the window is up, so that a start
    // that fails leaves whatever is at its path as it was.
    std::unique_ptr<Platform> platform = open(options, error, sizeof error);
    if (!platform) {
        std::fprintf(err, "%s\n", error);
        return 1;
    }
    if (recording && !openDemoOutput(demoPath, demoOut, error, sizeof error)) {
        std::fprintf(err, "burnwatch: %s\n", error);
        return 1;
    }
    std::unique_ptr<DemoRecorder> recorder;
    if (recording) {
        recorder = std::make_unique<DemoRecorder>(
            *platform, demoOut, DemoRecording{VERSION, 0, map.path.c_str(), identity, platform->ticks()});
        // A window closed, a quit signal or a lost display ends the program
        // from inside the backend: the demo then gets its end mark on the way
        // out, and a failed demo still ends it with exit code 1.
        finishDemoAtExit(recorder.get(), &demoOut);
    }
    // The game context is large and lives for the whole run.
    auto game = std::make_unique<Game>(recorder ? static_cast<Platform&>(*recorder) : *platform);
    game->mapPath = map.path.c_str();
    game->mapNotFound = map.notFound.c_str();
    int code = runProgram(*game);
    game.reset();
    if (recorder) {
        recorder->finish();
        finishDemoAtExit(nullptr);
        bool recorded = recorder->ok();  // a failed write was reported when it happened
        recorder.reset();
        if (!closeDemoOutput(demoOut, error, sizeof error) && recorded) {
            std::fprintf(err, "burnwatch: %s\n", error);
            recorded = false;
        }
        if (!recorded && code == 0) code = 1;
    }
    platform.reset();
    return code;
}

// The demo at options.playPath in the window, at options.speed. It is
// checked whole, and against the map, before the window opens.
int playDemo(const GameOptions& options, const MapChoice& map, const PlatformOpener& open, FILE* err) {
    char error[512] = {};
    DemoDocument doc;
    DemoMapIdentity identity;
    if (!loadDemo(options.playPath.c_str(), doc, error, sizeof error)) {
        std::fprintf(err, "burnwatch: %s\n", error);
        return 1;
    }
    if (!mapIdentity(map, identity, err)) return 1;
    if (!demoMapMatches(doc, identity, error, sizeof error)) {
        std::fprintf(err, "burnwatch: %s\n", error);
        return 1;
    }

    std::unique_ptr<Platform> window = open(options, error, sizeof error);
    if (!window) {
        std::fprintf(err, "%s\n", error);
        return 1;
    }
    auto playback = std::make_unique<DemoPlayback>(std::move(doc), DemoPlaybackOptions{window.get(), options.speed});
    auto game = std::make_unique<Game>(*playback);
    game->mapPath = map.path.c_str();
    game->mapNotFound = map.notFound.c_str();
    int code = 1;
    try {
        code = runProgram(*game);
        if (!playback->atEnd()) {
            std::fprintf(err, "burnwatch: %s\n", endedBeforeItsRecordingLine(*playback).c_str());
            code = 1;
        }
    } catch (const DemoEnded& end) {
        std::fprintf(err, "burnwatch: %s\n", end.what());
        if (end.reason() == DemoEndReason::Finished) {
            // The recording ended here (its window closed, a quit signal):
            // the last picture stays until the viewer ends it.
            window->clearKeys();
            while (!window->keyPressed()) window->waitMs(20);
            code = 0;
        }
    }
    game.reset();
    playback.reset();
    window.reset();
    return code;
}

}  // namespace

int gameMain(int argc, const char* const* argv, const MapPlaces& places, const PlatformOpener& open, FILE* out,
             FILE* err) {
    CommandLine cl = parseCommandLine(argc, argv);
    switch (cl.action) {
        case CommandAction::Help:
            return writeAnswer(helpText(), out, err);
        case CommandAction::Version:
            return writeAnswer(versionText(), out, err);
        case CommandAction::UsageError:
            std::fprintf(err, "burnwatch: %s; %s\n", cl.error.c_str(), usageLine().c_str());
            return 2;
        case CommandAction::Play:
            break;
    }
    MapChoice map = chooseMap(cl.options, places);
    if (!givenMapUsable(cl.options, map, err)) return 1;
    if (!cl.options.playPath.empty()) return playDemo(cl.options, map, open, err);
    return playGame(cl.options, map, open, err);
}

}  // namespace bw
