// The map file reader and the drawing of its cells, bad map files, and the
// shipped fmap.dat: what it offers the crews, the aircraft and the fire.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "map/terrain.h"
#include "named_rows.h"
#include "screen_checks.h"
#include "test_support.h"

using namespace bw;
using bw::test::TestGame;
using bw::test::countColour;
using bw::test::writeMapFile;

namespace {

// The process id keeps test processes running side by side out of each other's files. Within one
// process the tests run in turn, so the cases of one suite can share a name such as "cells.dat".
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "bw_map_" + std::to_string(::getpid()) + "_" + name;
}

using bw::test::readBytes;
using bw::test::writeBytes;

// Word index of the cell whose top-left corner is (x0, y0).
size_t cellIndex(int x0, int y0) {
    // Integer division drops the position inside a cell. With cells 4 pixels wide and 3 high, (40,
    // 30) is column 10 of row 10, so the index is 10 * MAP_COLUMNS + 10.
    return static_cast<size_t>(y0 / MAP_CELL_HEIGHT) * MAP_COLUMNS + static_cast<size_t>(x0 / MAP_CELL_WIDTH);
}

struct Expect {
    int x, y;
    uint8_t colour;
};

// One drawing case. The pixels to check may lie outside the cell under test, because edge lines
// and roads reach into its neighbours; `ground` gives the earlier neighbours a known colour.
struct CellCase {
    const char* name;
    int x0, y0;                  // the cell under test
    std::vector<uint16_t> cells;  // words from that cell on, to its right
    uint16_t ground;              // every cell before it
    std::vector<Expect> pixels;
};

}  // namespace

// Each case writes a small map: `ground` in every cell before the one under
// test, then the listed words; the file ends there, so the rest is water.
namespace {
// The low four bits of a word are the cell's code. Above them 0x80, 0x40, 0x20 and 0x10 are the
// top, right, bottom and left edges, and the high byte holds the roads, for instance 0x80 north,
// 0x40 east, 0x04 south-east and 0x01 north-west. So 0x800E is a structure (code 14) with a north
// road. The rows also pin the drawing order: the east road's pixel at (104, 31) survives only if
// the next cell's fill does not come after it.
const std::vector<CellCase> CELL_ROWS = {
    {"structure", 0, 0, {0x000E}, 0,
     {{0, 0, GREEN}, {3, 0, GREEN}, {0, 2, GREEN}, {1, 1, BROWN}, {3, 1, BROWN}, {1, 2, BROWN},
      {3, 2, BROWN}, {2, 1, MAGENTA}, {4, 1, BLUE}}},
    {"water code 9", 40, 30, {0x0009}, 0x0008, {{40, 30, BLUE}, {43, 32, BLUE}, {39, 31, DARKGRAY}}},
    {"codes 6 and 15 are plain forest", 40, 30, {0x0006, 0x000F}, 0x0008,
     {{41, 31, GREEN}, {42, 31, GREEN}, {45, 31, GREEN}, {46, 31, GREEN}, {47, 32, GREEN}}},
    {"other codes fill their own colour", 40, 30, {0x0000, 0x0003, 0x000B, 0x000C, 0x000D}, 0x0008,
     {{41, 31, BLACK}, {45, 31, CYAN}, {49, 31, LIGHTCYAN}, {53, 31, LIGHTRED}, {57, 31, LIGHTMAGENTA}}},
    {"north road at (100, 30) drawn over the structure", 100, 30, {0x800E}, 0x0008,
     {{102, 31, WHITE}, {102, 30, WHITE}, {102, 32, BROWN}, {101, 31, BROWN}, {102, 29, DARKGRAY}}},
    {"south-east road starts below the centre", 100, 30, {0x0402, 0x0002}, 0x0002,
     {{102, 32, WHITE}, {104, 33, WHITE}, {102, 31, GREEN}, {101, 32, GREEN}}},
    {"north-west road starts below the centre", 100, 30, {0x0102}, 0x0002,
     {{102, 32, WHITE}, {101, 31, WHITE}, {100, 30, WHITE}, {102, 31, GREEN}}},
    {"east road lies over the next cell's fill", 100, 30, {0x4002, 0x0008}, 0x0002,
     {{102, 31, WHITE}, {104, 31, WHITE}, {105, 31, DARKGRAY}, {104, 30, DARKGRAY}}},
    {"four edge lines", 4, 3, {0x00F0, 0x0008}, 0x0008,
     {{4, 3, LIGHTBLUE}, {7, 5, LIGHTBLUE}, {6, 4, LIGHTBLUE}, {3, 4, LIGHTBLUE}, {6, 2, LIGHTBLUE},
      {8, 4, DARKGRAY}, {2, 4, DARKGRAY}, {6, 1, DARKGRAY}}},
    {"top edge only", 4, 3, {0x0080, 0x0008}, 0x0008,
     {{6, 2, LIGHTBLUE}, {6, 4, LIGHTBLUE}, {6, 5, BLACK}, {3, 4, DARKGRAY}}},
    {"right edge keeps one column", 4, 3, {0x0040, 0x0008}, 0x0008,
     {{7, 3, LIGHTBLUE}, {7, 5, LIGHTBLUE}, {6, 4, BLACK}, {8, 4, DARKGRAY}}},
    {"bottom edge keeps one row", 4, 3, {0x0020, 0x0008}, 0x0008,
     {{5, 5, LIGHTBLUE}, {5, 4, BLACK}, {5, 6, BLUE}}},
};
class Cell : public ::testing::TestWithParam<CellCase> {};
// Writes the case's words to a file, loads it through the real reader and compares single pixels,
// so both the file's layout and the drawing order are tested.
TEST_P(Cell, DrawnAsTheFileSays) {
    const CellCase& c = GetParam();
    SCOPED_TRACE(c.name);
    // The number of ground words puts the cell in place: with cellIndex(x0, y0) words before it,
    // the first of c.cells lands on (x0, y0). For a cell at (0, 0) the count is zero and the file
    // starts with the case's own words.
    std::vector<uint16_t> words(cellIndex(c.x0, c.y0), c.ground);
    words.insert(words.end(), c.cells.begin(), c.cells.end());
    const std::string path = tempPath("cells.dat");
    writeMapFile(path, words);
    TestGame t;
    t.game.mapPath = path.c_str();
    ASSERT_EQ(loadTerrainMap(t.game), MapLoad::Drawn);
    for (const Expect& e : c.pixels)
        EXPECT_EQ(t.px(e.x, e.y), e.colour) << "at (" << e.x << ", " << e.y << ")";
    std::remove(path.c_str());
}
INSTANTIATE_TEST_SUITE_P(TerrainCells, Cell, ::testing::ValuesIn(CELL_ROWS), testrows::byName);
}  // namespace

// 0x12 0x34: code 4 (RED), left and bottom edges, south-west and west roads.
TEST(TerrainCells, FirstTwoBytesAreTheHighAndLowByteOfTheFirstCell) {
    const std::string path = tempPath("first.dat");
    // Read high byte first this is 0x1234. The other way round it would be 0x3412, whose code 2 is
    // GREEN instead of RED.
    writeBytes(path, {0x12, 0x34});
    TestGame t;
    t.game.mapPath = path.c_str();
    ASSERT_EQ(loadTerrainMap(t.game), MapLoad::Drawn);
    // Two of the pixels lie outside the first cell: (0, 3) is where the south-west road runs on
    // into the row below, and (4, 0) belongs to the next cell, which the file does not supply and
    // which is therefore water.
    const std::vector<Expect> expected = {
        {2, 0, RED},       {3, 0, RED},   {3, 1, RED},   {1, 0, LIGHTBLUE}, {3, 2, LIGHTBLUE},
        {0, 1, WHITE},     {2, 1, WHITE}, {1, 2, WHITE}, {0, 3, WHITE},     {4, 0, BLUE},
    };
    for (const Expect& e : expected) EXPECT_EQ(t.px(e.x, e.y), e.colour) << "at (" << e.x << ", " << e.y << ")";
    std::remove(path.c_str());
}

// The load lowers the mouse counter by one and does not raise it again, so a caller has to show
// the pointer once for each load.
TEST(TerrainLoad, HidesThePointerAndLeavesItHidden) {
    const std::string path = tempPath("hide.dat");
    writeMapFile(path, {0x000A});
    TestGame t;
    t.game.mapPath = path.c_str();
    int16_t before = t.game.mouse.counter;
    EXPECT_EQ(loadTerrainMap(t.game), MapLoad::Drawn);
    EXPECT_EQ(t.game.mouse.counter, before - 1);
    std::remove(path.c_str());
}

namespace {

// A full map of one word, as bytes.
std::vector<uint8_t> uniformMap(uint16_t word, size_t length) {
    // Even offsets take the high byte and odd ones the low byte. An odd length ends on a lone high
    // byte: 0x000A at length 3 gives 00 0A 00, one whole cell and half of another.
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = (i % 2 == 0) ? static_cast<uint8_t>(word >> 8) : static_cast<uint8_t>(word);
    return bytes;
}

}  // namespace

// Files that are too short, too long or odd: what the file supplies is drawn,
// every other cell is water, and nothing beyond the last row is read.
namespace {

struct ShortLongAndOddFilesRow {
    const char* name;
    size_t length;
    // Whole words only, and no more than one map holds: 2049 bytes make 1024 cells, and the byte
    // left over makes none.
    size_t cellsSupplied;
};
const ShortLongAndOddFilesRow ShortLongAndOddFilesRows[] = {
    {"empty", 0, 0},
    {"one byte", 1, 0},
    {"one block and a byte", 2049, 1024},
    {"one byte short", MAP_FILE_BYTES - 1, MAP_ROWS* MAP_COLUMNS - 1},
    {"exact", MAP_FILE_BYTES, MAP_ROWS* MAP_COLUMNS},
    {"one byte long", MAP_FILE_BYTES + 1, MAP_ROWS* MAP_COLUMNS},
};
class ShortLongAndOddFiles : public ::testing::TestWithParam<ShortLongAndOddFilesRow> {};
// Word 0x000A draws LIGHTGREEN and missing cells draw BLUE, so the colour of a pixel tells whether
// its cell came from the file.
TEST_P(ShortLongAndOddFiles, Row) {
    const ShortLongAndOddFilesRow& c = GetParam();
    const std::string path = tempPath("short.dat");
    writeBytes(path, uniformMap(0x000A, c.length));
    TestGame t;
    // Whatever was on the screen before must not survive.
    t.fill(0, 0, 639, 349, RED);
    t.game.mapPath = path.c_str();
    ASSERT_EQ(loadTerrainMap(t.game), MapLoad::Drawn);
    // Besides the first cell and the last two, these sit around cell 1024, the first one after
    // 2048 bytes. In the 2049-byte case cell 1023 is complete and cell 1024 has only its high
    // byte, so it must be water.
    for (size_t cell : {size_t{0}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{MAP_ROWS * MAP_COLUMNS - 2},
                        size_t{MAP_ROWS * MAP_COLUMNS - 1}}) {
        // Turns the cell number back into a pixel, one step right of and below the cell's top-left
        // corner.
        int x = static_cast<int>(cell % MAP_COLUMNS) * 4 + 1, y = static_cast<int>(cell / MAP_COLUMNS) * 3 + 1;
        EXPECT_EQ(t.px(x, y), cell < c.cellsSupplied ? LIGHTGREEN : BLUE) << "cell " << cell;
    }
    int supplied = countColour(t.sf, 0, 0, 639, 349, LIGHTGREEN);
    int water = countColour(t.sf, 0, 0, 639, 349, BLUE);
    EXPECT_EQ(supplied + water, 640 * 349) << "every map pixel is drawn";
    EXPECT_EQ(countColour(t.sf, 0, 349, 639, 349, BLACK), 640) << "the last line stays cleared";
    std::remove(path.c_str());
}
INSTANTIATE_TEST_SUITE_P(TerrainLoad, ShortLongAndOddFiles, ::testing::ValuesIn(ShortLongAndOddFilesRows),
                         testrows::byName);

}  // namespace

// The buffer is longer than one map, and its random words mix codes, edges and roads far beyond
// what the hand-written cases cover.
TEST(TerrainLoad, RandomBytesDrawTheFirstFullMapAndIgnoreTheRest) {
    std::vector<uint8_t> bytes(100 * 1024);
    uint32_t v = 12345;
    for (uint8_t& b : bytes) {
        // Unsigned arithmetic wraps, so the sequence is the same on each run and a failure can be
        // repeated. The byte is taken from bits 23 to 30 because the low bits of such a generator
        // repeat after short periods.
        v = v * 1103515245u + 12345u;
        b = static_cast<uint8_t>(v >> 23);
    }
    const std::string path = tempPath("random.dat");
    writeBytes(path, bytes);
    TestGame t;
    t.game.mapPath = path.c_str();
    ASSERT_EQ(loadTerrainMap(t.game), MapLoad::Drawn);

    // The same bytes cut to one map, drawn from memory, give the same picture.
    Surface reference;
    drawTerrainBytes(reference, bytes.data(), MAP_FILE_BYTES);
    // One byte per pixel over the whole screen, so pixels that the cells do not cover have to
    // match as well.
    EXPECT_EQ(std::memcmp(t.sf.pixels(), reference.pixels(), SCREEN_WIDTH * SCREEN_HEIGHT), 0);
    std::remove(path.c_str());
}

// Anything but a regular file is a missing map: nothing is drawn and nothing
// waits (a FIFO with no writer would block an ordinary open).
TEST(TerrainLoad, MissingWhenNotARegularFile) {
    const std::string dir = tempPath("dir");
    const std::string fifo = tempPath("fifo");
    const std::string none = tempPath("none");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Makes sure that nothing from an earlier run lies at the path that has to be absent.
    std::remove(none.c_str());
    // A folder, a FIFO, a path with nothing there and a character device.
    for (const std::string& path : {dir, fifo, none, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        TestGame t;
        // Without a colour laid down first, a load that left the screen alone could pass the check
        // for BLACK.
        t.fill(0, 0, 639, 349, GREEN);
        t.game.mapPath = path.c_str();
        EXPECT_EQ(loadTerrainMap(t.game), MapLoad::Missing);
        EXPECT_EQ(countColour(t.sf, 0, 0, 639, 349, BLACK), 640 * 350) << "the screen is cleared";
    }
    ::rmdir(dir.c_str());
    std::remove(fifo.c_str());
}

// A regular file whose reading fails after it opened: /proc/self/mem has
// nothing mapped at offset 0, so the first read reports an I/O error.
TEST(TerrainLoad, ReadErrorNamesTheFileAndTheError) {
    struct stat info;
    // The path must count as a regular file, or the loader would answer Missing, and it must be
    // readable, so that the failure comes from the read and not from the open. Where either does
    // not hold, the test is skipped.
    if (::stat("/proc/self/mem", &info) != 0 || !S_ISREG(info.st_mode) || ::access("/proc/self/mem", R_OK) != 0)
        GTEST_SKIP() << "no /proc/self/mem to fail a read";
    TestGame t;
    t.game.mapPath = "/proc/self/mem";
    EXPECT_EQ(loadTerrainMap(t.game), MapLoad::ReadError);
    std::string message = t.game.mapError;
    EXPECT_NE(message.find("/proc/self/mem"), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EIO)), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

// ---------------------------------------------------------------------------
// The shipped map.

namespace {

// Lives as long as the test program, so the pointer that SetUp takes from it stays valid
// throughout each test.
const std::string SHIPPED_MAP = std::string(BURNWATCH_SOURCE_DIR) + "/fmap.dat";

// Each test gets its own game with the map freshly loaded. A failed ASSERT in SetUp keeps the
// test's body from running, so no test examines a screen without the map.
struct ShippedMap : ::testing::Test {
    TestGame t;
    void SetUp() override {
        t.game.mapPath = SHIPPED_MAP.c_str();
        ASSERT_EQ(loadTerrainMap(t.game), MapLoad::Drawn);
    }
    // Judges the pixel on the screen, not the cell's code, so a road or an edge line across forest
    // does not count as fuel.
    bool isFuel(int x, int y) const {
        uint8_t c = t.px(x, y);
        return c == GREEN || c == LIGHTGREEN;
    }
};

// The WHITE pixels reachable from (x, y) by 8-neighbour steps, as the crews
// drive.
std::vector<bool> roadFrom(const Surface& sf, int x, int y) {
    // A flood fill with its own stack. The result has one flag per screen pixel, row by row,
    // indexed y * SCREEN_WIDTH + x.
    std::vector<bool> seen(SCREEN_WIDTH * SCREEN_HEIGHT, false);
    std::vector<std::pair<int, int>> todo{{x, y}};
    // The start is marked whatever its colour, so a caller has to check separately that it is
    // WHITE.
    seen[y * SCREEN_WIDTH + x] = true;
    while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = px + dx, ny = py + dy;
                // This has to come before the lookup in `seen`: with nx = -1 the index would point
                // at the end of the row above.
                if (nx < 0 || ny < 0 || nx >= SCREEN_WIDTH || ny >= SCREEN_HEIGHT) continue;
                if (seen[ny * SCREEN_WIDTH + nx] || sf.getpixel(nx, ny) != WHITE) continue;
                // Marked when pushed, not when popped, so no pixel enters the stack twice and the
                // loop ends.
                seen[ny * SCREEN_WIDTH + nx] = true;
                todo.push_back({nx, ny});
            }
    }
    return seen;
}

}  // namespace

// Runs the mapgen program from the build folder, which must have been built first. The comparison
// is byte for byte, so a change to the map maker and a hand edit of fmap.dat both show up here
// until the two agree again.
TEST(ShippedMapFile, IsWhatTheMapMakerWrites) {
    const std::string out = tempPath("made.dat");
    const std::string png = tempPath("made.png");
    const std::string command = std::string(BURNWATCH_BINARY_DIR) + "/mapgen " + out + " " + png;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> made = readBytes(out);
    std::vector<uint8_t> shipped = readBytes(SHIPPED_MAP);
    EXPECT_EQ(made.size(), MAP_FILE_BYTES);
    EXPECT_TRUE(made == shipped) << "fmap.dat differs from the map maker's output; rerun mapgen";
    std::remove(out.c_str());
    std::remove(png.c_str());
}

TEST_F(ShippedMap, ReadFromTheFileLooksAsDrawnFromMemory) {
    std::vector<uint8_t> bytes = readBytes(SHIPPED_MAP);
    ASSERT_EQ(bytes.size(), MAP_FILE_BYTES);
    Surface reference;
    drawTerrainBytes(reference, bytes.data(), bytes.size());
    EXPECT_EQ(std::memcmp(t.sf.pixels(), reference.pixels(), SCREEN_WIDTH * SCREEN_HEIGHT), 0);
}

// UNIT_HOMES is indexed by unit number: the crews start at 1 and the air units are 5 and 6.
TEST_F(ShippedMap, CrewHomesStandOnNorthSouthRoadsThatAllConnect) {
    const UnitHome& first = UNIT_HOMES[1];
    std::vector<bool> network = roadFrom(t.sf, first.x, first.y);
    for (int u = 1; u <= CREW_COUNT; ++u) {
        const UnitHome& h = UNIT_HOMES[u];
        SCOPED_TRACE(u);
        EXPECT_EQ(t.px(h.x, h.y), WHITE);
        EXPECT_EQ(t.px(h.previousX, h.previousY), WHITE);
        ASSERT_EQ(h.previousX, h.x);
        // The previous position one pixel below the home is what makes the crew face north.
        ASSERT_EQ(h.previousY, h.y + 1);
        // The first move goes north, and the road goes on from there.
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(t.px(h.x, h.y - k), WHITE) << k << " above";
        // Neither diagonal ahead is road, so of the three pixels in front only the one straight
        // north can be taken.
        EXPECT_NE(t.px(h.x - 1, h.y - 1), WHITE);
        EXPECT_NE(t.px(h.x + 1, h.y - 1), WHITE);
        // For crew 1 this holds by construction, since the fill starts at its home; the WHITE
        // check above is what tests that home.
        EXPECT_TRUE(network[h.y * SCREEN_WIDTH + h.x]) << "home not on the road network of crew 1";
    }
}

TEST_F(ShippedMap, AirportsAreOnGrassBesideTheRoads) {
    const UnitHome& first = UNIT_HOMES[1];
    std::vector<bool> network = roadFrom(t.sf, first.x, first.y);
    for (int u = 5; u <= 6; ++u) {
        const UnitHome& h = UNIT_HOMES[u];
        SCOPED_TRACE(u);
        for (int y = h.y - 4; y <= h.y + 4; ++y)
            for (int x = h.x - 5; x <= h.x + 5; ++x) EXPECT_TRUE(isFuel(x, y)) << "(" << x << ", " << y << ")";
        // A road the network reaches within 8 pixels of the sprite box.
        bool reached = false;
        // The sprite box reaches 5 pixels sideways and 4 up and down, so 8 more give 13 and 12.
        // Both loops stop at the first hit.
        for (int y = h.y - 12; y <= h.y + 12 && !reached; ++y)
            for (int x = h.x - 13; x <= h.x + 13 && !reached; ++x)
                reached = t.px(x, y) == WHITE && network[y * SCREEN_WIDTH + x];
        EXPECT_TRUE(reached);
    }
}

TEST_F(ShippedMap, FuelCoversThePlacementAreaAndNeverThePanelStrip) {
    int fuel = 0;
    for (int y = 11; y <= 329; ++y)
        for (int x = 83; x <= 609; ++x) fuel += isFuel(x, y);
    // At least 70 percent of the area, in whole numbers: x from 83 to 609 is 527 columns and y
    // from 11 to 329 is 319 rows, 168113 pixels in all, so 117680 of them must be fuel.
    EXPECT_GE(fuel * 10, 527 * 319 * 7) << "fuel pixels: " << fuel;

    for (int y = 0; y <= 348; ++y)
        for (int x = 0; x <= 86; ++x) {
            uint8_t c = t.px(x, y);
            // ASSERT stops at the first wrong pixel, where EXPECT could print thousands of lines.
            ASSERT_TRUE(c == BLUE || c == DARKGRAY || c == LIGHTGRAY) << "(" << x << ", " << y << ") colour " << int(c);
        }
}

TEST_F(ShippedMap, HasSettlements) {
    // A structure shows a single MAGENTA pixel, at its centre, so counting the pixels counts the
    // structures.
    int structures = countColour(t.sf, 0, 0, 639, 349, MAGENTA);
    EXPECT_GE(structures, 60);
    // Every structure keeps its whole block: no road or edge line drawn over it.
    for (int y = 1; y < 349; ++y)
        for (int x = 1; x < 639; ++x)
            if (t.px(x, y) == MAGENTA) {
                // The loops stay one pixel inside the map's outline, so these neighbours are
                // always on the screen.
                EXPECT_EQ(t.px(x - 1, y), BROWN);
                EXPECT_EQ(t.px(x + 1, y), BROWN);
                EXPECT_EQ(t.px(x, y + 1), BROWN);
            }
}
