// The program entry in a web page: the same start-up, loop and shutdown as
// the desktop program, on the web machine. The page may hand us another map
// file at any time (its picker and drag and drop); a new game starts on it
// between two passes of the main loop, as NEW and YES would start one.
//
// Every game played in the page is recorded as a demo (/demo.bwd), which the
// page offers for download; and the page may hand us a demo to play back
// instead of the game, as the desktop's --play does.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/demo/demo_playback.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"
#include "platform/web/playback_speed.h"
#include "platform/web/web_platform.h"
#include "state/version.h"
#include "shell/game_loop.h"
#include "shell/reset.h"
#include "shell/web/panel_touch.h"
#include "game/game.h"
#include "map/terrain.h"
#include "tools/common/map_check.h"

namespace {

bw::Game* theGame = nullptr;
// The map file the page wrote into the program's file system, and whether a
// new game on it is still to start.
char chosenMap[256] = {};
bool chosenMapPending = false;

extern "C" void bw_js_demo_ready(const char* path, const uint8_t* picture, int bytes);
extern "C" void bw_js_demo_picture(const uint8_t* picture, int bytes);

bw::WebPlatform* thePlatform = nullptr;

// The recording of the game being played, into DEMO_PATH.
constexpr const char* DEMO_PATH = "/demo.bwd";
bw::DemoRecorder* theRecorder = nullptr;
std::FILE* demoFile = nullptr;
bool saveDemoPending = false;
// The picture as the recording's last pass left it, for the page's tests.
std::vector<uint8_t> demoPicture;

// The demo the page asked to play, and at what speed.
char chosenDemo[64] = {};
double chosenSpeed = 1.0;
bool playing = false;  // a demo is being played back
// The pace of the playback under way, whose speed the page may change.
bw::web::PlaybackSpeed* thePace = nullptr;

// Thrown out of the game from the end of a pass to end what runs there: a
// game for a demo's playback, or a playback that Escape ends.
struct SwitchProgram {};
bool switchPending = false;

// Ends the recording where it stands (its end mark written) and tells the
// page that the demo is ready, with the picture the recorded game shows.
void finishRecording() {
    if (theRecorder == nullptr) return;
    theRecorder->finish();
    std::fflush(demoFile);
    const uint8_t* frame = thePlatform->frame();
    if (frame != nullptr) demoPicture.assign(frame, frame + 640 * 350);
    bool ok = theRecorder->ok();
    theRecorder = nullptr;
    std::fclose(demoFile);
    demoFile = nullptr;
    bw_js_demo_ready(ok ? DEMO_PATH : "", demoPicture.data(), static_cast<int>(demoPicture.size()));
}

// At the end of a pass and in the game's waits: a demo the page asked for
// ends the game, Escape ends a playback; the rest only between two passes.
void atPassEnd(void*, bool betweenPasses) {
    if (switchPending) {
        switchPending = false;
        throw SwitchProgram{};
    }
    if (playing) {
        if (thePlatform->takeEscape()) throw SwitchProgram{};
        return;
    }
    if (!betweenPasses) return;
    // The demo holds one map: it ends where another map's game begins, and
    // where the page asks for it.
    if (saveDemoPending || (chosenMapPending && theGame != nullptr)) {
        saveDemoPending = false;
        finishRecording();
    }
    if (!chosenMapPending || theGame == nullptr) return;
    chosenMapPending = false;
    bw::resetSimulation(*theGame);
}

// Between the game and a playback: keeps the picture as each pass of the
// main loop leaves it (the end screen that may follow is not a pass), for
// the page's tests; everything else is handed on.
class PassPictures : public bw::ForwardingPlatform {
public:
    // The game asks the playback for the count (ticks()), which answers each
    // read from the demo.
    explicit PassPictures(bw::Platform& inner) : ForwardingPlatform(inner, TickReads::Asked) {}
    void attachFrame(const uint8_t* indices, const uint64_t* version) override {
        indices_ = indices;
        version_ = version;
        inner.attachFrame(indices, version);
    }
    void endPass() override {
        if (indices_ != nullptr && (version_ == nullptr || *version_ != kept_ || demoPicture.empty())) {
            demoPicture.assign(indices_, indices_ + 640 * 350);
            if (version_ != nullptr) kept_ = *version_;
        }
        inner.endPass();
    }

private:
    const uint8_t* indices_ = nullptr;
    const uint64_t* version_ = nullptr;
    uint64_t kept_ = ~0ull;
};

// A game or a playback and the machines it runs through, held by main: an
// exception that ends it passes through functions that do not catch, and so
// do not free what they hold.
struct Running {
    std::unique_ptr<bw::DemoRecorder> recorder;
    std::unique_ptr<bw::web::PlaybackSpeed> pace;
    std::unique_ptr<bw::DemoPlayback> playback;
    std::unique_ptr<PassPictures> pictures;
    std::unique_ptr<bw::Game> game;
};

// A game on the page's map, recorded.
void startRecordedGame(bw::WebPlatform& platform, Running& run) {
    char error[256] = {};
    bw::DemoMapIdentity identity;
    if (bw::readMapIdentity("/fmap.dat", identity, error, sizeof error) &&
        (demoFile = std::fopen(DEMO_PATH, "wb")) != nullptr) {
        run.recorder = std::make_unique<bw::DemoRecorder>(
            platform, demoFile, bw::DemoRecording{bw::VERSION, 0, "fmap.dat", identity, platform.ticks()});
        theRecorder = run.recorder.get();
    }
    run.game = std::make_unique<bw::Game>(run.recorder ? static_cast<bw::Platform&>(*run.recorder) : platform);
    theGame = run.game.get();
}

// The chosen demo, ready to play back on the page as the desktop's --play
// plays it; false, with the reason on the console, when it cannot be.
bool startChosenDemo(bw::WebPlatform& platform, Running& run) {
    char error[512] = {};
    bw::DemoMapIdentity identity;
    bw::DemoDocument doc;
    if (!bw::loadDemo(chosenDemo, doc, error, sizeof error) ||
        !bw::readMapIdentity(chosenMap[0] ? chosenMap : "/fmap.dat", identity, error, sizeof error) ||
        !bw::demoMapMatches(doc, identity, error, sizeof error)) {
        platform.console(error);
        return false;
    }
    // The playback itself keeps the recorded speed; the page's speed, which
    // the player may change while it plays, is applied between it and the
    // page.
    run.pace = std::make_unique<bw::web::PlaybackSpeed>(platform, chosenSpeed);
    thePace = run.pace.get();
    run.playback = std::make_unique<bw::DemoPlayback>(std::move(doc), bw::DemoPlaybackOptions{run.pace.get(), 1.0});
    run.pictures = std::make_unique<PassPictures>(*run.playback);
    run.game = std::make_unique<bw::Game>(*run.pictures);
    if (chosenMap[0]) run.game->mapPath = chosenMap;
    playing = true;
    return true;
}

}  // namespace

// Called by the page with a demo it wrote as /demos/<serial>.bwd: it is
// checked whole and against the map the page plays on, and played back at
// speed (0.1 to 1000) from the end of the pass or the wait under way.
// Returns the line that refuses it, or an empty line.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bw_web_play_demo(int serial, double speed) {
    static char answer[512];
    answer[0] = 0;
    char path[64];
    std::snprintf(path, sizeof path, "/demos/%d.bwd", serial);
    bw::DemoDocument doc;
    bw::DemoMapIdentity identity;
    if (!bw::web::PlaybackSpeed::validSpeed(speed)) {
        std::snprintf(answer, sizeof answer, "the speed is a number from 0.1 to 1000");
    } else if (bw::loadDemo(path, doc, answer, sizeof answer) &&
               bw::readMapIdentity(chosenMap[0] ? chosenMap : "/fmap.dat", identity, answer, sizeof answer) &&
               bw::demoMapMatches(doc, identity, answer, sizeof answer)) {
        answer[0] = 0;
        // One playback a page: it takes the game's place.
        if (playing || thePlatform == nullptr || theGame == nullptr) {
            std::snprintf(answer, sizeof answer, "a demo is playing already");
        } else {
            std::snprintf(chosenDemo, sizeof chosenDemo, "%s", path);
            chosenSpeed = speed;
            switchPending = true;
        }
    }
    if (answer[0]) std::remove(path);
    return answer;
}

// The page's speed box, changed while a demo plays: the playback takes the
// new speed from its next pass on. Returns 0 when no demo is playing or the
// speed is out of range (0.1 to 1000).
extern "C" EMSCRIPTEN_KEEPALIVE int bw_web_set_speed(double speed) {
    return thePace != nullptr && thePace->setSpeed(speed) ? 1 : 0;
}

// The page's "Save demo": the recording ends at the end of the pass under
// way, and the page is told (bw_js_demo_ready).
extern "C" EMSCRIPTEN_KEEPALIVE int bw_web_save_demo() {
    if (theRecorder == nullptr) return 0;
    saveDemoPending = true;
    return 1;
}

// Called by the page once it has checked a map file and written it into the
// program's file system as /maps/<serial>.dat (the page numbers them; the
// file's own name never becomes a path). Returns 0 when no new game can
// start any more (the program is ending).
extern "C" EMSCRIPTEN_KEEPALIVE int bw_web_choose_map(int serial) {
    if (playing || theGame == nullptr || theGame->s.shell.exitConfirmed || theGame->s.shell.mapMissing ||
        theGame->s.shell.mapReadFailed)
        return 0;
    std::snprintf(chosenMap, sizeof chosenMap, "/maps/%d.dat", serial);
    // Also read by a new simulation still to come (the title screen may be
    // up) and by every NEW after this one.
    theGame->mapPath = chosenMap;
    chosenMapPending = true;
    return 1;
}

// Called by the page with a file of the map's size that it wrote as
// /maps/<serial>.dat: what the map tools' check finds in it, drawn as the
// game draws it; an empty line when it serves the game. A file that fails
// is removed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bw_web_check_map(int serial) {
    static std::string answer;
    char path[64];
    std::snprintf(path, sizeof path, "/maps/%d.dat", serial);
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        bytes.resize(bw::MAP_FILE_BYTES);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    if (bytes.size() != bw::MAP_FILE_BYTES) {
        answer = "the file could not be read";
    } else {
        auto sf = std::make_unique<bw::Surface>();
        sf->setbkcolor(bw::BLACK);
        sf->cleardevice();
        bw::drawTerrainBytes(*sf, bytes.data(), bytes.size());
        std::vector<bw::MapProblem> problems = bw::checkMap(*sf);
        answer.clear();
        if (!problems.empty()) {
            answer = bw::describeMapProblem(problems.front());
            if (problems.size() > 1) answer += " (and " + std::to_string(problems.size() - 1) + " more)";
        }
    }
    if (!answer.empty()) std::remove(path);
    return answer.c_str();
}

// Whether a game is under way (GO has been clicked): the page asks before it
// starts another one on a new map.
extern "C" EMSCRIPTEN_KEEPALIVE int bw_web_game_running() {
    return theGame != nullptr && theGame->s.shell.simStarted && !theGame->s.shell.exitConfirmed ? 1 : 0;
}

// The game, and a demo's playback in its place when the page asks for one.
// Only here are the exceptions that end them caught (the build catches in
// no other function: the page stays small), so every catch of the program
// is in this one function.
int main() {
    static bw::WebPlatform platform;
    thePlatform = &platform;
    platform.setTouchTargets(bw::web::panelTouchTargets());
    platform.setPassHook(atPassEnd, nullptr);
    Running run;
    int code = 0;
    bool switched = false;
    startRecordedGame(platform, run);
    try {
        code = bw::runProgram(*run.game);
    } catch (const SwitchProgram&) {
        switched = true;
    }
    theGame = nullptr;
    finishRecording();
    run.game.reset();
    run.recorder.reset();
    if (switched) {
        Running demo;
        code = 1;
        if (startChosenDemo(platform, demo)) {
            bool keepPicture = false;
            try {
                code = bw::runProgram(*demo.game);
                if (!demo.playback->atEnd()) {
                    platform.console(bw::endedBeforeItsRecordingLine(*demo.playback).c_str());
                    code = 1;
                }
            } catch (const bw::DemoEnded& end) {
                platform.console(end.what());
                keepPicture = end.reason() == bw::DemoEndReason::Finished;
                code = keepPicture ? 0 : 1;
            } catch (const SwitchProgram&) {
                code = 0;  // Escape
            }
            playing = false;
            thePace = nullptr;
            // A recording that stopped mid-game keeps its last picture until
            // a key, as on the desktop (out of the catch: nothing may be
            // thrown from here on).
            if (keepPicture) {
                platform.clearKeys();
                while (!platform.keyPressed()) platform.waitMs(20);
            }
            bw_js_demo_picture(demoPicture.data(), static_cast<int>(demoPicture.size()));
        }
    }
    platform.ended(code);
    return code;
}
