// What the scenario runner's tests share: the shipped map, scenarios parsed
// from text, the runner's pictures and tables read back, its command line
// called in this process or in a child.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"
#include "sim.h"
#include "tool_test_support.h"
#include "platform/palette.h"
#include "ui/colours.h"

namespace bw::simtest {

using namespace bw::sim;

inline const std::string SHIPPED_MAP = BURNWATCH_SOURCE_DIR "/fmap.dat";

// A file in this test program's own folder.
inline std::string temp(const std::string& name) {
    static const std::string dir = bw::tooltest::freshDir();
    return dir + name;
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline Scenario parse(const std::string& text) {
    Scenario sc;
    std::string error;
    EXPECT_TRUE(parseScenario(text, "", sc, error)) << error;
    return sc;
}

inline std::string mapLine() { return "map " + SHIPPED_MAP + "\n"; }

// The colour indices of a PNG the runner wrote (640 x 350, EGA palette).
inline std::vector<uint8_t> decodeIndices(const std::vector<uint8_t>& bytes, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> out;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return out;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        uint32_t c = static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2];
        uint8_t index = 255;
        for (int k = 0; k < 16; ++k)
            if (EGA_PALETTE[k] == c) index = static_cast<uint8_t>(k);
        out.push_back(index);
    }
    return out;
}

struct Picture {
    int width = 0, height = 0;  // before px: its initialiser sets them
    std::vector<uint8_t> px;
    explicit Picture(const std::vector<uint8_t>& png) : px(decodeIndices(png, width, height)) {}
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
    int count(int x1, int y1, int x2, int y2, uint8_t colour) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += at(x, y) == colour;
        return n;
    }
};

inline std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream cellIn(line);
        std::string cell;
        while (std::getline(cellIn, cell, ',')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

inline RunResult run(const std::string& text, uint64_t seed, int timelapse = 0) {
    Scenario sc = parse(text);
    RunSettings settings;
    settings.timelapseEvery = timelapse;
    RunResult r = runScenario(sc, seed, settings);
    EXPECT_TRUE(r.ok) << r.error;
    return r;
}

inline int simMainArgs(std::vector<std::string> args) {
    std::vector<const char*> argv = {"burnwatch-sim"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return simMain(static_cast<int>(argv.size()), argv.data());
}


// The command line in a child process (which a hang or a crash cannot take
// down with the test), its standard output kept in `out`.
struct Captured {
    bw::tooltest::ChildOutcome outcome;
    std::string out;
};
inline Captured simCaptured(const std::vector<std::string>& args, const bw::tooltest::ChildLimits& limits = {}) {
    static int serial = 0;
    const std::string outPath = temp("stdout-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    Captured c;
    c.outcome = bw::tooltest::runInChild(
        [&] {
            int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2(fd, 1) < 0) return 124;
            ::close(fd);
            return simMainArgs(args);
        },
        limits);
    c.out = readText(outPath);
    std::remove(outPath.c_str());
    return c;
}

}  // namespace bw::simtest
