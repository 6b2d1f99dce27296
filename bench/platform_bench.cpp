// The platform layer's costs: one idle pass of the main loop on the headless
// machine, turning the surface into the window's picture, a changed frame
// through each presentation path in process CPU time (all threads: a
// software GL driver works on threads of its own), and a tick read.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "fire/fire_table.h"
#include "platform/headless/headless_platform.h"
#include "platform/frame_convert.h"
#include "platform/letterbox.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/surface_presenter.h"
#include "platform/palette.h"
#include "shell/game_loop.h"
#include "game/game.h"
#include "ui/mouse.h"

using namespace bw;

namespace {

// A game in its set-up phase: no button down, not running.
struct IdleGame {
    HeadlessPlatform platform;
    std::unique_ptr<Game> game = std::make_unique<Game>(platform);
    IdleGame() {
        mouseReset(*game);
        game->s.shell.running = false;
        game->s.shell.simStarted = false;
    }
};

void BM_IdlePass(benchmark::State& state) {
    IdleGame idle;
    for (auto _ : state) {
        runPass(*idle.game);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IdlePass);

// Reference: the poll alone, which every pass makes.
void BM_IdlePass_ReferencePollOnly(benchmark::State& state) {
    IdleGame idle;
    for (auto _ : state) benchmark::DoNotOptimize(idle.platform.pollInput());
}
BENCHMARK(BM_IdlePass_ReferencePollOnly);

void paintSample(Surface& sf) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) sf.putpixel(x, y, (x / 7 + y / 5) & 15);
}

void BM_ConvertFrame(benchmark::State& state) {
    auto sf = std::make_unique<Surface>();
    paintSample(*sf);
    std::vector<uint32_t> out(SCREEN_WIDTH * SCREEN_HEIGHT);
    for (auto _ : state) {
        convertFrame(sf->pixels(), out.data(), SCREEN_WIDTH, 300, 200, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertFrame);

// Reference: copying the same number of 32-bit pixels.
void BM_ConvertFrame_ReferenceCopy(benchmark::State& state) {
    std::vector<uint32_t> in(SCREEN_WIDTH * SCREEN_HEIGHT, 0x00AA00), out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertFrame_ReferenceCopy);

// The whole presentation as the window does it: convert into the streaming
// texture, enlarge by whole multiples into the target, fit it to the 4:3
// picture of a 1152 x 864 window, present. On the display named by DISPLAY
// if there is one (for instance Xvfb), else on SDL's offscreen driver.
void BM_ConvertAndPresent(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("SDL video did not start");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("BURNWATCH bench", 0, 0, 1152, 864, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE) : nullptr;
    if (renderer == nullptr) {
        state.SkipWithError("no renderer");
        SDL_Quit();
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    Rect picture = pictureRect(1152, 864);
    int fx = 1, fy = 1;
    upscaleFactors(picture, info.max_texture_width, fx, fy);
    SDL_Texture* frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_Texture* up = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        fx * SCREEN_WIDTH, fy * SCREEN_HEIGHT);
    SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(up, SDL_ScaleModeLinear);
    auto sf = std::make_unique<Surface>();
    paintSample(*sf);
    SDL_Rect dst{picture.x, picture.y, picture.w, picture.h};
    for (auto _ : state) {
        void* pixels = nullptr;
        int pitch = 0;
        SDL_LockTexture(frame, nullptr, &pixels, &pitch);
        convertFrame(sf->pixels(), static_cast<uint32_t*>(pixels), pitch / 4, 300, 200, true);
        SDL_UnlockTexture(frame);
        SDL_SetRenderTarget(renderer, up);
        SDL_RenderCopy(renderer, frame, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, up, nullptr, &dst);
        SDL_RenderPresent(renderer);
    }
    state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + " / " + info.name);
    SDL_DestroyTexture(up);
    SDL_DestroyTexture(frame);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_ConvertAndPresent)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

// What changes between two frames of a burning game: a dozen pixels of fire
// across the map, the status line's minute, and the pointer by a pixel.
struct ChangingFrame {
    std::unique_ptr<Surface> sf = std::make_unique<Surface>();
    std::mt19937 rng{7};
    int step = 0;
    ChangingFrame() { paintSample(*sf); }
    PointerLook next() {
        for (int i = 0; i < 12; ++i)
            sf->putpixel(static_cast<int>(90 + rng() % 540), static_cast<int>(12 + rng() % 320),
                         static_cast<int>(rng() % 16));
        for (int x = 500; x < 540; ++x)
            for (int y = 340; y < 348; ++y) sf->putpixel(x, y, ((x + y + step) & 3) ? 15 : 1);
        ++step;
        return {static_cast<int16_t>(300 + step % 40), 200, true};
    }
};

void egaLut(uint32_t lut[16]) {
    for (int i = 0; i < 16; ++i) lut[i] = 0xFF000000u | EGA_PALETTE[i];
}

// The window-surface path as the window runs it: the changed rectangles
// scaled into the window's own pixels and sent to the display, 1152 x 864.
// On the display named by DISPLAY (for instance Xvfb), else offscreen.
void BM_PresentChangedFrame_WindowSurface(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("SDL video did not start");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("BURNWATCH bench", 0, 0, 1152, 864, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        state.SkipWithError("no 32-bit window surface");
        SDL_Quit();
        return;
    }
    uint32_t lut[16];
    for (int i = 0; i < 16; ++i)
        lut[i] = SDL_MapRGB(surface->format, (EGA_PALETTE[i] >> 16) & 0xFF, (EGA_PALETTE[i] >> 8) & 0xFF,
                            EGA_PALETTE[i] & 0xFF);
    SurfacePresenter presenter;
    presenter.configure(surface->w, surface->h, lut, SDL_MapRGB(surface->format, 0, 0, 0),
                        SDL_MapRGB(surface->format, 255, 255, 255));
    ChangingFrame frame;
    Rect rects[SurfacePresenter::MAX_RECTS];
    SDL_Rect sdlRects[SurfacePresenter::MAX_RECTS];
    presenter.present(frame.sf->pixels(), frame.next(), static_cast<uint32_t*>(surface->pixels), surface->pitch / 4,
                      rects);
    SDL_UpdateWindowSurface(window);
    for (auto _ : state) {
        PointerLook pointer = frame.next();
        int n = presenter.present(frame.sf->pixels(), pointer, static_cast<uint32_t*>(surface->pixels),
                                  surface->pitch / 4, rects);
        for (int i = 0; i < n; ++i) sdlRects[i] = {rects[i].x, rects[i].y, rects[i].w, rects[i].h};
        SDL_UpdateWindowSurfaceRects(window, sdlRects, n);
    }
    state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + " / window surface");
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_PresentChangedFrame_WindowSurface)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

// Our share of it: finding, converting and scaling the changes, no display.
void BM_PresentChangedFrame_ScalerOnly(benchmark::State& state) {
    uint32_t lut[16];
    egaLut(lut);
    SurfacePresenter presenter;
    presenter.configure(1152, 864, lut, 0xFF000000u, 0xFFFFFFFFu);
    std::vector<uint32_t> window(1152 * 864);
    ChangingFrame frame;
    Rect rects[SurfacePresenter::MAX_RECTS];
    presenter.present(frame.sf->pixels(), frame.next(), window.data(), 1152, rects);
    for (auto _ : state) {
        PointerLook pointer = frame.next();
        benchmark::DoNotOptimize(presenter.present(frame.sf->pixels(), pointer, window.data(), 1152, rects));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentChangedFrame_ScalerOnly)->Unit(benchmark::kMicrosecond);

// A whole window redrawn by our scaler (after a resize or an exposure).
void BM_PresentWholeFrame_ScalerOnly(benchmark::State& state) {
    uint32_t lut[16];
    egaLut(lut);
    SurfacePresenter presenter;
    presenter.configure(1152, 864, lut, 0xFF000000u, 0xFFFFFFFFu);
    std::vector<uint32_t> window(1152 * 864);
    ChangingFrame frame;
    Rect rects[SurfacePresenter::MAX_RECTS];
    for (auto _ : state) {
        presenter.redrawAll();
        benchmark::DoNotOptimize(presenter.present(frame.sf->pixels(), frame.next(), window.data(), 1152, rects));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentWholeFrame_ScalerOnly)->Unit(benchmark::kMicrosecond);

// The tick read as the game makes it, nine times a spread step: the live
// count through the window's platform (needs a display) and the headless
// one, then the whole time reading of the spread step on each (the SimTime
// and the unit clocks, given again while the count stands), and the clock
// query with its divisions that the window made on every read before.
void BM_TicksRead_Window(benchmark::State& state) {
    char error[256] = {};
    std::unique_ptr<Platform> platform = createSdlPlatform(error, sizeof error);
    if (!platform) {
        state.SkipWithError(error);
        return;
    }
    Platform& p = *platform;
    for (auto _ : state) benchmark::DoNotOptimize(p.tickCount());
}
BENCHMARK(BM_TicksRead_Window);

void BM_TicksRead_Headless(benchmark::State& state) {
    auto headless = std::make_unique<HeadlessPlatform>();
    Platform& p = *headless;
    for (auto _ : state) benchmark::DoNotOptimize(p.tickCount());
}
BENCHMARK(BM_TicksRead_Headless);

void simTimeReads(benchmark::State& state, Platform& p) {
    auto game = std::make_unique<Game>(p);
    resetFireState(*game);
    for (auto _ : state) benchmark::DoNotOptimize(updateSimClock(*game));
}

void BM_SimTimeRead_Window(benchmark::State& state) {
    char error[256] = {};
    std::unique_ptr<Platform> platform = createSdlPlatform(error, sizeof error);
    if (!platform) {
        state.SkipWithError(error);
        return;
    }
    simTimeReads(state, *platform);
}
BENCHMARK(BM_SimTimeRead_Window);

void BM_SimTimeRead_Headless(benchmark::State& state) {
    auto headless = std::make_unique<HeadlessPlatform>();
    simTimeReads(state, *headless);
}
BENCHMARK(BM_SimTimeRead_Headless);

void BM_TicksRead_ReferenceClockQuery(benchmark::State& state) {
    timespec t0;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const int64_t start = static_cast<int64_t>(t0.tv_sec) * 1000000000 + t0.tv_nsec;
    const uint64_t usOfDay = 36000ull * 1000000ull;
    for (auto _ : state) {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        int64_t now = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        uint64_t tod = (usOfDay + static_cast<uint64_t>((now - start) / 1000)) % (86400ull * 1000000ull);
        benchmark::DoNotOptimize(static_cast<uint32_t>(tod * 1193182ull / 65536000000ull));
    }
}
BENCHMARK(BM_TicksRead_ReferenceClockQuery);

}  // namespace
