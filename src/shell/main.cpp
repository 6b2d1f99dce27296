// The program entry: the command line, then the game in its window.
#include <cstdio>

#include "platform/sdl/fatal_message.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/game_main.h"

int main(int argc, char** argv) {
    auto openWindow = [](const bw::GameOptions& options, char* error, size_t errorSize) {
        bw::SdlOptions sdl;
        sdl.fullscreen = options.fullscreen;
        sdl.mute = options.mute;
        sdl.rememberWindow = true;
        sdl.escapeEnds = !options.playPath.empty();
        return bw::createSdlPlatform(sdl, error, errorSize);
    };
    // Started from a desktop: what ends the game with exit code 1 is also
    // shown in a message box.
    bw::keepFatalMessages();
    int code = bw::gameMain(argc, argv, bw::currentMapPlaces(), openWindow, stdout, stderr);
    bw::showFatalMessage(code);
    return code;
}
