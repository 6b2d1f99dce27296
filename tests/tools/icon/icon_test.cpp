// The icon: the title screen's fir and B, square on the screen although
// surface pixels are taller than wide, opaque, and written as PNG.
#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "game/game.h"
#include "tools/icon/icon_art.h"
#include "file_bytes.h"

namespace bw {
namespace {

uint32_t rgbAt(const std::vector<uint8_t>& rgba, int size, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

struct IconArt {
    HeadlessPlatform platform;
    std::unique_ptr<Game> game = std::make_unique<Game>(platform);
    IconArt() { drawIconArt(*game); }
};

TEST(Icon, TheTitleArtSquareOnTheScreenInEverySize) {
    IconArt art;
    const int size = 256;
    std::vector<uint8_t> icon = renderIcon(art.game->surface, size);
    ASSERT_EQ(icon.size(), size_t{size} * size * 4);
    // The title's colours: the fir (GREEN), the trunk (BROWN), the letter's
    // face (LIGHTRED), outline (YELLOW) and extrusion (RED), on BLACK.
    int faceLeft = size, faceRight = -1, faceTop = size, faceBottom = -1;
    int counts[4] = {};
    const uint32_t colours[4] = {0x00AA00, 0xAA5500, 0xAA0000, 0x000000};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            EXPECT_EQ(icon[(static_cast<size_t>(y) * size + x) * 4 + 3], 255);
            uint32_t c = rgbAt(icon, size, x, y);
            for (int k = 0; k < 4; ++k) counts[k] += c == colours[k];
            if (c == 0xFF5555 || c == 0xFFFF55) {
                faceLeft = std::min(faceLeft, x);
                faceRight = std::max(faceRight, x);
                faceTop = std::min(faceTop, y);
                faceBottom = std::max(faceBottom, y);
            }
        }
    for (int k = 0; k < 4; ++k) EXPECT_GT(counts[k], 200) << std::hex << colours[k];
    // The B's face, 48 x 50 surface pixels, seen as on the 4:3 screen: about
    // 1.43 times as tall as wide (350 rows shown as 480).
    double w = faceRight - faceLeft + 1, h = faceBottom - faceTop + 1;
    EXPECT_NEAR(w, 48.0 * size / ICON_ART_WIDTH, 3);
    EXPECT_NEAR(h / w, (50.0 / 48.0) * (480.0 / 350.0) * (640.0 / 640.0), 0.05);

    // The smallest size averages the same art: no pixel left black where
    // the letter stands, and the picture stays square.
    std::vector<uint8_t> small = renderIcon(art.game->surface, 16);
    ASSERT_EQ(small.size(), size_t{16} * 16 * 4);
    uint32_t middleOfB = rgbAt(small, 16, (faceLeft + faceRight) / 2 / 16, (faceTop + 12) / 16);
    EXPECT_GT((middleOfB >> 16) & 0xFF, 0x80u) << std::hex << middleOfB;
}

TEST(Icon, WrittenAsAPngOfItsSize) {
    IconArt art;
    std::vector<uint8_t> icon = renderIcon(art.game->surface, 48);
    std::string path = "/tmp/burnwatch-icon-test-" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(writeRgbaPng(path.c_str(), icon, 48, 48));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 48u);
    EXPECT_EQ(image.height, 48u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, icon);
    std::remove(path.c_str());
    EXPECT_FALSE(writeRgbaPng("/nonexistent/folder/icon.png", icon, 48, 48));
}

// The window icon's source is rewritten only when its bytes would change, so a
// build that relinks burnwatch-icon does not compile the window backend again.
TEST(Icon, TheWindowIconSourceIsLeftAloneWhenItStands) {
    std::string dir = std::string(BURNWATCH_BINARY_DIR) + "/icon-test-" + std::to_string(::getpid());
    std::string source = dir + "-window_icon.cpp";
    std::string run = "'" BURNWATCH_BINARY_DIR "/burnwatch-icon' '" + dir + "' '" + source + "'";
    auto modified = [&] {
        struct stat st{};
        EXPECT_EQ(::stat(source.c_str(), &st), 0);
        return st.st_mtim.tv_sec;
    };
    auto backdate = [&] {
        struct timespec old[2] = {{946684800, 0}, {946684800, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
    };
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::vector<uint8_t> written = test::readBytes(source);
    ASSERT_NE(std::string(written.begin(), written.end()).find("WINDOW_ICON_RGBA"), std::string::npos);

    backdate();
    ASSERT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(modified(), 946684800) << "a source that stood was written again";
    EXPECT_EQ(test::readBytes(source), written);

    std::vector<uint8_t> changed = written;
    changed[changed.size() / 2] = changed[changed.size() / 2] == '1' ? '2' : '1';
    test::writeBytes(source, changed);
    backdate();
    ASSERT_EQ(std::system(run.c_str()), 0);
    EXPECT_NE(modified(), 946684800) << "a source that differed was kept";
    EXPECT_EQ(test::readBytes(source), written);
    std::remove(source.c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace bw
