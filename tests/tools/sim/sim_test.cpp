// The scenario runner: its file format, whole runs of the real game on the
// shipped map driven by its clicks, repeatability, many seeds, the outputs
// and the refusal to write anything after an error.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ensemble.h"
#include "scenario.h"
#include "sim.h"
#include "sim_test_support.h"
#include "tool_test_support.h"
#include "platform/palette.h"
#include "ui/colours.h"

using namespace bw;
using namespace bw::sim;
using namespace bw::simtest;

TEST(SimScenario, ReadsEveryKindOfLine) {
    Scenario sc = parse(mapLine() +
                        "# a comment line\n"
                        "seed 7   # and a comment after a line\n"
                        "time 14:30\n"
                        "options fire=fast crew=slow air=normal\n"
                        "options bomb=long fuel=0\n"
                        "\n"
                        "fire 300 150\n"
                        "fire 310 160\n"
                        "wind manual NE 35\n"
                        "at 30 wind manual e 20\n"
                        "at 10 crew 2 fireline 312 145\n"
                        "at 10 crew 1 goto 200 100\n"
                        "at 12 crew 3 return 250 120\n"
                        "at 15 crew 4 road north\n"
                        "at 16 crew 4 stop\n"
                        "at 20 air 1 run 300 100 340 100\n"
                        "at 40 wind auto\n"
                        "stop minutes 120\n");
    EXPECT_EQ(sc.mapPath, SHIPPED_MAP);
    EXPECT_EQ(sc.seed, 7u);
    EXPECT_EQ(sc.timeOfDaySeconds, 14 * 3600.0 + 30 * 60.0);
    EXPECT_EQ(sc.options.fire, 3);
    EXPECT_EQ(sc.options.crew, 1);
    EXPECT_EQ(sc.options.air, 2);
    EXPECT_EQ(sc.options.bomb, 3);
    EXPECT_EQ(sc.options.fuel, 1);
    ASSERT_EQ(sc.fires.size(), 2u);
    EXPECT_EQ(sc.fires[1].x, 310);
    EXPECT_EQ(sc.fires[1].y, 160);
    EXPECT_TRUE(sc.startWindManual);
    EXPECT_EQ(sc.startWindDirection, 6);  // NE
    EXPECT_EQ(sc.startWindSpeed, 35);
    EXPECT_EQ(sc.stopMinutes, 120);
    // Sorted by minute; the two orders of minute 10 keep their file order.
    ASSERT_EQ(sc.orders.size(), 8u);
    const int minutes[8] = {10, 10, 12, 15, 16, 20, 30, 40};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sc.orders[static_cast<size_t>(i)].minute, minutes[i]) << i;
    EXPECT_EQ(sc.orders[0].kind, OrderKind::CrewFireLine);
    EXPECT_EQ(sc.orders[0].unit, 2);
    EXPECT_EQ(sc.orders[0].x1, 312);
    EXPECT_EQ(sc.orders[0].line, 12);
    EXPECT_EQ(sc.orders[1].kind, OrderKind::CrewGoto);
    EXPECT_EQ(sc.orders[2].kind, OrderKind::CrewReturn);
    EXPECT_EQ(sc.orders[3].kind, OrderKind::CrewRoad);
    EXPECT_EQ(sc.orders[3].direction, 4);
    EXPECT_EQ(sc.orders[4].kind, OrderKind::CrewStop);
    EXPECT_EQ(sc.orders[5].kind, OrderKind::AirRun);
    EXPECT_EQ(sc.orders[5].x2, 340);
    EXPECT_EQ(sc.orders[6].kind, OrderKind::WindManual);
    EXPECT_EQ(sc.orders[6].direction, 7);  // E
    EXPECT_EQ(sc.orders[7].kind, OrderKind::WindAuto);

    Scenario random = parse(mapLine() + "fires random 3\nstop fireout\n");
    EXPECT_EQ(random.randomFires, 3);
    EXPECT_EQ(random.stopMinutes, -1);
    EXPECT_FALSE(random.startWindManual);
    EXPECT_EQ(random.seed, 1u);
}

TEST(SimScenario, ErrorsNameTheLineAndTheFault) {
    struct Case {
        std::string body;  // after the map line (line 1)
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"fires random 2\nburn 3\n", "line 3: unknown keyword \"burn\""},
        {"fires random 2\nseed seven\n", "line 3: seed \"seven\" is not a whole number"},
        {"seed 1\nseed 2\nfires random 1\n", "line 3: seed given twice (first on line 2)"},
        {"fires random 0\n", "line 2: number of fires 0 is out of range 1..5"},
        {"fires random 6\n", "line 2: number of fires 6 is out of range 1..5"},
        {"fires at 3\n", "line 2: fires \"at\""},
        {"fire 50 100\n", "line 2: fire x 50 is out of range 83..610"},
        {"fire 300\n", "line 2: missing fire y"},
        {"fire 300 150 7\n", "line 2: unexpected \"7\" at the end of the line"},
        {"fire 100 100\nfire 101 100\nfire 102 100\nfire 103 100\nfire 104 100\nfire 105 100\n",
         "line 7: more than 5 fire starts"},
        {"fires random 2\nfire 300 150\n", "line 3: fire X Y cannot be combined with fires random (line 2)"},
        {"fire 300 150\nfires random 2\n", "line 3: fires random cannot be combined with fire X Y lines (line 2)"},
        {"fires random 1\noptions fire=quick\n", "line 3: option fire=quick: expected slow, normal or fast"},
        {"fires random 1\noptions speed=fast\n", "line 3: unknown option \"speed\""},
        {"fires random 1\noptions fire=fast\noptions fire=slow\n", "line 4: option fire given twice (first on line 3)"},
        {"fires random 1\noptions fuel=20\n", "line 3: option fuel=20: expected 0, 15 or 30"},
        {"fires random 1\nwind manual X 35\n", "line 3: wind direction \"X\" is not one of"},
        {"fires random 1\nwind manual N 61\n", "line 3: wind speed 61 is out of range 1..60"},
        {"fires random 1\nwind manual N 0\n", "line 3: wind speed 0 is out of range 1..60"},
        {"fires random 1\nwind breezy\n", "line 3: wind mode \"breezy\""},
        {"fires random 1\nat ten crew 1 goto 200 100\n", "line 3: minute \"ten\" is not a whole number"},
        {"fires random 1\nat -1 crew 1 goto 200 100\n", "line 3: minute -1 is out of range"},
        {"fires random 1\nat 5 crew 5 goto 200 100\n", "line 3: crew number 5 is out of range 1..4"},
        {"fires random 1\nat 5 crew 1 dig 200 100\n", "line 3: unknown crew order \"dig\""},
        {"fires random 1\nat 5 crew 1 goto 20 100\n", "line 3: target x 20 is out of range 83..639"},
        {"fires random 1\nat 5 crew 1 goto 200 349\n", "line 3: target y 349 is out of range 11..348"},
        {"fires random 1\nat 5 crew 1 road up\n", "line 3: road direction \"up\""},
        {"fires random 1\nat 5 air 3 run 300 100 340 100\n", "line 3: air unit number 3 is out of range 1..2"},
        {"fires random 1\nat 5 air 1 run 300 100 340\n", "line 3: missing run end y"},
        {"fires random 1\nat 5 air 1 bomb 300 100 340 100\n", "line 3: unknown air order \"bomb\""},
        {"fires random 1\nat 5 tanker 1\n", "line 3: unknown order \"tanker\""},
        {"fires random 1\nstop later\n", "line 3: stop \"later\""},
        {"fires random 1\nstop minutes 0\n", "line 3: minutes 0 is out of range"},
        {"fires random 1\ntime 25:00\n", "line 3: time \"25:00\" is not a time of day"},
        {"wind auto\n", "no fire start"},
    };
    for (const Case& c : cases) {
        Scenario sc;
        std::string error;
        EXPECT_FALSE(parseScenario(mapLine() + c.body, "", sc, error)) << c.body;
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << "got: " << error << "\nexpected: " << c.expect;
    }
    // The map line itself, and a map path relative to the scenario's folder.
    Scenario sc;
    std::string error;
    EXPECT_FALSE(parseScenario("fires random 1\nmap no-such-map.dat\n", "", sc, error));
    EXPECT_EQ(error.rfind("line 2: map file no-such-map.dat cannot be opened: there is no map file at no-such-map.dat, ", 0), 0u)
        << error;
    EXPECT_TRUE(parseScenario("map fmap.dat\nfires random 1\n", BURNWATCH_SOURCE_DIR, sc, error)) << error;
    EXPECT_EQ(std::filesystem::path(sc.mapPath), std::filesystem::path(BURNWATCH_SOURCE_DIR) / "fmap.dat");
}

// A real run: one row per game minute from 1 to the stop minute, the clock
// in the time column, acres burned never going down, the manual wind shown
// as set and changed at its minute.
TEST(SimRun, WritesOneRowPerGameMinuteOnTheShippedMap) {
    RunResult r = run(mapLine() +
                          "fires random 3\n"
                          "wind manual N 35\n"
                          "at 20 wind manual SE 12\n"
                          "stop minutes 45\n",
                      3);
    ASSERT_TRUE(r.ok);
    auto rows = csvRows(r.csv);
    ASSERT_EQ(rows.size(), 46u);
    EXPECT_EQ(r.csv.rfind(CSV_HEADER, 0), 0u);
    long lastBurned = 0;
    for (int m = 1; m <= 45; ++m) {
        const auto& row = rows[static_cast<size_t>(m)];
        ASSERT_EQ(row.size(), 8u);
        EXPECT_EQ(row[0], std::to_string(m));
        EXPECT_EQ(row[1], "1");
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", m / 60, m % 60);
        EXPECT_EQ(row[2], time);
        long burned = std::stol(row[4]);
        EXPECT_GE(burned, lastBurned) << "minute " << m;
        EXPECT_GE(burned, std::stol(row[3]));
        lastBurned = burned;
        if (m < 20) {
            EXPECT_EQ(row[6] + " " + row[7], "N 35") << "minute " << m;
        } else if (m > 21) {
            EXPECT_EQ(row[6] + " " + row[7], "SE 12") << "minute " << m;
        }
    }
    EXPECT_GE(lastBurned, 3);
    EXPECT_EQ(r.minutes, 45);
    EXPECT_EQ(r.acresBurned, lastBurned);
    Picture end(r.png);
    EXPECT_EQ(end.width, 640);
    EXPECT_EQ(end.height, 350);
    // The status line, as the game draws it: YELLOW ground.
    EXPECT_EQ(end.at(300, 1), YELLOW);
}

TEST(SimRun, SameScenarioAndSeedGiveTheSameBytes) {
    const std::string text = mapLine() +
                             "fires random 2\n"
                             "at 3 crew 2 goto 300 250\n"
                             "stop minutes 30\n";
    RunResult a = run(text, 5, 10);
    RunResult b = run(text, 5, 10);
    RunResult other = run(text, 6, 10);
    ASSERT_TRUE(a.ok && b.ok && other.ok);
    EXPECT_EQ(a.csv, b.csv);
    EXPECT_EQ(a.png, b.png);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) EXPECT_EQ(a.frames[i].png, b.frames[i].png) << i;
    // Another seed puts the random fires elsewhere.
    EXPECT_NE(a.png, other.png);
}

// Runs on one thread draw each their own map, whatever map the thread's
// runs drew before: the same picture as the run alone on a fresh thread.
TEST(SimRun, EachRunDrawsItsOwnMap) {
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(SHIPPED_MAP, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(bytes.size(), 37120u);
    for (size_t i = bytes.size() * 2 / 3; i + 1 < bytes.size(); i += 2) bytes[i] = 0, bytes[i + 1] = 1;  // water
    const std::string lake = temp("lake.dat");
    std::ofstream(lake, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    const std::string tail = "fires random 1\nstop minutes 5\n";
    const std::string shipped = mapLine() + tail, other = "map " + lake + "\n" + tail;

    RunResult alone;
    std::thread([&] { alone = run(other, 3); }).join();
    RunResult first = run(shipped, 3);
    RunResult after = run(other, 3);
    RunResult again = run(shipped, 3);
    ASSERT_TRUE(alone.ok && first.ok && after.ok && again.ok);
    EXPECT_NE(first.png, alone.png);
    EXPECT_EQ(after.png, alone.png);
    EXPECT_EQ(after.csv, alone.csv);
    EXPECT_EQ(again.png, first.png);
}

// Every run of a thread makes its machine and game again in the memory of
// the thread's last run. Whatever that run left behind (a fire burning, units
// out on orders, a destination being chosen, the stop panel after the fire
// went out, a start panel half filled, other options and wind, another map,
// an output that failed mid-run), the next run comes out exactly as the same
// run on a thread of its own.
TEST(SimRun, ARunAfterOthersOnItsThreadEqualsOneOnAFreshThread) {
    const std::string target = mapLine() +
                               "fires random 3\n"
                               "options fire=fast\n"
                               "wind manual SW 25\n"
                               "at 2 crew 3 fireline 140 117\n"
                               "at 3 air 1 run 200 200 260 200\n"
                               "at 6 wind auto\n"
                               "stop minutes 20\n";
    RunSettings settings;
    settings.timelapseEvery = 5;
    settings.wantBurned = true;
    auto runTarget = [&] { return runScenario(parse(target), 7, settings); };
    RunResult alone;
    std::thread([&] { alone = runTarget(); }).join();
    ASSERT_TRUE(alone.ok) << alone.error;
    ASSERT_FALSE(alone.burned.empty());

    std::vector<uint8_t> bytes;
    {
        std::ifstream in(SHIPPED_MAP, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (size_t i = bytes.size() / 2; i + 1 < bytes.size(); i += 2) bytes[i] = 0, bytes[i + 1] = 1;  // water
    const std::string lake = temp("reuse_lake.dat");
    std::ofstream(lake, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));

    struct Leftover {
        const char* what;
        std::string text;
        int csvRowsAllowed;  // the CSV output fails after so many writes; -1: never
    };
    const Leftover leftovers[] = {
        {"a fire out, the stop panel up", mapLine() + "fires random 1\noptions fire=fast\nstop minutes 100000\n", -1},
        {"crews and aircraft out, the output failing mid-run",
         mapLine() + "options crew=fast air=fast\nfire 520 250\nfire 300 160\nat 1 crew 1 goto 478 165\n"
                     "at 1 crew 2 fireline 266 250\nat 2 air 2 run 300 100 400 100\nat 2 crew 4 road east\nstop minutes 30\n",
         4},
        {"a start panel half filled: a fire on water", mapLine() + "options bomb=long\nwind manual N 60\nfire 520 250\nfire 330 190\n", -1},
        {"another map, the wind by hand", "map " + lake + "\nfires random 2\nwind manual E 3\nstop minutes 10\n", -1},
    };
    for (const Leftover& l : leftovers) {
        SCOPED_TRACE(l.what);
        RunSettings before;
        before.wantBurned = true;
        int writes = 0;
        if (l.csvRowsAllowed >= 0) before.onCsv = [&](const std::string&) { return writes++ < l.csvRowsAllowed; };
        RunResult left = runScenario(parse(l.text), 3, before);
        if (l.csvRowsAllowed >= 0) EXPECT_EQ(left.error, "an output cannot be written");

        RunResult after = runTarget();
        ASSERT_TRUE(after.ok) << after.error;
        EXPECT_EQ(after.csv, alone.csv);
        EXPECT_EQ(after.png, alone.png);
        EXPECT_EQ(after.burned, alone.burned);
        EXPECT_EQ(after.ignitionsSeen, alone.ignitionsSeen);
        EXPECT_EQ(after.warnings, alone.warnings);
        EXPECT_EQ(after.passes, alone.passes);
        EXPECT_EQ(after.virtualUs, alone.virtualUs);
        ASSERT_EQ(after.frames.size(), alone.frames.size());
        for (size_t i = 0; i < after.frames.size(); ++i) EXPECT_EQ(after.frames[i].png, alone.frames[i].png) << i;
    }
}

// A crew sent to cut a fire line from its home leaves LIGHTGRAY behind it,
// a run without the order does not.
TEST(SimRun, FireLineOrderPaintsALightGrayLine) {
    const std::string base = mapLine() + "fire 520 250\nstop minutes 80\n";
    RunResult without = run(base, 1);
    RunResult with = run(base + "at 1 crew 3 fireline 140 117\n", 1);
    ASSERT_TRUE(without.ok && with.ok);
    EXPECT_TRUE(with.warnings.empty()) << with.warnings[0];
    Picture a(without.png), b(with.png);
    // Crew 3 starts at 190-117 and drives west along y 117.
    int before = a.count(145, 116, 185, 118, LIGHTGRAY);
    int after = b.count(145, 116, 185, 118, LIGHTGRAY);
    EXPECT_GE(after - before, 38) << before << " -> " << after;
}

TEST(SimRun, AirRunDropsBorate) {
    const std::string base = mapLine() + "fire 520 250\nstop minutes 90\n";
    RunResult without = run(base, 1);
    RunResult with = run(base + "at 1 air 1 run 200 200 260 200\n", 1);
    ASSERT_TRUE(without.ok && with.ok);
    EXPECT_TRUE(with.warnings.empty()) << with.warnings[0];
    Picture a(without.png), b(with.png);
    int before = a.count(190, 195, 270, 205, LIGHTMAGENTA);
    int after = b.count(190, 195, 270, 205, LIGHTMAGENTA);
    EXPECT_EQ(before, 0);
    EXPECT_GE(after, 10);
}

// An order the game would not take is reported and skipped; the run goes on.
TEST(SimRun, RefusedOrdersAreWarningsAndTheRunGoesOn) {
    RunResult r = run(mapLine() +
                          "fire 520 250\n"
                          "at 1 crew 2 goto 330 190\n"  // the lake
                          "at 2 crew 1 stop\n"          // crew 1 is not moving
                          "stop minutes 5\n",
                      1);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_NE(r.warnings[0].find("line 3 "), std::string::npos) << r.warnings[0];
    EXPECT_NE(r.warnings[0].find("BLUE"), std::string::npos) << r.warnings[0];
    EXPECT_NE(r.warnings[1].find("crew 1 is not moving"), std::string::npos) << r.warnings[1];
    EXPECT_EQ(r.minutes, 5);
}

TEST(SimRun, FireOnWaterIsAnErrorNamingTheLine) {
    Scenario sc = parse(mapLine() + "fire 330 190\n");
    RunResult r = runScenario(sc, 1, RunSettings{});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("line 2: no fire can start at 330-190", 0), 0u) << r.error;
}

// A fire left alone on the shipped map burns out after a day and more; the
// run ends there, well before its stop minute.
TEST(SimRun, EndsWhenNothingBurnsAnyMore) {
    Scenario sc = parse(mapLine() + "fires random 1\noptions fire=fast\nstop minutes 100000\n");
    RunResult r = runScenario(sc, 2, RunSettings{});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.fireOut);
    EXPECT_EQ(r.acresOnFire, 0);
    EXPECT_LT(r.minutes, 100000);
    EXPECT_GT(r.acresBurned, 1000);
    EXPECT_EQ(csvRows(r.csv).size(), static_cast<size_t>(r.minutes) + 1);
}

TEST(SimCommandLine, RunsSummaryAgreesWithSingleRuns) {
    const std::string scn = temp("runs.scn");
    writeText(scn, mapLine() + "fires random 2\nwind manual W 25\nstop minutes 20\n");
    const std::string summary = temp("runs_summary.csv");
    std::filesystem::remove(summary);
    ASSERT_EQ(simMainArgs({scn, "--runs", "4", "--summary", summary, "--quiet"}), 0);
    auto rows = csvRows(readText(summary));
    ASSERT_EQ(rows.size(), 1u + 4u + 3u);
    EXPECT_EQ(rows[0][0], "run");
    Scenario sc = parse(readText(scn));
    long sum = 0, lo = 1L << 40, hi = -1;
    for (int seed = 1; seed <= 4; ++seed) {
        RunResult single = runScenario(sc, static_cast<uint64_t>(seed), RunSettings{});
        ASSERT_TRUE(single.ok) << single.error;
        const auto& row = rows[static_cast<size_t>(seed)];
        EXPECT_EQ(row[1], std::to_string(seed));
        EXPECT_EQ(row[2], std::to_string(single.minutes));
        EXPECT_EQ(row[4], std::to_string(single.acresBurned));
        EXPECT_EQ(row[5], std::to_string(single.structuresLost));
        sum += single.acresBurned;
        lo = std::min<long>(lo, single.acresBurned);
        hi = std::max<long>(hi, single.acresBurned);
    }
    EXPECT_EQ(rows[5][0], "mean");
    EXPECT_DOUBLE_EQ(std::stod(rows[5][4]), std::round(sum / 4.0 * 100) / 100);
    EXPECT_EQ(rows[6][0], "min");
    EXPECT_EQ(rows[6][4], std::to_string(lo));
    EXPECT_EQ(rows[7][0], "max");
    EXPECT_EQ(rows[7][4], std::to_string(hi));
    // The runs differ: the seeds place the fires apart.
    EXPECT_NE(lo, hi);
}

TEST(SimCommandLine, WritesCsvPngAndTimelapse) {
    const std::string scn = temp("out.scn");
    writeText(scn, mapLine() + "seed 4\nfires random 1\nstop minutes 25\n");
    const std::string csv = temp("out.csv"), png = temp("out.png"), frames = temp("out_frames");
    std::filesystem::remove_all(frames);
    ASSERT_EQ(simMainArgs({scn, "--csv", csv, "--png", png, "--timelapse", "10", frames, "--quiet"}), 0);
    EXPECT_EQ(csvRows(readText(csv)).size(), 26u);
    std::string bytes = readText(png);
    Picture end(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(end.width, 640);
    EXPECT_EQ(end.height, 350);
    for (const char* name : {"frame-00000.png", "frame-00010.png", "frame-00020.png"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(frames) / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(frames) / "frame-00025.png"));
    // --seed overrides the scenario's seed, and the scenario's own seed is
    // the same as giving it on the command line.
    const std::string csv4 = temp("out4.csv"), csv9 = temp("out9.csv");
    ASSERT_EQ(simMainArgs({scn, "--csv", csv4, "--seed", "4", "--quiet"}), 0);
    ASSERT_EQ(simMainArgs({scn, "--csv", csv9, "--seed", "9", "--quiet"}), 0);
    EXPECT_EQ(readText(csv4), readText(csv));
    EXPECT_NE(readText(csv9), readText(csv));
}

// A fault in the scenario or its run exits 1, wrong usage exits 2; neither
// writes anything.
TEST(SimCommandLine, ErrorsWriteNothing) {
    const std::string csv = temp("err.csv"), png = temp("err.png"), frames = temp("err_frames"),
                      summary = temp("err_summary.csv");
    struct Case {
        std::string scenario;
        std::vector<std::string> extra;
        int code;
    };
    const std::vector<Case> cases = {
        {mapLine() + "fires random 2\nat 5 crew 9 goto 200 100\n", {}, 1},  // parse error
        {mapLine() + "fire 330 190\nstop minutes 5\n", {}, 1},             // fire start on the lake
        {mapLine() + "fires random 1\nstop minutes 5\n", {"--timelapse", "0", frames}, 2},
        {mapLine() + "fires random 1\nstop minutes 5\n", {"--runs", "2"}, 2},  // no output
        {mapLine() + "fire 330 190\nstop minutes 5\n", {"--runs", "2", "--summary", summary}, 1},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string scn = temp("err" + std::to_string(i++) + ".scn");
        writeText(scn, c.scenario);
        for (const std::string& p : {csv, png, summary}) std::filesystem::remove(p);
        std::filesystem::remove_all(frames);
        std::vector<std::string> args = {scn, "--quiet"};
        if (c.extra.empty() || c.extra[0] != "--runs") {
            args.insert(args.end(), {"--csv", csv, "--png", png});
            if (c.extra.empty()) args.insert(args.end(), {"--timelapse", "1", frames});
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(simMainArgs(args), c.code) << c.scenario;
        for (const std::string& p : {csv, png, summary, frames})
            EXPECT_FALSE(std::filesystem::exists(p)) << p << " after " << c.scenario;
    }
    EXPECT_EQ(simMainArgs({temp("no-such.scn"), "--csv", csv}), 1);
    EXPECT_FALSE(std::filesystem::exists(csv));
}

// ---------------------------------------------------------------------------
// Inputs, outputs and refusals, each run in a child process: a runner that
// would hang on a FIFO or read without end is stopped by the timeout.

namespace {

using bw::tooltest::ChildLimits;
using bw::tooltest::ChildOutcome;
using bw::tooltest::freshDir;
using bw::tooltest::runInChild;
using bw::tooltest::treeOf;

ChildOutcome simInChild(const std::vector<std::string>& args, const ChildLimits& limits = {}) {
    return runInChild([&] { return simMainArgs(args); }, limits);
}

const std::string SHORT_RUN = "seed 4\nfires random 1\nstop minutes 5\n";

// "D/" in a case stands for the test's folder.
std::string inDir(std::string text, const std::string& dir) {
    for (size_t at = 0; (at = text.find("D/", at)) != std::string::npos; at += dir.size()) text.replace(at, 2, dir);
    return text;
}

}  // namespace

// Only regular files are read, a scenario file only up to its cap; anything
// else is refused at once with one line naming the file.
TEST(SimInputs, OnlyRegularFilesWithinTheCap) {
    const std::string dir = freshDir();
    ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir + "folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir + "cwd").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dir + "cwd/fmap.dat").c_str(), 0600), 0);
    // A scenario padded with a comment to exactly the cap is read; one byte
    // more is refused.
    auto padded = [&](size_t size) {
        std::string text = mapLine() + SHORT_RUN + "#";
        text += std::string(size - text.size() - 1, 'x') + "\n";
        return text;
    };
    writeText(dir + "at-cap.scn", padded(1048576));
    writeText(dir + "over-cap.scn", padded(1048577));
    writeText(dir + "map-pipe.scn", "map " + dir + "pipe\n" + SHORT_RUN);
    writeText(dir + "map-folder.scn", "map " + dir + "folder\n" + SHORT_RUN);
    writeText(dir + "no-map.scn", SHORT_RUN);
    struct Case {
        std::string scenario;
        std::string cwd;
        int code;
        std::string message;  // a part of the one line on stderr
    } cases[] = {
        {"/dev/zero", "", 1, "cannot read /dev/zero: it is a character device, not a regular file"},
        {dir + "pipe", "", 1, "cannot read " + dir + "pipe: it is a FIFO, not a regular file"},
        {dir + "folder", "", 1, "cannot read " + dir + "folder: it is a directory, not a regular file"},
        {dir + "over-cap.scn", "", 1, "cannot read " + dir + "over-cap.scn: it has more than 1048576 bytes, the most a scenario file may have"},
        {dir + "map-pipe.scn", "", 1, "line 1: map file " + dir + "pipe is a FIFO, not a regular file"},
        {dir + "map-folder.scn", "", 1, "line 1: map file " + dir + "folder is a directory, not a regular file"},
        {dir + "no-map.scn", dir + "cwd", 1, "no map line, and fmap.dat in the working directory is a FIFO, not a regular file"},
        {dir + "at-cap.scn", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ChildLimits limits;
        limits.workingDir = c.cwd;
        if (bw::tooltest::ADDRESS_LIMIT_USABLE) limits.addressSpaceBytes = 4L << 30;
        const std::string csv = dir + "out.csv";
        std::filesystem::remove(csv);
        ChildOutcome r = simInChild({c.scenario, "--csv", csv, "--quiet"}, limits);
        EXPECT_TRUE(r.exited) << r.describe();
        if (!r.exited) continue;
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code != 0) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_FALSE(std::filesystem::exists(csv));
        } else {
            EXPECT_EQ(csvRows(readText(csv)).size(), 6u) << r.err;
        }
    }
}

// Every output appears only when all of them are complete; after any failure
// every target is as it was and no temporary file is left.
TEST(SimOutputs, AllOrNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after the scenario; D/ is the test's folder
        long fileSizeLimit;              // a full disk: writes beyond this fail
        std::string message;
    } cases[] = {
        {"the picture's folder is missing", {"--csv", "D/c.csv", "--png", "D/nodir/p.png"}, -1,
         "cannot write D/nodir/p.png: No such file or directory"},
        {"the disk fills while the picture is written", {"--csv", "D/c.csv", "--png", "D/p.png"}, 4096,
         "cannot write D/p.png: File too large"},
        {"the disk fills while a frame is written", {"--csv", "D/c.csv", "--timelapse", "1", "D/frames"}, 4096,
         "cannot write D/frames/frame-00000.png: File too large"},
        {"the timelapse folder is a file", {"--csv", "D/c.csv", "--timelapse", "1", "D/p.png"}, -1,
         "cannot write D/p.png: it is a regular file, not a folder"},
        {"a new timelapse folder, then a failure", {"--timelapse", "1", "D/new/frames", "--png", "D/nodir/p.png"}, -1,
         "cannot write D/nodir/p.png: No such file or directory"},
        {"the summary's disk fills", {"--runs", "2", "--summary", "D/s.csv"}, 64,
         "cannot write D/s.csv: File too large"},
        {"the disk fills while the GIF is written", {"--csv", "D/c.csv", "--gif", "D/p.png"}, 4096,
         "cannot write D/p.png: File too large"},
        {"the disk fills while the burn map is written", {"--runs", "2", "--summary", "D/s.csv", "--burn-map", "D/p.png"},
         4096, "cannot write D/p.png: File too large"},
        {"the disk fills while a part is written", {"--runs", "2", "--part", "D/s.csv"}, 200,
         "cannot write D/s.csv: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = freshDir();
        writeText(dir + "run.scn", mapLine() + SHORT_RUN);
        writeText(dir + "c.csv", "the old table\n");
        writeText(dir + "p.png", "the old picture\n");
        writeText(dir + "s.csv", "the old summary\n");
        ASSERT_EQ(::mkdir((dir + "frames").c_str(), 0755), 0);
        writeText(dir + "frames/frame-00000.png", "the old frame\n");
        const auto before = treeOf(dir);
        std::vector<std::string> args = {dir + "run.scn", "--quiet"};
        for (const std::string& a : c.args) args.push_back(inDir(a, dir));
        ChildLimits limits;
        limits.fileSizeBytes = c.fileSizeLimit;
        ChildOutcome r = simInChild(args, limits);
        EXPECT_TRUE(r.exited) << r.describe();
        if (!r.exited) continue;
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(inDir(c.message, dir)), std::string::npos) << r.err;
        EXPECT_EQ(treeOf(dir), before);
    }
}

// Outputs replace regular files only, and never an input; two outputs on one
// path are refused before anything runs.
TEST(SimOutputs, RefusalsNameTheOutput) {
    const std::string dir = freshDir();
    writeText(dir + "run.scn", "map map.dat\n" + SHORT_RUN);
    std::filesystem::copy_file(SHIPPED_MAP, dir + "map.dat");
    writeText(dir + "c.csv", "the old table\n");
    ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir + "folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("nothing-here", (dir + "dangling").c_str()), 0);
    ASSERT_EQ(::mkdir((dir + "frames").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../map.dat", (dir + "frames/frame-00000.png").c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--csv", "D/run.scn"}, "cannot write D/run.scn: it is the scenario file, which this run reads"},
        {{"--png", "D/map.dat"}, "cannot write D/map.dat: it is the map file, which this run reads"},
        {{"--csv", "D/c.csv", "--png", "D/./c.csv"}, "cannot write D/./c.csv: the --csv table goes there already"},
        {{"--csv", "D/pipe"}, "cannot write D/pipe: it is a FIFO; only regular files are replaced"},
        {{"--png", "D/folder"}, "cannot write D/folder: it is a directory; only regular files are replaced"},
        {{"--csv", "D/dangling"}, "cannot write D/dangling: it is a symbolic link to nothing; only regular files are replaced"},
        {{"--timelapse", "10", "D/frames"}, "cannot write D/frames/frame-00000.png: it is the map file, which this run reads"},
        {{"--runs", "2", "--summary", "D/map.dat"}, "cannot write D/map.dat: it is the map file, which this run reads"},
        {{"--gif", "D/run.scn"}, "cannot write D/run.scn: it is the scenario file, which this run reads"},
        {{"--runs", "2", "--burn-grid", "D/pipe"}, "cannot write D/pipe: it is a FIFO; only regular files are replaced"},
        {{"--runs", "2", "--part", "D/map.dat"}, "cannot write D/map.dat: it is the map file, which this run reads"},
        {{"--runs", "2", "--summary", "D/c.csv", "--structures", "D/./c.csv"}, "cannot write D/./c.csv: the --summary table goes there already"},
    };
    const auto before = treeOf(dir);
    for (const Case& c : cases) {
        std::vector<std::string> args = {dir + "run.scn", "--quiet"};
        for (const std::string& a : c.args) args.push_back(inDir(a, dir));
        SCOPED_TRACE(args[2] + " " + args[3]);
        ChildOutcome r = simInChild(args);
        EXPECT_TRUE(r.exited) << r.describe();
        if (!r.exited) continue;
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(inDir(c.message, dir)), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(treeOf(dir), before);
    }
}

// The timelapse folder is made before the other outputs are, so they may go
// into it; after a failure the folder is gone again.
TEST(SimOutputs, OutputsMayGoIntoANewTimelapseFolder) {
    const std::string dir = freshDir();
    writeText(dir + "run.scn", mapLine() + SHORT_RUN);
    ChildOutcome ok = simInChild({dir + "run.scn", "--quiet", "--timelapse", "5", dir + "new", "--csv", dir + "new/c.csv"});
    ASSERT_TRUE(ok.exited && ok.code == 0) << ok.describe();
    EXPECT_EQ(csvRows(readText(dir + "new/c.csv")).size(), 6u);
    EXPECT_TRUE(std::filesystem::exists(dir + "new/frame-00005.png"));
    ChildOutcome refused = simInChild({dir + "run.scn", "--quiet", "--timelapse", "5", dir + "other", "--csv", dir + "run.scn"});
    ASSERT_TRUE(refused.exited && refused.code == 1) << refused.describe();
    EXPECT_FALSE(std::filesystem::exists(dir + "other"));
}

// A symbolic link to a regular file is written through: the link stays, the
// file it names gets the new bytes.
TEST(SimOutputs, SymbolicLinkToAFileIsWrittenThrough) {
    const std::string dir = freshDir();
    writeText(dir + "run.scn", mapLine() + SHORT_RUN);
    ASSERT_EQ(::mkdir((dir + "real").c_str(), 0755), 0);
    writeText(dir + "real/c.csv", "the old table\n");
    ASSERT_EQ(::symlink("real/c.csv", (dir + "link.csv").c_str()), 0);
    ChildOutcome r = simInChild({dir + "run.scn", "--quiet", "--csv", dir + "link.csv"});
    ASSERT_TRUE(r.exited && r.code == 0) << r.describe();
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "link.csv"));
    EXPECT_EQ(csvRows(readText(dir + "real/c.csv")).size(), 6u);
    EXPECT_EQ(treeOf(dir + "real/").size(), 1u);
}

// The wind set by hand takes whatever a click of the speed arrow costs: here
// four crews arrive together and beep in the same passes while an air unit
// flies and two fires burn, so a step of the arrow may take several times
// its usual time.
TEST(SimRun, ManualWindTakesWhileUnitsMoveAndFiresBurn) {
    const std::string base = mapLine() +
                             "seed 1\n"
                             "options crew=fast\n"
                             "fire 520 250\n"
                             "fire 300 160\n"
                             "wind manual N 40\n"
                             "at 5 crew 1 goto 478 165\n"
                             "at 5 crew 2 goto 266 250\n"
                             "at 5 crew 3 goto 198 117\n"
                             "at 5 crew 4 goto 130 34\n"
                             "at 8 air 1 run 300 100 400 100\n"
                             "stop minutes 14\n";
    for (const char* direction : {"N", "E", "S", "W"})
        for (int speed : {1, 20, 33, 60}) {
            const std::string order = std::string(direction) + " " + std::to_string(speed);
            SCOPED_TRACE(order);
            RunResult r = runScenario(parse(base + "at 11 wind manual " + order + "\n"), 1, RunSettings{});
            EXPECT_TRUE(r.ok) << r.error;
            auto rows = csvRows(r.csv);
            if (!r.ok || rows.size() != 15u) continue;
            EXPECT_NE(rows[11][3], "0");  // fire still burning when the order is given
            EXPECT_EQ(rows[14][6] + " " + rows[14][7], order);
        }
}

// --runs hands each run on in seed order as soon as it is done and keeps
// none of a run's outputs, so that its memory does not grow with the number
// of runs; the one that refuses more stops the rest. In a child process, so
// that threads that wait on each other for ever fail the test.
TEST(SimRuns, ResultsComeInSeedOrderWithoutTheirOutputs) {
    const Scenario sc = parse(mapLine() + "fires random 1\nstop minutes 3\n");
    bw::tooltest::ChildOutcome r = bw::tooltest::runInChild([&] {
        std::string seeds;
        bool bare = true;
        RunList list;
        list.perCombination = 12;
        BurnCounts counts;
        bool all = runEnsemble(sc, list, Shard{}, 3, &counts, [&](long run, const RunResult& result) {
            bare = bare && result.ok && result.csv.empty() && result.png.empty() && result.frames.empty() &&
                   result.burned.empty() && static_cast<long>(result.seed) == run;
            seeds += std::to_string(result.seed) + " ";
            return result.seed < 7;
        });
        std::fprintf(stderr, "%s%s%s", seeds.c_str(), bare ? "" : "with outputs", all ? " all" : "");
        return 0;
    });
    ASSERT_TRUE(r.exited) << r.describe();
    EXPECT_EQ(r.err, "1 2 3 4 5 6 7 ");
}
