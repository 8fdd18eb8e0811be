// The renderer's frame pacing on the real clock: a loop that works for a fixed time each frame
// (the window thread drawing) and then holds the frame to the 60 Hz display period, once with the
// game's pacer and once with the hold it replaced (1 ms sleeps while more than 2 ms remain, then
// polling the counter), the two alternating in rounds in one run. Prints, for each, the spread of
// the frame-to-frame times (standard deviation, 1st and 99th percentile, worst) and the processor
// time the hold itself takes per frame, with the load average beside them.
// Targets: the pacer's spread no worse than the reference's, and its processor time in the hold
// at most a fraction of a millisecond per frame.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/elClock.h"
#include "engine/graphics/wsFrameClock.h"
#include "engine/graphics/wsFramePacer.h"

namespace {

constexpr float kPeriod = 16.667f;
constexpr int kFrames = 120;
constexpr int kRounds = 4;
// The frame's own work before its hold, in ms.
constexpr double kWorkMs = 6.0;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double wallMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void work() {
    const double until = threadCpuMs() + kWorkMs;
    volatile double sink = 0.0;
    while (threadCpuMs() < until) sink = sink + 1.0;
}

// The hold before the pacer slept to a deadline: the same targets, 1 ms sleeps and polling.
class PollingPacer {
public:
    void start() { frameStart_ = clock_.counter(); }
    void hold(float period) {
        uint32_t now = clock_.counter();
        float elapsed = wsFrameClock::elapsedMs(frameStart_, now);
        float target = period * std::ceil(elapsed / period);
        if (elapsed < 1.1f * period) target = period;
        while (target > elapsed) {
            if (target - elapsed > 2.0f) clock_.sleep(1);
            now = clock_.counter();
            elapsed = wsFrameClock::elapsedMs(frameStart_, now);
        }
        frameStart_ = now;
        if (elapsed > period) {
            const double ticksPerMs = g_ticksPerMicrosecond * 1000.0;
            frameStart_ -= static_cast<uint32_t>(ticksPerMs * std::fmod(elapsed, period));
        }
    }

private:
    wsFrameClock& clock_ = wsFrameClock::system();
    uint32_t frameStart_ = 0;
};

struct Figures {
    std::vector<double> intervals;  // ms between the ends of successive holds
    double holdCpuMs = 0.0;         // processor time spent in holds
    int frames = 0;
};

template <typename Pacer, typename Hold>
void round(Pacer& pacer, Hold hold, Figures& figures) {
    pacer.start();
    double last = wallMs();
    for (int i = 0; i < kFrames; ++i) {
        work();
        const double before = threadCpuMs();
        hold(pacer);
        figures.holdCpuMs += threadCpuMs() - before;
        const double now = wallMs();
        // The first frame of a round starts mid-period.
        if (i > 0) figures.intervals.push_back(now - last);
        last = now;
        ++figures.frames;
    }
}

void report(const char* name, Figures& figures) {
    std::vector<double>& v = figures.intervals;
    std::sort(v.begin(), v.end());
    double mean = 0.0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    double variance = 0.0;
    for (double x : v) variance += (x - mean) * (x - mean);
    const double deviation = std::sqrt(variance / static_cast<double>(v.size()));
    const auto at = [&](double q) { return v[static_cast<size_t>(q * (v.size() - 1))]; };
    printf(
        "%-26s mean %6.3f ms  sd %6.3f ms  p1 %6.3f  p99 %6.3f  worst %6.3f   "
        "hold cpu %6.3f ms/frame\n",
        name, mean, deviation, at(0.01), at(0.99), v.back(), figures.holdCpuMs / figures.frames);
}

}  // namespace

int main() {
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf(
        "pacer_bench: %d rounds of %d frames each, %.1f ms of work a frame, period %.3f ms; "
        "load average %.2f %.2f %.2f\n",
        kRounds, kFrames, kWorkMs, kPeriod, load[0], load[1], load[2]);
    wsFramePacer pacer;
    PollingPacer polling;
    Figures deadline, reference;
    for (int r = 0; r < kRounds; ++r) {
        round(
            pacer, [](wsFramePacer& p) { p.hold(kPeriod, false); }, deadline);
        round(
            polling, [](PollingPacer& p) { p.hold(kPeriod); }, reference);
    }
    report("deadline sleep (game)", deadline);
    report("1 ms sleeps + poll (ref)", reference);
    getloadavg(load, 3);
    printf("load average after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
