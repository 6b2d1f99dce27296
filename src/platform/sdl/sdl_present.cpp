// The two ways to the screen: SDL's accelerated renderer where a real GPU is
// there (enlarge by whole multiples into a texture, one smooth fit), the
// window's own pixels filled by our scaler everywhere else.
#include <SDL.h>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/frame_convert.h"
#include "platform/sdl/sdl_internal.h"

namespace bw::sdl {

// Chooses how frames reach the window and draws them. At opening, openOnce asks for the requested
// path, looks for a GPU device if the choice is Auto, and tests the renderer it gets; the verdict
// settles software_. From then on waitMs and endPass call presentIfDue, which sends a changed
// frame down one of the two paths. Both paths rely on the sizes, surface and textures relayout
// prepared, and both clear the redraw flags it and the pointer set. An unset or unknown
// BURNWATCH_PRESENT counts as Auto.
PresentChoice requestedPresentPath() {
    const char* v = std::getenv("BURNWATCH_PRESENT");
    if (v == nullptr) return PresentChoice::Auto;
    if (std::strcmp(v, "software") == 0) return PresentChoice::Software;
    if (std::strcmp(v, "gpu") == 0) return PresentChoice::Gpu;
    return PresentChoice::Auto;
}


// A device node counts only if this user may read and write it; one that merely exists does not.
// Only the Auto choice depends on the answer.
bool gpuDeviceVisible() {
    if (DIR* dri = opendir("/dev/dri")) {
        bool found = false;
        while (dirent* e = readdir(dri)) {
            if (std::strncmp(e->d_name, "renderD", 7) != 0 && std::strncmp(e->d_name, "card", 4) != 0) continue;
            // Nine characters of directory, a name of at most 255 and the terminator make 265, so
            // 300 is enough.
            char path[300];
            std::snprintf(path, sizeof path, "/dev/dri/%s", e->d_name);
            if (access(path, R_OK | W_OK) == 0) found = true;
        }
        closedir(dri);
        if (found) return true;
    }
    return access("/dev/nvidia0", R_OK | W_OK) == 0;
}


// The label is filled before the verdict, so that a refused renderer can still be named in
// pathLabel_. An accelerated flag alone does not settle it for OpenGL, which may itself run on the
// processor; there the driver's own name decides, and no name means no.
bool rendererOnGpu(SDL_Renderer* renderer, char* label, size_t labelSize) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    std::snprintf(label, labelSize, "%s", info.name);
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0 || std::strcmp(info.name, "software") == 0) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return true;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (name == nullptr) return false;
    std::snprintf(label, labelSize, "%s, %s", info.name, reinterpret_cast<const char*>(name));
    char lower[256];
    size_t i = 0;
    for (; name[i] != 0 && i + 1 < sizeof lower; ++i) lower[i] = static_cast<char>(std::tolower(name[i]));
    lower[i] = '\0';
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software"})
        if (std::strstr(lower, soft) != nullptr) return false;
    return true;
}

// nextFrameNs_ moves on only when a frame is shown, so the first change after a quiet time goes
// out at the next call instead of waiting for another slot.
void SdlPlatform::presentIfDue(int64_t nowNs) {
    if (indices_ == nullptr || nowNs < nextFrameNs_ || windowTooLarge_ || !frameChanged()) return;
    nextFrameNs_ = slotAfter(nowNs);
    if (software_)
        presentSoftware();
    else
        presentGpu();
    ++presents_;
    if (!firstFrameReported_) {
        firstFrameReported_ = true;
        // From here on a lost display ends the program; onDisplayLost no longer starts it again.
        startingUp = false;
        if (stats_) {
            timespec t;
            clock_gettime(CLOCK_REALTIME, &t);
            std::fprintf(stderr, "burnwatch stats: first frame shown at %lld.%09ld\n", static_cast<long long>(t.tv_sec),
                         t.tv_nsec);
        }
    }
}

void SdlPlatform::presentSoftware() {
    if (surface_ == nullptr) return;
    if (version_ != nullptr) presentedVersion_ = *version_;
    if (fullRedraw_) presenter_.redrawAll();
    fullRedraw_ = false;
    pointerMoved_ = false;
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    Rect changed[SurfacePresenter::MAX_RECTS];
    // The pitch is in bytes and may exceed the row's width; relayout guarantees four bytes a
    // pixel, so 2560 bytes become 640 pixels.
    int n = presenter_.present(indices_, {pointerX_, pointerY_, pointerVisible_}, static_cast<uint32_t*>(surface_->pixels),
                               surface_->pitch / 4, changed);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (n == 0) return;
    SDL_Rect rects[SurfacePresenter::MAX_RECTS];
    for (int i = 0; i < n; ++i) rects[i] = {changed[i].x, changed[i].y, changed[i].w, changed[i].h};
    // The private 32-bit surface has the window's size, so each rectangle serves as both source
    // and destination.
    if (!surfaceIsWindow_) {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (target == nullptr) return;
        for (int i = 0; i < n; ++i) SDL_BlitSurface(surface_, &rects[i], target, &rects[i]);
    }
    SDL_UpdateWindowSurfaceRects(window_, rects, n);
}

void SdlPlatform::presentGpu() {
    fullRedraw_ = false;
    pointerMoved_ = false;
    if (version_ != nullptr) presentedVersion_ = *version_;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) == 0) {
        convertFrame(indices_, static_cast<uint32_t*>(pixels), pitch / 4, pointerX_, pointerY_, pointerVisible_);
        SDL_UnlockTexture(frame_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_Rect dst{picture_.x, picture_.y, picture_.w, picture_.h};
    if (upscaled_ != nullptr && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
        // Whole-number nearest-neighbour enlargement keeps the pixels crisp;
        // the one smooth step after it only fits that picture to the window.
        SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        // Clearing must follow the switch back to the window: it blackens the borders around the
        // picture, and earlier it would wipe the enlarged one.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, upscaled_, nullptr, &dst);
    } else {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace bw::sdl
