// The program entry in a web page: the same start-up, loop and shutdown as
// the desktop program, on the web machine. The page may hand us another map
// file at any time (its picker and drag and drop); a new game starts on it
// between two passes of the main loop, as NEW and YES would start one.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/web_platform.h"
#include "shell/game_loop.h"
#include "shell/reset.h"
#include "game/game.h"
#include "game/panel_layout.h"
#include "map/terrain.h"
#include "tools/common/map_check.h"

namespace {

bw::Game* theGame = nullptr;
// The map file the page wrote into the program's file system, and whether a
// new game on it is still to start.
char chosenMap[256] = {};
bool chosenMapPending = false;

void startGameOnChosenMap(void*) {
    if (!chosenMapPending || theGame == nullptr) return;
    chosenMapPending = false;
    bw::resetSimulation(*theGame);
}

}  // namespace

// Called by the page once it has checked a map file and written it into the
// program's file system as /maps/<serial>.dat (the page numbers them; the
// file's own name never becomes a path). Returns 0 when no new game can
// start any more (the program is ending).
extern "C" EMSCRIPTEN_KEEPALIVE int bw_web_choose_map(int serial) {
    if (theGame == nullptr || theGame->s.exitConfirmed || theGame->s.mapMissing || theGame->s.mapReadFailed)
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
    return theGame != nullptr && theGame->s.simStarted && !theGame->s.exitConfirmed ? 1 : 0;
}

// The command panel's buttons and boxes, for the touches beside them.
static bw::web::TouchTargets panelTouchTargets() {
    using namespace bw::layout;
    bw::web::TouchTargets t;
    const int16_t tops[] = {unitButtonY(1), unitButtonY(2), unitButtonY(3), unitButtonY(4), unitButtonY(5),
                            unitButtonY(6), WIND_BUTTON_Y, OPTION_BUTTON_Y, START_BUTTON_Y};
    for (int16_t top : tops) t.buttonTop[t.buttons++] = top;
    t.buttonHeight = BUTTON_HEIGHT;
    t.buttonLeft = BUTTON_X;
    t.buttonRight = buttonRect(0).x2;
    t.columnTop = HOLD_IN_PANEL.y1;
    t.panelTop = PANEL_AREA.y1;
    t.panelBottom = PANEL_AREA.y2;
    // The boxes take x 1..81; the compass's E and SE labels reach 82.
    t.panelLastColumn = 82;
    return t;
}

int main() {
    static bw::WebPlatform platform;
    platform.setTouchTargets(panelTouchTargets());
    // The game context is large and lives for the whole run.
    static std::unique_ptr<bw::Game> game = std::make_unique<bw::Game>(platform);
    theGame = game.get();
    platform.setPassHook(startGameOnChosenMap, nullptr);
    int code = bw::runProgram(*game);
    platform.ended(code);
    theGame = nullptr;
    return code;
}
