// The map check: the shipped map serves the game; maps broken at a crew's
// home, at an airport or under the command panel are reported, one line per
// problem naming the place, by `burnwatch-map check` and, as warnings, by
// `burnwatch-map from-png`.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tools/mapworkshop/workshop.h"
#include "drawn_map.h"
#include "file_bytes.h"
#include "map/terrain.h"
#include "named_rows.h"
#include "tool_test_support.h"
#include "workshop_run.h"
#include "tools/common/map_check.h"
#include "ui/colours.h"
#include "ui/surface.h"

using namespace bw;

namespace {

// BURNWATCH_SOURCE_DIR has to be a string literal, since the two are joined at compile time. The
// path leads into the source tree, so the tests here only read this file and write their own maps
// to a fresh folder.
const std::string SHIPPED_MAP = BURNWATCH_SOURCE_DIR "/fmap.dat";

using bw::test::readBytes;
using bw::test::writeBytes;

using bw::test::drawMap;

// Drawn from the file on the first call and then kept for the rest of the run. The reference is
// const because the tests share this one surface: a test that wants to paint must copy it first.
const Surface& shippedSurface() {
    static std::unique_ptr<Surface> sf = drawMap(readBytes(SHIPPED_MAP));
    return *sf;
}

// Turns problems into text in the order the check gave them, so comparing the result with a list
// checks wording, number and order at once.
std::vector<std::string> linesOf(const std::vector<MapProblem>& problems) {
    std::vector<std::string> lines;
    for (const MapProblem& p : problems) lines.push_back(describeMapProblem(p));
    return lines;
}

// A newline ends a line rather than starting another, so "a\nb\n" gives two lines and no empty
// third. A last line without a newline is still kept, an empty line in the middle stays as an
// empty string, and empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

using tooltest::Outcome;
using tooltest::runWorkshop;

// A filled rectangle whose two corners both belong to it: {470, 165, 470, 165} is one pixel.
struct Paint {
    int x1, y1, x2, y2;
    uint8_t colour;
};

}  // namespace

TEST(MapCheck, ShippedMapServesTheGame) {
    // Comparing with an empty list, rather than asking for a count, makes a failure print the
    // problems found.
    EXPECT_EQ(linesOf(checkMap(shippedSurface())), std::vector<std::string>{});

    Outcome r = runWorkshop({"check", SHIPPED_MAP});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, SHIPPED_MAP +
                         ": fine: the crews' homes, the airports and the command panel strip are as the game needs them\n");
    EXPECT_EQ(r.err, "");
}

// The shipped map with a few pixels painted over: crew 1 lives at (470, 165),
// crew 2 at (258, 250), crew 3 at (190, 117), crew 4 at (122, 34), on roads
// that run north-south there; AIR 1 at (102, 309), AIR 2 at (362, 42).
namespace {
// One change to the shipped map and the exact report it must cause. Empty lines mean the change is
// harmless and the check has to stay silent.
struct BrokenPlaceRow {
    const char* name;
    std::vector<Paint> paint;
    std::vector<std::string> lines;
};
const std::vector<BrokenPlaceRow> BROKEN_PLACE_ROWS = {
    {"a home off the road", {{470, 165, 470, 165, GREEN}},
     {"crew 1 home (470, 165): not on a road: the pixel is GREEN, in cell (117, 55)"}},
    {"a burnt road (BLACK) is still road", {{470, 165, 470, 166, BLACK}}, {}},
    {"no road below a home", {{258, 251, 258, 251, LIGHTGRAY}},
     {"crew 2 home (258, 250): no road below it: (258, 251) is LIGHTGRAY, in cell (64, 83)"}},
    {"no road to the north", {{190, 116, 190, 116, GREEN}},
     {"crew 3 home (190, 117): no road to its north, where a crew's first drive goes: (190, 116) is GREEN, "
      "in cell (47, 38)"}},
    {"the road north ends after one pixel", {{121, 32, 123, 32, GREEN}},
     {"crew 4 home (122, 34): the road north ends at (122, 33), in cell (30, 11): a crew's first drive stops "
      "there"}},
    {"a road beside the first step north", {{123, 33, 123, 33, WHITE}},
     {"crew 4 home (122, 34): a road joins beside the first step north at (123, 33), in cell (30, 11): a crew's "
      "first drive stops there at a junction"}},
    {"the road north forks", {{121, 32, 123, 32, WHITE}, {122, 32, 122, 32, GREEN}},
     {"crew 4 home (122, 34): the road north forks: a crew's first drive goes straight on off the road: "
      "(122, 32) is GREEN, in cell (30, 10)"}},
    {"the road north turns a corner", {{122, 32, 122, 32, GREEN}, {123, 32, 123, 32, WHITE}}, {}},
    {"an airport on water", {{97, 305, 107, 313, BLUE}},
     {"AIR 1 airport (102, 309): its sprite box (97..107, 305..313) is not all grassland (GREEN or "
      "LIGHTGREEN): (97, 305) is BLUE, in cell (24, 101), and 98 more such pixels"}},
    {"one corner of an airport on a house", {{367, 46, 367, 46, BROWN}},
     {"AIR 2 airport (362, 42): its sprite box (357..367, 38..46) is not all grassland (GREEN or "
      "LIGHTGREEN): (367, 46) is BROWN, in cell (91, 15)"}},
    {"an airport on grass", {{357, 38, 367, 46, LIGHTGREEN}}, {}},
    {"no road near an airport", {{340, 20, 385, 64, GREEN}},
     {"AIR 2 airport (362, 42): no road within 8 pixels of its sprite box (349..375, 30..54)"}},
    {"a road at the edge of an airport's reach", {{340, 20, 385, 64, GREEN}, {375, 54, 375, 54, WHITE}}, {}},
    {"a road just beyond it", {{340, 20, 385, 64, GREEN}, {376, 54, 376, 54, WHITE}},
     {"AIR 2 airport (362, 42): no road within 8 pixels of its sprite box (349..375, 30..54)"}},
    {"forest under the command panel", {{80, 200, 86, 201, GREEN}},
     {"command panel strip (x 0..86): ground the fire can burn, which would burn into the panel: (80, 200) is "
      "GREEN, in cell (20, 66), and 13 more such pixels"}},
    {"an edge line in the strip's last row", {{5, 348, 5, 348, LIGHTBLUE}},
     {"command panel strip (x 0..86): ground the fire can burn, which would burn into the panel: (5, 348) is "
      "LIGHTBLUE, in cell (1, 115)"}},
    {"a road under the command panel", {{0, 0, 0, 0, WHITE}, {40, 100, 40, 100, BLACK}},
     {"command panel strip (x 0..86): road, which would take a crew under the panel: (0, 0) is WHITE, in cell "
      "(0, 0), and 1 more such pixel"}},
    {"what never burns serves the strip", {{0, 100, 86, 103, LIGHTMAGENTA}, {0, 104, 86, 107, LIGHTRED}}, {}},
    {"forest beside the strip", {{87, 11, 87, 348, GREEN}}, {}},
};
class BrokenPlace : public ::testing::TestWithParam<BrokenPlaceRow> {};
TEST_P(BrokenPlace, BrokenPlacesAreNamedOneLineEach) {
    const BrokenPlaceRow& c = GetParam();
    SCOPED_TRACE(c.name);
    // A copy, so that one row's paint cannot reach the next row or the other tests.
    auto sf = std::make_unique<Surface>(shippedSurface());
    // Rectangles go on in list order and a later one covers an earlier one. The fork row needs
    // this: it lays white over x 121..123, then green on 122, which leaves a road on both sides of
    // a gap.
    for (const Paint& p : c.paint)
        for (int y = p.y1; y <= p.y2; ++y)
            for (int x = p.x1; x <= p.x2; ++x) sf->putpixel(x, y, p.colour);
    EXPECT_EQ(linesOf(checkMap(*sf)), c.lines);
}
// The prefix makes the suite's full name MapCheck/BrokenPlace, so the filter MapCheck.* leaves
// these rows out while MapCheck* takes them in.
INSTANTIATE_TEST_SUITE_P(MapCheck, BrokenPlace, ::testing::ValuesIn(BROKEN_PLACE_ROWS), testrows::byName);
}  // namespace

// Map files: the shipped map with crew 1's road and AIR 1's ground taken out,
// checked from the file and made again from its cell image.
TEST(MapCheck, CheckAndFromPngReportTheSameProblems) {
    const std::string dir = tooltest::freshDir();
    std::vector<uint8_t> bytes = readBytes(SHIPPED_MAP);
    // Has to stop the test here: setCell writes by index with no bounds check.
    ASSERT_EQ(bytes.size(), MAP_FILE_BYTES);
    auto setCell = [&](int column, int row, CellWord word) {
        // Cells are stored row by row, two bytes each with the high byte first.
        const size_t k = 2 * (static_cast<size_t>(row) * MAP_COLUMNS + static_cast<size_t>(column));
        bytes[k] = static_cast<uint8_t>(word >> 8);
        bytes[k + 1] = static_cast<uint8_t>(word);
    };
    // These rows cover y 159..173, so the home at y 165 and the pixels above and below it all lose
    // their road, which gives three separate lines for crew 1.
    for (int row = 53; row <= 57; ++row) setCell(117, row, LIGHTGREEN);  // crew 1's road, cells (117, 53..57)
    // The cell spans x 100..103 and y 309..311, wholly inside the airport's box, yet the expected
    // line counts only 6 bad pixels of its 12: a structure does not fill its cell.
    setCell(25, 103, STRUCTURE_CODE);                                      // a house under AIR 1
    writeBytes(dir + "broken.dat", bytes);

    const std::vector<std::string> expected = {
        "crew 1 home (470, 165): not on a road: the pixel is LIGHTGREEN, in cell (117, 55)",
        "crew 1 home (470, 165): no road below it: (470, 166) is LIGHTGREEN, in cell (117, 55)",
        "crew 1 home (470, 165): no road to its north, where a crew's first drive goes: (470, 164) is LIGHTGREEN, in "
        "cell (117, 54)",
        "AIR 1 airport (102, 309): its sprite box (97..107, 305..313) is not all grassland (GREEN or LIGHTGREEN): "
        "(101, 310) is BROWN, in cell (25, 103), and 5 more such pixels",
    };
    // Problems found are the command's result, so they go to stdout with exit code 1, and stderr
    // stays empty.
    Outcome checked = runWorkshop({"check", dir + "broken.dat"});
    EXPECT_EQ(checked.code, 1);
    std::vector<std::string> named;
    for (const std::string& line : expected) named.push_back(dir + "broken.dat: " + line);
    EXPECT_EQ(splitLines(checked.out), named);
    EXPECT_EQ(checked.err, "");

    // The same map as a cell image with its roads: from-png writes it and warns.
    ASSERT_EQ(runWorkshop({"to-png", dir + "broken.dat", dir + "map.png", "--cells", dir + "cells.png", "--roads"}).code, 0);
    // Here the same problems are only warnings: the file is still written and the code is 0.
    Outcome made = runWorkshop({"from-png", dir + "cells.png", dir + "made.dat"});
    EXPECT_EQ(made.code, 0);
    EXPECT_EQ(readBytes(dir + "made.dat").size(), MAP_FILE_BYTES);
    std::vector<std::string> warned;
    // The warnings name the map file written, not the image it was made from.
    for (const std::string& line : expected) warned.push_back("burnwatch-map: warning: " + dir + "made.dat: " + line);
    EXPECT_EQ(splitLines(made.err), warned);

    // The shipped map's own cell image warns of nothing.
    ASSERT_EQ(runWorkshop({"to-png", SHIPPED_MAP, dir + "map.png", "--cells", dir + "cells.png", "--roads"}).code, 0);
    // Reads the cells.png just overwritten from the shipped map, so it must come after the checks
    // on the broken one.
    Outcome clean = runWorkshop({"from-png", dir + "cells.png", dir + "clean.dat"});
    EXPECT_EQ(clean.code, 0);
    EXPECT_EQ(clean.err, "");
}

TEST(MapCheck, WrongUsageAndUnreadableMaps) {
    const std::string dir = tooltest::freshDir();
    // Code 2 is for a wrong command line, 1 for a map that cannot be read. The usage rows name
    // files that are never created, and still expect the usage message rather than a read error.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{"check"}, 2, "burnwatch-map: check takes one MAP.dat (see burnwatch-map --help)\n"},
        {{"check", "a.dat", "b.dat"}, 2, "burnwatch-map: check takes one MAP.dat (see burnwatch-map --help)\n"},
        {{"check", "a.dat", "--cells", "c.png"}, 2, "burnwatch-map: unknown option --cells (see burnwatch-map --help)\n"},
        {{"check", dir + "none.dat"}, 1, "burnwatch-map: cannot read " + dir + "none.dat: No such file or directory\n"},
        {{"check", dir}, 1, "burnwatch-map: cannot read " + dir + ": it is a directory, not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome r = runWorkshop(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
        // A map with problems also exits with 1, but reports on stdout. An empty stdout is what
        // tells an unreadable map from a bad one.
        EXPECT_EQ(r.out, "");
    }
}
