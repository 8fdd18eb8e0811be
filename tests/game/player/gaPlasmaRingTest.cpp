// Plasma placed by an AutoSet rides the set's ring, through the real level state, world and ship.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/player/shipFixture.h"

namespace {

constexpr const char* kStationAndSun =
    "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "{Type = 0, Pos = {25, 15, 0}, Radius = 2, Energy = 90, ExpendRate = 0},\n";

// Three packets on a circle of 4 about the empty point (-10, 5), 2 units a second clockwise:
// half a radian a second.
const std::string kEmptyRing =
    std::string("FieldSize = {30, 20}\nRespawnPlasma = true\n") + "objects = {\n" + kStationAndSun +
    "{AutoSet = 2, Name = 'Ring', NumItems = 3, OrbitPos = {-10, 5, 0},\n"
    " OrbitDistance = 4, OrbitSpeed = 2, Radius = 0.5, Energy = 10}}\n";

}  // namespace

// Around an empty centre the packets keep to their circle and its spacing, turning with the
// ring (one step behind its turn), at the set's speed; free plasma would fly off in a line.
// The ship's pull takes a packet off the ring.
TEST_F(ShipTest, AutoSetPlasmaAroundAnEmptyCentreRidesItsRing) {
    play(kEmptyRing);
    const char* names[3] = {"Ring_1", "Ring_2", "Ring_3"};
    for (const char* name : names) EXPECT_TRUE(plasma(name).ridesRing()) << name;
    step(61);
    // Two seconds of turning: each packet one radian clockwise from its start.
    const elVec3 expected[3] = {{-6.634116f, 7.161209f, 0.0f},
                                {-13.554604f, 6.834336f, 0.0f},
                                {-9.811280f, 1.004454f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const gaObjectPlasma& p = plasma(names[i]);
        EXPECT_NEAR(p.position.x, expected[i].x, 2e-3f);
        EXPECT_NEAR(p.position.y, expected[i].y, 2e-3f);
        EXPECT_NEAR(p.velocity.length(), 2.0f, 1e-2f);
        EXPECT_TRUE(p.isAttached());
        EXPECT_EQ(p.attachedTo, nullptr);
    }
    // The ship comes close: the packet homes in on it and leaves the ring for good.
    launchWithPad();
    ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kFlying; }, 60));
    gaObjectPlasma& first = plasma("Ring_1");
    ship().position = ship().previousPosition = first.position + elVec3(1.4f, 0.0f, 0.0f);
    step();
    EXPECT_TRUE(first.hasFollowTarget());
    EXPECT_FALSE(first.ridesRing());
}

// The ring branch of the reset: a lost packet that comes back takes up its place on the ring,
// where the ring has turned it meanwhile, and rides on; a restart puts it at its start.
TEST_F(ShipTest, APacketBackFromTheQueueRejoinsItsRingWhereItHasTurned) {
    play(kEmptyRing);
    gaObjectPlasma& p = plasma("Ring_2");
    step(15);
    p.destroy(true);
    EXPECT_FALSE(p.ridesRing());
    ASSERT_TRUE(stepUntil([&] { return p.isActive(); }, 60));
    const gaOrbitRingMember& member = *p.ringMember;
    EXPECT_TRUE(p.ridesRing());
    EXPECT_TRUE(elVec3::equals(p.position, member.ringPosition));
    EXPECT_GT(elVec3::distance(p.position, member.startPosition), 0.5f);
    world().reset(true);
    EXPECT_TRUE(p.ridesRing());
    EXPECT_TRUE(elVec3::equals(p.position, member.startPosition));
}

// A body where the ring turns catches the packets on the first step, as it would free plasma,
// and becomes their orbit parent. From then on a reset puts each packet at its start on the
// body's orbit with the ring's values, not with the distance to the body: a radius of the
// ring's (4), the ring's rate (2 / (4 x 2 pi)) and its sense. Here the body stands half a unit
// above the ring's centre.
TEST_F(ShipTest, TheResetOrbitsARingsPacketsWithTheRingsValues) {
    for (const float speed : {2.0f, -2.0f}) {
        SCOPED_TRACE(speed);
        TearDown();
        SetUp();
        play(std::string("FieldSize = {30, 20}\nobjects = {\n") + kStationAndSun +
             "{Type = 1, Name = 'Core', Pos = {-10, 5.5, 0}, Radius = 1, OuterRadius = 5,\n"
             " Mass = 10},\n"
             "{AutoSet = 2, Name = 'Ring', NumItems = 2, OrbitPos = {-10, 5, 0},\n"
             " OrbitDistance = 4, OrbitSpeed = " +
             std::to_string(speed) + ", Radius = 0.5, Energy = 10}}\n");
        step();
        gaLevelObject& core = object("Core");
        for (const char* name : {"Ring_1", "Ring_2"}) {
            ASSERT_EQ(plasma(name).attachedTo, &core) << name;
            EXPECT_EQ(plasma(name).orbitParent, &core) << name;
        }
        step(30);
        world().reset(true);
        for (const char* name : {"Ring_1", "Ring_2"}) {
            SCOPED_TRACE(name);
            const gaObjectPlasma& p = plasma(name);
            EXPECT_EQ(p.attachedTo, &core);
            EXPECT_TRUE(elVec3::equals(p.position, p.ringMember->startPosition));
            EXPECT_FLOAT_EQ(p.orbitRadius, 4.0f);
            EXPECT_NEAR(p.orbitRate, 0.0795775f, 1e-6f);
            EXPECT_EQ(p.orbitDirection, speed > 0.0f ? 1 : -1);
        }
    }
}
