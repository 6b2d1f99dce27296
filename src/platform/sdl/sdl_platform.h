// The real machine: an SDL2 window, pointer, audio and clock.
#pragma once
#include <cstddef>
#include <memory>

#include "platform/platform.h"

namespace bw {

// Opens the window. On failure (no display) returns null with one line in error.
std::unique_ptr<Platform> createSdlPlatform(char* error, size_t errorSize);

}  // namespace bw
