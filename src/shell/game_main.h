// The game from its command line, on whatever machine the caller opens: the
// help, the version and usage errors are answered before any window opens;
// then the map is looked for, the machine opened and the program run.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/platform.h"
#include "shell/command_line.h"

namespace bw {

// Opens the machine the game runs on, as the options ask (fullscreen, mute).
// On failure: null, with one line in error.
using PlatformOpener = std::function<std::unique_ptr<Platform>(const GameOptions& options, char* error, size_t errorSize)>;

// Returns the exit code: 0 after --help, --version or an orderly end; 2 for a
// usage error (one line on err, no window); 1 when the machine cannot be
// opened or the map is missing.
int gameMain(int argc, const char* const* argv, const MapPlaces& places, const PlatformOpener& open, FILE* out,
             FILE* err);

}  // namespace bw
