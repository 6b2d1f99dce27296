// The platform layer's costs: one idle pass of the main loop on the headless
// machine, and turning the surface into the window's picture.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/sdl/frame_convert.h"
#include "platform/sdl/letterbox.h"
#include "shell/game_loop.h"
#include "state/game.h"
#include "ui/mouse.h"

using namespace bw;

namespace {

// A game in its set-up phase: no button down, not running.
struct IdleGame {
    HeadlessPlatform platform;
    std::unique_ptr<Game> game = std::make_unique<Game>(platform);
    IdleGame() {
        mouseReset(*game);
        game->s.running = false;
        game->s.simStarted = false;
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
BENCHMARK(BM_ConvertAndPresent)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
