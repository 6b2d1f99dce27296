// The game's command line through its entry point on the headless machine:
// help, version and usage errors answered without a machine, the options
// handed to the machine, and where the map is looked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "shell/command_line.h"
#include "shell/game_main.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
constexpr uint64_t S = 1000000;

const std::string USAGE = "usage: burnwatch [--map FILE] [--fullscreen] [--mute] [--help] [--version]";

// A headless machine whose console lines outlive it (the entry point
// destroys the machine before it returns).
class RecordingPlatform : public HeadlessPlatform {
public:
    explicit RecordingPlatform(std::vector<std::string>& sink) : sink_(sink) {}
    void console(const char* line) override {
        sink_.push_back(line);
        HeadlessPlatform::console(line);
    }

private:
    std::vector<std::string>& sink_;
};

struct EntryRun {
    int code = -1;
    std::string out, err;
    int opened = 0;
    GameOptions options;
    std::vector<std::string> console;
};

// Runs the entry point with args; script (if any) is given the machine the
// entry point opens; without one the machine cannot be opened.
EntryRun runEntry(std::vector<const char*> args, const MapPlaces& places,
                  void (*script)(HeadlessPlatform&) = nullptr) {
    EntryRun run;
    args.insert(args.begin(), "burnwatch");
    char *outBuf = nullptr, *errBuf = nullptr;
    size_t outLen = 0, errLen = 0;
    FILE* out = open_memstream(&outBuf, &outLen);
    FILE* err = open_memstream(&errBuf, &errLen);
    PlatformOpener open = [&](const GameOptions& options, char* error, size_t size) -> std::unique_ptr<Platform> {
        ++run.opened;
        run.options = options;
        if (script == nullptr) {
            std::snprintf(error, size, "BURNWATCH: cannot open a window: no display available");
            return nullptr;
        }
        auto p = std::make_unique<RecordingPlatform>(run.console);
        p->setTimeLimitUs(600 * S);  // a script that never ends the game fails here
        script(*p);
        return p;
    };
    run.code = gameMain(static_cast<int>(args.size()), args.data(), places, open, out, err);
    std::fclose(out);
    std::fclose(err);
    run.out.assign(outBuf, outLen);
    run.err.assign(errBuf, errLen);
    std::free(outBuf);
    std::free(errBuf);
    return run;
}

// A scratch folder tree, removed afterwards.
struct Scratch {
    fs::path root;
    Scratch() {
        char name[] = "/tmp/burnwatch-cli.XXXXXX";
        root = ::mkdtemp(name);
    }
    ~Scratch() { fs::remove_all(root); }
    fs::path dir(const std::string& rel) const {
        fs::create_directories(root / rel);
        return root / rel;
    }
    void map(const fs::path& at) const {
        fs::create_directories(at.parent_path());
        fs::copy_file(BURNWATCH_SOURCE_DIR "/fmap.dat", at, fs::copy_options::overwrite_existing);
    }
    // The working folder, an installed program's bin/ beside share/, and a
    // data folder of its own.
    MapPlaces places() const {
        return {dir("work").string(), (dir("prefix/bin") / "burnwatch").string(), dir("data").string()};
    }
};

TEST(CommandLine, HelpVersionAndUsageErrorsAnsweredWithoutOpeningTheMachine) {
    struct Case {
        std::vector<const char*> args;
        int code;
        std::string out;  // exact, or the first line for help
        std::string err;  // exact
    };
    const std::string help = USAGE + "\n";
    const Case cases[] = {
        {{"--help"}, 0, help, ""},
        {{"-h"}, 0, help, ""},
        {{"--mute", "--help", "--version"}, 0, help, ""},
        {{"--version"}, 0, std::string("burnwatch ") + BURNWATCH_VERSION + "\n", ""},
        {{"--frob"}, 2, "", "BURNWATCH: unknown option --frob; " + USAGE + "\n"},
        {{"-x"}, 2, "", "BURNWATCH: unknown option -x; " + USAGE + "\n"},
        {{"--help", "--frob"}, 2, "", "BURNWATCH: unknown option --frob; " + USAGE + "\n"},
        {{"fmap.dat"}, 2, "", "BURNWATCH: unexpected argument fmap.dat; " + USAGE + "\n"},
        {{"--map"}, 2, "", "BURNWATCH: --map needs a FILE; " + USAGE + "\n"},
        {{"--map="}, 2, "", "BURNWATCH: --map needs a FILE; " + USAGE + "\n"},
        {{"--mute=yes"}, 2, "", "BURNWATCH: --mute takes no value; " + USAGE + "\n"},
    };
    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        EntryRun run = runEntry(c.args, scratch.places());
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.opened, 0);
        EXPECT_EQ(run.err, c.err);
        if (c.args.front() == std::string("--version") || c.code != 0)
            EXPECT_EQ(run.out, c.out);
        else
            EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), c.out);
    }
    // The help names every option of the usage line.
    std::string text = helpText();
    for (const char* option : {"--map FILE", "--fullscreen", "--mute", "--help", "--version"})
        EXPECT_NE(text.find(std::string("\n  ") + option), std::string::npos) << option;
}

TEST(CommandLine, OptionsReachTheMachineAndAFailedMachineEndsWithItsLine) {
    Scratch scratch;
    EntryRun run = runEntry({"--fullscreen", "--map", "x.dat", "--mute", "--map=y.dat"}, scratch.places());
    EXPECT_EQ(run.opened, 1);
    EXPECT_TRUE(run.options.fullscreen);
    EXPECT_TRUE(run.options.mute);
    EXPECT_EQ(run.options.mapPath, "y.dat");  // the last one given
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "BURNWATCH: cannot open a window: no display available\n");

    run = runEntry({}, scratch.places());
    EXPECT_FALSE(run.options.fullscreen);
    EXPECT_FALSE(run.options.mute);
    EXPECT_TRUE(run.options.mapPath.empty());
}

TEST(MapSearch, WorkingFolderThenBesideTheProgramThenTheDataFolder) {
    Scratch s;
    MapPlaces places = s.places();
    const std::string work = (s.root / "work/fmap.dat").string();
    const std::string beside = (s.root / "prefix/share/burnwatch/fmap.dat").string();
    const std::string data = (s.root / "data/fmap.dat").string();
    struct Case {
        std::vector<std::string> present;
        std::string found;
    };
    const Case cases[] = {
        {{work, beside, data}, work},
        {{beside, data}, beside},
        {{data}, data},
        {{}, ""},
    };
    for (const Case& c : cases) {
        for (const std::string& p : {work, beside, data}) fs::remove(p);
        for (const std::string& p : c.present) s.map(p);
        MapSearch search = findMap({}, places);
        EXPECT_EQ(search.path, c.found);
        EXPECT_EQ(search.looked, (std::vector<std::string>{work, beside, data}));
    }

    // A folder called fmap.dat is no map; one place named twice is looked in once.
    fs::create_directories(work);
    places.dataDir = (s.root / "prefix/bin/../share/burnwatch/.").string();
    MapSearch search = findMap({}, places);
    EXPECT_EQ(search.path, "");
    EXPECT_EQ(search.looked, (std::vector<std::string>{work, beside}));
    EXPECT_EQ(mapNotFoundText(search.looked), "no map file at " + work + " or " + beside);

    // --map is the only place, relative to the working folder.
    s.map(beside);
    GameOptions given;
    given.mapPath = "maps/../other.dat";
    search = findMap(given, places);
    EXPECT_EQ(search.path, "");
    EXPECT_EQ(search.looked, (std::vector<std::string>{(s.root / "work/other.dat").string()}));
    s.map(s.root / "work/other.dat");
    EXPECT_EQ(findMap(given, places).path, (s.root / "work/other.dat").string());
    given.mapPath = beside;
    EXPECT_EQ(findMap(given, places).path, beside);
}

TEST(GameEntry, NoMapEndsAfterTheTitleNamingEachPlaceLookedIn) {
    Scratch s;
    MapPlaces places = s.places();
    EntryRun run = runEntry({}, places, [](HeadlessPlatform& p) { p.keyAt(S / 2); });
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.opened, 1);
    std::string looked = mapNotFoundText({(s.root / "work/fmap.dat").string(),
                                          (s.root / "prefix/share/burnwatch/fmap.dat").string(),
                                          (s.root / "data/fmap.dat").string()});
    EXPECT_EQ(run.console,
              (std::vector<std::string>{"BURNWATCH: " + looked, "Program terminated - Map file missing"}));

    run = runEntry({"--map", "none.dat"}, places, [](HeadlessPlatform& p) { p.keyAt(S / 2); });
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.console, (std::vector<std::string>{"BURNWATCH: no map file at " + (s.root / "work/none.dat").string(),
                                                     "Program terminated - Map file missing"}));
}

// The title, one fire at random, GO, STOP, EXIT, YES and the end screen.
void playToExit(HeadlessPlatform& p) {
    auto clickAt = [&p](double seconds, int x, int y, uint32_t holdMs = 30) {
        p.clickAt(static_cast<uint64_t>(seconds * S), static_cast<int16_t>(x), static_cast<int16_t>(y), holdMs);
    };
    p.keyAt(S / 2);
    clickAt(2, 40, 199);   // START
    clickAt(4, 40, 315);   // # FIRES=1
    clickAt(6, 40, 291);   // RANDOM
    clickAt(10, 40, 279, 400);  // GO, held over a blink of the markers
    clickAt(12, 40, 199);  // STOP
    clickAt(14, 40, 241);  // EXIT
    clickAt(16, 20, 317);  // YES
    p.keyAt(20 * S);       // ends the end screen
}

TEST(GameEntry, InstalledMapBesideTheProgramIsPlayedFromAnyFolder) {
    Scratch s;
    s.map(s.root / "prefix/share/burnwatch/fmap.dat");
    EntryRun run = runEntry({}, s.places(), playToExit);
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.console.empty()) << run.console.front();
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace bw
