// The replay reads back only what the player saw, as a scenario run does: the
// status line's counters and clock, the wind, the screen, after every pass.
#include "replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "game/game.h"
#include "platform/demo/demo_reader.h"
#include "replay/demo_replay.h"
#include "scenario.h"
#include "shell/command_line.h"
#include "run_outputs.h"

namespace bw::sim {

const char* const REPLAY_CSV_HEADER =
    "game,minute,day,time,acres_on_fire,acres_burned,structures_lost,wind_direction,wind_speed\n";

namespace {

bool readableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// An output of the replay cannot be written: the replay stops at once.
struct OutputFailed {};

// Follows the game pass by pass and makes the outputs of what it shows.
class Follower {
public:
    Follower(const ReplaySettings& settings, ReplayResult& result) : settings_(settings), result_(result) {}

    void csv(const std::string& text) {
        if (!writeCsv(settings_.wantCsv, settings_.onCsv, result_.csv, text)) throw OutputFailed{};
    }

    void afterPass(const Game& g) {
        const SimState& s = g.s;
        // GO starts a simulation; NEW + YES ends it (its reset clears
        // simStarted), and the next GO starts the next one.
        if (s.shell.simStarted != started_) {
            started_ = s.shell.simStarted;
            if (started_) {
                ++result_.games;
                lastMinute_ = 0;
                frames(g, 0);
            }
        }
        if (started_) {
            const int m = minutes(s);
            while (lastMinute_ < m) {
                ++lastMinute_;
                row(g, lastMinute_);
                frames(g, lastMinute_);
            }
            result_.minutes = lastMinute_;
            result_.fireOut = s.spread.fireOut;
            result_.acresBurned = s.spread.acresBurned;
            result_.acresOnFire = s.spread.acresOnFire;
            result_.structuresLost = s.status.structuresLost;
        }
        // The pass that took EXIT + YES is the last of the main loop: the
        // end screen that follows covers the map.
        if (s.shell.exitConfirmed && !finalTaken_) {
            result_.png = screenPng(g.surface);
            finalTaken_ = true;
        }
        if (++passes_ % 1000 == 0 && settings_.progress) settings_.progress(passes_, totalPasses);
    }

    bool finalTaken() const { return finalTaken_; }
    uint64_t totalPasses = 0;

private:
    // Game minutes since GO, as the status line's clock shows them.
    static int minutes(const SimState& s) {
        return (static_cast<int>(s.status.gameDay) - 1) * 1440 + s.status.gameHour * 60 + s.status.gameMinute;
    }

    void row(const Game& g, int minute) {
        const SimState& s = g.s;
        char line[176];
        std::snprintf(line, sizeof line, "%d,%d,%d,%02d:%02d,%d,%ld,%d,%s,%d\n", result_.games, minute, s.status.gameDay,
                      s.status.gameHour, s.status.gameMinute, s.spread.acresOnFire, static_cast<long>(s.spread.acresBurned), s.status.structuresLost,
                      compassLabel(s.wind.windDirection), s.wind.windSpeed);
        csv(line);
    }

    void frames(const Game& g, int minute) {
        if (settings_.timelapseEvery > 0 && minute % settings_.timelapseEvery == 0) {
            if (!settings_.onFrame) {
                result_.frames.push_back({result_.games, minute, screenPng(g.surface)});
            } else if (!settings_.onFrame(result_.games, minute, screenPng(g.surface))) {
                throw OutputFailed{};
            }
        }
        if (settings_.gifEvery > 0 && minute % settings_.gifEvery == 0 && settings_.onGifFrame &&
            !settings_.onGifFrame(result_.games, minute, g.surface.pixels()))
            throw OutputFailed{};
    }

    const ReplaySettings& settings_;
    ReplayResult& result_;
    bool started_ = false;
    bool finalTaken_ = false;
    int lastMinute_ = 0;
    uint64_t passes_ = 0;
};

}  // namespace

bool findReplayMap(const std::string& demoPath, const std::string& mapGiven, std::string& mapPath, std::string& error) {
    if (!mapGiven.empty()) {
        mapPath = mapGiven;
        return true;
    }
    DemoDocument doc;
    char line[512] = {};
    if (!loadDemo(demoPath.c_str(), doc, line, sizeof line)) {
        error = line;
        return false;
    }
    namespace fs = std::filesystem;
    const std::string name = doc.header.mapName;
    const MapPlaces places = currentMapPlaces();
    std::vector<std::string> looked;
    std::vector<fs::path> folders = {places.workingDir.empty() ? fs::path(".") : fs::path(places.workingDir)};
    if (!places.programPath.empty())
        folders.push_back(dataBesideProgram(places.programPath));
    if (!places.dataDir.empty()) folders.push_back(places.dataDir);
    // The reader takes only a plain file name into the header; "." and ".."
    // name folders, never a map.
    if (name != "." && name != "..") {
        for (const fs::path& folder : folders) {
            std::string path = (folder / name).lexically_normal().string();
            bool seen = false;
            for (const std::string& l : looked) seen = seen || l == path;
            if (seen) continue;
            looked.push_back(path);
            if (readableFile(path)) {
                mapPath = path;
                return true;
            }
        }
    }
    error = "demo: " + demoPath + ": recorded on " + name + ", and there is " + mapNotFoundText(looked) +
            " (--map MAP names the map file)";
    return false;
}

ReplayResult replayDemo(const std::string& demoPath, const std::string& mapPath, const ReplaySettings& settings) {
    ReplayResult result;
    char line[512] = {};
    std::unique_ptr<HeadlessReplay> replay = HeadlessReplay::open(demoPath.c_str(), mapPath.c_str(), line, sizeof line);
    if (!replay) {
        result.error = line;
        return result;
    }
    // A demo cut off (a crash, a file cut short) would give outputs that
    // stop somewhere in its last second without saying so: it is refused.
    const DemoDocument& doc = replay->playback().document();
    if (!doc.complete) {
        const uint64_t ms = doc.playMs();
        result.error = "demo: " + demoPath + ": the recording stops after " + std::to_string(ms / 60000) + " min " +
                       std::to_string(ms / 1000 % 60) + " s of play without its end mark (cut off); not replayed";
        return result;
    }

    Follower follower(settings, result);
    follower.totalPasses = doc.calls[static_cast<int>(DemoCall::Pass)];
    HeadlessPlatform& display = replay->display();
    replay->afterPass = [&](const Game& g) {
        follower.afterPass(g);
        if (display.tones().size() > 1024) display.clearTones();
    };
    DemoReplayEnd end;
    try {
        follower.csv(REPLAY_CSV_HEADER);
        end = replay->run();
    } catch (const OutputFailed&) {
        result.outputFailed = true;
        return result;
    } catch (const HeadlessTimeout& e) {
        result.error = "demo: " + demoPath + ": " + e.what();
        return result;
    }
    result.passes = end.passes;
    if (!end.asRecorded()) {
        // The game left the recording (another version of the rules).
        result.error = end.line;
        return result;
    }
    if (!end.gameEnded) result.endedEarly = end.line;
    if (!follower.finalTaken()) result.png = screenPng(replay->game().surface);
    result.ok = true;
    return result;
}

}  // namespace bw::sim
