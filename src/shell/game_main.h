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
//
// --record FILE records the game into FILE as it is played (a demo); a
// failed write makes an orderly end exit with 1. --play FILE shows the demo
// in FILE: a demo that cannot be read, or was recorded on another map, is
// refused with one line and exit code 1 before the machine is opened; one
// cut off, or one the game does not follow, ends with one line and 1 where
// it stops; one whose recording ended before the game did (a window closed)
// says so and keeps its last picture until a key; exit code 0.
int gameMain(int argc, const char* const* argv, const MapPlaces& places, const PlatformOpener& open, FILE* out,
             FILE* err);

}  // namespace bw
