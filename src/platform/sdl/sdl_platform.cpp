// Empty until the SDL backend is built.
#include "platform/sdl/sdl_platform.h"

#include <cstdio>

namespace bw {

std::unique_ptr<Platform> createSdlPlatform(char* error, size_t errorSize) {
    std::snprintf(error, errorSize, "BURNWATCH: the window backend is not built yet");
    return nullptr;
}

}  // namespace bw
