// The window: opening it on the display that is named (once more if the
// display refuses the first try), where it opens (the remembered window,
// kept for the next game), its layout, fullscreen with or without a window
// manager, and a display or window lost under the game.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/local_time.h"
#include "platform/palette.h"
#include "platform/program_end.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/window_icon.h"

namespace bw::sdl {

bool Xlib::load() {
    if (setIOErrorHandler != nullptr) return true;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (lib == nullptr) return false;
    setIOErrorHandler = reinterpret_cast<decltype(setIOErrorHandler)>(dlsym(lib, "XSetIOErrorHandler"));
    setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
    internAtom = reinterpret_cast<decltype(internAtom)>(dlsym(lib, "XInternAtom"));
    getWindowProperty = reinterpret_cast<decltype(getWindowProperty)>(dlsym(lib, "XGetWindowProperty"));
    free = reinterpret_cast<decltype(free)>(dlsym(lib, "XFree"));
    defaultRootWindow = reinterpret_cast<decltype(defaultRootWindow)>(dlsym(lib, "XDefaultRootWindow"));
    queryPointer = reinterpret_cast<decltype(queryPointer)>(dlsym(lib, "XQueryPointer"));
    return setIOErrorHandler != nullptr && setErrorHandler != nullptr;
}

Xlib xlib;
unsigned long gameWindowId = 0;
volatile bool startingUp = true;

namespace {

Xlib::ErrorHandler previousXErrorHandler = nullptr;
bool displayRetryAllowed = false;    // a lost display during start-up may restart once
char selfCommandLine[4096];
char* selfArgv[64];

void writeLine(const char* text) {
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// The program's own command line, for a restart after a lost start-up.
void rememberCommandLine() {
    FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (f == nullptr) return;
    size_t n = std::fread(selfCommandLine, 1, sizeof selfCommandLine - 1, f);
    std::fclose(f);
    selfCommandLine[n] = '\0';
    int argc = 0;
    for (size_t i = 0; i < n && argc < 63; i += std::strlen(selfCommandLine + i) + 1) selfArgv[argc++] = selfCommandLine + i;
    selfArgv[argc] = nullptr;
}

constexpr const char* DISPLAY_RETRY_ENV = "BURNWATCH_DISPLAY_RETRY";

// The X server went away under us: one line, and a failure exit (Xlib's own
// handler would print several lines). During start-up the program starts
// again once, from the beginning: a connection that drops while it is made
// is usually there again a moment later.
int onDisplayLost(Display*) {
    if (startingUp && displayRetryAllowed && selfArgv[0] != nullptr) {
        setenv(DISPLAY_RETRY_ENV, "1", 1);
        usleep(100000);
        execv("/proc/self/exe", selfArgv);
    }
    writeLine("burnwatch: the display connection was lost\n");
    runProgramEndHook();  // a demo's end mark; nothing here touches the display
    _exit(1);
}

}  // namespace

[[noreturn]] void windowDestroyed() {
    writeLine("burnwatch: the window was destroyed by another program\n");
    runProgramEndHook();
    _exit(1);
}

namespace {

// A request on our window after another client destroyed it: one line and
// the end. Every other error goes where it went before.
int onXError(Display* display, XErrorEvent* e) {
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == gameWindowId &&
        gameWindowId != 0)
        windowDestroyed();
    return previousXErrorHandler != nullptr ? previousXErrorHandler(display, e) : 0;
}

bool windowManagerRunning(Display* display) {
    if (xlib.internAtom == nullptr || xlib.getWindowProperty == nullptr || xlib.defaultRootWindow == nullptr)
        return true;  // cannot tell: leave fullscreen to SDL
    Atom check = xlib.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int rc = xlib.getWindowProperty(display, xlib.defaultRootWindow(display), check, 0, 1, False, 33 /* XA_WINDOW */,
                                    &type, &format, &count, &after, &data);
    bool found = rc == 0 && data != nullptr && count > 0;
    if (data != nullptr && xlib.free != nullptr) xlib.free(data);
    return found;
}

// SDL's reason for a failure, where it gave a readable one.
const char* sdlReason() {
    const char* e = SDL_GetError();
    if (e == nullptr || *e == '\0') return nullptr;
    for (const char* c = e; *c != '\0'; ++c)
        if (!std::isprint(static_cast<unsigned char>(*c))) return nullptr;
    return e;
}

}  // namespace

bool SdlPlatform::createWindow(int x, int y, int w, int h, bool forGl, char* error, size_t errorSize) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (forGl ? SDL_WINDOW_OPENGL : 0);
    window_ = SDL_CreateWindow("BURNWATCH", x, y, w, h, flags);
    if (window_ == nullptr) {
        std::snprintf(error, errorSize, "burnwatch: cannot open a window: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    SDL_SetWindowMaximumSize(window_, MAX_WINDOW_WIDTH, MAX_WINDOW_HEIGHT);
    // The game's icon, for the window manager's title bar and task list.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(WINDOW_ICON_RGBA), WINDOW_ICON_SIZE,
                                                           WINDOW_ICON_SIZE, 32, WINDOW_ICON_SIZE * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    return true;
}

bool SdlPlatform::open(char* error, size_t errorSize) {
    startMonoNs_ = monotonicNs();
    nextPassNs_ = burstUntilNs_ = startMonoNs_;
    nextStatsNs_ = startMonoNs_ + NS_PER_S;
    clock_.start(localMicrosecondsOfDay(), startMonoNs_);
    live_.value = clock_.ticks;

    // No display server named at all: do not let SDL probe its other drivers
    // (they print their own complaints and end in a driver that shows nothing).
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool hasX11 = x11 != nullptr && *x11 != '\0', hasWayland = wayland != nullptr && *wayland != '\0';
    if (!hasX11 && !hasWayland) {
        std::snprintf(error, errorSize, "burnwatch: cannot open a window: no display available");
        return false;
    }
    // Only the display server that is named is tried.
    onlyDriver_ = std::getenv("SDL_VIDEODRIVER") == nullptr && hasX11 != hasWayland ? (hasX11 ? "x11" : "wayland")
                                                                                    : nullptr;
    displayName_ = hasX11 ? x11 : wayland;
    // The game writes no files: the software GL driver's shader cache (in
    // the user's home) stays off unless the user asked for it.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    installQuitSignals();
    displayRetryAllowed = std::getenv(DISPLAY_RETRY_ENV) == nullptr;
    if (options_.rememberWindow) {
        configPath_ = windowConfigPath();
        std::string note;
        if (!configPath_.empty() && readWindowConfig(configPath_, remembered_, note) == ConfigRead::Read)
            haveRemembered_ = true;
        else if (!note.empty())
            std::fprintf(stderr, "%s\n", note.c_str());
    }
    unsetenv(DISPLAY_RETRY_ENV);
    rememberCommandLine();

    // A display that refuses us once during start-up is tried once more.
    if (openOnce(error, errorSize)) return true;
    if (!displayRetryAllowed) return false;
    close();
    usleep(200000);
    return openOnce(error, errorSize);
}

bool SdlPlatform::openOnce(char* error, size_t errorSize) {
    // Set at every attempt: SDL_Quit forgets hints.
    if (onlyDriver_ != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, onlyDriver_);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Our own handlers end the program on SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's pixels go straight to the display server, never through
    // a renderer that SDL would make for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_ClearError();
    // A connection lost from the very first request on is ours to report.
    bool maybeX11 = onlyDriver_ == nullptr || std::strcmp(onlyDriver_, "x11") == 0;
    if (maybeX11 && xlib.load()) xlib.setIOErrorHandler(onDisplayLost);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const char* reason = sdlReason();
        if (reason != nullptr)
            std::snprintf(error, errorSize, "burnwatch: cannot open a window: %s (display %s)", reason, displayName_);
        else
            std::snprintf(error, errorSize, "burnwatch: cannot open a window: display %s does not answer",
                          displayName_);
        return false;
    }
    // Without a reachable display SDL settles for a driver that shows nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        std::snprintf(error, errorSize, "burnwatch: cannot open a window: no display available (SDL chose %s)",
                      driver ? driver : "no driver");
        return false;
    }
    x11_ = std::strcmp(driver, "x11") == 0;
    if (x11_ && xlib.load()) {
        Xlib::ErrorHandler previous = xlib.setErrorHandler(onXError);
        if (previous != onXError) previousXErrorHandler = previous;
    }

    int x = 0, y = 0, w = 0, h = 0;
    chooseWindowRect(x, y, w, h);

    PresentChoice choice = requestedPresentPath();
    bool tryGpu = choice == PresentChoice::Gpu || (choice == PresentChoice::Auto && gpuDeviceVisible());
    software_ = true;
    if (tryGpu) {
        if (!createWindow(x, y, w, h, true, error, errorSize)) return false;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (renderer_ == nullptr && choice == PresentChoice::Gpu)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        char label[256] = "";
        bool onGpu = renderer_ != nullptr && rendererOnGpu(renderer_, label, sizeof label);
        if (renderer_ != nullptr && (onGpu || choice == PresentChoice::Gpu)) {
            software_ = false;
            std::snprintf(pathLabel_, sizeof pathLabel_, "renderer %s", label);
        } else {
            // A software rasteriser: our own scaler on the window's pixels
            // costs a fraction of it. The window is made again without GL.
            if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            std::snprintf(pathLabel_, sizeof pathLabel_, "window surface (renderer was %s)",
                          label[0] ? label : "not available");
        }
    }
    if (software_ && window_ == nullptr && !createWindow(x, y, w, h, false, error, errorSize)) return false;

    if (!software_) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0)
            maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
        frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                   SCREEN_HEIGHT);
        if (frame_ == nullptr) {
            std::snprintf(error, errorSize, "burnwatch: cannot open a window: %s", SDL_GetError());
            return false;
        }
        SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    }

    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (x11_ && SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11) {
        display_ = wm.info.x11.display;
        gameWindowId = wm.info.x11.window;
        // Raw X events too: a DestroyNotify for our window ends the game.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_ShowWindow(window_);
    // The pointer is over the window once it enters it.
    if (SDL_GetMouseFocus() != window_) pointer_.leave();
    relayout();
    if (options_.fullscreen || (haveRemembered_ && remembered_.fullscreen)) toggleFullscreen();
    windowShown_ = true;
    if (stats_) std::fprintf(stderr, "burnwatch stats: presenting through the %s\n", pathLabel_);
    if (stats_ && options_.mute) std::fprintf(stderr, "burnwatch stats: audio: muted\n");
    return true;
}

// The remembered window where it still fits this screen: its size within the
// usable area of the display its top-left corner is on; a size that fits but
// a position off every display is centred. Otherwise the default window.
void SdlPlatform::chooseWindowRect(int& x, int& y, int& w, int& h) {
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    initialWindowSize(usable.w, usable.h, w, h);
    x = y = SDL_WINDOWPOS_CENTERED;
    if (!haveRemembered_) return;
    const WindowPlacement& r = remembered_;
    // The corner a title bar would be grabbed by lies on a display.
    SDL_Rect grab{r.x, r.y, std::min(r.width, 64), std::min(r.height, 32)};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds, area, overlap;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        if (SDL_GetDisplayUsableBounds(i, &area) != 0) area = bounds;
        if (!SDL_IntersectRect(&grab, &bounds, &overlap) || overlap.w != grab.w || overlap.h != grab.h) continue;
        if (r.width > area.w || r.height > area.h) return;
        x = r.x;
        y = r.y;
        w = r.width;
        h = r.height;
        return;
    }
    if (r.width <= usable.w && r.height <= usable.h) {
        w = r.width;
        h = r.height;
    }
}

// Notes where the window is while it is not fullscreen: before it goes
// fullscreen and at the end, so that the end of the game keeps the window it
// comes back to, not the screen.
void SdlPlatform::noteWindowedRect() {
    if (window_ == nullptr || fullscreenNow()) return;
    SDL_GetWindowPosition(window_, &windowedRect_.x, &windowedRect_.y);
    SDL_GetWindowSize(window_, &windowedRect_.w, &windowedRect_.h);
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    frameLeft_ = left;
    frameTop_ = top;
}

// The window as it is now, for the next game. A failure is one line.
void SdlPlatform::keepWindow() {
    if (!windowShown_ || configPath_.empty() || window_ == nullptr) return;
    windowShown_ = false;
    // A move or resize the display has told us of but the loop has not yet
    // fetched (a quit signal came first): SDL takes the window's geometry
    // from those events. The events themselves stay queued, unhandled.
    SDL_PumpEvents();
    noteWindowedRect();
    WindowPlacement p;
    // The position a new window is made at is where a window manager puts
    // its frame: the frame's corner is kept, so that the picture comes back
    // where it was instead of one frame further down each time.
    p.x = std::clamp(windowedRect_.x - frameLeft_, -MAX_REMEMBERED_OFFSET, MAX_REMEMBERED_OFFSET);
    p.y = std::clamp(windowedRect_.y - frameTop_, -MAX_REMEMBERED_OFFSET, MAX_REMEMBERED_OFFSET);
    p.width = std::clamp(windowedRect_.w, MIN_REMEMBERED_WIDTH, MAX_REMEMBERED_WIDTH);
    p.height = std::clamp(windowedRect_.h, MIN_REMEMBERED_HEIGHT, MAX_REMEMBERED_HEIGHT);
    p.fullscreen = fullscreenNow();
    std::string note;
    if (!writeWindowConfig(configPath_, p, note)) std::fprintf(stderr, "%s\n", note.c_str());
}

void SdlPlatform::close() {
    keepWindow();
    speaker_.stop();
    if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (!surfaceIsWindow_ && surface_ != nullptr) SDL_FreeSurface(surface_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    upscaled_ = frame_ = nullptr;
    renderer_ = nullptr;
    surface_ = nullptr;
    surfaceIsWindow_ = true;
    window_ = nullptr;
    gameWindowId = 0;
    display_ = nullptr;
    SDL_Quit();
}

// Window close and the quit signals: the program ends at once, from whatever
// screen it is on, as an orderly end. What has to be done at the end (a
// demo's end mark) comes first, before the display is let go of, which may
// not answer; a demo that could not be written makes it exit code 1.
void SdlPlatform::quit() {
    bool ended = runProgramEndHook();
    close();
    std::fflush(stdout);
    std::exit(ended ? 0 : 1);
}

void SdlPlatform::relayout() {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    // Sized beyond what we draw into (a display server without a window
    // manager takes any size): sized back, nothing shown until then.
    windowTooLarge_ = winW > MAX_WINDOW_WIDTH || winH > MAX_WINDOW_HEIGHT;
    if (windowTooLarge_) {
        if (!surfaceIsWindow_ && surface_ != nullptr) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        surfaceIsWindow_ = true;
        SDL_SetWindowSize(window_, std::min(winW, MAX_WINDOW_WIDTH), std::min(winH, MAX_WINDOW_HEIGHT));
        return;
    }
    int outW = winW, outH = winH;
    if (software_) {
        if (!surfaceIsWindow_ && surface_ != nullptr) SDL_FreeSurface(surface_);
        surface_ = SDL_GetWindowSurface(window_);
        surfaceIsWindow_ = true;
        if (surface_ == nullptr) {
            windowTooLarge_ = true;
            return;
        }
        outW = surface_->w;
        outH = surface_->h;
        if (surface_->format->BytesPerPixel != 4) {
            // An unusual display depth: draw in 32 bits, SDL converts.
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
            surfaceIsWindow_ = false;
            if (surface_ == nullptr) {
                windowTooLarge_ = true;
                return;
            }
        }
        uint32_t lut[16];
        for (int i = 0; i < 16; ++i)
            lut[i] = SDL_MapRGB(surface_->format, (EGA_PALETTE[i] >> 16) & 0xFF, (EGA_PALETTE[i] >> 8) & 0xFF,
                                EGA_PALETTE[i] & 0xFF);
        presenter_.configure(outW, outH, lut, SDL_MapRGB(surface_->format, 0, 0, 0),
                             SDL_MapRGB(surface_->format, 255, 255, 255));
    } else if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) {
        outW = winW;
        outH = winH;
    }
    windowToOutput_ = winW > 0 ? static_cast<double>(outW) / winW : 1.0;
    picture_ = pictureRect(outW, outH);
    int fx = 1, fy = 1;
    upscaleFactors(picture_, maxTexture_, fx, fy);
    if (!software_ && (upscaled_ == nullptr || upW_ != fx * SCREEN_WIDTH || upH_ != fy * SCREEN_HEIGHT)) {
        if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
        upW_ = fx * SCREEN_WIDTH;
        upH_ = fy * SCREEN_HEIGHT;
        upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, upW_, upH_);
        if (upscaled_ != nullptr) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    }
    pointerToMouse();
    fullRedraw_ = true;
}


// Fullscreen is the window manager's to give; without one (a bare X server)
// the window covers the display by itself and goes back where it was.
void SdlPlatform::toggleFullscreen() {
    if (fullscreenByHand_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedRect_.w, windowedRect_.h);
        SDL_SetWindowPosition(window_, windowedRect_.x, windowedRect_.y);
        fullscreenByHand_ = false;
    } else if (x11_ && display_ != nullptr && !windowManagerRunning(display_)) {
        SDL_GetWindowPosition(window_, &windowedRect_.x, &windowedRect_.y);
        SDL_GetWindowSize(window_, &windowedRect_.w, &windowedRect_.h);
        SDL_Rect b{0, 0, windowedRect_.w, windowedRect_.h};
        int index = SDL_GetWindowDisplayIndex(window_);
        SDL_GetDisplayBounds(index < 0 ? 0 : index, &b);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, b.x, b.y);
        SDL_SetWindowSize(window_, std::min(b.w, MAX_WINDOW_WIDTH), std::min(b.h, MAX_WINDOW_HEIGHT));
        fullscreenByHand_ = true;
    } else {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (!full) noteWindowedRect();
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    relayout();
}

}  // namespace bw::sdl
