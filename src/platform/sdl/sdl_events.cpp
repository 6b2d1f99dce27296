// Events and the pointer: the display's events fetched on the frame grid,
// the pointer mapped from window points to surface pixels, presses into the
// latch, the window keys.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

#include "platform/sdl/sdl_internal.h"

namespace bw::sdl {

namespace {

bool isModifierKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
        case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
        case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

uint8_t buttonBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        default: return 0;
    }
}

}  // namespace

// The picture moved under the mouse (fullscreen, a resize): the arrow is put where the mouse is now, asked of the display
// server, rather than left at its old surface pixel until the mouse next
// moves.
void SdlPlatform::pointerToMouse() {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, mx = 0, my = 0;
    unsigned int mask = 0;
    if (display_ != nullptr && xlib.queryPointer != nullptr && SDL_GetMouseFocus() == window_ &&
        xlib.queryPointer(display_, gameWindowId, &root, &child, &rootX, &rootY, &mx, &my, &mask))
        mapToSurface(mx, my, pointer_.x, pointer_.y);
}

void SdlPlatform::mapToSurface(int wx, int wy, int16_t& sx, int16_t& sy) const {
    int x = 0, y = 0;
    outputToSurface(picture_, wx * windowToOutput_, wy * windowToOutput_, x, y);
    sx = static_cast<int16_t>(x);
    sy = static_cast<int16_t>(y);
}

void SdlPlatform::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit();
        case SDL_SYSWMEVENT:
            if (e.syswm.msg != nullptr && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                e.syswm.msg->msg.x11.event.type == DestroyNotify &&
                e.syswm.msg->msg.x11.event.xdestroywindow.window == gameWindowId)
                windowDestroyed();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                relayout();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                     e.window.event == SDL_WINDOWEVENT_SHOWN)
                fullRedraw_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_ENTER)
                pointer_.enter();  // the game's pointer may lead the machine's again
            else if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                pointer_.leave();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            fullRedraw_ = true;
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            bool windowKey = k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT));
            if (windowKey) {
                if (e.key.repeat == 0) toggleFullscreen();
            } else if (k == SDLK_ESCAPE && options_.escapeEnds) {
                quit();
            } else if (e.key.repeat == 0 && !isModifierKey(k)) {
                keyPending_ = true;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            mapToSurface(e.motion.x, e.motion.y, pointer_.x, pointer_.y);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            uint8_t bit = buttonBit(e.button.button);
            if (bit == 0) break;
            mapToSurface(e.button.x, e.button.y, pointer_.x, pointer_.y);
            pointer_.press(bit);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            uint8_t bit = buttonBit(e.button.button);
            if (bit == 0) break;
            mapToSurface(e.button.x, e.button.y, pointer_.x, pointer_.y);
            pointer_.release(bit);
            break;
        }
        default:
            break;
    }
}

void SdlPlatform::pump() {
    int64_t now = monotonicNs();
    nextPumpNs_ = slotAfter(now);
    ++pumps_;
    if (quitSignalled) quit();
    // One fetch from the display, then the queue drained without fetching
    // again for every event.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
}

void SdlPlatform::warpPointer(int16_t x, int16_t y) {
    double ox = 0, oy = 0;
    surfaceToOutput(picture_, x, y, ox, oy);
    SDL_WarpMouseInWindow(window_, static_cast<int>(ox / windowToOutput_), static_cast<int>(oy / windowToOutput_));
    pointer_.warp(x, y);
}

}  // namespace bw::sdl
