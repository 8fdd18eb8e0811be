#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/world/gaEnergyLink.h"
#include "game/world/gaForceFieldNode.h"
#include "tests/game/core/recordedEffects.h"
#include "tests/game/world/worldFixture.h"

namespace {

class EnergyLinkTest : public WorldTest {
protected:
    gaEnergyLink& link(size_t index) { return *world.energyLinks[index]; }
    int timesPlayed(const char* name) const {
        const std::vector<std::string> names = sounds();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
};

constexpr const char* kLinkSun =
    "{Type = 0, Pos = {0, 80, 0}, Radius = 2, Energy = 100, HasUpperEnergyLimit = false}";

// A vertical beam of length 5 through the origin, between nodes 1 and 2.
std::string beam(const char* extra = "") {
    return std::string("objects = {") + kLinkSun + R"(,
        {Type = 5, NodeID = 1, Pos = {0, -2.5, 0}, Targets = {2}, )" +
           extra + R"(},
        {Type = 5, NodeID = 2, Pos = {0, 2.5, 0}, Targets = {1}}})";
}

}  // namespace

// One beam per pair of nodes, made from the node with the smaller id; a target that no node
// has makes none.
TEST_F(EnergyLinkTest, NodesMakeOneBeamPerPair) {
    ASSERT_TRUE(load(std::string("objects = {") + kLinkSun + R"(,
        {Type = 5, NodeID = 1, Pos = {0, 0, 0}, Targets = {2, 7}},
        {Type = 5, NodeID = 2, Pos = {5, 0, 0}, Targets = {1}, ReboundAll = true},
        {Type = 5, NodeID = 3, Pos = {9, 9, 0}, Targets = {3, 1}},
        {Type = 5, NodeID = 4, Pos = {9, 9, 0}, Targets = {5}},
        {Type = 5, NodeID = 5.7, Pos = {9, 9, 0}}})"));
    ASSERT_EQ(world.energyLinks.size(), 2u);
    ASSERT_EQ(world.forceFieldNodes.size(), 5u);
    EXPECT_EQ(world.bodies.size(), 1u);
    const gaEnergyLink& first = link(0);
    EXPECT_EQ(first.nodeA->nodeId, 1);
    EXPECT_EQ(first.nodeB->nodeId, 2);
    EXPECT_FLOAT_EQ(first.length, 5.0f);
    EXPECT_FLOAT_EQ(first.boundRadius, std::sqrt(6.26f));
    EXPECT_EQ(first.centre, elVec3(2.5f, 0, 0));
    EXPECT_TRUE(first.noPass);
    EXPECT_EQ(first.on, 1);
    EXPECT_FLOAT_EQ(first.timer, -1.0f);
    EXPECT_FLOAT_EQ(first.nodeA->getRadius(), 0.5f);
    EXPECT_FLOAT_EQ(first.nodeA->getMass(), 10.0f);
    EXPECT_EQ(first.nodeA->model, "BE/EnergyNode/Node");
    // Nodes on one spot: the beam takes the z axis and stays finite.
    const gaEnergyLink& degenerate = link(1);
    EXPECT_EQ(degenerate.nodeB->nodeId, 5);
    EXPECT_FLOAT_EQ(degenerate.length, 0.0f);
    EXPECT_EQ(degenerate.frame.rows[2], elVec3(0, 0, 1));
    EXPECT_TRUE(finite(degenerate.frame.rows[0]));
}

// The ship is thrown back when it runs into the beam from either side and left alone when it
// moves away; a no-pass beam adds 2 to its speed; an exploding ship passes through.
TEST_F(EnergyLinkTest, TheBeamThrowsBackTheShip) {
    struct Case {
        const char* extra;
        elVec3 position, velocity;
        bool exploding;
        elVec3 after;
    };
    const float s = std::sqrt(1.25f);
    const Case cases[] = {
        {"", {-0.55f, 0, 0}, {1, 0.5f, 0}, false, {-1, 0.5f, 0}},
        {"", {0.55f, 1, 0}, {-1, 0, 0}, false, {1, 0, 0}},
        {"", {-0.55f, 0, 0}, {-1, 0.5f, 0}, false, {-1, 0.5f, 0}},  // moving away
        {"", {-0.7f, 0, 0}, {1, 0, 0}, false, {1, 0, 0}},           // not touching yet
        {"", {0, 3.2f, 0}, {0, -1, 0}, false, {0, -1, 0}},          // beyond the end
        {"", {-0.55f, 0, 0}, {1, 0.5f, 0}, true, {1, 0.5f, 0}},     // exploding
        {"ReboundAll = true",
         {-0.55f, 0, 0},
         {1, 0.5f, 0},
         false,
         elVec3(-1, 0.5f, 0) * ((s + 2.0f) / s)},
    };
    for (const Case& c : cases) {
        world.clear();
        ASSERT_TRUE(load(beam(c.extra)));
        ship.position = c.position;
        ship.velocity = c.velocity;
        ship.exploding = c.exploding;
        ship.orbitsLeft = 0;
        audio.shots.clear();
        RecordedEffects effects;
        gaVisualEffectManager* const before = gaVisualEffectManager::get();
        gaVisualEffectManager::set(&effects);
        link(0).update();
        gaVisualEffectManager::set(before);
        const bool thrown = !(c.after == c.velocity);
        // A flash on the beam where the ship met it, facing the side it came from.
        ASSERT_EQ(effects.started.size(), thrown ? 1u : 0u) << c.position.x << " " << c.extra;
        if (thrown) {
            const gaEffectSpawn& flash = effects.started[0];
            EXPECT_EQ(flash.kind, 20);
            EXPECT_NEAR(flash.transform.rows[3].x, 0.0f, 1e-5f);
            EXPECT_NEAR(flash.transform.rows[3].y, c.position.y, 0.3f);
            EXPECT_FLOAT_EQ(flash.transform.rows[1].x, c.position.x > 0.0f ? 1.0f : -1.0f);
        }
        EXPECT_NEAR(ship.velocity.x, c.after.x, 1e-5f) << c.position.x << " " << c.extra;
        EXPECT_NEAR(ship.velocity.y, c.after.y, 1e-5f) << c.position.x << " " << c.extra;
        EXPECT_EQ(ship.orbitsLeft, thrown ? 1 : 0);
        EXPECT_EQ(timesPlayed("sfx/forcefield/collide"), thrown ? 1 : 0);
    }
}

// Plasma crosses an ordinary beam and bounces off a no-pass one.
TEST_F(EnergyLinkTest, OnlyNoPassBeamsStopPlasma) {
    for (const bool noPass : {false, true}) {
        world.clear();
        const std::string plasma =
            ", {Type = 2, Name = 'P', Pos = {-0.55, 0, 0}, Velocity = {1, 0, 0}, Radius = 0.5}}";
        std::string level = beam(noPass ? "ReboundAll = true" : "");
        level.replace(level.rfind('}'), 1, plasma);
        ASSERT_TRUE(load(level));
        link(0).update();
        EXPECT_FLOAT_EQ(object("P").velocity.x, noPass ? -3.0f : 1.0f) << noPass;
    }
}

// "InitialState" 0, "TimeOff" 3, "TimeOn" 2 and a charge animation of 1 s: the charge starts
// below 0.9 s to go, the beam comes on at 3 s, goes off at 5 s, and the cycle repeats.
TEST_F(EnergyLinkTest, TimersSwitchTheBeam) {
    ASSERT_TRUE(load(beam() + R"(
        ForceFieldTimers = {
            {Barrier = {2, 1}, InitialState = 0, TimeOn = 2, TimeOff = 3},
            {Barrier = {1, 9}, InitialState = 0}})"));
    gaEnergyLink& l = link(0);
    l.chargeLength = 1.0f;
    EXPECT_EQ(l.on, 0);
    EXPECT_FLOAT_EQ(l.timer, 3.0f);
    ship.position = elVec3(-0.55f, 0, 0);
    ship.velocity = elVec3(1, 0, 0);
    step(62);
    EXPECT_FALSE(l.charging);
    EXPECT_EQ(ship.velocity, elVec3(1, 0, 0));  // an off beam throws nothing back
    ship.position = elVec3(-50, 0, 0);
    step(2);
    EXPECT_TRUE(l.charging);
    EXPECT_EQ(timesPlayed("sfx/forcefield/charge"), 1);
    step(25);  // 2.97 s
    EXPECT_EQ(l.on, 0);
    step(2);
    EXPECT_EQ(l.on, 1);
    EXPECT_EQ(timesPlayed("sfx/forcefield/activate"), 1);
    step(58);  // 4.97 s
    EXPECT_EQ(l.on, 1);
    EXPECT_TRUE(l.charged);
    step(3);
    EXPECT_EQ(l.on, 0);
    EXPECT_FALSE(l.charged);
    EXPECT_NEAR(l.timer, 3.0f, 0.1f);

    // A reset restores the state and the timer, but a running charge plays on.
    step(70);
    ASSERT_TRUE(l.charging);
    world.reset(true);
    EXPECT_EQ(l.on, 0);
    EXPECT_FLOAT_EQ(l.timer, 3.0f);
    EXPECT_TRUE(l.charging);
}

TEST_F(EnergyLinkTest, AnInitialDelayHoldsTheFirstState) {
    ASSERT_TRUE(load(beam() + R"(
        ForceFieldTimers = {{Barrier = {1, 2}, InitialDelay = 4, TimeOn = 1, TimeOff = 1}})"));
    gaEnergyLink& l = link(0);
    step(118);
    EXPECT_EQ(l.on, 1);
    step(4);
    EXPECT_EQ(l.on, 0);
    // A time of -1 stops the cycle where it is.
    l.timeOn = -1.0f;
    step(60);
    EXPECT_EQ(l.on, 1);
    step(60);
    EXPECT_EQ(l.on, 1);
}

TEST_F(EnergyLinkTest, BadForceFieldsFailTheLoad) {
    const char* const cases[] = {
        "objects = {{Type = 0}, {Type = 5, Targets = 'all'}}",
        "objects = {{Type = 0}, {Type = 5, Targets = {'a'}}}",
        "objects = {{Type = 0}, {Type = 5, NodeID = 'one'}}",
        "objects = {{Type = 0}, {Type = 5, ReboundAll = 1}}",
        "objects = {{Type = 0}} ForceFieldTimers = 3",
        "objects = {{Type = 0}} ForceFieldTimers = {5}",
        "objects = {{Type = 0}} ForceFieldTimers = {{Barrier = {1}}}",
        "objects = {{Type = 0}} ForceFieldTimers = {{Barrier = {1, 2}, TimeOn = 'x'}}",
    };
    for (const char* script : cases) {
        world.clear();
        EXPECT_FALSE(load(script)) << script;
    }
}
