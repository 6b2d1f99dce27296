// The speaker: a square wave at the game's frequency, on an audio device
// that a helper thread opens when a tone starts and closes after silence.
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_internal.h"

namespace bw::sdl {

namespace {

// ALSA reports a missing sound card with a screenful of lines on stderr; a
// machine without sound is normal here, so its messages are dropped.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaMessages() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(quietAlsa);
    // Kept loaded: SDL uses the same library and the handler must stay.
}

}  // namespace

void Speaker::set(uint32_t hz) {
    hz_.store(hz, std::memory_order_relaxed);
    lastChangeNs_.store(monotonicNs(), std::memory_order_relaxed);
    if (hz != 0 && !deviceWanted_.load(std::memory_order_relaxed)) wake();
}

void Speaker::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void Speaker::wake() {
    {
        std::lock_guard<std::mutex> lock(m_);
        deviceWanted_.store(true, std::memory_order_relaxed);
    }
    if (!thread_.joinable()) {
        // The helper takes none of the quit signals: they belong to the loop.
        sigset_t block, old;
        sigfillset(&block);
        pthread_sigmask(SIG_BLOCK, &block, &old);
        thread_ = std::thread([this] { run(); });
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return;
    }
    cv_.notify_all();
}

void Speaker::run() {
    silenceAlsaMessages();
    std::unique_lock<std::mutex> lock(m_);
    int64_t retryAfterNs = 0;
    while (!stopping_) {
        cv_.wait(lock, [this] { return stopping_ || deviceWanted_.load(std::memory_order_relaxed); });
        if (stopping_) break;
        if (monotonicNs() < retryAfterNs) {  // failed a moment ago: silent, same timing
            deviceWanted_.store(false, std::memory_order_relaxed);
            continue;
        }
        lock.unlock();
        bool opened = open();
        lock.lock();
        if (!opened) {
            retryAfterNs = monotonicNs() + AUDIO_RETRY_NS;
            deviceWanted_.store(false, std::memory_order_relaxed);
            continue;
        }
        // Open while tones come; closed after AUDIO_IDLE_CLOSE_NS of silence.
        while (!stopping_) {
            cv_.wait_for(lock, std::chrono::milliseconds(500));
            int64_t quietNs = monotonicNs() - lastChangeNs_.load(std::memory_order_relaxed);
            if (hz_.load(std::memory_order_relaxed) == 0 && quietNs >= AUDIO_IDLE_CLOSE_NS) break;
        }
        // A tone that starts from here on opens the device again.
        deviceWanted_.store(false, std::memory_order_relaxed);
        lock.unlock();
        close();
        lock.lock();
    }
}

bool Speaker::open() {
    int64_t t0 = monotonicNs();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report("audio: no audio driver", t0);
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;  // about 5 ms, so that the shortest tones are heard
    want.callback = &Speaker::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        report("audio: no device", t0);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    report("audio: device opened", t0);
    return true;
}

void Speaker::close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (stats_) std::fprintf(stderr, "burnwatch stats: audio: device closed after silence\n");
}

void Speaker::report(const char* what, int64_t t0) {
    if (!stats_) return;
    const char* driver = SDL_GetCurrentAudioDriver();
    std::fprintf(stderr, "burnwatch stats: %s (driver %s) in %.2f ms\n", what, driver ? driver : "none",
                 static_cast<double>(monotonicNs() - t0) / NS_PER_MS);
}

void Speaker::callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<Speaker*>(userdata);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int n = len / static_cast<int>(sizeof(int16_t));
    uint32_t hz = self->hz_.load(std::memory_order_relaxed);
    if (hz == 0) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    double step = static_cast<double>(hz) / self->rate_;
    double phase = self->phase_;
    for (int i = 0; i < n; ++i) {
        out[i] = phase < 0.5 ? AUDIO_AMPLITUDE : static_cast<int16_t>(-AUDIO_AMPLITUDE);
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
    self->phase_ = phase;
}

}  // namespace bw::sdl
