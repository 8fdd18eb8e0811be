#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "game/frontend/gaCurrentLevel.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "tests/game/core/gameFixture.h"

// Plasma as the world sees it: an object of type 2 that a sun absorbs and the balance counts.
class TestPlasma : public gaLevelObject {
public:
    bool isPlasma() const override { return true; }
    bool isStatic() const override { return false; }
    bool isFired() const override { return fired; }
    bool isUnreachable() const override { return unreachable; }
    bool fired = false;
    bool unreachable = false;

    static gaLevelObject* make(const elScriptValue& entry, gaLevelReader& reader, float angle,
                               int32_t item, int32_t index) {
        auto* plasma = new TestPlasma;
        plasma->type = kPlasma;
        plasma->readParameters(entry, reader, angle >= 0.0f, angle, item, index);
        return plasma;
    }
};

// A real level script host, scripts held in memory, the world stepped at a fixed 1/30 s.
class WorldTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        addScript("defines", "");
        gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
        gaLevelWorld::setMaker(gaLevelObject::kPlasma, TestPlasma::make);
        gaWorld::set(&world);
    }
    void TearDown() override {
        gaWorld::set(nullptr);
        gaLevelWorld::setMaker(gaLevelObject::kPlasma, nullptr);
        world.clear();
        GameTest::TearDown();
    }
    // Loads a level from its script text and starts it as the in-level state does.
    bool load(const std::string& script) {
        // Each load its own name, so that no compiled script is reused.
        const std::string name = "levels/test" + std::to_string(++loads) + "/level";
        addScript(name, script);
        if (!world.loadLevel(name.c_str())) return false;
        world.reset(true);
        world.timerStopped = false;
        return true;
    }
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) world.update();
    }
    static std::string source(const std::string& relative) {
        std::ifstream in(std::string(KESTAVO_DATA_SOURCE) + "/" + relative, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    gaLevelObject& object(const char* name) {
        return *static_cast<gaLevelObject*>(world.findObjectByName(name));
    }
    gaObjectSun& sun(int32_t index) { return *static_cast<gaObjectSun*>(world.getSun(index)); }

    gaLevelWorld world;
    int loads = 0;
};
