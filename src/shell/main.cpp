// The program entry: the command line, then the game in its window.
#include <cstdio>

#include "platform/sdl/sdl_platform.h"
#include "shell/game_main.h"

int main(int argc, char** argv) {
    auto openWindow = [](const bw::GameOptions& options, char* error, size_t errorSize) {
        bw::SdlOptions sdl;
        sdl.fullscreen = options.fullscreen;
        sdl.mute = options.mute;
        sdl.rememberWindow = true;
        return bw::createSdlPlatform(sdl, error, errorSize);
    };
    return bw::gameMain(argc, argv, bw::currentMapPlaces(), openWindow, stdout, stderr);
}
