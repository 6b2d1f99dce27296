// The scenario runner's ensembles: sweeps over vary lines, the tables and
// the burn probability of many runs, slices of the run list merged back into
// the same bytes, the animated GIF, the command line's conventions.
#include <gtest/gtest.h>
#include <gif_lib.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "batch.h"
#include "ensemble.h"
#include "gif_writer.h"
#include "part_file.h"
#include "scenario.h"
#include "sim.h"
#include "sim_test_support.h"
#include "state/unit_table.h"
#include "tool_test_support.h"
#include "platform/palette.h"
#include "ui/colours.h"

using namespace bw;
using namespace bw::sim;
using namespace bw::simtest;
using bw::tooltest::ChildOutcome;
using bw::tooltest::freshDir;
using bw::tooltest::treeOf;

namespace {

// A pixel's number is y * 640 + x, so the numbers run from 0 to 223999. The burn counts, the masks
// and the part files below all use this numbering.
constexpr size_t PIXELS = 640 * 350;

// Two wind speeds and two fire speeds, a fire in the middle of the map.
std::string sweepScenario() {
    return mapLine() +
           "fire 300 160\n"
           "wind manual N 20\n"
           "vary wind_speed 10 35\n"
           "vary fire_speed FAST SLOW\n"
           "stop minutes 40\n";
}

std::string fileBytes(const std::string& path) { return readText(path); }

std::vector<std::string> lines(const std::string& text) {
    // Splits at newlines. A newline at the very end adds no empty last element, so a table of
    // three lines gives exactly three elements and the tests can count rows directly.
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

Picture pngFile(const std::string& path) {
    std::string bytes = readText(path);
    return Picture(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Vary lines.

TEST(SimSweep, VaryLinesMakeEveryCombination) {
    Scenario sc = parse(sweepScenario());
    // Two wind speeds times two fire speeds.
    ASSERT_EQ(combinationCount(sc), 4);
    // The last vary line changes fastest; the scenario's own fields hold the
    // first combination; what no vary line sets stays as its line gives it.
    const int speeds[4] = {10, 10, 35, 35}, fires[4] = {3, 1, 3, 1};
    // The combination number works like a two-digit number whose last digit is the last vary line.
    // For c = 2 the wind index is 2 / 2 = 1 and the fire index is 2 % 2 = 0, which gives wind 35
    // and FAST, stored as 3.
    for (long c = 0; c < 4; ++c) {
        RunStart s = startFor(sc, c);
        EXPECT_EQ(s.windSpeed, speeds[c]) << c;
        EXPECT_EQ(s.options.fire, fires[c]) << c;
        EXPECT_TRUE(s.windManual);
        EXPECT_EQ(s.windDirection, 5);  // N, from the wind line
    }
    EXPECT_EQ(sc.startWindSpeed, 10);
    EXPECT_EQ(sc.options.fire, 3);

    // Every parameter sets its own field, its values read as the scenario's
    // other lines read them and shown as the tables show them.
    struct Case {
        std::string lines;
        // A row sets exactly one of the two member pointers and leaves the other null: field for a
        // value held in RunStart itself, option for one held in its options. The loop below picks
        // whichever is set.
        int RunStart::*field;
        int OptionChoice::*option;
        std::vector<int> values;
        std::vector<std::string> labels;
    } cases[] = {
        {"fires random 1\nwind manual N 10\nvary wind_direction ne W\n", &RunStart::windDirection, nullptr, {6, 3}, {"NE", "W"}},
        {"fires random 1\nvary wind_speed 60 1\nvary wind_direction s\n", &RunStart::windSpeed, nullptr, {60, 1}, {"60", "1"}},
        {"vary fires 2 5\n", &RunStart::randomFires, nullptr, {2, 5}, {"2", "5"}},
        {"fires random 1\nvary crew_speed slow FAST\n", nullptr, &OptionChoice::crew, {1, 3}, {"SLOW", "FAST"}},
        {"fires random 1\nvary air_speed Normal\n", nullptr, &OptionChoice::air, {2}, {"NORMAL"}},
        {"fires random 1\nvary bomb_time long short normal\n", nullptr, &OptionChoice::bomb, {3, 1, 2}, {"LONG", "SHORT", "NORMAL"}},
        {"fires random 1\noptions fuel=15\nvary fuel_time 30 0\n", nullptr, &OptionChoice::fuel, {3, 1}, {"30", "0"}},
    };
    // The rows mix upper and lower case on purpose: "ne" must come back with the label NE. The
    // option words are stored as 1, 2 and 3 in the order in which the error messages list them, so
    // fuel times 30 and 0 become 3 and 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Some rows have no line for what they vary. Wind speed and direction varied together
        // stand in for a wind line, and "vary fires" for a fires line; the error cases further
        // down show that speed or direction alone is refused.
        Scenario s = parse(mapLine() + c.lines);
        ASSERT_FALSE(s.varies.empty());
        const Vary& v = s.varies[0];
        EXPECT_EQ(v.labels, c.labels);
        std::vector<int> got;
        // Walks through the values of the first vary line while the other lines stay at their
        // first value. In the row with speeds 60 and 1 and one direction there are two
        // combinations, so the step is 2 / 2 = 1.
        for (long k = 0; k < static_cast<long>(v.values.size()); ++k) {
            // The first vary line changes slowest: step over the others.
            RunStart setup = startFor(s, k * (combinationCount(s) / static_cast<long>(v.values.size())));
            got.push_back(c.field != nullptr ? setup.*(c.field) : setup.options.*(c.option));
        }
        EXPECT_EQ(got, c.values);
    }
}

TEST(SimSweep, VaryErrorsNameTheLine) {
    struct Case {
        std::string body;  // after the map line (line 1)
        std::string expect;
    } cases[] = {
        {"fire 300 160\nvary wind_sped 10\n", "line 3: unknown parameter \"wind_sped\" to vary"},
        {"fire 300 160\nwind manual N 5\nvary wind_speed 10 70\n", "line 4: vary wind_speed value 70 is out of range 1..60"},
        {"fire 300 160\nwind manual N 5\nvary wind_speed ten\n", "line 4: vary wind_speed value \"ten\" is not a whole number"},
        {"fire 300 160\nwind manual N 5\nvary wind_direction NNE\n", "line 4: vary wind_direction: \"NNE\" is not one of N NE E SE S SW W NW"},
        {"fire 300 160\nvary fire_speed QUICK\n", "line 3: vary fire_speed: \"QUICK\" is not one of SLOW NORMAL FAST"},
        {"fire 300 160\nvary bomb_time FAST\n", "line 3: vary bomb_time: \"FAST\" is not one of SHORT NORMAL LONG"},
        {"fire 300 160\nvary fuel_time 20\n", "line 3: vary fuel_time: \"20\" is not one of 0 15 30"},
        {"vary fires 0\n", "line 2: vary fires value 0 is out of range 1..5"},
        {"fire 300 160\nvary crew_speed\n", "line 3: vary crew_speed: give one or more values"},
        {"fire 300 160\nvary crew_speed FAST SLOW fast\n", "line 3: vary crew_speed: FAST given twice"},
        {"fire 300 160\nvary air_speed FAST\nvary air_speed SLOW\n", "line 4: vary air_speed given twice (first on line 3)"},
        {"fire 300 160\nwind auto\nvary wind_speed 10\n", "line 4: vary wind_speed sets a manual wind, but line 3 sets wind auto"},
        {"fire 300 160\nvary wind_speed 10\n", "line 3: vary wind_speed: the wind's direction is missing"},
        {"fire 300 160\nvary wind_direction N\n", "line 3: vary wind_direction: the wind's speed is missing"},
        {"fire 300 160\nvary fires 2\n", "line 3: vary fires places the fires at random, but line 2 places one by hand"},
        {"fires random 1\nwind manual N 5\nvary wind_speed 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\nvary fire_speed SLOW NORMAL FAST\n"
         "vary crew_speed SLOW NORMAL FAST\nvary air_speed SLOW NORMAL FAST\nvary bomb_time SHORT NORMAL LONG\n"
         "vary fuel_time 0 15 30\nvary wind_direction N NE E SE S SW W NW\nvary fires 1 2 3 4 5\n",
         "line 11: the vary lines make more than 100000 combinations"},
    };
    for (const Case& c : cases) {
        Scenario sc;
        std::string error;
        EXPECT_FALSE(parseScenario(mapLine() + c.body, "", sc, error)) << c.body;
        // rfind with position 0 matches only at the start of the string, so the message has to
        // begin with the line number. Further text after the expected part is allowed.
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << "got: " << error << "\nexpected: " << c.expect;
    }
}

// ---------------------------------------------------------------------------
// Many runs.

// A sweep's rows are those of each combination run alone, with the same
// seeds; its statistics are those of its rows.
TEST(SimEnsemble, SweepRowsMatchEachCombinationAlone) {
    // The sweep runs first. Then each combination is written out as a plain scenario without vary
    // lines and run with the same number of runs and the same first seed, and the two tables are
    // compared row by row.
    const std::string dir = freshDir();
    writeText(dir + "sweep.scn", sweepScenario());
    ASSERT_EQ(simMainArgs({dir + "sweep.scn", "--runs", "3", "--seed", "5", "--summary", dir + "sweep.csv", "--stats",
                           dir + "stats.csv", "--quiet"}),
              0);
    auto rows = csvRows(readText(dir + "sweep.csv"));
    // The header, 4 combinations of 3 runs, and the closing mean, min and max rows.
    ASSERT_EQ(rows.size(), 1u + 12u + 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"run", "wind_speed", "fire_speed", "seed", "minutes", "fire_out",
                                                 "acres_burned", "structures_lost"}));
    auto stats = csvRows(readText(dir + "stats.csv"));
    // The header and one row for each combination.
    ASSERT_EQ(stats.size(), 5u);
    const char* combos[4][2] = {{"10", "fast"}, {"10", "slow"}, {"35", "fast"}, {"35", "slow"}};
    // Collects the distinct burned areas over all twelve rows. If the vary lines had no effect,
    // the three seeds would repeat and at most 3 distinct values could appear, well under the 8
    // asked for at the end.
    std::set<std::string> acres;
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const std::string alone = dir + "alone" + std::to_string(c) + ".scn";
        // The same combination in the scenario's ordinary lines: the speed goes into the wind line
        // and the fire speed into an options line.
        writeText(alone, mapLine() + "fire 300 160\nwind manual N " + combos[c][0] + "\noptions fire=" + combos[c][1] +
                             "\nstop minutes 40\n");
        ASSERT_EQ(simMainArgs({alone, "--runs", "3", "--seed", "5", "--summary", dir + "alone.csv", "--quiet"}), 0);
        auto own = csvRows(readText(dir + "alone.csv"));
        ASSERT_EQ(own.size(), 1u + 3u + 3u);
        std::vector<double> burned;
        for (int k = 0; k < 3; ++k) {
            // Runs are numbered through the combinations in order, after one header row. For c = 2
            // and k = 1 this is row 8, which is run 8.
            const auto& row = rows[static_cast<size_t>(1 + 3 * c + k)];
            EXPECT_EQ(row[0], std::to_string(1 + 3 * c + k));
            EXPECT_EQ(row[1], combos[c][0]);
            // The seeds start again at 5 for every combination, so combinations are compared under
            // the same chance events.
            EXPECT_EQ(row[3], std::to_string(5 + k));
            // seed, minutes, fire_out, acres, structures: the same.
            EXPECT_EQ(std::vector<std::string>(row.begin() + 3, row.end()),
                      std::vector<std::string>(own[static_cast<size_t>(1 + k)].begin() + 1, own[static_cast<size_t>(1 + k)].end()));
            // With two vary columns the order is run, wind_speed, fire_speed, seed, minutes,
            // fire_out, acres. The table of a combination run alone lacks the two vary columns,
            // which is why its seed is in column 1 and not in column 3.
            burned.push_back(std::stod(row[6]));
            acres.insert(row[6]);
        }
        // The row holds the two vary values, the number of runs, then the mean, the standard
        // deviation, the 5th percentile, the median and the 95th percentile of the acres.
        const auto& st = stats[static_cast<size_t>(1 + c)];
        EXPECT_EQ(st[0], combos[c][0]);
        EXPECT_EQ(st[2], "3");
        std::sort(burned.begin(), burned.end());
        // The table gives the mean to two decimals, so it may differ from the exact one by half of
        // the last digit.
        EXPECT_NEAR(std::stod(st[3]), (burned[0] + burned[1] + burned[2]) / 3, 0.005);
        EXPECT_EQ(std::stod(st[6]), burned[1]);  // the median of three
    }
    // The combinations do make different fires.
    EXPECT_GE(acres.size(), 8u);
}

// The statistics' arithmetic on known values: the sample standard deviation
// and percentiles between the nearest ranks; a run alone has no spread.
TEST(SimEnsemble, StatisticsOfKnownValues) {
    // Two combinations of five runs are fed in by hand. The first has widely spread values with
    // one outlier, the second has five equal ones, so the spread of the second must come out as
    // exactly 0.
    EnsembleInfo info;
    info.list.perCombination = 5;
    info.list.combinations = 2;
    info.axes = {{"fires", {"1", "3"}}};
    EnsembleTables tables(info);
    tables.keepValues = true;
    const int32_t acres[10] = {1, 2, 3, 4, 100, 7, 7, 7, 7, 7};
    std::string summary = tables.summaryHeader();
    for (long run = 1; run <= 10; ++run) {
        RunRecord r;
        r.run = run;
        // Run 7 is the second run of the second combination: (7 - 1) % 5 + 1 gives seed 2.
        r.seed = static_cast<uint64_t>((run - 1) % 5 + 1);
        r.minutes = 30;
        r.acresBurned = acres[run - 1];
        // A single run with losses is enough to give the structures a mean, a deviation and an
        // upper percentile that can be worked out by hand.
        r.structuresLost = run == 3 ? 2 : 0;
        summary += tables.add(r);
    }
    summary += tables.summaryClosing();
    auto rows = lines(summary);
    EXPECT_EQ(rows[0], "run,fires,seed,minutes,fire_out,acres_burned,structures_lost");
    EXPECT_EQ(rows[1], "1,1,1,30,0,1,0");
    EXPECT_EQ(rows[10], "10,3,5,30,0,7,0");
    // The closing rows cover all ten runs and not one combination: (110 + 35) / 10 = 14.50 acres
    // and 2 / 10 = 0.20 structures. The vary and seed columns stay empty, as a mean over them
    // would say nothing.
    EXPECT_EQ(rows[11], "mean,,,30,0,14.50,0.20");
    EXPECT_EQ(rows[12], "min,,,30,0,1,0");
    EXPECT_EQ(rows[13], "max,,,30,0,100,2");
    auto st = lines(tables.statistics());
    ASSERT_EQ(st.size(), 3u);
    // For 1, 2, 3, 4, 100 the mean is 22 and the squared deviations add up to 7610, so the
    // deviation is sqrt(7610 / 4) = 43.62. The 5th percentile is at rank 0.05 * 4 = 0.2, giving
    // 1.20, and the 95th at rank 3.8, giving 4 + 0.8 * 96 = 80.80. The structures 0, 0, 0, 0, 2
    // give 0.8 * 2 = 1.60 in the same way.
    EXPECT_EQ(st[1], "1,5,22,43.62,1.20,3,80.80,0.40,0.89,0,0,1.60");
    EXPECT_EQ(st[2], "3,5,7,0,7,7,7,0,0,0,0,0");
}

// The burn counts of N runs are the sum of each run's burned pixels, and a
// run's burned pixels are what its final picture shows burning or burnt
// where the picture at GO showed something else.
TEST(SimEnsemble, BurnCountsAreTheSumOverTheRunsFinalPictures) {
    // Three fires driven south by a strong wind: structures burn in some runs.
    const Scenario sc = parse(mapLine() + "fires random 3\noptions fire=fast\nwind manual N 35\nstop minutes 90\n");
    RunList list;
    // The first seed keeps its default, so these are the runs with seeds 1, 2 and 3, which the
    // loop below repeats one at a time.
    list.perCombination = 3;
    BurnCounts counts;
    ASSERT_TRUE(runEnsemble(sc, list, Shard{}, 2, &counts, [](long, const RunResult& r) { return r.ok; }));
    ASSERT_EQ(counts.size(), PIXELS);

    // The terrain as drawn from the map's bytes, before any unit or fire. A MAGENTA pixel in it is
    // the centre of a structure.
    const std::vector<uint8_t> terrain = terrainPicture(sc.mapBytes);
    // Filled in rising pixel order, which is also the order in which the structure table is
    // expected to list them.
    std::vector<uint32_t> structures;
    for (uint32_t p = 0; p < PIXELS; ++p)
        if (terrain[p] == MAGENTA) structures.push_back(p);
    // Where the units stand: their pictures change the screen without burning.
    auto underUnit = [](int x, int y) {
        // Units are numbered from 1, so entry 0 of the table is passed over. The box around a home
        // is 13 pixels wide and 11 high.
        for (int u = 1; u <= UNIT_COUNT; ++u)
            if (std::abs(x - UNIT_HOMES[u].x) <= 6 && std::abs(y - UNIT_HOMES[u].y) <= 5) return true;
        return false;
    };
    // A colour from this list does not prove a fire by itself, as the map may have shown it
    // before. The comparison below therefore also asks for a change since GO.
    auto burntOrBurning = [](uint8_t c) {
        return c == LIGHTRED || c == YELLOW || c == LIGHTGRAY || c == DARKGRAY || c == LIGHTMAGENTA || c == BLACK || c == BLUE;
    };

    // Built from runs made one after another, independently of the counts that runEnsemble
    // gathered, and compared with those at the end.
    BurnCounts sum(PIXELS, 0);
    long lostTotal = 0;
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        RunSettings settings;
        settings.wantBurned = true;
        // The scenario stops at minute 90, long before a second frame would be due at minute 1000.
        settings.timelapseEvery = 1000;  // the picture at GO only
        RunResult r = runScenario(sc, seed, settings);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.frames.size(), 1u);
        EXPECT_EQ(r.ignitionsSeen, r.acresBurned);  // no ignition missed
        // The list names a pixel at most once, as the mask below checks, while acresBurned may be
        // larger. The list can therefore be shorter than the acres but never longer.
        EXPECT_LE(static_cast<int32_t>(r.burned.size()), r.acresBurned);
        std::vector<uint8_t> mask(PIXELS, 0);
        for (uint32_t p : r.burned) {
            // The mask serves twice: here it exposes a pixel listed twice, and below it is the
            // expected answer for the comparison of the pictures.
            EXPECT_EQ(mask[p], 0) << "pixel " << p << " twice";
            mask[p] = 1;
            ++sum[p];
        }
        Picture go(r.frames[0].png), end(r.png);
        int compared = 0, mismatched = 0;
        // Limits the comparison to the map area, leaving out the screen's border and the panels to
        // the left of x = 88.
        for (int y = 12; y < 346; ++y)
            for (int x = 88; x < 640; ++x) {
                if (underUnit(x, y) || (x >= 542 && y >= 327)) continue;  // the wind status box
                const size_t p = static_cast<size_t>(y) * 640 + static_cast<size_t>(x);
                // A pixel already LIGHTRED at GO can show the same colour in the final picture. It
                // would look unchanged although it burned, so it is counted as changed.
                const bool changed = end.at(x, y) != go.at(x, y) || go.at(x, y) == LIGHTRED;
                const bool shows = changed && burntOrBurning(end.at(x, y));
                ++compared;
                // An error in either direction counts: a pixel listed as burned that the picture
                // does not show, or a burned one in the picture that the list lacks.
                if (shows != (mask[p] != 0)) ++mismatched;
            }
        // The area has 334 * 552 = 184368 pixels before the exclusions. The bound makes sure that
        // the exclusions have not emptied the comparison, which would let it pass without testing
        // anything.
        EXPECT_GT(compared, 150000);
        EXPECT_EQ(mismatched, 0);
        int lost = 0;
        // The mask holds 0 or 1, so the sum is the number of structure centres that burned in this
        // run.
        for (uint32_t p : structures) lost += mask[p];
        EXPECT_EQ(lost, r.structuresLost);
        lostTotal += r.structuresLost;
    }
    EXPECT_EQ(counts, sum);
    EXPECT_GT(lostTotal, 0);  // so that the structures are tested

    // The grid: the fractions, row by row from the top, origin lower left.
    EnsembleInfo info{"village.scn", list, {}, sc.mapBytes};
    // The second argument is the number of runs by which the counts are divided.
    auto grid = lines(burnGrid(counts, 3));
    // Five header lines and one line for each row of pixels.
    ASSERT_EQ(grid.size(), 5u + 350u);
    EXPECT_EQ(std::vector<std::string>(grid.begin(), grid.begin() + 5),
              (std::vector<std::string>{"ncols 640", "nrows 350", "xllcorner 0", "yllcorner 0", "cellsize 1"}));
    int partly = 0;
    for (int y = 0; y < 350; ++y) {
        std::istringstream row(grid[static_cast<size_t>(5 + y)]);
        std::string cell;
        int x = 0;
        while (row >> cell) {
            // Must stop the test before x is used: a row with too many cells would otherwise read
            // counts from the next row, or past the end on the last one.
            ASSERT_LT(x, 640);
            const uint32_t c = counts[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
            // The cells carry about six decimals: a pixel burned in one run of three reads
            // 0.333333, which is within half of the last digit of 1 / 3.
            ASSERT_NEAR(std::stod(cell), c / 3.0, 5e-7) << x << "-" << y;
            // Counts the cells that burned in some runs but not in all. Without any, the grid
            // would hold nothing but 0 and 1 and a wrong divisor could go unnoticed at the zeros.
            partly += c == 1 || c == 2;
            ++x;
        }
        ASSERT_EQ(x, 640) << "row " << y;
    }
    EXPECT_GT(partly, 0);

    // The structures: each MAGENTA centre with the runs that lost it.
    auto table = csvRows(structureTable(counts, info));
    ASSERT_EQ(table.size(), 1u + structures.size());
    EXPECT_EQ(table[0], (std::vector<std::string>{"x", "y", "runs_lost", "loss_frequency"}));
    long lostInTable = 0;
    for (size_t i = 0; i < structures.size(); ++i) {
        const auto& row = table[1 + i];
        // Puts the pixel number together again from the x and y columns, which checks both the
        // position and the order of the rows.
        EXPECT_EQ(std::stoul(row[0]) + 640 * std::stoul(row[1]), structures[i]);
        lostInTable += std::stol(row[2]);
        EXPECT_NEAR(std::stod(row[3]), std::stol(row[2]) / 3.0, 5e-7);
    }
    // Every structure lost in any of the three runs must turn up in the table once for each run
    // that lost it.
    EXPECT_EQ(lostInTable, lostTotal);

    // The picture: the map below the heat colours, the legend below the map.
    std::vector<uint8_t> png = burnMap(counts, info);
    // This is libpng's simplified reading interface. The structure must be zeroed and given its
    // version before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // The output format is chosen after the header has been read and before the buffer is sized,
    // because PNG_IMAGE_SIZE depends on it: three bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 640u);
    ASSERT_GT(image.height, 350u);
    // Packs the three bytes of pixel p into 0xRRGGBB, so that c >> 16 below is the red part.
    auto colour = [&](size_t p) { return static_cast<uint32_t>(rgb[3 * p]) << 16 | rgb[3 * p + 1] << 8 | rgb[3 * p + 2]; };
    // The picture is as wide as the map, so its first 224000 pixels are the map and the legend's
    // pixels follow after them. The red part tells the three cases apart: below 0x70 for ground
    // that never burned, at least 0x9E for ground that did.
    for (size_t p = 0; p < PIXELS; ++p) {
        uint32_t c = colour(p);
        if (counts[p] == 3) {
            ASSERT_EQ(c, 0x9E0026u) << p;  // always: the darkest red
        } else if (counts[p] == 0) {
            ASSERT_LT(c >> 16, 0x70u) << p;  // never: the dimmed map
        } else {
            ASSERT_GE(c >> 16, 0x9Eu) << p;  // the heat colours are red above all
        }
    }
}

// The K-th of M slices, merged, give exactly the bytes of the whole run on
// one machine, whatever the number of threads, the number of slices (more
// slices than runs leaves some empty) and the order the parts are named in.
TEST(SimEnsemble, SlicesMergedGiveTheSameBytes) {
    const std::string dir = freshDir();
    writeText(dir + "sweep.scn", sweepScenario());
    const std::vector<std::string> names = {"summary.csv", "stats.csv", "bp.png", "bp.asc", "structures.csv"};
    // All five kinds of output at once, with a prefix that keeps the files of the different ways
    // of running apart.
    auto outputs = [&](const std::string& prefix) {
        return std::vector<std::string>{"--summary", prefix + names[0], "--stats", prefix + names[1], "--burn-map",
                                        prefix + names[2], "--burn-grid", prefix + names[3], "--structures", prefix + names[4]};
    };
    // Four combinations of three runs make 12 runs. This first result, with --jobs 3, is the
    // reference for everything that follows.
    std::vector<std::string> args = {dir + "sweep.scn", "--runs", "3", "--quiet", "--jobs", "3"};
    for (const std::string& a : outputs(dir + "one-")) args.push_back(a);
    ASSERT_EQ(simMainArgs(args), 0);
    args = {dir + "sweep.scn", "--runs", "3", "--quiet", "--jobs", "1"};
    for (const std::string& a : outputs(dir + "jobs1-")) args.push_back(a);
    ASSERT_EQ(simMainArgs(args), 0);
    for (const std::string& n : names) EXPECT_EQ(fileBytes(dir + "jobs1-" + n), fileBytes(dir + "one-" + n)) << n;

    // Twelve runs do not divide evenly by 5, so those slices differ in size, and with 15 at least
    // three slices have no run at all. An empty slice must still write a valid part, since the
    // merge wants every slice.
    for (int m : {5, 15}) {
        SCOPED_TRACE("M = " + std::to_string(m));
        std::vector<std::string> parts;
        for (int k = 1; k <= m; ++k) {
            parts.push_back(dir + "part-" + std::to_string(k) + "-of-" + std::to_string(m));
            ASSERT_EQ(simMainArgs({dir + "sweep.scn", "--runs", "3", "--shard", std::to_string(k) + "/" + std::to_string(m),
                                   "--part", parts.back(), "--quiet", "--jobs", "2"}),
                      0);
        }
        // Reversing and then swapping leaves neither a rising nor a falling order: for five parts
        // it is 3, 4, 5, 2, 1. A merge that merely handled a reversed list would not be enough.
        std::reverse(parts.begin(), parts.end());
        std::swap(parts[0], parts[2]);
        // The merge is not given the scenario. What the tables need comes from the parts, and the
        // map for the picture is found by the name they carry.
        std::vector<std::string> merge = {"merge"};
        merge.insert(merge.end(), parts.begin(), parts.end());
        merge.push_back("--quiet");
        for (const std::string& a : outputs(dir + "merged-")) merge.push_back(a);
        ASSERT_EQ(simMainArgs(merge), 0);
        for (const std::string& n : names) EXPECT_EQ(fileBytes(dir + "merged-" + n), fileBytes(dir + "one-" + n)) << n;
        // Each run lies in exactly one slice.
        std::multiset<long> runs;
        // The runs go into a multiset because a set would hide a run that two slices both contain.
        for (const std::string& p : parts) {
            Part part;
            std::string error;
            ASSERT_TRUE(readPart(p, part, error)) << error;
            for (const RunRecord& r : part.runs) runs.insert(r.run);
        }
        EXPECT_EQ(runs, (std::multiset<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }
}

namespace {

// A part of a small run list with the given header, its runs' made up.
std::string madePart(const PartHeader& h) {
    // The writer is used in a fixed order: begin with the header, then run for each record, then
    // finish with the counts. The pieces of text it returns, joined in that order, are the file.
    PartWriter w;
    std::string text = w.begin(h);
    BurnCounts counts = noBurns();
    // The slice decides how many runs it has and which. Slice 1 of 2 over six runs has runs 1, 3
    // and 5.
    for (long i = 0; i < h.shard.runsIn(h.info.list.total()); ++i) {
        RunRecord r;
        r.run = h.shard.nth(i);
        r.seed = h.info.list.seedOf(r.run);
        r.minutes = 10;
        r.acresBurned = 3;
        // Each run adds 1 at its own number and 2 at 1000 plus its number, together the 3 acres of
        // its record. A slice of three runs so has 9 acres and 9 counted pixels, and one extra
        // burn line is enough to break the rule that the counts may not exceed the acres.
        counts[static_cast<size_t>(r.run)] += 1;
        counts[static_cast<size_t>(1000 + r.run)] += 2;
        text += w.run(r);
    }
    return text + w.finish(counts);
}

PartHeader smallHeader(long k, long m) {
    // Three runs for each of two combinations, six in all. The axis must have exactly two values,
    // as a part whose vary lines do not make the number of combinations on the runs line is
    // refused.
    PartHeader h;
    h.program = BURNWATCH_VERSION;
    h.fingerprint = 0x0123456789abcdefull;
    h.info.scenarioName = "small.scn";
    h.info.list.perCombination = 3;
    h.info.list.combinations = 2;
    h.info.axes = {{"fire_speed", {"FAST", "SLOW"}}};
    h.mapChecksum = 0x0002000a0002000aull;
    // The space in the name checks that the rest of the line is taken as the name. No such file
    // exists, which the merge test uses for its case of a map that cannot be opened.
    h.mapName = "maps/small map.dat";
    h.shard = {k, m};
    return h;
}

}  // namespace

// Parts that are not the slices of one run list are refused with one line;
// nothing is written.
TEST(SimEnsemble, MergeRefusesPartsThatDoNotBelongTogether) {
    const std::string dir = freshDir();
    // Takes the header by value and returns the path, so that h can be set up afresh and changed
    // in one field for the next part.
    auto part = [&](const std::string& name, PartHeader h) {
        writeText(dir + name, madePart(h));
        return dir + name;
    };
    const std::string a1 = part("a1", smallHeader(1, 2)), a2 = part("a2", smallHeader(2, 2));
    PartHeader h = smallHeader(2, 2);
    // Flipping one bit is enough to make the scenario a different one, while its name stays the
    // same.
    h.fingerprint ^= 1;
    const std::string otherScenario = part("scenario2", h);
    h = smallHeader(2, 2);
    // The reverse of the case before: the same fingerprint under another name.
    h.info.scenarioName = "other.scn";
    const std::string otherName = part("name2", h);
    h = smallHeader(2, 2);
    h.info.list.firstSeed = 7;
    const std::string otherSeeds = part("seeds2", h);
    h = smallHeader(2, 2);
    h.info.list.perCombination = 4;
    const std::string otherRuns = part("runs2", h);
    h = smallHeader(2, 2);
    h.program = "0.9";
    const std::string otherProgram = part("program2", h);
    const std::string third = part("b2", smallHeader(2, 3));
    h = smallHeader(2, 2);
    h.build = "00000000deadbeef";
    const std::string otherBuild = part("build2", h);
    h = smallHeader(2, 2);
    // Changes the checksum's last digit from a to b, which the expected message shows. The name of
    // the map stays the same.
    h.mapChecksum ^= 1;
    const std::string otherMap = part("map2", h);

    // Each wrong part is paired with the good a1, so that only one difference can be the reason.
    // The messages name the later file first.
    struct Case {
        std::vector<std::string> parts;
        std::string message;
    } cases[] = {
        {{a1, otherScenario}, otherScenario + " and " + a1 + " come from different scenarios"},
        {{a1, otherName}, otherName + " and " + a1 + " come from different scenarios (other.scn"},
        {{a1, otherSeeds}, otherSeeds + " and " + a1 + " come from different runs or seeds (3 runs from seed 7, 3 runs from seed 1)"},
        {{a1, otherRuns}, otherRuns + " and " + a1 + " come from different runs or seeds (4 runs from seed 1"},
        {{a1, otherProgram}, otherProgram + " and " + a1 + " were written by different versions of burnwatch-sim (0.9, "},
        {{a1, third}, third + " and " + a1 + " are slices of different splits (2/3, 1/2)"},
        {{a1, otherBuild}, otherBuild + " and " + a1 + " were written by different builds of burnwatch-sim " BURNWATCH_VERSION
                                                         " (build 00000000deadbeef, build "},
        {{a1, otherMap}, otherMap + " and " + a1 + " come from the same scenario on different maps (maps/small map.dat "
                                                     "0002000a0002000b, maps/small map.dat 0002000a0002000a): the map differs"},
        {{a1, a2, "--expect-runs", "4"}, a1 + ": the slices were run with --runs 3, not the 4 of --expect-runs"},
        {{a1, a2, "--expect-slices", "3"}, a1 + ": a slice of 2, not of the 3 of --expect-slices"},
        {{a1, a2, "--expect-slices", "2", "--expect-runs", "3", "--burn-map", dir + "new.png"},
         "map file maps/small map.dat cannot be opened: there is no map file at maps/small map.dat, small map.dat"},
        {{a1, a1}, a1 + " and " + a1 + " are both slice 1/2"},
        {{a2}, "slice 1/2 is missing"},
        {{a1, a2, dir + "none"}, "cannot read " + dir + "none: No such file or directory"},
    };
    // A table that exists already, given as the output in every case. A refused merge must leave
    // it as it was and must not create the grid beside it.
    writeText(dir + "old.csv", "the old table\n");
    const auto before = treeOf(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"merge"};
        args.insert(args.end(), c.parts.begin(), c.parts.end());
        args.insert(args.end(), {"--summary", dir + "old.csv", "--burn-grid", dir + "new.asc"});
        // The command runs in a child process, so its exit code and its two output streams can be
        // looked at separately.
        Captured r = simCaptured(args);
        ASSERT_TRUE(r.outcome.exited) << r.outcome.describe();
        EXPECT_EQ(r.outcome.code, 1);
        EXPECT_NE(r.outcome.err.find(c.message), std::string::npos) << r.outcome.err;
        EXPECT_EQ(std::count(r.outcome.err.begin(), r.outcome.err.end(), '\n'), 1) << r.outcome.err;
        EXPECT_EQ(treeOf(dir), before);
    }
    // The two that belong together merge; an output may not replace a part.
    EXPECT_EQ(simMainArgs({"merge", a2, a1, "--summary", dir + "merged.csv", "--quiet"}), 0);
    // The header, the six runs of both slices and the three closing rows.
    EXPECT_EQ(csvRows(readText(dir + "merged.csv")).size(), 1u + 6u + 3u);
    // Here an input is also named as the output. Writing the table there would destroy a slice's
    // results.
    Captured r = simCaptured({"merge", a1, a2, "--summary", a2});
    EXPECT_EQ(r.outcome.code, 1);
    EXPECT_NE(r.outcome.err.find("cannot write " + a2 + ": it is a part file, which this merge reads"), std::string::npos)
        << r.outcome.err;
}

namespace {

// The part with its end line made anew, as if whoever changed it knew how.
std::string rehashed(const std::string& text) {
    // The hash covers everything before the last "end ". What followed it is dropped and replaced
    // with the new line. A text in which the damage has removed "end " is returned as it is, since
    // there is no place for a new hash.
    size_t end = text.rfind("end ");
    if (end == std::string::npos) return text;
    char line[32];
    std::snprintf(line, sizeof line, "end %016llx\n", static_cast<unsigned long long>(fnv1a(FNV_START, text.data(), end)));
    return text.substr(0, end) + line;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    // Without this check a case whose search text no longer occurs would test an undamaged part.
    // Only the first occurrence is replaced, so the search text has to be long enough to hit the
    // intended line.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// A part file is checked line by line and as a whole: whatever is wrong
// with it, it is refused with one line naming the file and the fault.
TEST(SimParts, DamagedPartsAreRefusedWithOneLine) {
    const std::string good = madePart(smallHeader(1, 2));
    Part part;
    std::string error;
    ASSERT_TRUE(parsePart("p", good, part, error)) << error;
    EXPECT_EQ(part.runs.size(), 3u);  // runs 1, 3, 5 of 6
    EXPECT_EQ(part.runs[1].run, 3);
    // Run 5 added 2 at pixel 1005.
    EXPECT_EQ(part.counts[1005], 2u);

    // A damaged text without a new hash stops at the hash check or at a check made before it. To
    // reach the rule for a certain line, the case has to go through rehashed. A run line reads run
    // number, seed, minutes, fire out, acres, structures.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "p: not a burnwatch-sim part file"},
        {"burnwatch-sim part\n" + good.substr(good.find('\n') + 1), "p: not a burnwatch-sim part file"},
        {"burnwatch-sim part 1\n" + good.substr(good.find('\n') + 1),
         "p: a part file of another format (burnwatch-sim part 1); this burnwatch-sim reads \"burnwatch-sim part 2\": run the slice again"},
        {good.substr(0, good.size() - 1), "the last line has no newline"},
        {good.substr(0, good.find("run 3")), "the file ends before its end line"},
        {good + "x\n", "p: there is more after the end line"},
        {replaced(good, "run 3 3 10", "run 3 3 11"), "the file's hash does not match its end line"},
        {rehashed(replaced(good, "run 3 3 10", "run 3 3  10")), "line 9: two spaces in a row"},
        {rehashed(replaced(good, "run 3 3 10", "run 4 3 10")), "line 9: run 4 where the slice's run 3 belongs"},
        {rehashed(replaced(good, "run 3 3 10", "run 3 2 10")), "line 9: run 3 has seed 2, not 3"},
        {rehashed(replaced(good, "run 3 3 10 0", "run 3 3 10 2")), "line 9: fire out 2 is out of range 0..1"},
        {rehashed(replaced(good, "run 3 3 10 0 3", "run 3 3 10 0 03")), "line 9: the acres burned \"03\" is not a number"},
        {rehashed(replaced(good, "run 5 2 10 0 3 0\n", "")), "line 10: the slice has 3 runs, here only 2"},
        {rehashed(replaced(good, "burn 1 1\n", "run 7 1 10 0 3 0\nburn 1 1\n")), "line 11: more runs than the slice has (3)"},
        {rehashed(replaced(good, "burn 1 1\nburn 3 1\n", "burn 3 1\nburn 1 1\n")), "line 12: pixel 1 is out of order"},
        {rehashed(replaced(good, "burn 1 1", "burn 1 4")), "line 11: the count 4 is out of range 1..3"},
        {rehashed(replaced(good, "burn 1 1", "burn 224000 1")), "line 11: the pixel 224000 is out of range 0..223999"},
        {rehashed(replaced(good, "burn 1003 2", "burn 1003 2\nburn 1004 3")), "p: the burn counts add up to 12 pixels, more than the 9 acres"},
        {rehashed(replaced(good, "shard 1 2", "shard 3 2")), "line 6: the slice 3 is out of range 1..2"},
        {rehashed(replaced(good, "runs 3 1 2", "runs 3 1 3")), "line 6: the vary lines make fewer combinations than the runs line says"},
        {rehashed(replaced(good, "runs 3 1 2", "runs 3 1 1")), "line 5: the vary lines make more combinations than the runs line says"},
        {rehashed(replaced(good, "runs 3 1 2", "runs 1000 1 2000")), "line 4: more than 1000000 runs"},
        {rehashed(replaced(good, "vary fire_speed FAST SLOW", "vary fire_speed FAST QUICK")), "line 5: vary fire_speed: \"QUICK\" is not one of"},
        {rehashed(replaced(good, "vary fire_speed FAST SLOW", "vary fire_speed fast SLOW")), "line 5: the vary line is not as the runner writes it"},
        {rehashed(replaced(good, "scenario 0123456789abcdef", "scenario 0123456789abcdeg")), "line 3: the scenario's fingerprint \"0123456789abcdeg\" is not 16 hex digits"},
        {rehashed(replaced(good, "small.scn", "small\tscn")), "line 3: the scenario's name is not one line"},
        {rehashed(replaced(good, "map 0002000a0002000a ", "map 0002000a0002000 ")), "line 7: expected a \"map\" line"},
        {rehashed(replaced(good, "map 0002000a0002000a ", "map 0002000a0002000x ")), "line 7: the map's checksum \"0002000a0002000x\" is not 16 hex"},
        {rehashed(replaced(good, "maps/small map.dat", "maps/small\x1bmap.dat")), "line 7: the map's name is not one line"},
        {rehashed(replaced(good, "program " BURNWATCH_VERSION " ", "program ")), "line 2: a \"program\" line has 3 words"},
        {rehashed(replaced(good, std::string(" ") + BUILD_IDENTITY + "\n", " 0123456789abcdeF\n")), "line 2: the build \"0123456789abcdeF\" is not 16 hex digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Part p;
        std::string e;
        EXPECT_FALSE(parsePart("p", c.text, p, e));
        // The message may stand anywhere in the error, but the two checks after this one hold the
        // whole to a start with the file's name and to a single line.
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
        EXPECT_EQ(e.rfind("p: ", 0), 0u) << e;
        EXPECT_EQ(e.find('\n'), std::string::npos) << e;
    }

    // Random damage, with the end line made anew so that the checks behind
    // the hash are reached: each damaged part is read with all its rules
    // kept, or refused with one line.
    std::mt19937 random(7);
    // The generator has a fixed seed and its numbers are reduced with a plain remainder, so the
    // same 3000 damaged texts come up on every run and a failing one can be found again.
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(random() % 3);
        // Earlier edits may have removed everything, and a remainder by a size of 0 is undefined.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = random() % text.size();
            switch (random() % 3) {
                // Replaces one character. The letters come from those a part file itself uses,
                // digits above all, so that many damaged lines still look right at first and reach
                // the later checks.
                case 0: text[at] = static_cast<char>("0123456789 \nabf-"[random() % 16]); break;
                case 1: text.erase(at, 1 + random() % 8); break;
                default: text.insert(at, 1, static_cast<char>("0123456789 \n"[random() % 12])); break;
            }
        }
        // About one text in four keeps its old hash, so the hash check itself is exercised too.
        if (random() % 4 != 0) text = rehashed(text);
        Part p;
        std::string e;
        if (!parsePart("p", text, p, e)) {
            ASSERT_EQ(e.rfind("p: ", 0), 0u) << e;
            ASSERT_EQ(e.find('\n'), std::string::npos) << e;
            ++refused;
            continue;
        }
        // The damage happened to leave a part that is accepted. It must then satisfy everything
        // the merge relies on, which the checks below go through.
        const PartHeader& h = p.header;
        ASSERT_EQ(static_cast<long>(p.runs.size()), h.shard.runsIn(h.info.list.total()));
        uint64_t acres = 0, counted = 0;
        for (size_t k = 0; k < p.runs.size(); ++k) {
            // The runs must be the slice's own, in order and without gaps, with the seeds that the
            // run list gives them.
            ASSERT_EQ(p.runs[k].run, h.shard.nth(static_cast<long>(k)));
            ASSERT_EQ(p.runs[k].seed, h.info.list.seedOf(p.runs[k].run));
            acres += static_cast<uint64_t>(p.runs[k].acresBurned);
        }
        for (uint32_t c : p.counts) {
            // A pixel burns at most once in a run, so its count cannot exceed the number of runs
            // in the slice.
            ASSERT_LE(c, p.runs.size());
            counted += c;
        }
        ASSERT_LE(counted, acres);
    }
    // Guards the test itself: if most of the damage were accepted, the edits would hardly be
    // reaching the rules.
    EXPECT_GT(refused, 2000);
}

// Part files are read only as regular files and within their cap.
TEST(SimParts, OnlyRegularFilesAreRead) {
    const std::string dir = freshDir();
    // Opening a pipe for reading normally waits until somebody writes to it, so the kind of file
    // has to be found out without getting stuck there. /dev/zero in turn never ends.
    ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
    // A complete and valid list of one slice, so that the second file is the sole reason for the
    // refusal.
    writeText(dir + "a1", madePart(smallHeader(1, 1)));
    for (const std::string& p : {dir + "pipe", std::string("/dev/zero")})
        for (const std::string& second : {dir + "a1"}) {
            Captured r = simCaptured({"merge", second, p, "--summary", dir + "s.csv"});
            ASSERT_TRUE(r.outcome.exited) << r.outcome.describe();
            EXPECT_EQ(r.outcome.code, 1);
            // The kind of file is named between these two pieces of text, and it differs between
            // the pipe and the device.
            EXPECT_NE(r.outcome.err.find("cannot read " + p + ": it is a"), std::string::npos) << r.outcome.err;
            EXPECT_NE(r.outcome.err.find(", not a regular file"), std::string::npos) << r.outcome.err;
        }
    EXPECT_FALSE(std::filesystem::exists(dir + "s.csv"));
}

// ---------------------------------------------------------------------------
// The work handed out.

// Each thread takes the next piece as soon as it is free: a piece that waits
// for every other piece to finish first cannot hold the others back. The
// results still come in order.
TEST(SimBatch, NoThreadWaitsWhilePiecesRemain) {
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0;
    bool waitedInVain = false;
    std::vector<long> order;
    bool all = runInOrder<long>(
        40, 3,
        [&](long index, int) {
            std::unique_lock<std::mutex> lock(mutex);
            if (index == 0) {
                // Piece 0 waits until the other 39 are done. The wait releases the mutex, so the
                // others can count themselves meanwhile. If the threads worked in rounds, the
                // other pieces would be held back by piece 0 and the wait would end after five
                // seconds with the predicate still false.
                waitedInVain = !changed.wait_for(lock, std::chrono::seconds(5), [&] { return finished == 39; });
            } else {
                ++finished;
                changed.notify_all();
            }
            return index * 10;
        },
        [&](long index, long result) {
            // No lock is taken here, which relies on the results being handed over one at a time.
            // Returning false at index 30 stops the handing over, after that result has been
            // taken.
            order.push_back(result);
            return index < 30;
        });
    EXPECT_FALSE(waitedInVain);
    // The answer is false because the receiver stopped early. Results 0 to 30 arrived, which makes
    // 31.
    EXPECT_FALSE(all);
    ASSERT_EQ(order.size(), 31u);
    for (long i = 0; i < 31; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i * 10);
}

// The runs draw the map read with the scenario: a map file changed while a
// batch runs changes nothing.
TEST(SimEnsemble, RunsUseTheMapReadWithTheScenario) {
    // The test works on its own copy of the map, as it overwrites the file between the two runs.
    const std::string dir = freshDir();
    std::filesystem::copy_file(SHIPPED_MAP, dir + "map.dat");
    Scenario sc = parse("map " + dir + "map.dat\nfires random 2\nstop minutes 20\n");
    RunResult before = runScenario(sc, 3, RunSettings{});
    writeText(dir + "map.dat", std::string(37120, '\x01'));
    // The scenario object and the seed are the same as before. Any difference in the table or the
    // picture could come only from the map having been read again.
    RunResult after = runScenario(sc, 3, RunSettings{});
    ASSERT_TRUE(before.ok && after.ok) << after.error;
    EXPECT_EQ(after.csv, before.csv);
    EXPECT_EQ(after.png, before.png);
}

// ---------------------------------------------------------------------------
// The GIF.

namespace {

// Every frame of a GIF as a viewer shows it: each image laid over the last.
std::vector<std::vector<uint8_t>> gifFrames(const std::string& path, int& width, int& height, std::vector<int>& delays) {
    std::vector<std::vector<uint8_t>> frames;
    int code = 0;
    // On failure the result is an empty list, which the callers notice by the number of frames.
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) return frames;
    if (DGifSlurp(gif) == GIF_OK) {
        width = gif->SWidth;
        height = gif->SHeight;
        // Starts with 255, which is not one of the 16 colours of the palette. A pixel that no
        // image covers so differs from any picture of the game.
        std::vector<uint8_t> canvas(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
        for (int i = 0; i < gif->ImageCount; ++i) {
            // An image need not cover the whole screen: it may be a smaller rectangle at Left and
            // Top. Pixels outside it keep the value of the frame before, which is why the canvas
            // lives outside the loop and a copy of it is stored for each frame.
            const SavedImage& im = gif->SavedImages[i];
            const GifImageDesc& d = im.ImageDesc;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x)
                    canvas[static_cast<size_t>(d.Top + y) * static_cast<size_t>(width) + static_cast<size_t>(d.Left + x)] =
                        im.RasterBits[static_cast<size_t>(y) * static_cast<size_t>(d.Width) + static_cast<size_t>(x)];
            frames.push_back(canvas);
            GraphicsControlBlock control{};
            // The delay is kept in the graphics control block that belongs to the image. control
            // starts zeroed, so an image without such a block counts as delay 0.
            DGifSavedExtensionToGCB(gif, i, &control);
            delays.push_back(control.DelayTime);
        }
        // The palette is the game's own, index for index.
        for (int c = 0; c < 16 && gif->SColorMap != nullptr; ++c) {
            const GifColorType& g = gif->SColorMap->Colors[c];
            // A wrong colour empties the list of frames, so the caller's check of their number
            // fails. The comparison of the pictures works on colour numbers and would not see it.
            if ((static_cast<uint32_t>(g.Red) << 16 | g.Green << 8 | g.Blue) != EGA_PALETTE[c]) frames.clear();
        }
    }
    DGifCloseFile(gif, &code);
    return frames;
}

}  // namespace

TEST(SimGif, DecodesToTheFramesOfTheTimelapse) {
    const std::string dir = freshDir();
    // A crew sets out and an air unit flies: the screen changes between frames.
    writeText(dir + "run.scn", mapLine() + "fire 300 160\nwind manual W 30\nat 1 crew 3 fireline 240 114\n"
                                           "at 2 air 1 run 320 140 360 140\nstop minutes 45\n");
    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        const std::string frames = dir + "frames" + std::to_string(scale);
        // The PNG frames and the GIF come from the same run with the same interval, so frame k of
        // one must be the picture of frame k of the other.
        ASSERT_EQ(simMainArgs({dir + "run.scn", "--timelapse", "5", frames, "--gif", dir + "run.gif", "--gif-every", "5",
                               "--gif-scale", std::to_string(scale), "--quiet"}),
                  0);
        int width = 0, height = 0;
        std::vector<int> delays;
        auto gif = gifFrames(dir + "run.gif", width, height, delays);
        ASSERT_EQ(width, 640 * scale);
        ASSERT_EQ(height, 350 * scale);
        ASSERT_EQ(gif.size(), 10u);  // minutes 0, 5, ..., 45
        std::set<std::string> distinct;
        for (int k = 0; k < 10; ++k) {
            // The files are named by the minute, not by the frame's place: frame 3 is
            // frame-00015.png.
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.png", 5 * k);
            Picture png = pngFile(frames + name);
            ASSERT_EQ(png.width, 640);
            int differ = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    differ += gif[static_cast<size_t>(k)][static_cast<size_t>(y * width + x)] != png.at(x / scale, y / scale);
            EXPECT_EQ(differ, 0) << name;
            distinct.insert(std::string(png.px.begin(), png.px.end()));
        }
        // All ten pictures differ, so a GIF with a frame repeated or shifted by one could not pass
        // the comparison above.
        EXPECT_EQ(distinct.size(), 10u);
        EXPECT_EQ(delays.front(), GIF_FRAME_CENTISECONDS);
        // The last frame has a delay constant of its own, so it is checked apart from the first.
        EXPECT_EQ(delays.back(), GIF_LAST_CENTISECONDS);
    }
    // Without --gif-every a frame comes every ten minutes.
    ASSERT_EQ(simMainArgs({dir + "run.scn", "--gif", dir + "ten.gif", "--quiet"}), 0);
    int width = 0, height = 0;
    std::vector<int> delays;
    // Minutes 0, 10, 20, 30 and 40. The end at minute 45 does not fall on the interval and adds no
    // frame.
    EXPECT_EQ(gifFrames(dir + "ten.gif", width, height, delays).size(), 5u);
}

// ---------------------------------------------------------------------------
// The command line's conventions.

TEST(SimCommandLine, HelpVersionAndWrongUsage) {
    Captured help = simCaptured({"--help"});
    EXPECT_EQ(help.outcome.code, 0);
    EXPECT_EQ(help.outcome.err, "");
    EXPECT_EQ(help.out.rfind("usage: burnwatch-sim SCENARIO", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("merge PART|FOLDER..."), std::string::npos);
    Captured version = simCaptured({"--version"});
    EXPECT_EQ(version.outcome.code, 0);
    EXPECT_EQ(version.out, std::string("burnwatch-sim ") + BURNWATCH_VERSION + "\n");

    const std::string dir = freshDir();
    writeText(dir + "run.scn", mapLine() + "fires random 1\nstop minutes 5\n");
    writeText(dir + "sweep.scn", sweepScenario());
    // Eleven speeds, so that the largest number of runs allowed for one combination still passes
    // the limit on the whole: 11 * 100000 = 1100000.
    writeText(dir + "sweep11.scn", mapLine() + "fire 300 160\nwind manual N 5\nvary wind_speed 1 2 3 4 5 6 7 8 9 10 11\n");
    const std::string scn = dir + "run.scn";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no scenario file"},
        {{scn, "--frobnicate"}, "unknown option --frobnicate"},
        {{scn, "--csv"}, "--csv needs a file name"},
        {{scn, scn}, "one scenario file only"},
        {{scn, "--runs", "0", "--summary", dir + "s"}, "--runs: a whole number 1..100000"},
        {{scn, "--runs", "2"}, "--runs needs an output"},
        {{scn, "--summary", dir + "s"}, "go with --runs N"},
        {{scn, "--runs", "2", "--csv", dir + "c"}, "--csv, --png, --timelapse and --gif go with a single run"},
        {{scn, "--runs", "2", "--shard", "0/3", "--part", dir + "p"}, "--shard 0/3: expected K/M"},
        {{scn, "--runs", "2", "--shard", "4/3", "--part", dir + "p"}, "--shard 4/3: expected K/M"},
        {{scn, "--runs", "2", "--shard", "3", "--part", dir + "p"}, "--shard 3: expected K/M"},
        {{scn, "--runs", "2", "--shard", "1/3"}, "--shard K/M needs --part FILE"},
        {{scn, "--runs", "2", "--part", dir + "p", "--summary", dir + "s"}, "--part goes alone"},
        {{scn, "--runs", "2", "--summary", "-", "--stats", "-"}, "only one table may go to standard output"},
        {{scn, "--runs", "2", "--burn-map", "-"}, "only a table goes to standard output"},
        {{scn, "--gif-every", "5"}, "--gif-every and --gif-scale go with --gif FILE"},
        {{scn, "--gif", dir + "g", "--gif-scale", "5"}, "--gif-scale: S must be 1..4"},
        {{dir + "sweep.scn", "--csv", dir + "c"}, "sweep.scn varies wind_speed (line 4): run its combinations with --runs N"},
        {{dir + "sweep11.scn", "--runs", "100000", "--summary", dir + "s"}, "--runs 100000 of 11 combinations makes 1100000 runs, more than 1000000"},
        {{"merge", "--summary", dir + "s"}, "merge needs one or more part files"},
        {{"merge", dir + "p"}, "merge needs an output"},
        {{"merge", dir + "p", "--summary"}, "--summary needs a file name"},
        {{"merge", dir + "p", "--summary", "-", "--structures", "-"}, "only one table may go to standard output"},
        {{"merge", dir + "p", "--burn-map", "-"}, "only a table goes to standard output"},
        // An empty name is no output at all, not an output left out.
        {{scn, "--csv", ""}, "--csv needs a file name, not an empty one"},
        {{scn, "--png", ""}, "--png needs a file name, not an empty one"},
        {{scn, "--timelapse", "1", ""}, "--timelapse needs a folder, not an empty one"},
        {{scn, "--runs", "2", "--summary", ""}, "--summary needs a file name, not an empty one"},
        {{scn, "--runs", "2", "--part", ""}, "--part needs a file name, not an empty one"},
        {{"merge", dir + "p", "--summary", ""}, "--summary needs a file name, not an empty one"},
        {{"merge", "", "--summary", dir + "s"}, "merge: an empty part file name"},
        {{""}, "an empty scenario file name"},
        // More threads than any machine's cores only cost memory.
        {{scn, "--runs", "2", "--summary", dir + "s", "--jobs", "257"}, "--jobs: a whole number 1..256"},
        {{"merge", dir + "p", "--summary", dir + "s", "--expect-slices", "0"}, "--expect-slices needs a whole number 1..1000000"},
        {{"merge", dir + "p", "--summary", dir + "s", "--expect-runs", "x"}, "--expect-runs needs a whole number 1..1000000"},
        // Control characters of the command line are shown, not sent to the terminal.
        {{scn, "--fr\x1b]0;title\x07"}, "unknown option --fr\\x1b]0;title\\x07 ("},
    };
    // Wrong usage must be noticed before anything is written, so the folder has to look the same
    // after all the cases.
    const auto before = treeOf(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Captured r = simCaptured(c.args);
        ASSERT_TRUE(r.outcome.exited) << r.outcome.describe();
        // Code 2 stands for wrong usage, while a run or merge that fails ends with 1. The part dir
        // + "p" does not exist, yet its cases expect 2, so the arguments are checked before any
        // part is read.
        EXPECT_EQ(r.outcome.code, 2);
        EXPECT_EQ(r.outcome.err.rfind("burnwatch-sim: ", 0), 0u) << r.outcome.err;
        EXPECT_NE(r.outcome.err.find(c.message), std::string::npos) << r.outcome.err;
        // Exactly one newline, so the whole complaint is a single line, also where the argument
        // held control characters.
        EXPECT_EQ(std::count(r.outcome.err.begin(), r.outcome.err.end(), '\n'), 1) << r.outcome.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(treeOf(dir), before);
}

// "-" sends a table to standard output, once the run has succeeded, and
// nothing after a failure.
TEST(SimCommandLine, TablesToStandardOutput) {
    const std::string dir = freshDir();
    writeText(dir + "run.scn", mapLine() + "fires random 1\nstop minutes 12\n");
    // The same table written to a file first, as the reference for what must appear on standard
    // output byte for byte.
    ASSERT_EQ(simMainArgs({dir + "run.scn", "--csv", dir + "run.csv", "--quiet"}), 0);
    Captured csv = simCaptured({dir + "run.scn", "--csv", "-", "--png", dir + "end.png", "--quiet"});
    EXPECT_EQ(csv.outcome.code, 0) << csv.outcome.err;
    EXPECT_EQ(csv.out, readText(dir + "run.csv"));
    EXPECT_TRUE(std::filesystem::exists(dir + "end.png"));

    ASSERT_EQ(simMainArgs({dir + "run.scn", "--runs", "3", "--stats", dir + "stats.csv", "--quiet"}), 0);
    Captured stats = simCaptured({dir + "run.scn", "--runs", "3", "--stats", "-", "--quiet"});
    EXPECT_EQ(stats.outcome.code, 0) << stats.outcome.err;
    EXPECT_EQ(stats.out, readText(dir + "stats.csv"));

    writeText(dir + "bad.scn", mapLine() + "fire 330 190\nstop minutes 5\n");
    // Whoever reads the table through a pipe gets nothing at all from a failed run, so half a
    // table cannot be taken for a whole one.
    Captured bad = simCaptured({dir + "bad.scn", "--csv", "-", "--quiet"});
    EXPECT_EQ(bad.outcome.code, 1);
    EXPECT_EQ(bad.out, "");
}

// The scenario's time of day is the machine's clock when the game starts:
// under wind auto it picks, with the seed, the start wind; the status line's
// clock counts from GO whatever it is.
TEST(SimRun, TimeOfDaySetsTheStartWindNotTheStatusClock) {
    std::set<std::string> winds;
    // The seed and everything else stay the same over the three runs, so a difference in the wind
    // can come only from the time of day.
    for (const char* time : {"06:00", "12:30", "18:45"}) {
        SCOPED_TRACE(time);
        RunResult r = run(mapLine() + "fire 300 160\ntime " + time + "\nstop minutes 2\n", 1);
        auto rows = csvRows(r.csv);
        ASSERT_EQ(rows.size(), 3u);
        // Columns 1 and 2 are the day and the clock of the first minute. Columns 6 and 7, used
        // below, are the wind.
        EXPECT_EQ(rows[1][1] + " " + rows[1][2], "1 00:01");
        winds.insert(rows[1][6] + " " + rows[1][7]);
    }
    // Three different times have to give three different winds, not merely a wind that changes
    // somewhere.
    EXPECT_EQ(winds.size(), 3u);
}

// A warning names the minute its order was given for, also when the orders
// before it took the game past that minute (sixty orders of one minute take
// some of the next ones: each is a click held for a moment).
TEST(SimRun, WarningsNameTheMinuteOfTheirOrder) {
    std::string text = mapLine() + "fire 520 250\nstop minutes 20\n";
    for (int i = 0; i < 60; ++i) text += "at 5 crew 1 stop\n";  // crew 1 is not moving
    RunResult r = run(text, 1);
    ASSERT_EQ(r.warnings.size(), 60u);
    for (size_t i = 0; i < r.warnings.size(); ++i)
        EXPECT_EQ(r.warnings[i].rfind("line " + std::to_string(4 + i) + " (minute 5, \"at 5 crew 1 stop\"): not taken: crew 1 is not moving", 0), 0u)
            << r.warnings[i];
}

// A part carries the map's checksum and name, never the map file's bytes: a
// map line may name any readable file (the runner takes what is missing as
// water), and a part goes to other machines.
TEST(SimParts, APartCarriesTheMapsChecksumNotItsBytes) {
    const std::string dir = freshDir();
    const std::string secret = "a line of a file that is nobody else's business";
    writeText(dir + "secret.txt", secret + "\n");
    // The map line names a plain text file and the run still succeeds, so the contents of such a
    // file do reach the runner.
    writeText(dir + "run.scn", "map secret.txt\nfires random 1\nstop minutes 5\n");
    ASSERT_EQ(simMainArgs({dir + "run.scn", "--runs", "2", "--part", dir + "p.part", "--quiet"}), 0);
    const std::string part = readText(dir + "p.part");
    std::string hex;
    // The bytes are looked for in two forms, as they are and as hexadecimal digits. The cast keeps
    // a character above 127 from being widened to a negative number, which would print more than
    // two digits.
    for (char c : secret.substr(0, 8)) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
        hex += two;
    }
    EXPECT_EQ(part.find(secret.substr(0, 8)), std::string::npos) << part.substr(0, 400);
    EXPECT_EQ(part.find(hex), std::string::npos) << part.substr(0, 400);
    char line[80];
    std::vector<uint8_t> bytes(secret.begin(), secret.end());
    // The file was written with a newline after the text, and the checksum covers the file's
    // bytes, so the newline has to be included here.
    bytes.push_back('\n');
    // A long folder name is cut to fit the buffer. What is left still begins with the checksum and
    // the start of the path, so the search below works on it as a prefix.
    std::snprintf(line, sizeof line, "\nmap %016llx %s\n", static_cast<unsigned long long>(mapChecksum(bytes)),
                  (dir + "secret.txt").c_str());
    EXPECT_NE(part.find(line), std::string::npos) << part.substr(0, 400);
}

// Merge takes folders of parts and lists of them, whatever their order, and
// the map for the pictures where the runner found it; another map, even
// under the same name, is refused.
TEST(SimEnsemble, MergeTakesFoldersListsAndFindsTheMap) {
    const std::string dir = freshDir();
    ASSERT_EQ(::mkdir((dir + "parts").c_str(), 0755), 0);
    std::string map = fileBytes(SHIPPED_MAP);
    writeText(dir + "fmap.dat", map);
    writeText(dir + "run.scn", "map fmap.dat\nfires random 1\nstop minutes 20\n");
    // The whole run on one machine gives the bytes that the merges below are measured against.
    ASSERT_EQ(simMainArgs({dir + "run.scn", "--runs", "5", "--quiet", "--summary", dir + "one.csv", "--burn-map", dir + "one.png",
                           "--structures", dir + "one-s.csv"}),
              0);
    std::string list;
    for (int k = 1; k <= 3; ++k) {
        const std::string p = dir + "parts/part-" + std::to_string(k) + ".part";
        ASSERT_EQ(simMainArgs({dir + "run.scn", "--runs", "5", "--shard", std::to_string(k) + "/3", "--part", p, "--quiet"}), 0);
        // Each part is put in front of the ones before it, so the list file names them as 3, 2, 1.
        list = p + "\n" + list;
    }
    // Two things in the folder that are not parts: a hidden temporary file, and below it a folder
    // whose name ends like a part's. Taking either as a part would make the merge fail.
    writeText(dir + "parts/.part-9.part.Ab12Cd", "a runner's temporary file\n");
    ASSERT_EQ(::mkdir((dir + "parts/folder.part").c_str(), 0755), 0);
    writeText(dir + "list", list);
    for (const std::vector<std::string>& from : {std::vector<std::string>{dir + "parts"},
                                                std::vector<std::string>{"--parts-from", dir + "list"}}) {
        SCOPED_TRACE(from[0]);
        std::vector<std::string> args = {"merge", "--quiet", "--summary", dir + "m.csv", "--burn-map", dir + "m.png",
                                         "--structures", dir + "m-s.csv", "--expect-runs", "5", "--expect-slices", "3"};
        // The names of the parts go after the options, so this also checks that the order of the
        // arguments is free.
        args.insert(args.end(), from.begin(), from.end());
        Captured r = simCaptured(args);
        ASSERT_EQ(r.outcome.code, 0) << r.outcome.err;
        EXPECT_EQ(fileBytes(dir + "m.csv"), fileBytes(dir + "one.csv"));
        EXPECT_EQ(fileBytes(dir + "m.png"), fileBytes(dir + "one.png"));
        EXPECT_EQ(fileBytes(dir + "m-s.csv"), fileBytes(dir + "one-s.csv"));
    }
    // The parts name the map as the runner found it: dir/fmap.dat. Another
    // map there is refused; --map gives the right one.
    map[100] ^= 0x11;
    // The changed map has the same name and the same length, so only a check of its contents can
    // tell that it is another one.
    writeText(dir + "fmap.dat", map);
    Captured r = simCaptured({"merge", dir + "parts", "--burn-map", dir + "x.png"});
    EXPECT_EQ(r.outcome.code, 1);
    EXPECT_NE(r.outcome.err.find("burnwatch-sim: the map differs: " + dir + "fmap.dat is not the map the slices were run on"),
              std::string::npos)
        << r.outcome.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "x.png"));
    // With --map the wrong file under the recorded name no longer matters, and the picture comes
    // out the same as that of the whole run.
    EXPECT_EQ(simMainArgs({"merge", dir + "parts", "--burn-map", dir + "x.png", "--map", SHIPPED_MAP, "--quiet"}), 0);
    EXPECT_EQ(fileBytes(dir + "x.png"), fileBytes(dir + "one.png"));
    // The tables do not draw the map and need none.
    ASSERT_EQ(::unlink((dir + "fmap.dat").c_str()), 0);
    // The map file is gone by now. The summary is made from the run records alone and must still
    // be complete.
    EXPECT_EQ(simMainArgs({"merge", dir + "parts", "--summary", dir + "m2.csv", "--quiet"}), 0);
    EXPECT_EQ(fileBytes(dir + "m2.csv"), fileBytes(dir + "one.csv"));
}

// A scenario's map is found where the game finds its map: beside the
// scenario, then in the working folder, so that an example copied anywhere
// runs from a folder that holds the map.
TEST(SimScenario, TheMapIsFoundBesideTheScenarioThenInTheWorkingFolder) {
    const std::string dir = freshDir();
    ASSERT_EQ(::mkdir((dir + "work").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir + "work/copied").c_str(), 0755), 0);
    // At first the map is only in the working folder. Beside the scenario the line would lead to
    // work/data/fmap.dat, which does not exist yet, so the file must be found by its bare name in
    // work.
    writeText(dir + "work/fmap.dat", fileBytes(SHIPPED_MAP));
    writeText(dir + "work/copied/bp.scn", "map ../data/fmap.dat\nfires random 1\nstop minutes 5\n");
    bw::tooltest::ChildLimits inWork;
    // The child's relative paths start here, for the scenario and for the picture it writes.
    inWork.workingDir = dir + "work";
    Captured r = simCaptured({"copied/bp.scn", "--png", "end.png", "--quiet"}, inWork);
    EXPECT_EQ(r.outcome.code, 0) << r.outcome.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "work/end.png"));
    // Beside the scenario comes first.
    std::string other = fileBytes(SHIPPED_MAP);
    // One changed bit is enough to tell from the bytes which of the two maps was read.
    other[0] ^= 1;
    ASSERT_EQ(::mkdir((dir + "work/data").c_str(), 0755), 0);
    writeText(dir + "work/data/fmap.dat", other);
    Scenario sc;
    std::string error;
    // The second argument is the folder the scenario is taken to lie in; relative map names are
    // looked up from there first.
    ASSERT_TRUE(parseScenario("map ../data/fmap.dat\nfires random 1\n", dir + "work/copied", sc, error)) << error;
    // The path comes back tidied: "copied/.." has been folded away.
    EXPECT_EQ(sc.mapPath, dir + "work/data/fmap.dat");
    EXPECT_EQ(sc.mapBytes[0], static_cast<uint8_t>(other[0]));
}
