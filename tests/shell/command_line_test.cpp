// The game's command line through its entry point on the headless machine:
// help, version and usage errors answered without a machine, the options
// handed to the machine, where the map is looked for, and demos recorded
// with --record and shown with --play.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "named_rows.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"
#include "platform/headless/headless_platform.h"
#include "platform/program_end.h"
#include "shell/command_line.h"
#include "shell/game_main.h"
#include "test_support.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
constexpr uint64_t S = 1000000;

const std::string USAGE =
    "usage: burnwatch [--map FILE] [--fullscreen] [--mute] [--record FILE] [--play FILE] [--speed N] [--help] "
    "[--version]";

// What a machine the entry point opened showed, kept past its end (the entry
// point destroys the machine before it returns).
struct MachineLog {
    std::vector<std::string> console;
    std::vector<ToneRecord> tones;
    uint64_t passes = 0;
    uint64_t endUs = 0;
    uint32_t startTicks = 0;
};

// A headless machine that logs what it showed into a MachineLog, and may end
// the program from inside a poll at a given time, as the window does when it
// is closed (the program's end hook first: exit code 1 when it failed), or
// end it at once as a crash would, with nothing more written.
class RecordingPlatform : public HeadlessPlatform {
public:
    explicit RecordingPlatform(MachineLog& log) : log_(log) { log_.startTicks = ticks(); }
    ~RecordingPlatform() override {
        log_.tones = tones();
        log_.passes = passes();
        log_.endUs = nowUs();
    }
    void console(const char* line) override {
        log_.console.push_back(line);
        if (echoConsole) std::fprintf(stderr, "console: %s\n", line);
        HeadlessPlatform::console(line);
    }
    bool echoConsole = false;  // also on stderr, as it is said
    PointerInput pollInput() override {
        if (nowUs() >= exitAtUs) std::exit(runProgramEndHook() ? 0 : 1);
        if (nowUs() >= crashAtUs) std::_Exit(3);
        if (onPoll) onPoll(nowUs());
        return HeadlessPlatform::pollInput();
    }
    uint64_t exitAtUs = UINT64_MAX;
    uint64_t crashAtUs = UINT64_MAX;
    std::function<void(uint64_t nowUs)> onPoll;

private:
    MachineLog& log_;
};

struct EntryRun {
    int code = -1;
    std::string out, err;
    int opened = 0;
    GameOptions options;
    MachineLog machine;
    std::vector<std::string> console() const { return machine.console; }
};

using Script = std::function<void(RecordingPlatform&)>;

// Runs the entry point with args; script (if any) is given the machine the
// entry point opens; without one the machine cannot be opened.
EntryRun runEntry(std::vector<const char*> args, const MapPlaces& places, const Script& script = nullptr) {
    EntryRun run;
    args.insert(args.begin(), "burnwatch");
    char *outBuf = nullptr, *errBuf = nullptr;
    size_t outLen = 0, errLen = 0;
    FILE* out = open_memstream(&outBuf, &outLen);
    FILE* err = open_memstream(&errBuf, &errLen);
    PlatformOpener open = [&](const GameOptions& options, char* error, size_t size) -> std::unique_ptr<Platform> {
        ++run.opened;
        run.options = options;
        if (!script) {
            std::snprintf(error, size, "burnwatch: cannot open a window: no display available");
            return nullptr;
        }
        auto p = std::make_unique<RecordingPlatform>(run.machine);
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
        return {dir("work").string(), (dir("prefix/games") / "burnwatch").string(), dir("data").string()};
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
        {{"--frob"}, 2, "", "burnwatch: unknown option --frob; " + USAGE + "\n"},
        {{"-x"}, 2, "", "burnwatch: unknown option -x; " + USAGE + "\n"},
        {{"--help", "--frob"}, 2, "", "burnwatch: unknown option --frob; " + USAGE + "\n"},
        {{"fmap.dat"}, 2, "", "burnwatch: unexpected argument fmap.dat; " + USAGE + "\n"},
        {{"--map"}, 2, "", "burnwatch: --map needs a FILE; " + USAGE + "\n"},
        {{"--map="}, 2, "", "burnwatch: --map needs a FILE; " + USAGE + "\n"},
        {{"--mute=yes"}, 2, "", "burnwatch: --mute takes no value; " + USAGE + "\n"},
        {{"--record"}, 2, "", "burnwatch: --record needs a FILE; " + USAGE + "\n"},
        {{"--play="}, 2, "", "burnwatch: --play needs a FILE; " + USAGE + "\n"},
        {{"--record", "a.bwd", "--play", "b.bwd"}, 2, "", "burnwatch: --record and --play do not go together; " + USAGE + "\n"},
        {{"--play", "a.bwd", "--speed"}, 2, "",
         "burnwatch: --speed takes a number from 0.1 to 1000, not nothing; " + USAGE + "\n"},
        {{"--speed", "4"}, 2, "", "burnwatch: --speed goes with --play; " + USAGE + "\n"},
        {{"--record", "a.bwd", "--speed=2"}, 2, "", "burnwatch: --speed goes with --play; " + USAGE + "\n"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // --speed takes a plain decimal number within its range, nothing else.
    for (const char* speed : {"0", "0.09", "1000.5", "-1", "+2", "1e2", "0x10", "inf", "nan", "4x", "1.2.3", ".", ""})
        all.push_back({{"--play", "a.bwd", "--speed", speed},
                       2,
                       "",
                       std::string("burnwatch: --speed takes a number from 0.1 to 1000, not ") +
                           (*speed != '\0' ? speed : "nothing") + "; " + USAGE + "\n"});
    Scratch scratch;
    for (const Case& c : all) {
        SCOPED_TRACE(c.args.back());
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
    for (const char* option :
         {"--map FILE", "--fullscreen", "--mute", "--record FILE", "--play FILE", "--speed N", "--help", "--version"})
        EXPECT_NE(text.find(std::string("\n  ") + option), std::string::npos) << option;
}

TEST(CommandLine, OptionsReachTheMachineAndAFailedMachineEndsWithItsLine) {
    Scratch scratch;
    scratch.map(scratch.root / "work/y.dat");
    EntryRun run = runEntry({"--fullscreen", "--map", "x.dat", "--mute", "--map=y.dat"}, scratch.places());
    EXPECT_EQ(run.opened, 1);
    EXPECT_TRUE(run.options.fullscreen);
    EXPECT_TRUE(run.options.mute);
    EXPECT_EQ(run.options.mapPath, "y.dat");  // the last one given
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "burnwatch: cannot open a window: no display available\n");

    run = runEntry({}, scratch.places());
    EXPECT_FALSE(run.options.fullscreen);
    EXPECT_FALSE(run.options.mute);
    EXPECT_TRUE(run.options.mapPath.empty());
    EXPECT_TRUE(run.options.recordPath.empty());
    EXPECT_TRUE(run.options.playPath.empty());

    // --speed as the number it says.
    const std::pair<const char*, double> speeds[] = {{"0.1", 0.1}, {".5", 0.5}, {"4", 4.0}, {"2.25", 2.25}, {"1000", 1000.0}};
    for (const auto& [text, speed] : speeds) {
        const char* argv[] = {"burnwatch", "--play", "d.bwd", "--speed", text};
        CommandLine cl = parseCommandLine(5, argv);
        EXPECT_EQ(cl.action, CommandAction::Play) << text;
        EXPECT_EQ(cl.options.speed, speed) << text;
        EXPECT_EQ(cl.options.playPath, "d.bwd");
    }
    const char* argv[] = {"burnwatch", "--record=game.bwd"};
    CommandLine cl = parseCommandLine(2, argv);
    EXPECT_EQ(cl.options.recordPath, "game.bwd");
    EXPECT_EQ(cl.options.speed, 1.0);
}

TEST(MapSearch, WorkingFolderThenBesideTheProgramThenTheDataFolder) {
    Scratch s;
    MapPlaces places = s.places();
    const std::string work = (s.root / "work/fmap.dat").string();
    const std::string beside = (s.root / "prefix/share/games/burnwatch/fmap.dat").string();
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
    places.dataDir = (s.root / "prefix/games/../share/games/burnwatch/.").string();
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
    EntryRun run = runEntry({}, places, [](RecordingPlatform& p) { p.keyAt(S / 2); });
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.opened, 1);
    std::string looked = mapNotFoundText({(s.root / "work/fmap.dat").string(),
                                          (s.root / "prefix/share/games/burnwatch/fmap.dat").string(),
                                          (s.root / "data/fmap.dat").string()});
    EXPECT_EQ(run.console(),
              (std::vector<std::string>{"burnwatch: " + looked, "Program terminated - Map file missing"}));

}

void playToExit(HeadlessPlatform& p);

// --map FILE is looked at before any window opens: a file that cannot be read
// is one line and exit code 1 with no window; one of another size than a map
// is one note, and the game plays on it.
namespace {
struct MapGivenRow {
    const char* map;
    int code;
    int opened;
    std::string err;
};
const MapGivenRow MAP_GIVEN_ROWS[] = {
    {"none.dat", 1, 0, "burnwatch: cannot read none.dat: No such file or directory\n"},
    {"maps.dat", 1, 0, "burnwatch: cannot read maps.dat: it is a folder, not a map file\n"},
    {"short.dat", 0, 1,
     "burnwatch: note: short.dat has 100 bytes, not 37120; the cells it does not supply are drawn as water\n"},
    {"long.dat", 0, 1, "burnwatch: note: long.dat has 37125 bytes, not 37120; the bytes after the last cell are not drawn\n"},
    {"good.dat", 0, 1, ""},
};
class MapGiven : public ::testing::TestWithParam<MapGivenRow> {};
TEST_P(MapGiven, MapGivenIsCheckedBeforeTheWindowOpens) {
    Scratch s;
    MapPlaces places = s.places();
    fs::create_directories(s.root / "work/maps.dat");
    std::ofstream(s.root / "work/short.dat", std::ios::binary) << std::string(100, '\x22');
    std::ofstream(s.root / "work/long.dat", std::ios::binary)
        << std::ifstream(BURNWATCH_SOURCE_DIR "/fmap.dat", std::ios::binary).rdbuf() << "extra";
    s.map(s.root / "work/good.dat");
    const MapGivenRow& c = GetParam();
    SCOPED_TRACE(c.map);
    EntryRun run = runEntry({"--map", c.map}, places, playToExit);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.opened, c.opened);
    EXPECT_EQ(run.err, c.err);
    // The same with --map=FILE.
    const std::string joined = std::string("--map=") + c.map;
    EXPECT_EQ(runEntry({joined.c_str()}, places, playToExit).err, c.err);
}
INSTANTIATE_TEST_SUITE_P(GameEntry, MapGiven, ::testing::ValuesIn(MAP_GIVEN_ROWS),
                         [](const auto& row) { return testrows::testName(row.param.map); });
}  // namespace

// The title, one fire at random, GO, STOP, EXIT, YES and the end screen.
void playToExit(HeadlessPlatform& p) {
    bw::test::PlayerClicks clickAt{p};
    p.keyAt(S / 2);
    clickAt(2, 40, 199);   // START
    clickAt(4, 40, 315);   // # FIRES=1
    clickAt(6, 40, 291);   // RANDOM
    clickAt(10, 40, 279);  // GO, while the markers blink
    clickAt(12, 40, 199);  // STOP
    clickAt(14, 40, 241);  // EXIT
    clickAt(16, 20, 317);  // YES
    p.keyAt(20 * S);       // ends the end screen
}

TEST(GameEntry, InstalledMapBesideTheProgramIsPlayedFromAnyFolder) {
    Scratch s;
    s.map(s.root / "prefix/share/games/burnwatch/fmap.dat");
    EntryRun run = runEntry({}, s.places(), playToExit);
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.console().empty()) << run.console().front();
    EXPECT_EQ(run.err, "");
}

// ---- Demos: --record and --play through the entry point.

using bw::test::readBytes;
using bw::test::writeBytes;
size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// A sound demo on the shipped map that no game follows: a few polls and
// passes, nothing else.
void writeForeignDemo(const fs::path& path) {
    DemoMapIdentity map;
    char error[256];
    ASSERT_TRUE(readMapIdentity(BURNWATCH_SOURCE_DIR "/fmap.dat", map, error, sizeof error)) << error;
    std::FILE* out = openDemoOutput(path.c_str(), error, sizeof error);
    ASSERT_NE(out, nullptr) << error;
    HeadlessPlatform machine;
    {
        DemoRecorder recorder(machine, out, {"0.9", 0, "fmap.dat", map, machine.ticks()});
        for (int i = 0; i < 50; ++i) {
            recorder.pollInput();
            recorder.endPass();
        }
    }
    std::fclose(out);
}

// A game in a folder with the shipped map, and where its demo goes.
struct DemoScratch : Scratch {
    std::string demo = (root / "work/game.bwd").string();
    DemoScratch() { map(root / "work/fmap.dat"); }
};

TEST(GameDemo, AGameRecordedThroughTheEntryPointPlaysBackAsItWasPlayed) {
    DemoScratch s;
    EntryRun rec = runEntry({"--record", s.demo.c_str()}, s.places(), playToExit);
    ASSERT_EQ(rec.code, 0) << rec.err;
    EXPECT_EQ(rec.err, "");
    DemoDocument doc;
    DemoMapIdentity map;
    char error[256] = {};
    ASSERT_TRUE(loadDemo(s.demo.c_str(), doc, error, sizeof error)) << error;
    ASSERT_TRUE(readMapIdentity(BURNWATCH_SOURCE_DIR "/fmap.dat", map, error, sizeof error)) << error;
    EXPECT_TRUE(doc.complete);
    EXPECT_STREQ(doc.header.gameVersion, BURNWATCH_VERSION);
    EXPECT_STREQ(doc.header.mapName, "fmap.dat");
    EXPECT_EQ(doc.header.map, map);
    EXPECT_EQ(doc.header.startTicks, rec.machine.startTicks);
    EXPECT_EQ(doc.calls[static_cast<int>(DemoCall::Pass)], rec.machine.passes);
    ASSERT_GT(rec.machine.tones.size(), 5u);

    // At its own speed the game ends by itself as it did, with the same
    // tones at the same moments on the viewer's machine.
    EntryRun play = runEntry({"--play", s.demo.c_str()}, s.places(), [](RecordingPlatform&) {});
    EXPECT_EQ(play.code, 0);
    EXPECT_EQ(play.err, "");
    EXPECT_EQ(play.machine.passes, rec.machine.passes);
    EXPECT_EQ(play.machine.endUs, rec.machine.endUs);
    ASSERT_EQ(play.machine.tones.size(), rec.machine.tones.size());
    for (size_t i = 0; i < rec.machine.tones.size(); ++i) {
        const ToneRecord &a = rec.machine.tones[i], &b = play.machine.tones[i];
        ASSERT_TRUE(a.hz == b.hz && a.startUs == b.startUs && a.endUs == b.endUs) << "tone " << i;
    }
    // Four times faster: a quarter of the passes and of the time.
    EntryRun fast = runEntry({"--play", s.demo.c_str(), "--speed", "4"}, s.places(), [](RecordingPlatform&) {});
    EXPECT_EQ(fast.code, 0) << fast.err;
    EXPECT_NEAR(static_cast<double>(fast.machine.passes), rec.machine.passes / 4.0, 1.0);
    EXPECT_NEAR(static_cast<double>(fast.machine.endUs), rec.machine.endUs / 4.0, 2000.0);
}

// The window closed (or a quit signal taken) inside a backend call ends the
// program with std::exit: the demo still gets its end mark, and its playback
// stops at that pass and keeps the picture until a key.
TEST(GameDemo, ARecordingEndedFromInsideTheBackendIsCompleteAndItsPlaybackHoldsItsLastPicture) {
    DemoScratch s;
    EXPECT_EXIT(runEntry({"--record", s.demo.c_str()}, s.places(),
                         [](RecordingPlatform& p) {
                             playToExit(p);
                             p.exitAtUs = 13 * S;  // the fire running, after GO
                         }),
                ::testing::ExitedWithCode(0), "");
    DemoDocument doc;
    char error[256] = {};
    ASSERT_TRUE(loadDemo(s.demo.c_str(), doc, error, sizeof error)) << error;
    EXPECT_TRUE(doc.complete);
    EXPECT_NEAR(static_cast<double>(doc.playMs()), 13000.0, 20.0);

    EntryRun play = runEntry({"--play", s.demo.c_str()}, s.places(), [](RecordingPlatform& p) { p.keyAt(100 * S); });
    EXPECT_EQ(play.code, 0);
    EXPECT_EQ(play.err.rfind("burnwatch: demo: " + s.demo + ": played to its end (", 0), 0u) << play.err;
    EXPECT_EQ(lineCount(play.err), 1u) << play.err;
    EXPECT_EQ(play.machine.passes, doc.calls[static_cast<int>(DemoCall::Pass)]);
    EXPECT_GE(play.machine.endUs, 100 * S);  // held until the key
}

TEST(GameDemo, ADemoThatCannotBeShownHereIsRefusedBeforeTheWindowOpens) {
    DemoScratch s;
    const std::string foreign = (s.root / "work/foreign.bwd").string();
    const std::string junk = (s.root / "work/junk.bwd").string();
    const std::string other = (s.root / "work/other.dat").string();
    const std::string missing = (s.root / "work/missing.bwd").string();
    const std::string folder = (s.root / "work").string();
    writeForeignDemo(foreign);
    writeBytes(junk, std::vector<uint8_t>(300, 'j'));
    std::vector<uint8_t> otherMap = readBytes(BURNWATCH_SOURCE_DIR "/fmap.dat");
    otherMap[100] ^= 1;
    writeBytes(other, otherMap);
    struct Case {
        std::vector<const char*> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--play", missing.c_str()}, "burnwatch: demo: " + missing + ": cannot open: No such file or directory"},
        {{"--play", junk.c_str()}, "burnwatch: demo: " + junk + ": not a BURNWATCH demo"},
        {{"--play", foreign.c_str(), "--map", "other.dat"}, "burnwatch: demo: " + foreign + ": recorded on another map (fmap.dat: "},
        {{"--play", foreign.c_str(), "--map", "none.dat"}, "burnwatch: cannot read none.dat: No such file or directory"},
        {{"--record", folder.c_str()}, "burnwatch: demo: " + folder + ": not a regular file"},
        {{"--record", "new.bwd", "--map", "none.dat"}, "burnwatch: cannot read none.dat: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        EntryRun run = runEntry(c.args, s.places());
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.opened, 0);
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << run.err;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    }
    EXPECT_FALSE(fs::exists(s.root / "work/new.bwd"));
    // Nor is an empty demo left where the window could not open.
    EntryRun run = runEntry({"--record", s.demo.c_str()}, s.places());
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.opened, 1);
    EXPECT_FALSE(fs::exists(s.demo));
}

TEST(GameDemo, ADemoCutOffOrNotFittingTheGameEndsWhereItStopsWithOneLineAndExitCode1) {
    DemoScratch s;
    ASSERT_EQ(runEntry({"--record", s.demo.c_str()}, s.places(), playToExit).code, 0);
    std::vector<uint8_t> whole = readBytes(s.demo);
    const std::string cut = (s.root / "work/cut.bwd").string();
    const std::string foreign = (s.root / "work/foreign.bwd").string();
    writeBytes(cut, std::vector<uint8_t>(whole.begin(), whole.end() - 30));
    writeForeignDemo(foreign);
    struct Case {
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {cut, "without its end mark (cut off); played up to there"},
        {foreign, ": out of step at pass 0: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // No key ever comes: a playback that held its picture here would
        // run into the machine's time limit.
        EntryRun run = runEntry({"--play", c.path.c_str()}, s.places(), [](RecordingPlatform&) {});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.opened, 1);
        EXPECT_EQ(run.err.rfind("burnwatch: demo: " + c.path + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    }
}

// Records the short game with the demo's file limited to 256 bytes, writes what
// the console said on stderr, and exits with the entry point's code. With
// exitAtUs, the game is ended then from inside the machine, as by the window
// closed or a quit signal, the file limited to 64 bytes (the header and not
// its first second) and the console said as it comes.
[[noreturn]] void recordWithAFileSizeLimit(const DemoScratch& s, uint64_t exitAtUs = UINT64_MAX) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
    rlim_t bytes = exitAtUs == UINT64_MAX ? 256 : 64;  // the demo of the whole game takes about 550 bytes
    rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    EntryRun run = runEntry({"--record", s.demo.c_str()}, s.places(), [exitAtUs](RecordingPlatform& p) {
        playToExit(p);
        p.exitAtUs = exitAtUs;
        p.echoConsole = exitAtUs != UINT64_MAX;
    });
    for (const std::string& line : run.console()) std::fprintf(stderr, "console: %s\n", line.c_str());
    std::fprintf(stderr, "played to the end screen: %d\n", run.machine.endUs >= 20 * S);  // the key at 20 s ends it
    std::exit(run.code);
}

// A demo that cannot be written is said at once, the game goes on, and its
// orderly end exits with 1.
TEST(GameDemo, ARecordingThatCannotBeWrittenIsSaidAndTheEndExitsWith1) {
    DemoScratch s;
    EXPECT_EXIT(recordWithAFileSizeLimit(s), ::testing::ExitedWithCode(1),
                "console: demo: cannot write the demo: File too large\nplayed to the end screen: 1");
    // Ended from inside the machine (the window closed, a quit signal) after
    // the failed write: exit code 1 all the same.
    EXPECT_EXIT(recordWithAFileSizeLimit(s, 13 * S), ::testing::ExitedWithCode(1),
                "console: demo: cannot write the demo: File too large\n");
}

// A demo never goes over the map the game plays on, however it is named:
// refused as a usage error, before any machine is opened or file written.
TEST(GameDemo, ADemoOverTheMapIsRefusedWithExitCode2AndTheMapKept) {
    DemoScratch s;
    const fs::path work = s.root / "work";
    // The game's paths are relative to the folder it runs in.
    struct InFolder {
        fs::path was = fs::current_path();
        explicit InFolder(const fs::path& p) { fs::current_path(p); }
        ~InFolder() { fs::current_path(was); }
    } inWork(work);
    s.map(work / "v.dat");
    fs::create_hard_link(work / "v.dat", work / "hard.dat");
    fs::create_symlink("v.dat", work / "soft.dat");
    const std::vector<uint8_t> map = readBytes(BURNWATCH_SOURCE_DIR "/fmap.dat");
    const std::string found = (work / "fmap.dat").string();
    struct Case {
        std::vector<const char*> args;
        const char* named;
    };
    const Case cases[] = {
        {{"--record", "fmap.dat"}, "fmap.dat"},                // the map found
        {{"--record", found.c_str()}, found.c_str()},          // by its whole path
        {{"--map", "v.dat", "--record", "v.dat"}, "v.dat"},    // the map given
        {{"--map", "v.dat", "--record", "hard.dat"}, "hard.dat"},
        {{"--map", "v.dat", "--record", "soft.dat"}, "soft.dat"},
        {{"--map", "soft.dat", "--record", "./v.dat"}, "./v.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        EntryRun run = runEntry(c.args, s.places(), playToExit);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.opened, 0);
        EXPECT_EQ(run.err, std::string("burnwatch: cannot record into ") + c.named +
                               ": it is the map file the game plays on\n");
        EXPECT_EQ(readBytes(work / "fmap.dat"), map);
        EXPECT_EQ(readBytes(work / "v.dat"), map);
    }
    EXPECT_TRUE(fs::is_symlink(work / "soft.dat"));
    // Another file of the same bytes is no input: a copy of the map may be
    // recorded over.
    s.map(work / "copy.dat");
    EXPECT_EQ(runEntry({"--map", "v.dat", "--record", "copy.dat"}, s.places(), playToExit).code, 0);
    EXPECT_EQ(readBytes(work / "v.dat"), map);
}

// A demo already at the name is kept until the new recording has its first
// second; from then on the new one is there, growing, so that a crash
// leaves what was recorded up to its last second. A start that fails keeps
// it too.
TEST(GameDemo, ADemoAlreadyThereIsKeptUntilTheNewOneHasItsFirstSecond) {
    DemoScratch s;
    const std::vector<uint8_t> older = {'o', 'l', 'd', 'e', 'r'};
    writeBytes(s.demo, older);
    EntryRun failed = runEntry({"--record", s.demo.c_str()}, s.places());
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.opened, 1);
    EXPECT_EQ(readBytes(s.demo), older);

    // What lies at the name at moments of the game: the older demo within the
    // first second, the new one (read as a demo cut off there) after it.
    struct Seen {
        uint64_t atUs;
        bool older = false;
        bool demo = false;
        uint64_t playMs = 0;
    };
    std::vector<Seen> seen = {{S / 4}, {9 * S / 10}, {1200000}, {5 * S}, {15 * S}};
    size_t next = 0;
    EntryRun rec = runEntry({"--record", s.demo.c_str()}, s.places(), [&](RecordingPlatform& p) {
        playToExit(p);
        p.onPoll = [&](uint64_t nowUs) {
            if (next >= seen.size() || nowUs < seen[next].atUs) return;
            Seen& now = seen[next++];
            std::vector<uint8_t> bytes = readBytes(s.demo);
            now.older = bytes == older;
            DemoDocument doc;
            char error[256];
            now.demo = parseDemo(bytes, "now", doc, error, sizeof error);
            now.playMs = doc.playMs();
        };
    });
    ASSERT_EQ(rec.code, 0) << rec.err;
    ASSERT_EQ(next, seen.size());
    for (const Seen& now : seen) {
        SCOPED_TRACE(now.atUs);
        bool firstSecond = now.atUs < S;
        EXPECT_EQ(now.older, firstSecond);
        EXPECT_EQ(now.demo, !firstSecond);
        if (!firstSecond) {
            EXPECT_GE(now.playMs + 1000, now.atUs / 1000);
        }
    }
    DemoDocument doc;
    char error[256] = {};
    ASSERT_TRUE(loadDemo(s.demo.c_str(), doc, error, sizeof error)) << error;
    EXPECT_TRUE(doc.complete);
    // Nothing is left beside it.
    for (const auto& entry : fs::directory_iterator(s.root / "work"))
        EXPECT_TRUE(entry.path().filename() == "fmap.dat" || entry.path().filename() == "game.bwd") << entry.path();

    // A crash at 5.5 s: what was recorded up to its last second is there.
    writeBytes(s.demo, older);
    EXPECT_EXIT(runEntry({"--record", s.demo.c_str()}, s.places(),
                         [](RecordingPlatform& p) {
                             playToExit(p);
                             p.crashAtUs = 5500000;
                         }),
                ::testing::ExitedWithCode(3), "");
    ASSERT_TRUE(loadDemo(s.demo.c_str(), doc, error, sizeof error)) << error;
    EXPECT_FALSE(doc.complete);
    EXPECT_GE(doc.playMs(), 4500u);
}

}  // namespace
}  // namespace bw
