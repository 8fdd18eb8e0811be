// Game-thread time of one fixed step of the level world on the showcase level, which holds one of
// every kind of object: two suns with their waves, planets, a rock and a turning asteroid belt,
// a full meteor stream and a lone meteor, a ring of mines, a growing black hole, force-field
// beams on a timer, a tutorial marker, plasma, and a ship drifting through it all. Headless: no
// visuals, no audio. Target: well under 1 ms a step.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench/benchWorldShip.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/world/gaLevelWorld.h"
#include "tests/support/memoryFileManager.h"

namespace {

std::string source(const char* relative) {
    std::ifstream in(std::string(KESTAVO_DATA_SOURCES) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void levelWorldStep(benchmark::State& state) {
    elGame::setFactory(gaGame::create);
    gaGame::instance();
    gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
    MemoryFileManager files;
    files.add("scripts/defines.luac", source("scripts/defines.luac"));
    files.add("scripts/levels/showcase/level.luac", source("scripts/levels/showcase/level.luac"));
    gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
    benchSetLevelMakers(true);
    gaLevelWorld world;
    gaWorld::set(&world);
    benchDriftingShip ship;
    gaWorldShip::set(&ship);
    if (!world.loadLevel("levels/showcase/level")) {
        state.SkipWithError("the showcase level did not load");
        return;
    }
    int32_t steps = 0;
    for (auto _ : state) {
        // A fresh attempt every minute of game time, outside the measurement.
        if (steps++ % 1800 == 0) {
            state.PauseTiming();
            world.reset(true);
            world.timerStopped = false;
            ship.place();
            state.ResumeTiming();
        }
        world.update();
        ship.step();
    }
    state.counters["objects"] = static_cast<double>(world.getObjectCount());
    gaWorldShip::set(nullptr);
    gaWorld::set(nullptr);
    world.clear();
    benchSetLevelMakers(false);
    gaLevelScriptHost::instance()->release();
}

}  // namespace

BENCHMARK(levelWorldStep)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
