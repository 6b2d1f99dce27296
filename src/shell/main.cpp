// The program entry: open the window, run the game, close the window.
#include <cstdio>
#include <memory>

#include "platform/sdl/sdl_platform.h"
#include "shell/game_loop.h"
#include "game/game.h"

int main() {
    char error[256] = {};
    std::unique_ptr<bw::Platform> platform = bw::createSdlPlatform(error, sizeof error);
    if (!platform) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    // The game context is large and lives for the whole run.
    static std::unique_ptr<bw::Game> game;
    game = std::make_unique<bw::Game>(*platform);
    int code = bw::runProgram(*game);
    game.reset();
    platform.reset();
    return code;
}
