#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/world/worldFixture.h"

namespace {

class OrbitRingTest : public WorldTest {
protected:
    static void expectAt(const gaOrbitRingMember& member, const elVec3& at) {
        EXPECT_NEAR(member.ringPosition.x, at.x, 1e-3f);
        EXPECT_NEAR(member.ringPosition.y, at.y, 1e-3f);
        EXPECT_FLOAT_EQ(member.ringPosition.z, 0.0f);
    }
};

constexpr const char* kSun = "{Type = 0, Pos = {50, 50, 0}, Radius = 2, Energy = 100},\n";

}  // namespace

// An AutoSet of plasma makes one ring about its "OrbitPos", turning at "OrbitSpeed" along a
// circle of "OrbitDistance" (2 / (4 x 2 pi) = 0.0795775 turns a second), with a member at the
// start of each packet made. In one second every member turns 0.5 rad clockwise; a reset takes
// them back to their starts.
TEST_F(OrbitRingTest, AnAutoSetOfPlasmaTurnsOnOneRing) {
    ASSERT_TRUE(load(std::string("FieldSize = {60, 60}\nobjects = {\n") + kSun +
                     "{AutoSet = 2, NumItems = 4, Exclude = {2}, OrbitPos = {3, -2, 0},\n"
                     " OrbitDistance = 4, OrbitSpeed = 2, Radius = 0.5},\n"
                     "{AutoSet = 1, NumItems = 3, OrbitPos = {-20, 0, 0}, OrbitDistance = 3,\n"
                     " Radius = 0.5}}\n"));
    ASSERT_EQ(world.orbitRings.size(), 1u);
    const gaOrbitRing& ring = *world.orbitRings[0];
    EXPECT_EQ(ring.centre, elVec3(3.0f, -2.0f, 0.0f));
    EXPECT_NEAR(ring.turnRate, 0.0795775f, 1e-6f);
    ASSERT_EQ(ring.members.size(), 3u);
    // Items 1, 3 and 4 at angles 0, pi and 3 pi / 2 (item 2 is excluded).
    const elVec3 starts[3] = {{3.0f, 2.0f, 0.0f}, {3.0f, -6.0f, 0.0f}, {7.0f, -2.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ring.members[i]->ring, &ring);
        EXPECT_NEAR(elVec3::distance(ring.members[i]->startPosition, starts[i]), 0.0f, 1e-5f);
        expectAt(*ring.members[i], starts[i]);
    }
    // The first member moves along +x at the set's speed.
    const elVec3 v = ring.velocityAt(ring.members[0]->ringPosition);
    EXPECT_NEAR(v.x, 2.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);

    step(30);
    expectAt(*ring.members[0], {4.917702f, 1.510330f, 0.0f});
    expectAt(*ring.members[1], {1.082298f, -5.510330f, 0.0f});
    expectAt(*ring.members[2], {6.510330f, -3.917702f, 0.0f});

    world.reset(true);
    for (int i = 0; i < 3; ++i) expectAt(*ring.members[i], starts[i]);
}

// A set placed on its centre ("OrbitDistance" 0) has no circle to run along: its ring stands
// still instead of turning at an infinite rate.
TEST_F(OrbitRingTest, ASetOnItsCentreStandsStill) {
    ASSERT_TRUE(load(std::string("FieldSize = {60, 60}\nobjects = {\n") + kSun +
                     "{AutoSet = 2, NumItems = 2, OrbitPos = {1, 1, 0}, OrbitSpeed = 3,\n"
                     " Radius = 0.5}}\n"));
    ASSERT_EQ(world.orbitRings.size(), 1u);
    EXPECT_FLOAT_EQ(world.orbitRings[0]->turnRate, 0.0f);
    step(10);
    for (const auto& member : world.orbitRings[0]->members) {
        EXPECT_EQ(member->ringPosition, elVec3(1.0f, 1.0f, 0.0f));
    }
}
