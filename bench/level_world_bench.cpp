// Game-thread time of one fixed step of the level world on the busiest demo level: two suns
// with their waves, a meteor stream and a lone meteor, a ring of mines, a growing black hole,
// force-field beams on a timer, a tutorial marker, plasma, and a ship drifting through it all.
// Headless: no visuals, no audio. Target: well under 1 ms a step.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaWorldShip.h"
#include "tests/support/memoryFileManager.h"

namespace {

// Free plasma as the world sees it; its own behaviour lives with the ship's part of the game.
class Plasma : public gaLevelObject {
public:
    bool isPlasma() const override { return true; }
    bool isStatic() const override { return false; }
    static gaLevelObject* make(const elScriptValue& entry, gaLevelReader& reader, float angle,
                               int32_t item, int32_t index) {
        auto* plasma = new Plasma;
        plasma->type = kPlasma;
        plasma->readParameters(entry, reader, angle >= 0.0f, angle, item, index);
        return plasma;
    }
};

// A ship that drifts across the field and back and survives whatever hits it.
class Ship : public gaWorldShip {
public:
    elVec3 getPosition() const override { return position; }
    elVec3 getVelocity() const override { return velocity; }
    void setVelocity(const elVec3& v) override { velocity = v; }
    float getRadius() const override { return 0.5f; }
    bool isExploding() const override { return false; }
    bool isLaunching() const override { return false; }
    bool isBoosting() const override { return false; }
    bool touches(const gaLevelObject& object) const override {
        const float reach = 0.5f + object.getRadius();
        return elVec3::distanceSquared(position, object.position) <= reach * reach;
    }
    void leaveOrbit() override {}
    void die(bool, bool, bool) override {}
    void takeWaveDamage(float) override {}
    void countFlareSurvived() override {}
    void setHitThisStep(bool) override {}
    void step() {
        position += velocity * (1.0f / 30.0f);
        if (position.x < -35.0f || position.x > 35.0f) velocity.x = -velocity.x;
        if (position.y < -22.0f || position.y > 22.0f) velocity.y = -velocity.y;
    }
    void place() {
        position = elVec3(-30, -20, 0);
        velocity = elVec3(1.5f, 1, 0);
    }
    elVec3 position, velocity;
};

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
    files.add("scripts/levels/hyperion_r1/level.luac",
              source("scripts/levels/hyperion_r1/level.luac"));
    gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
    gaLevelWorld::setMaker(gaLevelObject::kPlasma, Plasma::make);
    gaLevelWorld world;
    gaWorld::set(&world);
    Ship ship;
    gaWorldShip::set(&ship);
    if (!world.loadLevel("levels/hyperion_r1/level")) {
        state.SkipWithError("the demo level did not load");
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
    gaLevelWorld::setMaker(gaLevelObject::kPlasma, nullptr);
    gaLevelScriptHost::instance()->release();
}

}  // namespace

BENCHMARK(levelWorldStep)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
