// The map workshop: pictures of the shipped map, the round trip through the
// cell image, roads and shores from a hand-painted cell image, and refusals.
#include <gtest/gtest.h>
#include <png.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/mapworkshop/workshop.h"
#include "tool_test_support.h"
#include "workshop_run.h"
#include "drawn_map.h"
#include "file_bytes.h"
#include "map/terrain.h"
#include "named_rows.h"
#include "platform/demo/demo_format.h"
#include "platform/palette.h"
#include "ui/colours.h"
#include "ui/surface.h"

using namespace bw;
using mapworkshop::MAP_CELLS;

namespace {

// Tests read this file where it lies in the source tree and pass it only as an input. The test
// that needs a map in its own folder copies it there first.
const std::string SHIPPED_MAP = BURNWATCH_SOURCE_DIR "/fmap.dat";

using tooltest::Outcome;
using tooltest::runWorkshop;

// A fresh empty directory for one test.
std::string freshDir() {
    // mkdtemp overwrites the six X's in place, which is why the template is a mutable string. The
    // slash added on return lets callers append a file name directly, as in dir + "map.png".
    std::string t = ::testing::TempDir() + "bw_workshop_XXXXXX";
    if (::mkdtemp(t.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    return t + "/";
}

// The names in one directory, dot files included, so that comparing two listings also shows a
// hidden or temporary file left behind. A set makes the comparison independent of the order
// readdir gives, and a directory that cannot be opened yields an empty set.
std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// stat follows symbolic links, so a link to nothing counts as not existing.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

using bw::test::readBytes;
using bw::test::writeBytes;

// A decoded PNG as palette indices of the game colours (-1: not a game colour).
struct Decoded {
    int width = 0, height = 0;
    // Row by row from the top left, width entries to a row. After a failed decode it is empty and
    // width and height are 0, so a size assertion must come before at().
    std::vector<int> index;
    // There is no range check: x and y have to lie inside the picture.
    int at(int x, int y) const { return index[static_cast<size_t>(y) * width + x]; }
};

// Reads a PNG with libpng, has it converted to plain 8-bit RGB and looks each pixel up in
// EGA_PALETTE. A file that cannot be opened or decoded adds a test failure and returns an empty
// Decoded instead of ending the test, because a function that returns a value cannot use gtest's
// fatal assertions.
Decoded decodePng(const std::string& path) {
    Decoded d;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return d;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Both vectors are declared ahead of setjmp, so a jump back from libpng stays within their
    // scope and they are still destroyed on return.
    std::vector<png_byte> data;
    std::vector<png_bytep> rows;
    // libpng reports an error by jumping back to this point with a nonzero value. The branch
    // therefore has to release what was acquired before it: the two png structs and the open file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        ADD_FAILURE() << "bad PNG " << path;
        return Decoded{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // These four conversions bring palette, grey, 16-bit and transparent pictures to the same
    // three bytes a pixel, which the lookup below counts on. They have to be requested before
    // png_read_update_info, which works out the row size that results.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    d.width = static_cast<int>(png_get_image_width(png, info));
    d.height = static_cast<int>(png_get_image_height(png, info));
    // Asked for after the update, so this is the size of a converted row and not of a row as
    // stored in the file.
    size_t rowBytes = png_get_rowbytes(png, info);
    data.resize(rowBytes * d.height);
    // The row pointers are taken after data has its final size, since a later resize could move
    // the bytes they point to.
    for (int y = 0; y < d.height; ++y) rows.push_back(data.data() + rowBytes * y);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const png_byte* p = rows[y] + 3 * x;
            uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
            // Stays -1 when no palette entry matches exactly, so a near miss such as 0x00AA01
            // shows up as a mismatch instead of being rounded to GREEN.
            int found = -1;
            for (int c = 0; c < 16; ++c)
                if (EGA_PALETTE[c] == rgb) found = c;
            d.index.push_back(found);
        }
    return d;
}

// Writes an 8-bit RGBA PNG (width x height pixels, 0xRRGGBBAA each).
void writeRgbaPng(const std::string& path, int width, int height, const std::vector<uint32_t>& px) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this helper, not from the test that called it, so a caller
    // goes on and then fails over the missing picture. It also obliges the helper to return void.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        FAIL() << "cannot write " << path;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(4 * width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t v = px[static_cast<size_t>(y) * width + x];
            // Byte k is taken from the top down, so 0x123456FF becomes 12 34 56 FF: red, green,
            // blue, alpha.
            for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<png_byte>(v >> (24 - 8 * k));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Moves a palette colour 0xRRGGBB up one byte and sets alpha to 255, the pixel form writeRgbaPng
// takes: BLUE, 0x0000AA, becomes 0x0000AAFF.
uint32_t opaque(int colour) { return (EGA_PALETTE[colour] << 8) | 0xFF; }

// Map words are stored high byte first, so the bytes 00 0A give 0x000A. A single byte left at the
// end has no partner and is dropped.
std::vector<uint16_t> wordsOf(const std::vector<uint8_t>& bytes) {
    std::vector<uint16_t> w;
    for (size_t k = 0; k + 1 < bytes.size(); k += 2) w.push_back(static_cast<uint16_t>((bytes[k] << 8) | bytes[k + 1]));
    return w;
}

using bw::test::drawMap;

// ---------------------------------------------------------------------------

TEST(MapWorkshopToPng, PicturesOfTheShippedMapAreWhatTheGameDraws) {
    const std::string dir = freshDir();
    // One command writes both pictures, so the two comparisons below also show that asking for the
    // second does not disturb the first.
    Outcome r = runWorkshop({"to-png", SHIPPED_MAP, dir + "map.png", "--aspect", dir + "map43.png"});
    ASSERT_EQ(r.code, 0) << r.err;
    // A map of full length calls for no note, unlike the short map in the next test.
    EXPECT_EQ(r.err, "");

    // The reference is the surface drawMap draws from the same bytes, so the test needs no stored
    // picture and follows a change to the map.
    auto sf = drawMap(readBytes(SHIPPED_MAP));
    Decoded map = decodePng(dir + "map.png");
    ASSERT_EQ(map.width, SCREEN_WIDTH);
    ASSERT_EQ(map.height, SCREEN_HEIGHT);
    // Differences are counted and asserted once, because an assertion per pixel could print a
    // message for each pixel of the screen.
    long mismatches = 0, roads = 0, structures = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // A pixel outside the palette decodes to -1, which equals no colour the surface can
            // hold, so it counts as a mismatch too.
            mismatches += map.at(x, y) != sf->getpixel(x, y);
            roads += map.at(x, y) == WHITE;
            structures += map.at(x, y) == MAGENTA;
        }
    EXPECT_EQ(mismatches, 0);
    // Two blank pictures would also agree. Requiring some WHITE and some MAGENTA shows that there
    // was something to compare.
    EXPECT_GT(roads, 0);
    EXPECT_GT(structures, 0);

    // The 4:3 copy repeats rows: row y shows the picture's row y * 350 / 480.
    Decoded tall = decodePng(dir + "map43.png");
    ASSERT_EQ(tall.width, SCREEN_WIDTH);
    ASSERT_EQ(tall.height, 480);
    // With integer division rows 0 and 1 both show row 0, row 2 shows row 1 (700 / 480), and row
    // 479 shows row 349, the last one.
    mismatches = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) mismatches += tall.at(x, y) != sf->getpixel(x, y * 350 / 480);
    EXPECT_EQ(mismatches, 0);
}

TEST(MapWorkshopToPng, ShortMapFileIsDrawnWithWaterAndNoted) {
    const std::string dir = freshDir();
    writeBytes(dir + "short.dat", {0x00, 0x0A, 0x00});  // one LIGHTGREEN cell and a stray byte
    Outcome r = runWorkshop({"to-png", dir + "short.dat", dir + "map.png", "--cells", dir + "cells.png"});
    ASSERT_EQ(r.code, 0) << r.err;
    // 37120 is 160 x 116 cells at two bytes each. A short file earns this note on standard error,
    // yet the command still ends with exit code 0.
    EXPECT_NE(r.err.find("has 3 bytes, not 37120"), std::string::npos) << r.err;
    Decoded cells = decodePng(dir + "cells.png");
    ASSERT_EQ(cells.width, MAP_COLUMNS);
    ASSERT_EQ(cells.height, MAP_ROWS);
    EXPECT_EQ(cells.at(0, 0), LIGHTGREEN);
    // The second cell would have begun with the stray byte. Half a word is not read as a cell, so
    // this one is water like the rest, down to the last cell (159, 115).
    EXPECT_EQ(cells.at(1, 0), BLUE);
    EXPECT_EQ(cells.at(159, 115), BLUE);
    // Pixel (300, 200) lies in cell (75, 66), far past the one cell the file holds, so the picture
    // is filled with water as well as the cell image.
    EXPECT_EQ(decodePng(dir + "map.png").at(300, 200), BLUE);
}

TEST(MapWorkshopRoundTrip, ShippedMapKeepsItsTerrainCodesAndShores) {
    const std::string dir = freshDir();
    ASSERT_EQ(runWorkshop({"to-png", SHIPPED_MAP, dir + "map.png", "--cells", dir + "cells.png"}).code, 0);
    const std::vector<uint16_t> shipped = wordsOf(readBytes(SHIPPED_MAP));
    ASSERT_EQ(shipped.size(), static_cast<size_t>(MAP_CELLS));

    Decoded cells = decodePng(dir + "cells.png");
    ASSERT_EQ(cells.width, MAP_COLUMNS);
    ASSERT_EQ(cells.height, MAP_ROWS);
    // The low four bits of a word are its terrain code, and that code is the colour of the cell's
    // pixel. ASSERT stops at the first wrong cell instead of reporting up to 18560 of them.
    for (int k = 0; k < MAP_CELLS; ++k) ASSERT_EQ(cells.index[k], shipped[k] & 0xF) << "cell " << k;

    Outcome r = runWorkshop({"from-png", dir + "cells.png", dir + "back.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<uint16_t> back = wordsOf(readBytes(dir + "back.dat"));
    ASSERT_EQ(back.size(), static_cast<size_t>(MAP_CELLS));
    int codeChanges = 0, shoreChanges = 0, waterCells = 0;
    for (int k = 0; k < MAP_CELLS; ++k) {
        // Terrain codes are compared for each cell, while the shore bits, mask 0xF0, are compared
        // only where the shipped cell is BLUE.
        codeChanges += (back[k] & 0xF) != (shipped[k] & 0xF);
        // The shipped map lines its shores the same way, leaving out the
        // columns under the command panel (0..21) and the sides facing them.
        if ((shipped[k] & 0xF) == BLUE) {
            ++waterCells;
            shoreChanges += (back[k] & 0xF0) != (shipped[k] & 0xF0);
        }
    }
    EXPECT_EQ(codeChanges, 0);
    // Guards the shore comparison: with hardly any water in the map, zero shore changes would
    // prove nothing.
    EXPECT_GT(waterCells, 500);
    EXPECT_EQ(shoreChanges, 0);

    // With --roads, the road cells come back as road cells, all others as
    // they were.
    ASSERT_EQ(runWorkshop({"to-png", SHIPPED_MAP, dir + "map.png", "--cells", dir + "roads.png", "--roads"}).code, 0);
    // The cell image of this run paints roads as well, so from-png has to rebuild the road bits
    // from the painted pixels alone.
    ASSERT_EQ(runWorkshop({"from-png", dir + "roads.png", dir + "roads.dat"}).code, 0);
    const std::vector<uint16_t> rebuilt = wordsOf(readBytes(dir + "roads.dat"));
    ASSERT_EQ(rebuilt.size(), static_cast<size_t>(MAP_CELLS));
    int roadChanges = 0, otherChanges = 0;
    for (int k = 0; k < MAP_CELLS; ++k) {
        // The high byte holds a road's directions, so any bit set there marks a road cell.
        bool wasRoad = (shipped[k] & 0xFF00) != 0;
        roadChanges += wasRoad != ((rebuilt[k] & 0xFF00) != 0);
        // Ground is compared only where no road ran. A road pixel shows the road's colour, so the
        // ground beneath has to be inferred and may differ from the shipped code. Whether the
        // directions match is not asked here either.
        if (!wasRoad) otherChanges += (rebuilt[k] & 0xF) != (shipped[k] & 0xF);
    }
    EXPECT_EQ(roadChanges, 0);
    EXPECT_EQ(otherChanges, 0);
}

// ---------------------------------------------------------------------------
// A hand-painted cell image: GREEN forest with a LIGHTGREEN meadow in the
// east, one road network, a lone road cell, a pond, and a house.

constexpr int N = 0x8000, E = 0x4000, S = 0x2000, W = 0x1000;
// Together with N, E, S and W these fill the high byte of a map word, one bit for each of the
// eight neighbours a road can lead to. The low four bits hold the terrain, so a road running east
// and west through meadow is E | W | LIGHTGREEN, 0x500A.
constexpr int NE = 0x0800, SE = 0x0400, SW = 0x0200, NW = 0x0100;
// The sides of a water cell that carry a shore line. They occupy bits 4 to 7, between terrain and
// road directions, which is why the tests pick them out with 0xF0.
constexpr int EDGE_LEFT = 0x10, EDGE_BOTTOM = 0x20, EDGE_RIGHT = 0x40, EDGE_TOP = 0x80;

// The painting that the from-png tests share, with one colour per cell. water() and road() answer
// from the painted cells, so expectations are worked out from the design and not from the tool's
// output.
struct Design {
    std::vector<int> cells = std::vector<int>(MAP_CELLS, GREEN);
    // Gives a reference for painting. The cell has to lie on the map; unlike water() and road(),
    // this does not check.
    int& at(int i, int r) { return cells[static_cast<size_t>(r) * MAP_COLUMNS + i]; }

    // Later strokes paint over earlier ones, so the meadow comes first and the roads, house and
    // pond go on top of it.
    Design() {
        for (int r = 0; r < MAP_ROWS; ++r)
            for (int i = 120; i < MAP_COLUMNS; ++i) at(i, r) = LIGHTGREEN;
        // The network: a straight road east, a diagonal down to the south-east,
        // a road south into the meadow, a T junction and a staircase.
        for (int i = 30; i <= 60; ++i) at(i, 20) = WHITE;
        // Runs from (61, 21) to (80, 40). It touches the straight road's end (60, 20) and the
        // south road's start (80, 41), so the three form one network.
        for (int k = 1; k <= 20; ++k) at(60 + k, 20 + k) = WHITE;
        for (int r = 41; r <= 70; ++r) at(80, r) = WHITE;
        for (int i = 81; i <= 130; ++i) at(i, 70) = WHITE;
        for (int r = 10; r < 20; ++r) at(45, r) = WHITE;  // north from the straight road
        at(46, 10) = WHITE;  // a staircase off the top of the road north:
        at(46, 9) = WHITE;   // east, north, then across a corner
        at(47, 8) = WHITE;
        // The house stands directly south of road cell (46, 20). That cell must still take GREEN
        // as its ground and must not grow a branch towards the house.
        at(46, 21) = YELLOW;
        // The lone road cell.
        at(140, 100) = WHITE;
        // The pond: BLUE with a LIGHTBLUE bay; one column of it in the meadow.
        for (int r = 50; r <= 56; ++r)
            for (int i = 112; i <= 120; ++i) at(i, r) = BLUE;
        at(116, 57) = LIGHTBLUE;
    }
    bool water(int i, int r) const {
        // Cells off the map count as not water, so neighbours of a border cell can be asked about
        // without a check by the caller.
        if (i < 0 || i >= MAP_COLUMNS || r < 0 || r >= MAP_ROWS) return false;
        int c = cells[static_cast<size_t>(r) * MAP_COLUMNS + i];
        return c == BLUE || c == LIGHTBLUE;
    }
    bool road(int i, int r) const {
        // Off the map there is no road. The pixel checks rely on this when they ask about column i
        // - 1 or row r - 1 at the border.
        if (i < 0 || i >= MAP_COLUMNS || r < 0 || r >= MAP_ROWS) return false;
        return cells[static_cast<size_t>(r) * MAP_COLUMNS + i] == WHITE;
    }
};

// A design together with what from-png made of it: the words of the map file and the surface drawn
// from those same words.
struct Built {
    Design design;
    std::vector<uint16_t> words;
    std::unique_ptr<Surface> sf;
    uint16_t word(int i, int r) const { return words[static_cast<size_t>(r) * MAP_COLUMNS + i]; }
};

// Paints the design into a PNG, sends it through from-png and reads the map file back. Words and
// surface come from the same bytes, so a test can compare the two. Checks here are EXPECTs because
// the function returns a value.
Built build(const Design& design) {
    Built x;
    x.design = design;
    const std::string dir = freshDir();
    std::vector<uint32_t> px;
    for (int c : x.design.cells) px.push_back(opaque(c));
    writeRgbaPng(dir + "design.png", MAP_COLUMNS, MAP_ROWS, px);
    Outcome r = runWorkshop({"from-png", dir + "design.png", dir + "design.dat"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<uint8_t> bytes = readBytes(dir + "design.dat");
    EXPECT_EQ(bytes.size(), MAP_FILE_BYTES);
    x.words = wordsOf(bytes);
    // Pads a short result with zeros, so that word() stays in range after the size check above has
    // already recorded the failure.
    x.words.resize(MAP_CELLS);
    x.sf = drawMap(bytes);
    return x;
}

// The standard design is built on first use and then shared by the tests in the same process. It
// is handed out as const, so one test cannot alter what another sees.
const Built& built() {
    static Built b = build(Design{});
    return b;
}

TEST(MapWorkshopFromPng, RoadCellsJoinTheirNeighboursOnTheGroundAroundThem) {
    const Built& b = built();
    struct Case {
        const char* what;
        // A diagonal neighbour is joined directly only if no side neighbour already leads to it.
        // Staircase cell (45, 10) has roads to the south, east and north-east; (46, 9) is reached
        // through (46, 10), so the word is S | E without NE. From (46, 9) no side neighbour leads
        // to (47, 8), and there NE is set.
        int i, r;
        // The complete word is expected, so a stray shore bit or a wrong ground fails a case as
        // surely as a wrong direction.
        uint16_t word;
    } cases[] = {
        {"west end of the straight road", 30, 20, E | GREEN},
        {"along the straight road", 40, 20, E | W | GREEN},
        {"T junction with the road north", 45, 20, N | E | W | GREEN},
        {"beside the house: the house is not its ground", 46, 20, E | W | GREEN},
        {"straight road turns onto the diagonal", 60, 20, W | SE | GREEN},
        {"along the diagonal", 70, 30, NW | SE | GREEN},
        {"diagonal turns south", 80, 40, NW | S | GREEN},
        {"south road turns east", 80, 70, N | E | GREEN},
        {"east road crosses into the meadow", 125, 70, E | W | LIGHTGREEN},
        {"east road ends", 130, 70, W | LIGHTGREEN},
        {"staircase: the turn east is no corner", 45, 10, S | E | GREEN},
        {"staircase step", 46, 10, N | W | GREEN},
        {"staircase turns onto a corner", 46, 9, S | NE | GREEN},
        {"staircase end", 47, 8, SW | GREEN},
        {"lone road cell: a stub", 140, 100, E | W | LIGHTGREEN},
        {"no road, no shore", 10, 10, GREEN},
        {"house", 46, 21, YELLOW},
    };
    // EXPECT lets the loop go on, so one run reports each case that is wrong.
    for (const Case& c : cases)
        EXPECT_EQ(b.word(c.i, c.r), c.word) << c.what << std::hex << " got 0x" << b.word(c.i, c.r);
}

TEST(MapWorkshopFromPng, DrawnRoadsAreOneConnectedLineThroughEveryRoadCell) {
    const Built& b = built();
    const Surface& sf = *b.sf;
    // Label the 8-connected components of the drawn WHITE pixels.
    std::vector<int> label(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0);
    // Labels start at 1, because 0 in the label table means not visited yet.
    int components = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (sf.getpixel(x, y) != WHITE || label[y * SCREEN_WIDTH + x] != 0) continue;
            ++components;
            // A flood fill with its own stack. The network covers many hundreds of pixels, and
            // recursion would go about as deep as it is long.
            std::vector<std::pair<int, int>> stack{{x, y}};
            // A pixel is labelled when it is pushed, not when it is popped, so it cannot be put on
            // the stack twice.
            label[y * SCREEN_WIDTH + x] = components;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                // The middle step, dx = dy = 0, needs no exception: that pixel has its label
                // already and is skipped below.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = px + dx, ny = py + dy;
                        // This has to come before the next line, which reads the surface and the
                        // label table at the new position.
                        if (nx < 0 || ny < 0 || nx >= SCREEN_WIDTH || ny >= SCREEN_HEIGHT) continue;
                        if (sf.getpixel(nx, ny) != WHITE || label[ny * SCREEN_WIDTH + nx] != 0) continue;
                        label[ny * SCREEN_WIDTH + nx] = components;
                        stack.push_back({nx, ny});
                    }
            }
        }
    // The network and the lone stub.
    EXPECT_EQ(components, 2);

    // Every road cell shows road, all of it in the network's component but
    // the stub's; every WHITE pixel lies in a road cell or on the first
    // column or row past one, where its segments end.
    const int network = label[(20 * 3 + 1) * SCREEN_WIDTH + 40 * 4 + 2];
    // With label 0 here, the comparisons below would be made against unlabelled ground, so the
    // test stops.
    ASSERT_NE(network, 0);
    int stubPixels = 0;
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = 0; i < MAP_COLUMNS; ++i) {
            if (!b.design.road(i, r)) continue;
            int inCell = 0;
            for (int y = 3 * r; y < 3 * r + 3; ++y)
                for (int x = 4 * i; x < 4 * i + 4; ++x)
                    if (sf.getpixel(x, y) == WHITE) {
                        ++inCell;
                        bool lone = i == 140 && r == 100;
                        if (lone) ++stubPixels;
                        // Compares two truth values, so it fails both when a network cell is cut
                        // off and when the lone cell is joined to the network.
                        EXPECT_EQ(label[y * SCREEN_WIDTH + x] == network, !lone) << "cell " << i << "," << r;
                    }
            EXPECT_GT(inCell, 0) << "road cell " << i << "," << r << " shows no road";
        }
    // A stub has to be long enough to see, not a single dot in a cell 4 pixels wide.
    EXPECT_GE(stubPixels, 3);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (sf.getpixel(x, y) != WHITE) continue;
            int i = x / 4, r = y / 3;
            // A segment may end on the first pixel of the next cell. Cell column 60 covers x 240
            // to 243, and x 244 still counts as its own, since 244 % 4 is 0 and column i - 1 is
            // 60. Rows work the same way with 3, and the last term allows for a diagonal's end.
            bool near = b.design.road(i, r) || (x % 4 == 0 && b.design.road(i - 1, r)) ||
                        (y % 3 == 0 && b.design.road(i, r - 1)) ||
                        (x % 4 == 0 && y % 3 == 0 && b.design.road(i - 1, r - 1));
            EXPECT_TRUE(near) << "stray road pixel at " << x << "," << y;
        }
}

TEST(MapWorkshopFromPng, WaterFacingLandGetsLightBlueShoreLines) {
    const Built& b = built();
    const Surface& sf = *b.sf;
    int shoreSides = 0;
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = 0; i < MAP_COLUMNS; ++i) {
            // The cell's top left pixel; the cell reaches to x0 + 3 and y0 + 2.
            const int x0 = 4 * i, y0 = 3 * r;
            if (!b.design.water(i, r)) {
                // Land away from water shows no edge line.
                bool nearWater = false;
                // The cell itself and its eight neighbours, corners included. Land that touches
                // water is left out of the strict check below.
                for (int dr = -1; dr <= 1; ++dr)
                    for (int di = -1; di <= 1; ++di) nearWater |= b.design.water(i + di, r + dr);
                if (!nearWater) {
                    EXPECT_EQ(b.word(i, r) & 0xF0, 0) << i << "," << r;
                    for (int y = y0; y < y0 + 3; ++y)
                        for (int x = x0; x < x0 + 4; ++x)
                            EXPECT_NE(sf.getpixel(x, y), LIGHTBLUE) << x << "," << y;
                }
                continue;
            }
            // Ties each side to its expected bit and to the pixel where its line must show. A side
            // counts as shore when the cell beyond it is not water.
            const struct {
                bool land;
                int bit, x, y;  // the side's middle pixel inside the cell
            } sides[] = {
                {!b.design.water(i - 1, r), EDGE_LEFT, x0, y0 + 1},
                {!b.design.water(i + 1, r), EDGE_RIGHT, x0 + 3, y0 + 1},
                {!b.design.water(i, r - 1), EDGE_TOP, x0 + 2, y0},
                {!b.design.water(i, r + 1), EDGE_BOTTOM, x0 + 2, y0 + 2},
            };
            // Collects the bits the design calls for, so the comparison after the loop catches an
            // extra edge as well as a missing one.
            int bits = 0;
            for (const auto& s : sides) {
                if (!s.land) continue;
                bits |= s.bit;
                // The total is checked at the end against a count made by hand, 34 sides, so the
                // test cannot pass by finding no water.
                ++shoreSides;
                EXPECT_EQ(sf.getpixel(s.x, s.y), LIGHTBLUE) << "shore of " << i << "," << r;
            }
            EXPECT_EQ(b.word(i, r) & 0xF0, bits) << "water cell " << i << "," << r;
            // Without a shore there is no line to expect, and the cell's middle must be plain
            // water.
            if (bits == 0) {
                EXPECT_EQ(sf.getpixel(x0 + 2, y0 + 1), BLUE) << "open water " << i << "," << r;
            }
        }
    // The pond's rim (9 + 9 + 7 + 7 sides) and the bay's three open sides,
    // less the pond's bottom side above the bay.
    EXPECT_EQ(shoreSides, 9 + 9 + 7 + 7 - 1 + 3);
    // The bay (code 9) is water drawn BLUE, and the land beside the pond
    // keeps its meadow or forest.
    EXPECT_EQ(b.word(116, 57) & 0xF, LIGHTBLUE);
    // The middle pixel of the bay, (466, 172). The bay has shore lines on three sides, so a pixel
    // away from them is used to see the fill.
    EXPECT_EQ(sf.getpixel(116 * 4 + 2, 57 * 3 + 1), BLUE);
    // The whole low byte is compared, edge bits included: a shore line belongs to the water cell,
    // and the land beside it gets none.
    EXPECT_EQ(b.word(121, 53) & 0xFF, LIGHTGREEN);
}

TEST(MapWorkshopFromPng, RoadAcrossARiverIsABridge) {
    // Starts from the standard design but adds a river to a copy, so it needs a build of its own
    // and leaves the shared one alone.
    Design d;
    // The river is painted before the new roads, which then replace its cells with WHITE. The
    // image no longer says that water lay there, so from-png has to work it out from the
    // surrounding cells.
    for (int r = 0; r < MAP_ROWS; ++r) d.at(100, r) = d.at(101, r) = BLUE;  // a river
    for (int i = 90; i <= 110; ++i) d.at(i, 90) = WHITE;                 // a road across it
    // Cells (97, 100) to (102, 105); the two over the river are (100, 103) and (101, 104).
    for (int k = 0; k < 6; ++k) d.at(97 + k, 100 + k) = WHITE;           // and one across a corner
    // This road has water on its west side only, which must not be enough to make it a bridge.
    for (int r = 20; r <= 40; ++r) d.at(102, r) = WHITE;                 // a road along the bank
    const Built b = build(d);
    struct Case {
        const char* what;
        int i, r;
        // A bridge keeps BLUE as its ground and still counts as water for its neighbours. River
        // cell (100, 89), just north of the bridge, therefore has EDGE_LEFT but no EDGE_BOTTOM,
        // while beside the bank road, which is land, the river cell has its EDGE_RIGHT.
        uint16_t word;
    } cases[] = {
        {"bank before the bridge", 99, 90, E | W | GREEN},
        {"bridge, west half: the shore turns along it", 100, 90, E | W | EDGE_LEFT | BLUE},
        {"bridge, east half", 101, 90, E | W | EDGE_RIGHT | BLUE},
        {"river beside the bridge: no shore across it", 100, 89, EDGE_LEFT | BLUE},
        {"diagonal bridge", 100, 103, NW | SE | EDGE_LEFT | BLUE},
        {"diagonal bridge, east half", 101, 104, NW | SE | EDGE_RIGHT | BLUE},
        {"road along the bank is no bridge", 102, 30, N | S | GREEN},
        {"river beside the bank road", 101, 30, EDGE_RIGHT | BLUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.word(c.i, c.r), c.word) << c.what << std::hex << " got 0x" << b.word(c.i, c.r);
    // The road is drawn unbroken across the water.
    for (int x = 99 * 4 + 2; x <= 102 * 4 + 2; ++x) EXPECT_EQ(b.sf->getpixel(x, 90 * 3 + 1), WHITE) << x;
}

// ---------------------------------------------------------------------------
// Refusals: a clear reason, exit code 1, and nothing written.

namespace {
// A picture of the map's size (or another) all GREEN.
std::vector<uint32_t> field(int w, int h) { return std::vector<uint32_t>(static_cast<size_t>(w) * h, opaque(GREEN)); }
// One way for an input to be wrong: make puts the bad file at the given path, or leaves the path
// empty, and each string in expected must occur somewhere in the error message.
struct BadInputRow {
    const char* name;
    void (*make)(const std::string& in);
    std::vector<std::string> expected;  // parts of the message
};
// The rows hold captureless lambdas, which convert to plain function pointers, so each fixture
// stands beside the message it should cause.
const BadInputRow BAD_INPUT_ROWS[] = {
    {"one column short", [](const std::string& in) { writeRgbaPng(in, 159, 116, field(159, 116)); },
     {"is 159 x 116 pixels", "must be 160 x 116"}},
    {"one row too many", [](const std::string& in) { writeRgbaPng(in, 160, 117, field(160, 117)); },
     {"is 160 x 117 pixels"}},
    {"colour outside the palette",
     [](const std::string& in) {
         auto px = field(160, 116);
         // Index 52 * 160 + 37 is pixel (37, 52), the first bad one in reading order and the one
         // the message must name. The second, at (3, 100), may only be counted.
         px[52 * 160 + 37] = 0x123456FF;
         px[100 * 160 + 3] = 0xFEFEFEFF;
         writeRgbaPng(in, 160, 116, px);
     },
     {"pixel (37, 52) has colour #123456", "not one of the 16 game colours", "(and 1 more such pixels)"}},
    {"one step off a game colour",
     [](const std::string& in) {
         auto px = field(160, 116);
         // The very last pixel, one step off GREEN in blue. It shows that colours are matched
         // exactly and that the check reaches the end of the picture.
         px[115 * 160 + 159] = 0x00AA01FF;
         writeRgbaPng(in, 160, 116, px);
     },
     {"pixel (159, 115) has colour #00AA01"}},
    {"see-through pixel",
     [](const std::string& in) {
         auto px = field(160, 116);
         // The colour itself is a game colour; alpha 0 alone must cause the refusal.
         px[6 * 160 + 5] = opaque(BLUE) & 0xFFFFFF00;
         writeRgbaPng(in, 160, 116, px);
     },
     {"pixel (5, 6) has colour #0000AA with alpha 0 of 255"}},
    {"not a PNG", [](const std::string& in) { writeBytes(in, {'h', 'e', 'l', 'l', 'o', '\n', 0, 0, 0, 0}); },
     {"cannot read", "not a PNG file"}},
    {"cut-off PNG",
     [](const std::string& in) {
         writeRgbaPng(in, 160, 116, field(160, 116));
         std::vector<uint8_t> bytes = readBytes(in);
         // The first half keeps the PNG signature, so the file passes as a PNG and has to fail
         // later, as a damaged one.
         bytes.resize(bytes.size() / 2);
         writeBytes(in, bytes);
     },
     {"cannot read", "damaged PNG"}},
    {"missing file", [](const std::string&) {}, {"cannot read", "No such file or directory"}},
    {"a directory", [](const std::string& in) { ::mkdir(in.c_str(), 0755); }, {"not a regular file"}},
};
class BadInput : public ::testing::TestWithParam<BadInputRow> {};
TEST_P(BadInput, BadInputsAreRefusedAndNothingIsWritten) {
    const BadInputRow& c = GetParam();
    const std::string dir = freshDir();
    c.make(dir + "in.png");
    // Listed after the fixture is made, so the input belongs to the expected state. The same
    // comparison works for the row that makes no file.
    const std::set<std::string> before = filesIn(dir);
    Outcome r = runWorkshop({"from-png", dir + "in.png", dir + "out.dat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    for (const std::string& part : c.expected) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir + "in.png"), std::string::npos) << "names the file: " << r.err;
    EXPECT_FALSE(exists(dir + "out.dat"));
    // Goes beyond the check for out.dat: a temporary file left under some other name fails here
    // too.
    EXPECT_EQ(filesIn(dir), before);
}
// testrows::byName names each test after its row, so row names have to differ from one another.
INSTANTIATE_TEST_SUITE_P(MapWorkshopErrors, BadInput, ::testing::ValuesIn(BAD_INPUT_ROWS), testrows::byName);
}  // namespace

TEST(MapWorkshopErrors, AnExistingOutputIsLeftAsItWas) {
    const std::string dir = freshDir();
    auto px = std::vector<uint32_t>(160 * 116, opaque(GREEN));
    // A single grey pixel, not a game colour, is enough to have the picture refused while out.dat
    // already holds something.
    px[0] = 0x808080FF;
    writeRgbaPng(dir + "in.png", 160, 116, px);
    writeBytes(dir + "out.dat", {1, 2, 3});
    EXPECT_EQ(runWorkshop({"from-png", dir + "in.png", dir + "out.dat"}).code, 1);
    EXPECT_EQ(readBytes(dir + "out.dat"), (std::vector<uint8_t>{1, 2, 3}));
    // The old bytes are intact and nothing was added beside them, such as a half-written temporary
    // file.
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{"in.png", "out.dat"}));
}

TEST(MapWorkshopErrors, FailedWritesAndUnreadableMapsLeaveNothing) {
    const std::string dir = freshDir();
    writeRgbaPng(dir + "in.png", 160, 116, std::vector<uint32_t>(160 * 116, opaque(GREEN)));
    // The fixture is written once, and each failing command must leave the folder exactly like
    // this, so the cases can share it.
    const std::set<std::string> before = filesIn(dir);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"from-png into a missing folder", {"from-png", dir + "in.png", dir + "none/out.dat"}, "cannot write " + dir + "none/out.dat"},
        {"to-png of a missing map", {"to-png", dir + "none.dat", dir + "map.png"}, "cannot read " + dir + "none.dat"},
        {"to-png of a folder", {"to-png", dir, dir + "map.png"}, "not a regular file"},
        // The picture could be written, the cell image cannot: neither appears.
        {"to-png with an unwritable cell image",
         {"to-png", SHIPPED_MAP, dir + "map.png", "--cells", dir + "none/cells.png"},
         "cannot write " + dir + "none/cells.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = runWorkshop(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(filesIn(dir), before);
    }
}

// A tool's command line run as the program, in a fresh folder: its exit code,
// standard output, standard error and the files it left there.
struct ProgramRun {
    int code;
    std::string out, err;
    std::set<std::string> files;
};

// Runs mapgen through the shell as a real program and hands other names to runWorkshop. Only the
// mapgen branch lists the folder; the other returns an empty set of files.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args) {
    const std::string dir = freshDir();
    // Changing into the folder first makes relative names such as out.dat land there, where the
    // listing would find them.
    std::string command = "cd '" + dir + "' && ";
    if (program == "mapgen") {
        // Single quotes keep spaces in paths and arguments together. An argument must not contain
        // a single quote itself.
        command += "'" BURNWATCH_BINARY_DIR "/mapgen'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >.out 2>.err";
        const int status = std::system(command.c_str());
        // -1 stands for a run that did not exit normally, and it matches none of the codes in the
        // table.
        ProgramRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, bw::tooltest::readText(dir + ".out"),
                     bw::tooltest::readText(dir + ".err"), {}};
        // The two capture files lie in the folder being checked, so they have to go before it is
        // listed.
        std::remove((dir + ".out").c_str());
        std::remove((dir + ".err").c_str());
        r.files = filesIn(dir);
        return r;
    }
    // The workshop's main is its run function alone.
    Outcome o = runWorkshop(args);
    return {o.code, o.out, o.err, {}};
}

// Each tool answers --help and --version on standard output with exit code 0,
// and wrong usage with one line on standard error, exit code 2, and nothing
// written.
struct ToolCallRow {
    // Chooses how the row is run: "mapgen" starts the built program, other names go to the
    // workshop.
    std::string program;
    std::vector<std::string> args;
    int code;
    // Only the start is compared, so a row need not repeat the whole help text, while err must
    // match to the last character, newline included.
    std::string out;  // the start of standard output
    std::string err;  // all of standard error
};
const ToolCallRow TOOL_CALL_ROWS[] = {
    {"burnwatch-map", {"--help"}, 0, "usage: burnwatch-map to-png MAP.dat OUT.png", ""},
    {"burnwatch-map", {"check", "x.dat", "-h"}, 0, "usage: burnwatch-map to-png", ""},
    {"burnwatch-map", {"--version"}, 0, "burnwatch-map " BURNWATCH_VERSION "\n", ""},
    {"burnwatch-map", {"from-png", "a.png", "--version"}, 0, "burnwatch-map " BURNWATCH_VERSION "\n", ""},
    {"burnwatch-map", {}, 2, "",
     "burnwatch-map: no command: to-png, from-png or check (see burnwatch-map --help)\n"},
    {"burnwatch-map", {"draw", "a", "b"}, 2, "", "burnwatch-map: unknown command draw (see burnwatch-map --help)\n"},
    {"burnwatch-map", {"--bogus"}, 2, "", "burnwatch-map: unknown option --bogus (see burnwatch-map --help)\n"},
    {"burnwatch-map", {"from-png", "only-one.png"}, 2, "",
     "burnwatch-map: from-png takes CELLS.png and OUT.dat (see burnwatch-map --help)\n"},
    {"burnwatch-map", {"to-png", "a.dat", "b.png", "--roads"}, 2, "",
     "burnwatch-map: --roads needs --cells (see burnwatch-map --help)\n"},
    {"burnwatch-map", {"to-png", "a.dat", "b.png", "--cells"}, 2, "",
     "burnwatch-map: missing file name after --cells (see burnwatch-map --help)\n"},
    {"burnwatch-map", {"from-png", "a.png", "b.dat", "--roads"}, 2, "",
     "burnwatch-map: unknown option --roads (see burnwatch-map --help)\n"},
    {"burnwatch-map", {"to-png", "a.dat", "b.png", "--aspect="}, 2, "",
     "burnwatch-map: missing file name after --aspect (see burnwatch-map --help)\n"},
    {"burnwatch-map", {"to-png", "a.dat", "b.png", "--roads=yes"}, 2, "",
     "burnwatch-map: unknown option --roads=yes (see burnwatch-map --help)\n"},
    {"burnwatch-map", {"-V"}, 0, "burnwatch-map " BURNWATCH_VERSION "\n", ""},
    {"mapgen", {"--help"}, 0, "usage: burnwatch-mapgen OUT.dat PREVIEW.png [PREVIEW_4x3.png]\n", ""},
    {"mapgen", {"out.dat", "out.png", "-h"}, 0, "usage: burnwatch-mapgen", ""},
    {"mapgen", {"--version"}, 0, "burnwatch-mapgen " BURNWATCH_VERSION "\n", ""},
    {"mapgen", {"out.dat", "-V", "out.png"}, 0, "burnwatch-mapgen " BURNWATCH_VERSION "\n", ""},
    {"mapgen", {}, 2, "",
     "burnwatch-mapgen: takes OUT.dat, PREVIEW.png and optionally PREVIEW_4x3.png (see burnwatch-mapgen --help)\n"},
    {"mapgen", {"out.dat"}, 2, "",
     "burnwatch-mapgen: takes OUT.dat, PREVIEW.png and optionally PREVIEW_4x3.png (see burnwatch-mapgen --help)\n"},
    {"mapgen", {"a.dat", "b.png", "c.png", "d.png"}, 2, "",
     "burnwatch-mapgen: takes OUT.dat, PREVIEW.png and optionally PREVIEW_4x3.png (see burnwatch-mapgen --help)\n"},
    {"mapgen", {"--seed", "out.dat", "out.png"}, 2, "",
     "burnwatch-mapgen: unknown option --seed (see burnwatch-mapgen --help)\n"},
};
// The call as one line. It serves as the trace of a failure and as the source of the test's name,
// so no two rows may make the same call.
std::string callOf(const ToolCallRow& c) {
    std::string call = c.program;
    for (const std::string& a : c.args) call += " " + a;
    return call;
}
class ToolCall : public ::testing::TestWithParam<ToolCallRow> {};
TEST_P(ToolCall, HelpVersionAndWrongUsage) {
    const ToolCallRow& c = GetParam();
    SCOPED_TRACE(callOf(c));
    ProgramRun r = runProgram(c.program, c.args);
    EXPECT_EQ(r.code, c.code);
    // In the rows for wrong usage the expected start is empty and this passes for any output,
    // which is why a nonzero code also demands empty output below.
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
    if (c.code != 0) {
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.files, std::set<std::string>{});
}
INSTANTIATE_TEST_SUITE_P(ToolCommandLines, ToolCall, ::testing::ValuesIn(TOOL_CALL_ROWS),
                         [](const auto& row) { return testrows::testName(callOf(row.param).c_str()); });

// The version is the project's: major.minor.patch, as the game's "1.1" is
// its major and minor parts.
TEST(ToolCommandLines, TheVersionIsTheProjects) {
    // rfind with start position 0 can match only at the beginning, so the result is 0 for a
    // version such as 1.1.7 and npos for one that has "1.1." further in.
    EXPECT_EQ(std::string(BURNWATCH_VERSION).rfind("1.1.", 0), 0u) << BURNWATCH_VERSION;
}

}  // namespace

// ---------------------------------------------------------------------------
// Outputs: refusals before anything is written, all-or-nothing after, each
// command run in a child process (a FIFO as an output would hang it).

namespace {

using bw::tooltest::ChildLimits;
using bw::tooltest::ChildOutcome;
using bw::tooltest::treeOf;

// Runs the workshop in a child process under the given limits. A command that hung or was killed
// then shows in the ChildOutcome instead of taking the test program with it.
ChildOutcome workshopInChild(std::vector<std::string> args, const ChildLimits& limits = {}) {
    return bw::tooltest::runInChild(
        [&] {
            // The program name has to be in place before the pointers are gathered: inserting
            // moves the strings, and pointers taken earlier could be left dangling.
            args.insert(args.begin(), "burnwatch-map");
            std::vector<const char*> argv;
            for (const std::string& a : args) argv.push_back(a.c_str());
            return mapworkshop::runMapWorkshop(static_cast<int>(argv.size()), argv.data(), stdout, stderr);
        },
        limits);
}

// "D/" in a case stands for the test's folder.
std::string inDir(std::string text, const std::string& dir) {
    // Each "D/" becomes the folder, and the search goes on after the inserted text, so a folder
    // path that itself contains "D/" is not expanded again. Case texts must not contain "D/" in
    // any other sense.
    for (size_t at = 0; (at = text.find("D/", at)) != std::string::npos; at += dir.size()) text.replace(at, 2, dir);
    return text;
}

}  // namespace

TEST(MapWorkshopOutputs, RefusedOrFailedCommandsLeaveEveryFileAsItWas) {
    struct Case {
        std::vector<std::string> args;
        // Handed to the child as its file size limit. The cases that need no such limit carry -1.
        long fileSizeLimit;  // a full disk: writes beyond this fail
        std::string message;
    } cases[] = {
        {{"to-png", "D/map.dat", "D/map.dat"}, -1, "cannot write D/map.dat: it is the map file, which this command reads"},
        {{"from-png", "D/cells.png", "D/cells.png"}, -1,
         "cannot write D/cells.png: it is the cell image, which this command reads"},
        {{"to-png", "D/map.dat", "D/out.png", "--cells", "D/out.png"}, -1,
         "cannot write D/out.png: the picture OUT.png goes there already"},
        {{"to-png", "D/map.dat", "D/out.png", "--cells", "D/folder"}, -1,
         "cannot write D/folder: it is a directory; only regular files are replaced"},
        {{"to-png", "D/map.dat", "D/out.png", "--aspect", "D/pipe"}, -1,
         "cannot write D/pipe: it is a FIFO; only regular files are replaced"},
        {{"from-png", "D/cells.png", "D/dangling"}, -1,
         "cannot write D/dangling: it is a symbolic link to nothing; only regular files are replaced"},
        {{"to-png", "D/map.dat", "D/out.png", "--aspect", "D/nodir/tall.png"}, -1,
         "cannot write D/nodir/tall.png: No such file or directory"},
        {{"to-png", "D/map.dat", "D/out.png", "--cells", "D/cells.png"}, 4096, "cannot write D/out.png: File too large"},
        {{"from-png", "D/cells.png", "D/out.dat"}, 4096, "cannot write D/out.dat: File too large"},
    };
    // Each case gets a new folder holding the same set of targets: regular files, a FIFO, a
    // directory and a dangling link. A case that went wrong cannot spoil the next.
    for (const Case& c : cases) {
        const std::string dir = freshDir();
        std::filesystem::copy_file(SHIPPED_MAP, dir + "map.dat");
        ASSERT_EQ(runWorkshop({"to-png", SHIPPED_MAP, dir + "out.png", "--cells", dir + "cells.png"}).code, 0);
        // Known old contents, so that a failed from-png can be seen to have left them alone.
        writeBytes(dir + "out.dat", {1, 2, 3});
        ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir((dir + "folder").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("nothing-here", (dir + "dangling").c_str()), 0);
        // Taken once the fixtures are complete; after the command the tree must equal it.
        const auto before = treeOf(dir);
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(inDir(a, dir));
        SCOPED_TRACE(c.args[0] + " ... " + c.args.back());
        ChildLimits limits;
        // With 4096 a write gets started and then fails: the map file needs 37120 bytes. This
        // tests the failure in the middle of writing, where the other cases are refused for what
        // the output path is.
        limits.fileSizeBytes = c.fileSizeLimit;
        ChildOutcome r = workshopInChild(args, limits);
        EXPECT_TRUE(r.exited) << r.describe();
        // Without a normal exit there is no code to judge, so the remaining checks of this case
        // are skipped.
        if (!r.exited) continue;
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(inDir(c.message, dir)), std::string::npos) << r.err;
        // One newline means one line: the reason is given once and nothing else is printed.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(treeOf(dir), before);
    }
}

TEST(MapWorkshopOutputs, SymbolicLinkToAFileIsWrittenThrough) {
    const std::string dir = freshDir();
    ASSERT_EQ(::mkdir((dir + "real").c_str(), 0755), 0);
    writeBytes(dir + "real/map.png", {1, 2, 3});
    // The target is relative to the link's own folder, so the tool has to resolve it from there
    // and not from its working directory.
    ASSERT_EQ(::symlink("real/map.png", (dir + "link.png").c_str()), 0);
    ChildOutcome r = workshopInChild({"to-png", SHIPPED_MAP, dir + "link.png"});
    ASSERT_TRUE(r.exited && r.code == 0) << r.describe();
    // Putting a new file in place of the link would also leave a good picture at link.png. The
    // link must survive, and the file it names must get the new contents.
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "link.png"));
    EXPECT_EQ(decodePng(dir + "real/map.png").width, SCREEN_WIDTH);
    // One entry in the target's folder: the picture alone, with no temporary file beside it.
    EXPECT_EQ(treeOf(dir + "real/").size(), 1u);
}

// A palette PNG whose pixels name entries its palette does not have is
// refused at the first such pixel; its real entries are read as colours.
TEST(MapWorkshopFromPng, PaletteIndicesBeyondThePaletteAreRefused) {
    // Writes a map-sized PNG of 4-bit palette indices. Four bits can name 16 entries whatever the
    // palette's length, which makes indices past its end possible.
    auto writePalettePng = [](const std::string& path, const std::vector<int>& colours, const std::vector<uint8_t>& px) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            FAIL() << "cannot write " << path;
        }
        png_init_io(png, f);
        // libpng otherwise keeps track of the indices it writes and reports those past the
        // palette.
        png_set_check_for_invalid_index(png, 0);  // the fault under test
        png_set_IHDR(png, info, MAP_COLUMNS, MAP_ROWS, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> palette;
        for (int c : colours)
            palette.push_back({static_cast<png_byte>(EGA_PALETTE[c] >> 16), static_cast<png_byte>(EGA_PALETTE[c] >> 8),
                               static_cast<png_byte>(EGA_PALETTE[c])});
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_write_info(png, info);
        // Two pixels share a byte, so a row of 160 takes 80 bytes.
        std::vector<png_byte> row(MAP_COLUMNS / 2);
        for (int y = 0; y < MAP_ROWS; ++y) {
            // The left pixel goes into the high four bits: in row 10, pixels 2 and 3 hold entries
            // 2 and 3 and become 0x23. Stepping by two needs an even number of columns.
            for (int x = 0; x < MAP_COLUMNS; x += 2)
                row[x / 2] = static_cast<png_byte>(px[y * MAP_COLUMNS + x] << 4 | px[y * MAP_COLUMNS + x + 1]);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    };
    const std::string dir = freshDir();
    std::vector<uint8_t> px(MAP_CELLS, 2);  // entry 2 of the palette below: LIGHTGREEN
    px[10 * MAP_COLUMNS + 3] = 3;           // entry 3: WHITE, a road cell
    writePalettePng(dir + "good.png", {BLUE, GREEN, LIGHTGREEN, WHITE}, px);
    // The valid picture goes first, to show that palette PNGs are accepted as such and that the
    // refusal below comes from the indices alone.
    Outcome good = runWorkshop({"from-png", dir + "good.png", dir + "good.dat"});
    ASSERT_EQ(good.code, 0) << good.err;
    const std::vector<uint16_t> words = wordsOf(readBytes(dir + "good.dat"));
    EXPECT_EQ(words[0], LIGHTGREEN);
    EXPECT_EQ(words[10 * MAP_COLUMNS + 3], LIGHTGREEN | 0x1000 | 0x4000);  // a lone road cell's stub

    // Index 7 at (37, 52) comes first in reading order and must be named. The second, at (150,
    // 100), is 4, the lowest index past entries 0 to 3, so an off-by-one in the check would change
    // the count.
    px[52 * MAP_COLUMNS + 37] = 7;
    px[100 * MAP_COLUMNS + 150] = 4;
    writePalettePng(dir + "bad.png", {BLUE, GREEN, LIGHTGREEN, WHITE}, px);
    Outcome bad = runWorkshop({"from-png", dir + "bad.png", dir + "bad.dat"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find(dir + "bad.png: pixel (37, 52) has palette index 7, beyond the 4 colours of its palette "
                                 "(and 1 more such pixels)"),
              std::string::npos)
        << bad.err;
    EXPECT_FALSE(exists(dir + "bad.dat"));
}

// from-png stops reading once it has the pixels: what the image data holds
// after them is never inflated (16 GB of zeros there took 40 s). The fixture
// shows it without a clock: the pixels in a first IDAT chunk, then a second
// one of zeros that the file cuts short. Read on past the pixels, the cut
// would refuse the file.
TEST(MapWorkshopFromPng, NothingAfterThePixelsIsInflated) {
    // Appends one PNG chunk: length, type, data and a CRC over type and data but not the length.
    // The declared length is separate from the data, so a chunk can claim more than it holds.
    auto chunk = [](std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data, size_t declared) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(declared >> s));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        // After a cut chunk nothing may follow, because a reader would take the next bytes for its
        // missing data.
        if (declared != data.size()) return;  // cut: no CRC
        const uint32_t crc = crc32(body.data(), body.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(crc >> s));
    };
    // Deflate's stored blocks (not final): length, its complement, the bytes.
    auto stored = [](std::vector<uint8_t>& z, const std::vector<uint8_t>& bytes) {
        // A stored block's length field has 16 bits, so it holds at most 65535 bytes. It is
        // written low byte first: 60000 is 0xEA60, giving 60 EA and then the complement 9F 15.
        const uint16_t n = static_cast<uint16_t>(bytes.size());
        z.insert(z.end(), {0x00, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(~n),
                           static_cast<uint8_t>(~n >> 8)});
        z.insert(z.end(), bytes.begin(), bytes.end());
    };
    std::vector<uint8_t> rows;  // RGB rows, each after its filter byte 0: all GREEN
    for (int y = 0; y < MAP_ROWS; ++y) {
        rows.push_back(0);
        for (int x = 0; x < MAP_COLUMNS; ++x)
            for (int shift : {16, 8, 0}) rows.push_back(static_cast<uint8_t>(EGA_PALETTE[GREEN] >> shift));
    }
    // The pixels have to fit one stored block: 116 rows of 1 + 480 bytes are 55796.
    ASSERT_LT(rows.size(), 65536u);
    // The two-byte zlib header. No block is marked final and no checksum follows, so the
    // compressed stream does not end with the pixels, and a reader has to stop because it has
    // enough rows.
    std::vector<uint8_t> pixels = {0x78, 0x01};
    stored(pixels, rows);
    std::vector<uint8_t> zeros;
    // Valid blocks, so inflating on would meet no error in them and would fail only where the file
    // ends.
    for (int k = 0; k < 4; ++k) stored(zeros, std::vector<uint8_t>(60000, 0));

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    // Width and height, four bytes each, high byte first as PNG stores its numbers.
    for (uint32_t v : {static_cast<uint32_t>(MAP_COLUMNS), static_cast<uint32_t>(MAP_ROWS)})
        for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<uint8_t>(v >> s));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
    chunk(png, "IHDR", header, header.size());
    chunk(png, "IDAT", pixels, pixels.size());
    // Holds 240020 bytes and declares four times as many, so a reader that wants the chunk whole
    // runs into the end of the file.
    chunk(png, "IDAT", zeros, zeros.size() * 4);  // the file ends inside it

    const std::string dir = freshDir();
    writeBytes(dir + "cut.png", png);
    Outcome r = runWorkshop({"from-png", dir + "cut.png", dir + "out.dat"});
    // Success is the proof: the same cut met while reading would have made this a refusal, as with
    // the cut-off PNG among the bad inputs.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(exists(dir + "out.dat")) << r.err;
}
