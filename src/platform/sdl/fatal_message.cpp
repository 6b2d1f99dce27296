#include "platform/sdl/fatal_message.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace bw {

namespace {

// A box holds a few lines: the last of them are the ones that tell.
constexpr size_t MAX_KEPT_BYTES = 4096;

std::string kept;
bool keeping = false;

// stderr's writes, passed on to the real stderr and kept.
ssize_t teeWrite(void* cookie, const char* data, size_t size) {
    kept.append(data, size);
    if (kept.size() > MAX_KEPT_BYTES) kept.erase(0, kept.size() - MAX_KEPT_BYTES);
    return static_cast<ssize_t>(std::fwrite(data, 1, size, static_cast<FILE*>(cookie)));
}

bool displayThere() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

bool keepFatalMessages() {
    const char* off = std::getenv("BURNWATCH_NO_MESSAGE_BOX");
    if (keeping || ::isatty(STDERR_FILENO) || !displayThere() || (off != nullptr && *off != '\0' && *off != '0'))
        return keeping;
    FILE* real = fdopen(dup(STDERR_FILENO), "w");
    if (real == nullptr) return false;
    setvbuf(real, nullptr, _IONBF, 0);
    cookie_io_functions_t io{nullptr, teeWrite, nullptr, nullptr};
    FILE* tee = fopencookie(real, "w", io);
    if (tee == nullptr) {
        std::fclose(real);
        return false;
    }
    setvbuf(tee, nullptr, _IOLBF, 0);
    stderr = tee;
    keeping = true;
    return true;
}

std::string keptFatalMessages() {
    if (keeping) std::fflush(stderr);
    return kept;
}

void showFatalMessage(int exitCode) {
    std::string text = keptFatalMessages();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!keeping || exitCode != 1 || text.empty()) return;
    // The window is gone by now: the box needs the display again.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "BURNWATCH error", text.c_str(), nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace bw
