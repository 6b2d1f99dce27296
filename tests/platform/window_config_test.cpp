// The remembered window: where the file lives, its round trip, and files that
// are broken, foreign or not files at all, each ignored with one line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "named_rows.h"
#include "platform/window_config.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path root;
    Scratch() {
        char name[] = "/tmp/burnwatch-config.XXXXXX";
        root = ::mkdtemp(name);
    }
    ~Scratch() { fs::remove_all(root); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(root / name, std::ios::binary) << text;
        return (root / name).string();
    }
};

bool samePlacement(const WindowPlacement& a, const WindowPlacement& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.fullscreen == b.fullscreen;
}

TEST(WindowConfig, PathFromXdgConfigHomeOrHome) {
    EXPECT_EQ(windowConfigPath("/cfg", "/home/u"), "/cfg/burnwatch/window.conf");
    EXPECT_EQ(windowConfigPath(nullptr, "/home/u"), "/home/u/.config/burnwatch/window.conf");
    EXPECT_EQ(windowConfigPath("", "/home/u"), "/home/u/.config/burnwatch/window.conf");
    EXPECT_EQ(windowConfigPath("relative/cfg", "/home/u"), "/home/u/.config/burnwatch/window.conf");
    EXPECT_EQ(windowConfigPath(nullptr, nullptr), "");
    EXPECT_EQ(windowConfigPath("relative", ""), "");
}

TEST(WindowConfig, WrittenThenReadBackTheSame) {
    Scratch s;
    // The folders above the file are made, private to the user.
    std::string path = (s.root / "cfg/burnwatch/window.conf").string();
    const WindowPlacement cases[] = {
        {120, 80, 1024, 768, false},
        {-1500, -20, 320, 240, true},
        {65535, -65535, 7680, 4320, false},
    };
    for (const WindowPlacement& p : cases) {
        std::string note;
        ASSERT_TRUE(writeWindowConfig(path, p, note)) << note;
        WindowPlacement back;
        EXPECT_EQ(readWindowConfig(path, back, note), ConfigRead::Read) << note;
        EXPECT_TRUE(samePlacement(back, p)) << formatWindowConfig(p);
    }
    struct stat info;
    ASSERT_EQ(::stat((s.root / "cfg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Only the file is left: no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(s.root / "cfg/burnwatch"), fs::directory_iterator()), 1);
    EXPECT_EQ(formatWindowConfig({120, 80, 1024, 768, true}),
              "# BURNWATCH window, written by the game when it ends\n"
              "burnwatch-window 1\nposition 120 80\nsize 1024 768\nfullscreen yes\n");
}

// A file that is broken or not ours leaves the placement as it was, with one
// line that names the file and the reason.
const std::string GOOD_WINDOW_FILE = "burnwatch-window 1\nposition 10 20\nsize 800 600\nfullscreen no\n";
struct BrokenRow {
    const char* name;
    std::string text;
    std::string reason;
};
const BrokenRow BROKEN_ROWS[] = {
    {"empty", "", "not a BURNWATCH window file"},
    {"only a comment", "# only a comment\n", "not a BURNWATCH window file"},
    {"another program's settings", "[Window]\nwidth=800\nheight=600\n", "not a BURNWATCH window file"},
    {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a BURNWATCH window file"},
    {"too long", GOOD_WINDOW_FILE + std::string(5000, '#'), "not a BURNWATCH window file"},
    {"another version", "burnwatch-window 2\nposition 10 20\nsize 800 600\nfullscreen no\n",
     "line 1: a window file of another kind"},
    {"no size", "burnwatch-window 1\nposition 10 20\nfullscreen no\n", "no size line"},
    {"no fullscreen", "burnwatch-window 1\nposition 10 20\nsize 800 600\n", "no fullscreen line"},
    {"no position", "burnwatch-window 1\nsize 800 600\nfullscreen no\n", "no position line"},
    {"too narrow", "burnwatch-window 1\nposition 10 20\nsize 319 600\nfullscreen no\n",
     "line 3: 'size 319 600' is not a usable size"},
    {"too tall", "burnwatch-window 1\nposition 10 20\nsize 800 4321\nfullscreen no\n", "is not a usable size"},
    {"size beyond any number", "burnwatch-window 1\nposition 10 20\nsize 800 99999999999\nfullscreen no\n",
     "is not a usable size"},
    {"three numbers for a position", "burnwatch-window 1\nposition 10 20 30\nsize 800 600\nfullscreen no\n",
     "is not a usable position"},
    {"a word for a position", "burnwatch-window 1\nposition ten 20\nsize 800 600\nfullscreen no\n",
     "is not a usable position"},
    {"position off any screen", "burnwatch-window 1\nposition 65536 0\nsize 800 600\nfullscreen no\n",
     "is not a usable position"},
    {"fullscreen neither yes nor no", "burnwatch-window 1\nposition 10 20\nsize 800 600\nfullscreen maybe\n",
     "is not a usable fullscreen"},
    {"a setting twice", GOOD_WINDOW_FILE + "size 640 480\n", "line 5: size given twice"},
    {"an unknown setting", GOOD_WINDOW_FILE + "volume 11\n", "line 5: unknown setting 'volume'"},
};
class Broken : public ::testing::TestWithParam<BrokenRow> {};
TEST_P(Broken, BrokenOrForeignFilesAreIgnoredWithOneLine) {
    const BrokenRow& c = GetParam();
    Scratch s;
    std::string path = s.write("window.conf", c.text);
    WindowPlacement p{1, 2, 3, 4, true};
    std::string note;
    EXPECT_EQ(readWindowConfig(path, p, note), ConfigRead::Ignored);
    EXPECT_TRUE(samePlacement(p, {1, 2, 3, 4, true}));
    EXPECT_EQ(note.rfind("burnwatch: ignoring the window settings in " + path + ": ", 0), 0u) << note;
    EXPECT_NE(note.find(c.reason), std::string::npos) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos) << note;
}
INSTANTIATE_TEST_SUITE_P(WindowConfig, Broken, ::testing::ValuesIn(BROKEN_ROWS), testrows::byName);

// Windows line ends and comments do not break a good file.
TEST(WindowConfig, WindowsLineEndsAndCommentsAreRead) {
    Scratch s;
    std::string path = s.write("window.conf", "# kept\r\nburnwatch-window 1\r\n\r\nposition 10 20\r\nsize 800 600\r\nfullscreen no\r\n");
    WindowPlacement p;
    std::string note;
    EXPECT_EQ(readWindowConfig(path, p, note), ConfigRead::Read) << note;
    EXPECT_TRUE(samePlacement(p, {10, 20, 800, 600, false}));
}

TEST(WindowConfig, MissingIsNoNewsAndWhatIsNoFileIsIgnored) {
    Scratch s;
    WindowPlacement p;
    std::string note;
    EXPECT_EQ(readWindowConfig((s.root / "none/window.conf").string(), p, note), ConfigRead::Absent);
    EXPECT_EQ(note, "");

    fs::create_directories(s.root / "dir.conf");
    EXPECT_EQ(readWindowConfig((s.root / "dir.conf").string(), p, note), ConfigRead::Ignored);
    EXPECT_NE(note.find("not a regular file"), std::string::npos) << note;

    // A FIFO with no writer is not waited on (were it, the alarm would end
    // the test in seconds).
    std::string fifo = (s.root / "fifo.conf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(10);
    EXPECT_EQ(readWindowConfig(fifo, p, note), ConfigRead::Ignored);
    ::alarm(0);

    // A file where the folder should be: the window cannot be kept, one line.
    s.write("plain", "x");
    std::string path = (s.root / "plain/burnwatch/window.conf").string();
    EXPECT_FALSE(writeWindowConfig(path, {0, 0, 640, 480, false}, note));
    EXPECT_EQ(note.rfind("burnwatch: cannot keep the window settings in " + path + ": ", 0), 0u) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos);

    // A broken file is replaced by a good one.
    path = s.write("window.conf", "garbage");
    EXPECT_TRUE(writeWindowConfig(path, {5, 6, 700, 500, true}, note)) << note;
    EXPECT_EQ(readWindowConfig(path, p, note), ConfigRead::Read);
    EXPECT_TRUE(samePlacement(p, {5, 6, 700, 500, true}));
}

// The temporary the file is written through is made new under a name nobody
// can guess: links planted at the names a temporary might have had (another
// user's trap) are never written through, and nothing is left beside the
// file afterwards.
TEST(WindowConfig, WrittenThroughANewTemporaryNeverThroughAPlantedLink) {
    Scratch s;
    std::string victim = s.write("victim", "keep me");
    fs::create_directories(s.root / "burnwatch");
    std::string path = (s.root / "burnwatch/window.conf").string();
    const std::string planted[] = {
        path + ".tmp" + std::to_string(::getpid()),
        path + ".tmp",
        path + "~",
        path + ".new",
    };
    for (const std::string& p : planted) ASSERT_EQ(::symlink(victim.c_str(), p.c_str()), 0) << p;

    std::string note;
    ASSERT_TRUE(writeWindowConfig(path, {5, 6, 700, 500, true}, note)) << note;
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
    WindowPlacement p;
    EXPECT_EQ(readWindowConfig(path, p, note), ConfigRead::Read);
    EXPECT_TRUE(samePlacement(p, {5, 6, 700, 500, true}));
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);
    int entries = 0;
    for (const auto& e : fs::directory_iterator(s.root / "burnwatch")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1 + static_cast<int>(std::size(planted)));  // the file and the planted links
}

}  // namespace
}  // namespace bw
