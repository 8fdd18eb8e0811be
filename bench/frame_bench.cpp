// The empty frame pipeline: the game thread builds and hands over packets, the window thread
// takes each, draws it on the null device and gives it back. Frames are not held to the display,
// so the figure is the cost of one trip through the hand-off. Prints microseconds per frame
// (median of several rounds); the target is under 50.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/benchRenderer.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "platform/kernel/pfEvent.h"

namespace {

constexpr int kFrames = 20000;
constexpr int kRounds = 7;

double roundMicroseconds(wsRenderer& renderer) {
    wsGraphicsDevice device;
    pfEvent ended(true, false);
    renderer.watchProducer(&ended);
    std::atomic<bool> leave{false};
    std::thread window([&] {
        while (!leave.load() && !renderer.isStopped()) renderer.renderFrame();
    });
    for (int i = 0; i < 100; ++i) device.present();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) device.present();
    device.pauseAsync();  // every frame drawn
    auto end = std::chrono::steady_clock::now();
    leave.store(true);
    ended.set();
    window.join();
    renderer.watchProducer(nullptr);
    return std::chrono::duration<double, std::micro>(end - start).count() / kFrames;
}

}  // namespace

int main() {
    wsRenderer renderer;
    if (!benchStartNullRenderer(renderer, "", "frame_bench")) return 1;
    renderer.pacer().setHolding(false);

    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) rounds.push_back(roundMicroseconds(renderer));
    std::sort(rounds.begin(), rounds.end());
    printf("empty frame pipeline (null device, no display pacing): %.2f us per frame "
           "(median of %d rounds of %d frames; best %.2f, worst %.2f); target < 50 us\n",
           rounds[kRounds / 2], kRounds, kFrames, rounds.front(), rounds.back());
    return 0;
}
