#include <gtest/gtest.h>

#include "game/core/gaInputManager.h"
#include "game/world/gaObjectTutorialMarker.h"
#include "tests/game/world/worldFixture.h"

namespace {

// Tutorials whose one message points at a chosen object.
class PointingTutorials : public gaTutorialManager {
public:
    void update() override {}
    void addFromScript(const elScriptValue&) override {}
    void remove(const char*) override {}
    void clear() override {}
    void refreshTexts(bool, bool) override {}
    bool isTargeted(const gaObject* object) const override { return object == target; }
    const gaObject* target = nullptr;
};

class TutorialMarkerTest : public WorldTest {
protected:
    void TearDown() override {
        gaInputManager::instance()->padMode = 0;
        gaInputManager::instance()->invertThrust = 0;
        WorldTest::TearDown();
    }
    gaObjectTutorialMarker& marker(const char* name) {
        return static_cast<gaObjectTutorialMarker&>(object(name));
    }
};

}  // namespace

// While the ship stays on a marker the script hears "targetReached" every step, with a pad in
// use too; inverted thrust moves only markers that have a second position.
TEST_F(TutorialMarkerTest, MarkersRaiseTargetReachedAndFollowTheSteering) {
    ASSERT_TRUE(load(R"(
        trace = ""
        function targetReached(name) trace = trace .. name .. ";" end
        objects = {
            {Type = 0, Pos = {0, 80, 0}, Radius = 2, Energy = 100, HasUpperEnergyLimit = false},
            {Type = 9, Name = "A", Pos = {5, 0, 0}, PosInverted = {-5, 0, 0}, Radius = 1},
            {Type = 9, Name = "B", Pos = {0, 5, 0}, Radius = 1},
        })"));
    EXPECT_EQ(world.bodies.size(), 1u);  // markers are no bodies
    ship.position = elVec3(5.5f, 0, 0);
    step(3);
    EXPECT_EQ(trace(), "A;A;A;");
    EXPECT_TRUE(marker("A").modelShown);
    gaInputManager::instance()->padMode = 1;
    step();
    EXPECT_EQ(trace(), "A;A;A;A;");
    EXPECT_FALSE(marker("A").modelShown);
    gaInputManager::instance()->invertThrust = 1;
    step();
    EXPECT_EQ(marker("A").position, elVec3(-5, 0, 0));
    EXPECT_EQ(marker("B").position, elVec3(0, 5, 0));
    step();  // the marker has moved away from the ship
    EXPECT_EQ(trace(), "A;A;A;A;A;");
    gaInputManager::instance()->invertThrust = 0;
    step();
    EXPECT_EQ(marker("A").position, elVec3(5, 0, 0));

    // A message pointing at the marker places it: the steering no longer moves it.
    PointingTutorials tutorials;
    tutorials.target = &marker("A");
    gaTutorialManager* const before = gaTutorialManager::get();
    gaTutorialManager::set(&tutorials);
    marker("A").position = elVec3(1, 1, 0);
    gaInputManager::instance()->invertThrust = 1;
    step();
    gaTutorialManager::set(before);
    EXPECT_EQ(marker("A").position, elVec3(1, 1, 0));
    step();
    EXPECT_EQ(marker("A").position, elVec3(-5, 0, 0));
}

TEST_F(TutorialMarkerTest, BadMarkersFailTheLoad) {
    for (const char* entry : {"{Type = 9, PosInverted = {1, 2}}", "{Type = 9, Name = 5}"}) {
        world.clear();
        EXPECT_FALSE(load(std::string("objects = {{Type = 0}, ") + entry + "}")) << entry;
    }
}
