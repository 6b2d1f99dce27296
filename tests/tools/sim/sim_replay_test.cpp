// burnwatch-sim --replay: a game played through the real main loop and
// recorded gives, replayed, the CSV rows and the pictures the live game
// showed, for each of its simulations; a recording ended mid-game gives them
// up to its last pass; a demo that is not sound, complete and of its map is
// refused with one line and nothing written; scenario options do not go
// with it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo_support.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"
#include "replay.h"
#include "shell/game_loop.h"
#include "sim_test_support.h"

using namespace bw;
using namespace bw::sim;
using namespace bw::simtest;

namespace {

// Goes through readText, as a std::string holds zero bytes like any others; demos, maps and
// pictures can then be compared or altered byte by byte.
std::vector<uint8_t> bytesOf(const std::string& path) {
    std::string text = readText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    writeText(path, std::string(bytes.begin(), bytes.end()));
}
// Uses lstat, so a symbolic link counts as existing even when it points to nothing: a check that
// nothing was written also notices a stray link. A path that cannot be examined for any reason
// counts as absent.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A game played live, as the player saw it: the rows its status line and
// wind gave at each new game minute of each simulation, and the screen at the
// end of the main loop's last pass (or where the recording was stopped).
struct LiveGame {
    std::string demoPath;
    // Rows only, without the header; the tests put REPLAY_CSV_HEADER in front before comparing
    // with a whole file.
    std::string csv;
    std::vector<std::pair<int, int>> minuteZero;  // (game, passes) at each GO
    // One byte per pixel, SCREEN_WIDTH * SCREEN_HEIGHT of them. Empty means no final picture has
    // been taken yet, and playLive relies on that to keep the first one.
    std::vector<uint8_t> lastScreen;
    int games = 0;
};

// Builds the expected row from the running game's state, in the column order of the replay's
// table. The minute is passed in rather than taken from the clock, since one state may have to
// fill several rows.
std::string liveRow(int game, int minute, const SimState& s) {
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", s.status.gameHour, s.status.gameMinute);
    return std::to_string(game) + "," + std::to_string(minute) + "," + std::to_string(s.status.gameDay) + "," + time + "," +
           std::to_string(s.spread.acresOnFire) + "," + std::to_string(s.spread.acresBurned) + "," + std::to_string(s.status.structuresLost) +
           "," + compassLabel(s.wind.windDirection) + "," + std::to_string(s.wind.windSpeed) + "\n";
}

// Carries no data: thrown from the pass hook to unwind out of runProgram when a recording is to
// end mid-game, and caught in playLive.
struct StopHere {};

// The whole scripted game (two simulations: NEW + YES between them) played
// on the headless machine through a recorder; stopAtPass > 0 ends the
// recording there, as a window closed mid-game.
LiveGame playLive(const std::string& name, const char* mapName, long stopAtPass = 0) {
    LiveGame live;
    live.demoPath = temp(name);
    HeadlessPlatform hp(10 * 3600.0 + 321.0);
    // The ull keeps the product in 64 bits: 40 minutes are 2,400,000,000 microseconds, more than a
    // 32-bit int holds.
    hp.setTimeLimitUs(40ull * 60 * 1000000);
    char error[256] = {};
    std::FILE* out = openDemoOutput(live.demoPath.c_str(), error, sizeof error);
    EXPECT_NE(out, nullptr) << error;
    // EXPECT_NE only notes the failure and goes on, so the function has to leave by itself before
    // the recorder is given a null file. The caller then sees no games and an empty screen.
    if (out == nullptr) return live;
    DemoMapIdentity map;
    EXPECT_TRUE(readMapIdentity(SHIPPED_MAP.c_str(), map, error, sizeof error)) << error;
    // The layers are stacked: the recorder wraps the headless machine, the watch wraps the
    // recorder, and the game is given the watch. The name stored is mapName, while the identity is
    // always that of the shipped map, so a demo can name a file that does not exist and still
    // describe a real map.
    DemoRecorder recorder(hp, out, DemoRecording{"1.1", 0, mapName, map, hp.ticks()});
    test::PassWatch watch(recorder);
    Game g(watch);
    g.mapPath = SHIPPED_MAP.c_str();
    test::ScriptedPlayer player{g, hp, {}};
    test::scriptWholeGame(player, 20'000, 8'000);

    bool started = false;
    int lastMinute = 0;
    long passes = 0;
    // Runs once per pass and keeps its state in the locals captured by reference. The player's
    // turn comes first, so the rows and pictures taken below already include what that turn
    // changed.
    watch.onPass = [&] {
        ++passes;
        player.turn();
        const SimState& s = g.s;
        // A simulation is counted when simStarted goes from false to true between two passes.
        // Setting lastMinute back to 0 makes the second simulation's rows start at minute 1 again.
        if (s.shell.simStarted && !started) {
            ++live.games;
            lastMinute = 0;
            live.minuteZero.emplace_back(live.games, passes);
        }
        started = s.shell.simStarted;
        if (started) {
            // Game days count from 1, so day 2 at 01:05 is minute 1440 + 60 + 5 = 1505.
            int m = (s.status.gameDay - 1) * 1440 + s.status.gameHour * 60 + s.status.gameMinute;
            // Catches up when the clock moves more than a minute in one pass: with lastMinute 7
            // and m 9, rows 8 and 9 are both written from the present state. Minute 0 gets no row.
            for (; lastMinute < m; ++lastMinute) live.csv += liveRow(live.games, lastMinute + 1, s);
        }
        // Only the first pass with the exit confirmed is kept; a later one would replace the
        // picture the replay is compared with.
        if (s.shell.exitConfirmed && live.lastScreen.empty())
            live.lastScreen.assign(g.surface.pixels(), g.surface.pixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
        // The recording is finished before the throw, so it ends with exactly this pass, and the
        // picture is taken at the same point. Both must belong to the same pass for the replay's
        // last picture to match.
        if (stopAtPass > 0 && passes == stopAtPass) {
            recorder.finish();
            live.lastScreen.assign(g.surface.pixels(), g.surface.pixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
            throw StopHere{};
        }
    };
    hp.keyAt(500'000);  // the title screen
    try {
        // When StopHere is thrown the comparison is never made, so the exit code is checked only
        // for games played to their end.
        EXPECT_EQ(runProgram(g), 0);
    } catch (const StopHere&) {
    }
    // Must come before fclose, as the recorder writes to that file. A game stopped early has
    // already called finish() in the hook; for a whole game this is the call that ends the
    // recording.
    recorder.finish();
    EXPECT_TRUE(recorder.ok()) << recorder.error();
    std::fclose(out);
    return live;
}

// The static local is played on first use and then shared by the tests of this process, since a
// whole game is costly to repeat. Tests must therefore leave whole.bwd unchanged and work on
// altered copies.
const LiveGame& wholeGame() {
    static LiveGame live = playLive("whole.bwd", "fmap.dat");
    return live;
}

// Puts --replay in front of the arguments and runs the tool in a child process, so that one that
// hangs is ended after 60 seconds. workingDir matters where the map is looked up by its name.
Captured replay(const std::vector<std::string>& args, const std::string& workingDir = "") {
    std::vector<std::string> all = {"--replay"};
    all.insert(all.end(), args.begin(), args.end());
    bw::tooltest::ChildLimits limits;
    limits.timeoutSeconds = 60;
    limits.workingDir = workingDir;
    return simCaptured(all, limits);
}

}  // namespace

TEST(SimReplay, APlayedGameGivesTheRowsAndPicturesTheLiveGameShowed) {
    const LiveGame& live = wholeGame();
    ASSERT_EQ(live.games, 2) << "the script plays two simulations";
    ASSERT_FALSE(live.lastScreen.empty());
    const std::string csv = temp("whole.csv"), png = temp("whole.png"), frames = temp("whole-frames"),
                      gif = temp("whole.gif");
    Captured c = replay({live.demoPath, "--map", SHIPPED_MAP, "--csv", csv, "--png", png, "--timelapse", "5", frames,
                         "--gif", gif, "--gif-every", "5"});
    ASSERT_TRUE(c.outcome.exited && c.outcome.code == 0) << c.outcome.describe();

    // Every game minute of both simulations, numbered by their game.
    std::string rows = readText(csv);
    // rfind with position 0 is a test for "starts with". It has to hold before the next line cuts
    // the header off by its length.
    ASSERT_EQ(rows.rfind(REPLAY_CSV_HEADER, 0), 0u) << rows.substr(0, 200);
    EXPECT_EQ(rows.substr(std::string(REPLAY_CSV_HEADER).size()), live.csv);
    auto table = csvRows(live.csv);
    ASSERT_GT(table.size(), 10u);
    EXPECT_EQ(table.front()[0] + "," + table.front()[1], "1,1");
    EXPECT_EQ(table.back()[0], "2");

    // The last picture of the main loop, before the end screen covers it.
    Picture last(bytesOf(png));
    ASSERT_EQ(last.width, SCREEN_WIDTH);
    EXPECT_EQ(last.px, live.lastScreen);

    // Frames at each GO and every 5 minutes of each simulation, named by both.
    std::map<std::string, std::string> tree = bw::tooltest::treeOf(frames + "/");
    int firstMinutes = 0, secondMinutes = 0;
    // The conditional picks which variable is assigned. Rows come in order of time, so each
    // variable ends up with the last minute of its simulation.
    for (const auto& row : table) (row[0] == "1" ? firstMinutes : secondMinutes) = std::stoi(row[1]);
    // The + 1 is the frame at minute 0: a simulation of 23 minutes gives 23 / 5 + 1 = 5 frames, at
    // 0, 5, 10, 15 and 20.
    EXPECT_EQ(tree.size(), static_cast<size_t>(firstMinutes / 5 + 1 + secondMinutes / 5 + 1));
    EXPECT_EQ(tree.count("frame-01-00000.png"), 1u);
    EXPECT_EQ(tree.count("frame-02-00000.png"), 1u);
    // The last frame is at the highest multiple of 5 reached, padded to five digits: 23 minutes
    // give frame-02-00020.png.
    EXPECT_EQ(tree.count("frame-02-" + std::string(5 - std::to_string(secondMinutes / 5 * 5).size(), '0') +
                         std::to_string(secondMinutes / 5 * 5) + ".png"),
              1u);
    EXPECT_TRUE(exists(gif));
    EXPECT_NE(c.outcome.err.find("2 simulations"), std::string::npos) << c.outcome.err;
}

TEST(SimReplay, ARecordingEndedMidGameGivesTheReplayUpToItsLastPass) {
    // Well into the first simulation's fire.
    LiveGame live = playLive("midgame.bwd", "fmap.dat", 12'000);
    ASSERT_EQ(live.games, 1);
    const std::string csv = temp("mid.csv"), png = temp("mid.png");
    Captured c = replay({live.demoPath, "--map", SHIPPED_MAP, "--csv", csv, "--png", png});
    ASSERT_TRUE(c.outcome.exited && c.outcome.code == 0) << c.outcome.describe();
    // The number is the stopAtPass given above, so the replay must make exactly as many passes as
    // the live game did.
    EXPECT_NE(c.outcome.err.find(": played to its end (12000 passes"), std::string::npos) << c.outcome.err;
    EXPECT_EQ(readText(csv), REPLAY_CSV_HEADER + live.csv);
    // Keeps the comparison above from passing on two tables that hold hardly more than a header.
    EXPECT_GT(csvRows(live.csv).size(), 2u);
    EXPECT_EQ(Picture(bytesOf(png)).px, live.lastScreen);
}

// Without --map the demo's own map name is looked for where the game looks:
// first the working folder.
TEST(SimReplay, TheMapIsTheOneTheDemoNamesWhereTheGameLooks) {
    const LiveGame& live = wholeGame();
    const std::string dir = temp("map-here/");
    std::filesystem::create_directories(dir);
    writeBytes(dir + "fmap.dat", bytesOf(SHIPPED_MAP));
    Captured c = replay({live.demoPath, "--png", dir + "found.png", "--quiet"}, dir);
    EXPECT_TRUE(c.outcome.exited && c.outcome.code == 0) << c.outcome.describe();
    EXPECT_EQ(c.outcome.err, "");
    EXPECT_TRUE(exists(dir + "found.png"));

    // A demo naming a map that is nowhere.
    LiveGame elsewhere = playLive("elsewhere.bwd", "valley.dat", 2'000);
    // The folder still holds fmap.dat, whose identity this demo carries, yet the replay must not
    // fall back on it: the lookup goes by the recorded name.
    c = replay({elsewhere.demoPath, "--png", dir + "none.png"}, dir);
    EXPECT_TRUE(c.outcome.exited && c.outcome.code == 1) << c.outcome.describe();
    EXPECT_NE(c.outcome.err.find("recorded on valley.dat, and there is no map file at " + dir + "valley.dat"),
              std::string::npos)
        << c.outcome.err;
    EXPECT_NE(c.outcome.err.find("(--map MAP names the map file)"), std::string::npos) << c.outcome.err;
    EXPECT_FALSE(exists(dir + "none.png"));
}

TEST(SimReplay, WhatIsNotASoundDemoOfItsMapIsRefusedWithOneLineAndNothingWritten) {
    const LiveGame& live = wholeGame();
    const std::vector<uint8_t> demo = bytesOf(live.demoPath);
    DemoDocument doc;
    char error[256];
    // Shows that the source demo is sound, so that each refusal of an altered copy below comes
    // from the alteration.
    ASSERT_TRUE(parseDemo(demo, "whole", doc, error, sizeof error)) << error;

    const std::string cut = temp("cut.bwd"), corrupt = temp("corrupt.bwd"), future = temp("future.bwd"),
                      other = temp("other.dat"), fifo = temp("demo.fifo"), huge = temp("huge.bwd");
    writeBytes(cut, std::vector<uint8_t>(demo.begin(), demo.begin() + static_cast<long>(demo.size() / 2)));
    std::vector<uint8_t> bad = demo;
    // Flipping a bit with XOR changes the byte whatever its value was; writing a fixed value might
    // leave it the same.
    bad[demo.size() / 2] ^= 0x10;
    writeBytes(corrupt, bad);
    std::vector<uint8_t> later = demo;
    // Byte 8 holds the format version. One more than this build's own gives the "format 3" against
    // "format 2" in the expected message.
    later[8] = DEMO_FORMAT_VERSION + 1;
    writeBytes(future, later);
    std::vector<uint8_t> map = bytesOf(SHIPPED_MAP);
    // A single flipped bit keeps the size of the map and changes its CRC-32, so only the checksum
    // can tell the two maps apart.
    map[1000] ^= 1;
    writeBytes(other, map);
    ::unlink(fifo.c_str());
    // mkfifo fails if the name exists, hence the unlink before it. Opening a FIFO for reading
    // normally waits for a writer, so a tool that did not look at the file type first would run
    // into the timeout.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        std::FILE* f = std::fopen(huge.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Extends the empty file to one byte over the cap without writing 64 MiB of data.
        ASSERT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(DEMO_MAX_FILE_BYTES) + 1), 0);
        std::fclose(f);
    }

    struct Case {
        std::string demo, map, says;
    } cases[] = {
        {cut, SHIPPED_MAP, ": the recording stops after "},
        {corrupt, SHIPPED_MAP, ": damaged (block "},
        {future, SHIPPED_MAP, ": made by a newer BURNWATCH (demo format 3; this one reads format 2)"},
        {live.demoPath, other, ": recorded on another map (fmap.dat: CRC-32 "},
        {fifo, SHIPPED_MAP, ": not a regular file"},
        {huge, SHIPPED_MAP, ": larger than 64 MiB, the most a demo file may hold"},
        {temp("missing.bwd"), SHIPPED_MAP, ": cannot open: No such file or directory"},
    };
    const std::string csv = temp("refused.csv"), png = temp("refused.png");
    for (const Case& k : cases) {
        Captured c = replay({k.demo, "--map", k.map, "--csv", csv, "--png", png});
        EXPECT_TRUE(c.outcome.exited && c.outcome.code == 1) << k.says << ": " << c.outcome.describe();
        EXPECT_EQ(c.outcome.err.rfind("burnwatch-sim: demo: " + k.demo + ": ", 0), 0u) << c.outcome.err;
        EXPECT_NE(c.outcome.err.find(k.says), std::string::npos) << c.outcome.err;
        EXPECT_EQ(std::count(c.outcome.err.begin(), c.outcome.err.end(), '\n'), 1) << c.outcome.err;
        // All cases share these two output names, so a file written by one would show up in its
        // own check.
        EXPECT_FALSE(exists(csv) || exists(png)) << k.says;
    }
    // The cut demo says how much play it holds and that it was not played.
    Captured c = replay({cut, "--map", SHIPPED_MAP});
    EXPECT_NE(c.outcome.err.find("without its end mark (cut off); not replayed"), std::string::npos) << c.outcome.err;
    // whole.bwd is not in this list, because other tests still use it.
    for (const std::string& p : {cut, corrupt, future, other, fifo, huge}) std::remove(p.c_str());
}

TEST(SimReplay, OutputsAreRefusedAsForAScenarioAndScenarioOptionsAreWrongUsage) {
    const LiveGame& live = wholeGame();
    const std::string csv = temp("usage.csv");
    struct Case {
        std::vector<std::string> args;
        // 1 is for a run refused because of its files, 2 for a command line that makes no sense as
        // given.
        int code;
        std::string says;
    } cases[] = {
        {{"--replay", live.demoPath, "--map", SHIPPED_MAP, "--csv", live.demoPath}, 1,
         "the demo, which this replay reads"},
        {{"--replay", live.demoPath, "--map", SHIPPED_MAP, "--png", SHIPPED_MAP}, 1,
         "the map file, which this replay reads"},
        {{"--replay", live.demoPath, "--map", SHIPPED_MAP, "--csv", csv, "--png", csv}, 1, "the --csv table"},
        {{"--replay", live.demoPath, "--runs", "3", "--summary", csv}, 2, "go with a scenario, not with --replay"},
        {{"--replay", live.demoPath, "--seed", "4"}, 2, "go with a scenario, not with --replay"},
        {{"--replay", live.demoPath, "--shard", "1/2", "--part", csv}, 2, "go with a scenario, not with --replay"},
        {{"--replay", live.demoPath, "--jobs", "2"}, 2, "go with a scenario, not with --replay"},
        {{"scenario.txt", "--replay", live.demoPath}, 2, "--replay plays a demo, not a scenario (scenario.txt)"},
        {{"scenario.txt", "--map", SHIPPED_MAP}, 2, "--map goes with --replay DEMO"},
        {{"--replay"}, 2, "--replay needs a demo file"},
        {{"--replay", live.demoPath, "--csv", "-", "--png", "-"}, 2, "only a table goes to standard output"},
    };
    for (const Case& k : cases) {
        // Calls simCaptured directly, since some cases put a scenario before --replay or leave it
        // out.
        Captured c = simCaptured(k.args);
        EXPECT_TRUE(c.outcome.exited && c.outcome.code == k.code) << k.says << ": " << c.outcome.describe();
        EXPECT_NE(c.outcome.err.find(k.says), std::string::npos) << c.outcome.err;
        EXPECT_EQ(std::count(c.outcome.err.begin(), c.outcome.err.end(), '\n'), 1) << c.outcome.err;
        EXPECT_FALSE(exists(csv));
    }
    // The demo and the map are left as they were.
    DemoDocument doc;
    char error[256];
    // The first case named the demo itself as its --csv target; parsing it again shows the refusal
    // came before the file was touched.
    EXPECT_TRUE(parseDemo(bytesOf(live.demoPath), "whole", doc, error, sizeof error)) << error;
    EXPECT_EQ(bytesOf(SHIPPED_MAP).size(), 37120u);

    // The CSV to standard output, the rest as usual.
    Captured c = simCaptured({"--replay", live.demoPath, "--map", SHIPPED_MAP, "--csv", "-", "--quiet"});
    EXPECT_TRUE(c.outcome.exited && c.outcome.code == 0) << c.outcome.describe();
    // An exact match, so standard output carries the table and nothing else.
    EXPECT_EQ(c.out, REPLAY_CSV_HEADER + live.csv);
}
