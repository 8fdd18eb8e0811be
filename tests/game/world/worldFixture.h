#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/script/elScriptContext.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "game/world/gaWorldShip.h"
#include "tests/game/core/gameFixture.h"
#include "tests/support/dataSource.h"

// Plasma as the world sees it: an object of type 2 that a sun absorbs and the balance counts, a
// chain of one packet that notes the state it is given and its queueing for respawn.
class TestPlasma : public gaLevelObject {
public:
    bool isPlasma() const override { return true; }
    bool isStatic() const override { return false; }
    bool isFired() const override { return fired; }
    bool isChainFired() const override { return fired; }
    bool isUnreachable() const override { return unreachable; }
    int32_t getChainLength() const override { return 1; }
    void setChainState(int32_t to) override { state = to; }
    void queueRespawn() override { ++queued; }
    bool fired = false;
    bool unreachable = false;
    int32_t state = kPlasmaFree;
    int queued = 0;

    static gaLevelObject* make(const elScriptValue& entry, gaLevelReader& reader, float angle,
                               int32_t item, int32_t index) {
        auto* plasma = new TestPlasma;
        plasma->type = kPlasma;
        plasma->readParameters(entry, reader, angle >= 0.0f, angle, item, index);
        return plasma;
    }
};

// The ship as the level's objects see it: a ball that records what is done to it.
class TestShip : public gaWorldShip {
public:
    elVec3 getPosition() const override { return position; }
    elVec3 getVelocity() const override { return velocity; }
    void setVelocity(const elVec3& v) override { velocity = v; }
    float getRadius() const override { return radius; }
    bool isExploding() const override { return exploding; }
    bool isOut() const override { return out; }
    bool isLaunching() const override { return launching; }
    bool isBoosting() const override { return boosting; }
    bool touches(const gaLevelObject& object) const override {
        const float reach = radius + object.getRadius();
        return elVec3::distanceSquared(position, object.position) <= reach * reach;
    }
    void leaveOrbit() override { ++orbitsLeft; }
    void die(bool, bool failed, bool) override {
        ++deaths;
        diedFailed = failed;
    }
    void takeWaveDamage(float perSecond) override { damage += perSecond * 1.0f / 30.0f; }
    void countFlareSurvived() override { ++flaresSurvived; }
    void setHitThisStep(bool hit) override { hitThisStep = hit; }
    void dropTargetSun(const gaLevelObject&, bool) override {}
    gaLevelObject* getBody() override { return body; }
    void collideWith(gaLevelObject&) override { ++collisions; }
    void addLevelResults() override { ++resultsAdded; }
    void stopLoopSounds() override { ++loopSoundStops; }

    elVec3 position{1000.0f, 1000.0f, 0.0f};
    elVec3 velocity;
    // The ship as a level object, for the tests of gravity and orbits; none by default.
    gaLevelObject* body = nullptr;
    float radius = 0.5f;
    bool exploding = false;
    bool out = false;
    bool launching = false;
    bool boosting = false;
    bool hitThisStep = false;
    bool diedFailed = false;
    int deaths = 0;
    int orbitsLeft = 0;
    int flaresSurvived = 0;
    int collisions = 0;
    int resultsAdded = 0;
    int loopSoundStops = 0;
    float damage = 0.0f;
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
        gaWorldShip::set(&ship);
    }
    void TearDown() override {
        gaWorldShip::set(nullptr);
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
    gaLevelObject& object(const char* name) {
        return *static_cast<gaLevelObject*>(world.findObjectByName(name));
    }
    gaObjectSun& sun(int32_t index) { return *static_cast<gaObjectSun*>(world.getSun(index)); }

    // Names of the sounds played so far, in order.
    std::vector<std::string> sounds() const {
        std::vector<std::string> names;
        for (const FakeAudio::Shot& shot : audio.shots) names.push_back(shot.name);
        return names;
    }
    // What the level's hooks wrote to their "trace" global.
    std::string trace() {
        const char* text = gaLevelScriptHost::instance()->getContext()->getGlobalString("trace");
        return text != nullptr ? text : "";
    }
    static bool finite(const elVec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    gaLevelWorld world;
    TestShip ship;
    int loads = 0;
};
