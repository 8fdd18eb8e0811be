#pragma once

// Without the test framework: the level script benchmark uses it too.
#include <map>
#include <string>
#include <vector>

#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelServices.h"

// The game object, made once for the whole run.
inline void makeTestGame() {
    static bool made = false;
    if (!made) elGame::setFactory(gaGame::create);
    made = true;
    gaGame::instance();
}

// A world with named objects that records how the level ends; its levels are scripts.
class FakeObject : public gaObject {
public:
    void setActive(bool a) override { active = a; }
    void setVisible(bool v) override { visible = v; }
    void reset() override { ++resets; }
    void triggerFlare(int32_t kind) override { flare = kind; }
    float getRadius() const override { return 1.0f; }
    elVec3 getPosition() const override { return {}; }
    bool isFreePlasma() const override { return false; }
    bool active = true;
    bool visible = true;
    int resets = 0;
    int32_t flare = -1;
};

class FakeWorld : public gaWorld {
public:
    bool loadLevel(const char* path) override {
        return loadLevelScript(*gaLevelScriptHost::instance(), path);
    }
    void createVisuals() override {}
    void releaseVisuals() override {}
    void update() override {}
    void reset(bool) override {}
    void setObjectsVisible(bool) override {}
    gaObject* findObjectByName(const char* name) override {
        auto found = objects.find(name);
        return found == objects.end() ? nullptr : &found->second;
    }
    int32_t getObjectCount() const override { return 0; }
    gaObject* getObject(int32_t) override { return nullptr; }
    int32_t getSunCount() const override { return 0; }
    gaObject* getSun(int32_t) override { return nullptr; }
    void setBackgroundAlpha(float alpha) override { background = alpha; }
    void finishLevel(int32_t reason) override { reasons.push_back(reason); }

    // Found by a name without making a string of it.
    std::map<std::string, FakeObject, std::less<>> objects;
    float background = 1.0f;
    std::vector<int32_t> reasons;
};
