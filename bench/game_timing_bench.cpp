// The game's timings in one run, beside the display period:
// - start to the first frame: the real game started under SDL's offscreen driver on Mesa, its
//   swaps timed by a preloaded clock (median of three starts), beside a plain SDL window with the
//   same OpenGL context started the same way, alternating with the game's starts; the display
//   period is the middle interval between the game's later swaps. Target: under 0.5 s, and at
//   most twice the plain window's time to its first swap.
// - level load: the busiest demo level read from the built data, its script run and its objects
//   made (median of several loads after a cold first one, both printed). Target: under 200 ms.
// - game-thread and render-thread time per frame on that level: the level world's step and the
//   frame build of a viewport holding one demo-model visual per level object, then the renderer
//   drawing that frame on the null device (each side timed on its own, median of rounds).
//   Target: under 1 ms of game-thread time.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchDemoScene.h"
#include "bench/benchGameChild.h"
#include "bench/benchWorldShip.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual3d.h"
#include "engine/shaders/wsShaderManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/world/gaLevelWorld.h"

namespace {

constexpr const char* kLevel = "levels/hyperion_r1/level";
constexpr int kStarts = 3;
constexpr size_t kSwaps = 90;
constexpr int kLoads = 7;
constexpr int kWarmFrames = 30;
constexpr int kFrames = 300;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::vector<long long> readSwaps(const std::string& path) {
    std::vector<long long> swaps;
    std::ifstream in(path);
    long long value = 0;
    while (in >> value) swaps.push_back(value);
    return swaps;
}

// One start of a program in the built data's folder: milliseconds to its first swap, and its
// swap times once it has swapped `wanted` times.
bool startProgram(const char* executable, size_t wanted, const std::filesystem::path& folder,
                  double& firstFrameMs, std::vector<long long>& swaps) {
    const std::string clockFile = (folder / "swaps").string();
    std::filesystem::remove(clockFile);
    std::filesystem::create_directories(folder / "data");
    std::filesystem::create_directories(folder / "run");
    const long long started = monotonicNs();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setBenchChildEnvironment(folder, clockFile);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        if (chdir(KESTAVO_DATA_DIR) != 0) _exit(127);
        execl(executable, executable, static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        swaps = readSwaps(clockFile);
        if (swaps.size() >= wanted) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            swaps = readSwaps(clockFile);
            if (swaps.size() < wanted) return false;
            firstFrameMs = static_cast<double>(swaps[0] - started) / 1e6;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Ctrl+C ends the game as its close box does.
    kill(child, SIGINT);
    int status = 0;
    for (int i = 0; i < 250 && waitpid(child, &status, WNOHANG) != child; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (kill(child, 0) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    if (swaps.size() < wanted) return false;
    firstFrameMs = static_cast<double>(swaps[0] - started) / 1e6;
    return true;
}

}  // namespace

int main() {
    printf("game_timing_bench\n");
    // The real game's start.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kestavo-timing-" + std::to_string(getpid()));
    std::vector<double> firstFrames, plainFirstFrames;
    std::vector<double> periods;
    double load[3] = {};
    getloadavg(load, 3);
    for (int i = 0; i < kStarts; ++i) {
        double firstFrameMs = 0.0;
        std::vector<long long> swaps;
        if (!startProgram(KESTAVO_PLAIN_WINDOW, 1, folder, firstFrameMs, swaps)) {
            fprintf(stderr, "game_timing_bench: the plain window did not swap\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
        plainFirstFrames.push_back(firstFrameMs);
        if (!startProgram(KESTAVO_EXECUTABLE, kSwaps, folder, firstFrameMs, swaps)) {
            fprintf(stderr, "game_timing_bench: the game did not show %zu frames\n", kSwaps);
            std::filesystem::remove_all(folder);
            return 1;
        }
        firstFrames.push_back(firstFrameMs);
        std::vector<double> intervals;
        for (size_t s = kSwaps / 3; s + 1 < swaps.size(); ++s)
            intervals.push_back(static_cast<double>(swaps[s + 1] - swaps[s]) / 1e6);
        periods.push_back(benchMedian(intervals));
    }
    std::filesystem::remove_all(folder);
    const double period = benchMedian(periods);
    printf("display period (swap to swap) %6.2f ms\n", period);
    const double game = benchMedian(firstFrames), plain = benchMedian(plainFirstFrames);
    printf("start to first frame        %8.1f ms   (target 500; runs %.0f %.0f %.0f)\n", game,
           firstFrames[0], firstFrames[1], firstFrames[2]);
    printf("plain SDL window with GL    %8.1f ms   (runs %.0f %.0f %.0f)\n", plain,
           plainFirstFrames[0], plainFirstFrames[1], plainFirstFrames[2]);
    printf("game / plain window         %8.2f      (target 2; load average %.2f %.2f %.2f)\n",
           game / plain, load[0], load[1], load[2]);

    // The busiest demo level, loaded and played in this process.
    benchDemoScene scene;
    if (!scene.start("game_timing_bench", "-720")) return 1;
    elGame::setFactory(gaGame::create);
    gaGame::instance();
    gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
    gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
    benchSetLevelMakers(true);
    benchDriftingShip ship;
    gaWorldShip::set(&ship);
    std::vector<double> loads;
    auto world = std::make_unique<gaLevelWorld>();
    for (int i = 0; i < kLoads; ++i) {
        world = std::make_unique<gaLevelWorld>();
        gaWorld::set(world.get());
        const auto start = Clock::now();
        if (!world->loadLevel(kLevel)) {
            fprintf(stderr, "game_timing_bench: %s did not load\n", kLevel);
            return 1;
        }
        loads.push_back(msSince(start));
    }
    const double coldLoad = loads[0];
    loads.erase(loads.begin());
    printf(
        "level load                  %8.2f ms   (target 200; cold first load %.2f ms, %d "
        "objects)\n",
        benchMedian(loads), coldLoad, world->getObjectCount());

    wsShaderManager::create();
    if (!wsShaderManager::get()->createPrograms()) {
        fprintf(stderr, "game_timing_bench: no shader programs\n");
        return 1;
    }
    scene.renderer.pacer().setHolding(false);
    wsGraphicsDevice device;
    device.initGameSide();
    elSSP<elViewport> viewport(new elViewport(elInstance("level"), 0, 256, 0, 0));
    viewport->camera = new elCamera();
    viewport->camera->transform.translation() = elVec3(0, 0, -60);
    std::vector<elSSP<elVisual3d>> visuals;
    constexpr const auto& kModels = benchDemoScene::kModels;
    for (int32_t i = 0; i < world->getObjectCount(); ++i) {
        const gaLevelObject& object = *world->levelObject(i);
        elSSP<elVisual3d> visual(new elVisual3d());
        visual->model = elModelResource(kModels[static_cast<size_t>(i) % std::size(kModels)]);
        visual->transform.translation() = object.position;
        viewport->addVisual(visual.get());
        visuals.push_back(visual);
    }
    std::vector<double> gameRounds, renderRounds;
    for (int round = 0; round < kRounds; ++round) {
        double gameMs = 0.0, renderMs = 0.0;
        for (int frame = 0; frame < kWarmFrames + kFrames; ++frame) {
            device.beginFrame();
            const auto gameStart = Clock::now();
            world->update();
            ship.step();
            device.buildFrame(false);
            device.submitFrame(false);
            const double game = msSince(gameStart);
            const auto renderStart = Clock::now();
            scene.renderer.renderFrame();
            const double render = msSince(renderStart);
            if (frame >= kWarmFrames) gameMs += game, renderMs += render;
        }
        gameRounds.push_back(gameMs / kFrames);
        renderRounds.push_back(renderMs / kFrames);
    }
    printf("game-thread time per frame  %8.3f ms   (target 1; world step and frame build)\n",
           benchMedian(gameRounds));
    printf("render-thread time per frame%8.3f ms   (null device: the engine's own work)\n",
           benchMedian(renderRounds));

    device.pauseAsync();
    for (elSSP<elVisual3d>& visual : visuals) viewport->removeVisual(visual.get());
    visuals.clear();
    viewport.release();
    gaWorldShip::set(nullptr);
    gaWorld::set(nullptr);
    world->clear();
    world.reset();
    benchSetLevelMakers(false);
    gaLevelScriptHost::instance()->release();
    scene.finish();
    return 0;
}
