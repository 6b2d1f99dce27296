// The real machine on SDL2: a resizable window showing the 640 x 350 picture
// as 4:3, our own arrow pointer, a square-wave speaker, the time-of-day tick
// count and a paced main loop. The files of src/platform/sdl/ are the only
// ones of the program that use SDL.
//
// Two ways to the screen: where a real GPU is there, SDL's accelerated
// renderer (enlarge by whole multiples into a texture, one smooth fit);
// everywhere else the window's own pixels, filled by our scaler with only
// what changed, and sent to the display server as those rectangles alone.
// BURNWATCH_PRESENT=software or =gpu forces one of them.
//
// This file: the clock, the pace of the main loop and the quit signals; the
// rest of the machine is in the files sdl_internal.h names.
#include "platform/sdl/sdl_platform.h"

#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/sdl/sdl_internal.h"

namespace bw {

namespace sdl {

int64_t monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * NS_PER_S + ts.tv_nsec;
}

// ---- Signals: every signal that would end the program (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE, SIGALRM) ends it as an orderly end, within
// QUIT_GRACE_US even when the display server does not answer. The grace is
// timed on a real-time signal of its own, so that no signal from outside
// stands for it.

constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM};

volatile sig_atomic_t quitSignalled = 0;

namespace {

timer_t graceTimer;
bool graceTimerMade = false;

void onQuitGraceOver(int) { _exit(0); }

void onQuitSignal(int) {
    if (quitSignalled) return;
    quitSignalled = 1;
    if (!graceTimerMade) return;
    itimerspec grace{};
    grace.it_value.tv_nsec = static_cast<long>(QUIT_GRACE_US) * 1000;
    timer_settime(graceTimer, 0, &grace, nullptr);
}

}  // namespace

void installQuitSignals() {
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    if (!graceTimerMade) {
        sigevent ev{};
        ev.sigev_notify = SIGEV_SIGNAL;
        ev.sigev_signo = SIGRTMIN;
        sa.sa_handler = onQuitGraceOver;
        sigaction(SIGRTMIN, &sa, nullptr);
        graceTimerMade = timer_create(CLOCK_MONOTONIC, &ev, &graceTimer) == 0;
    }
    sa.sa_handler = onQuitSignal;  // no SA_RESTART: a sleep ends at once
    for (int sig : QUIT_SIGNALS) sigaction(sig, &sa, nullptr);
}

void sleepUntil(int64_t deadlineNs) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(deadlineNs / NS_PER_S);
    ts.tv_nsec = static_cast<long>(deadlineNs % NS_PER_S);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR && !quitSignalled) {
    }
}

void SdlPlatform::printStats(int64_t nowNs) {
    nextStatsNs_ = nowNs + NS_PER_S;
    std::fprintf(stderr, "burnwatch stats: passes %llu presents %llu pumps %llu waits %lld ms in the last second\n",
                 static_cast<unsigned long long>(passes_ - statPasses_),
                 static_cast<unsigned long long>(presents_ - statPresents_),
                 static_cast<unsigned long long>(pumps_ - statPumps_),
                 static_cast<long long>((waitedNs_ - statWaitedNs_) / NS_PER_MS));
    statWaitedNs_ = waitedNs_;
    statPasses_ = passes_;
    statPresents_ = presents_;
    statPumps_ = pumps_;
}

// Sleeps to the deadline, waking on the way at the frame slots only when the
// wait is longer than a frame: each wake costs more than anything it does,
// and a short wait's end is as good a moment to fetch events and show the
// picture as the slot it passed.
void SdlPlatform::waitMs(uint32_t ms) {
    int64_t begin = monotonicNs();
    int64_t deadline = begin + static_cast<int64_t>(ms) * NS_PER_MS;
    for (;;) {
        int64_t now = monotonicNs();
        clockRead(now);
        pumpIfDue(now);
        presentIfDue(now);
        if (now >= deadline) break;
        int64_t slot = std::max(nextPumpNs_, now);
        sleepUntil(deadline - now <= NS_PER_S / FRAMES_PER_SECOND ? deadline : std::min(deadline, slot));
    }
    waited_ = true;
    waitedNs_ += monotonicNs() - begin;
}

// Passes run in bursts, one burst per frame slot: the loop sleeps to the next
// slot, fetches the events, runs the passes whose slots have come, shows the
// result. The rate stays PASSES_PER_SECOND, and an idle game wakes 60 times
// a second rather than a thousand.
void SdlPlatform::endPass() {
    ++passes_;
    nextPassNs_ += PASS_NS;
    if (!waited_ && nextPassNs_ <= burstUntilNs_) return;
    int64_t now = monotonicNs();
    clockRead(now);
    // Passes held by a blocking wait of the game are not made up.
    if (waited_) {
        waited_ = false;
        nextPassNs_ = std::max(nextPassNs_, now);
    }
    presentIfDue(now);
    if (nextPassNs_ < now - MAX_CATCH_UP_NS) nextPassNs_ = now - MAX_CATCH_UP_NS;
    if (nextPassNs_ <= now) {  // behind (a late wake-up, a long pass): catch up at once
        burstUntilNs_ = now;
        pumpIfDue(now);
        return;
    }
    sleepUntil(std::max(nextPassNs_, slotAfter(now)));
    now = monotonicNs();
    clockRead(now);
    burstUntilNs_ = now;
    pumpIfDue(now);
}


}  // namespace sdl

std::unique_ptr<Platform> createSdlPlatform(const SdlOptions& options, char* error, size_t errorSize) {
    auto platform = std::make_unique<sdl::SdlPlatform>(options);
    if (!platform->open(error, errorSize)) return nullptr;
    return platform;
}

}  // namespace bw
