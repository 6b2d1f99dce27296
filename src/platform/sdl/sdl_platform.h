// The real machine: an SDL2 window, pointer, audio and clock.
#pragma once
#include <cstddef>
#include <memory>

#include "platform/platform.h"

namespace bw {

struct SdlOptions {
    bool fullscreen = false;      // start fullscreen, whatever was remembered
    bool mute = false;            // the speaker stays silent (same timing)
    // Start with the window as the last game left it, and keep it for the
    // next (platform/window_config.h); off: the default window, nothing kept.
    bool rememberWindow = false;
};

// Opens the window. On failure (no display) returns null with one line in error.
std::unique_ptr<Platform> createSdlPlatform(const SdlOptions& options, char* error, size_t errorSize);
inline std::unique_ptr<Platform> createSdlPlatform(char* error, size_t errorSize) {
    return createSdlPlatform(SdlOptions{}, error, errorSize);
}

}  // namespace bw
