/*
 * Tests how the ship takes in, merges, scores and fires plasma packets. Each test starts from the
 * fixture below: the plasma level is played, the ship is launched with the pad and then stepped
 * for one second of 30 steps. Packets A, B, C and N sit in a row above the station, and two suns
 * lie at different distances east and west for the tests of targeting and firing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/player/shipFixture.h"

namespace {

// Plasma in a row along the ship's launch line, and two suns on either side.
const char* kPlasmaLevel =
    "FieldSize = {40, 40}\n"
    "objects = {\n"
    "  {Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'East', Pos = {20, 0, 0}, Radius = 2, Energy = 50, ExpendRate = 0},\n"
    "  {Type = 0, Name = 'West', Pos = {-10, 0, 0}, Radius = 2, Energy = 50, ExpendRate = 0},\n"
    "  {Type = 2, Name = 'A', Pos = {0, 10, 0}, Radius = 0.5, Energy = 3},\n"
    "  {Type = 2, Name = 'B', Pos = {0, 12, 0}, Radius = 0.5, Energy = 2},\n"
    "  {Type = 2, Name = 'C', Pos = {0, 14, 0}, Radius = 0.5, Energy = 4},\n"
    "  {Type = 2, Name = 'N', Pos = {0, 16, 0}, Radius = 0.5, Energy = -5},\n"
    "  {Type = 2, Name = 'Big', Pos = {30, 30, 0}, Radius = 0.5, Energy = 200},\n"
    "}\n";

}  // namespace

// Shared by every plasma test, so each starts one second after launch with nothing held.
class ShipPlasmaTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        play(kPlasmaLevel);
        launchWithPad();
        step(30);
    }
};

TEST_F(ShipPlasmaTest, NearPlasmaHomesInAndIsCollected) {
    // The ship is put 1.45 below A, just inside the 1.5 homing range, with no speed. The previous
    // position is set too, so the step does not carry it from where it was.
    ship().position = ship().previousPosition = elVec3(0.0f, 8.55f, 0.0f);
    ship().velocity = elVec3();
    step();
    gaObjectPlasma& a = plasma("A");
    // Within 1.5 of a ship at rest the plasma closes at 7 units per second.
    ASSERT_EQ(a.followTarget, &ship());
    const float gap = elVec3::distance(a.position, ship().position);
    step();
    // 7 units per second over a 1/30 s step closes about 0.233 of the gap.
    EXPECT_NEAR(gap - elVec3::distance(a.position, ship().position), 7.0f / 30.0f, 0.02f);
    ASSERT_TRUE(stepUntil([&] { return ship().heldPlasma == &a; }, 10));
    EXPECT_EQ(a.plasmaState, gaObjectPlasma::kHeld);
    EXPECT_EQ(events().back(), "collected 3");
    // The held chain head rides on the ship.
    step();
    EXPECT_TRUE(elVec3::equals(a.position, ship().position));
}

TEST_F(ShipPlasmaTest, CollectingMergesIntoTheChainAndScoresIt) {
    ship().collectPlasma(&plasma("A"), true);
    ship().collectPlasma(&plasma("B"), true);
    ship().collectPlasma(&plasma("C"), true);
    // A, B and C bring 3, 2 and 4, and C's 4 counts as 8 here, for 13 in all.
    EXPECT_EQ(ship().chainScore, 3 + 2 + 8);
    EXPECT_EQ(ship().chainCount, 3);
    // The packets merge into one held plasma of 3 + 2 + 4 energy, and each packet merged in goes
    // inactive.
    EXPECT_FLOAT_EQ(ship().getHeldEnergy(), 9.0f);
    EXPECT_EQ(ship().getHeldCount(), 3);
    EXPECT_FALSE(plasma("B").isActive());
    // Collecting the held one again changes nothing.
    ship().collectPlasma(&plasma("A"), true);
    EXPECT_EQ(ship().chainScore, 13);
    // A negative packet scores its size and subtracts its energy.
    ship().collectPlasma(&plasma("N"), true);
    EXPECT_FLOAT_EQ(ship().getHeldEnergy(), 4.0f);
    // N's size of 5 counts three times here, so the score rises by 15 even though its energy takes
    // 5 off.
    EXPECT_EQ(ship().chainScore, 13 + 5 * 3);
    EXPECT_EQ(ship().bestChainScore, 28);
}

TEST_F(ShipPlasmaTest, MergingToZeroEnergyDeactivatesTheHeldPlasma) {
    gaObjectPlasma& a = plasma("A");
    gaObjectPlasma& n = plasma("N");
    // Raised to 5 so that N's -5 leaves exactly zero.
    a.energy = 5.0f;
    ship().collectPlasma(&a, false);
    ship().collectPlasma(&n, false);
    EXPECT_FLOAT_EQ(a.energy, 0.0f);
    EXPECT_FALSE(a.isActive());
    EXPECT_EQ(ship().getHeldCount(), 0);
}

TEST_F(ShipPlasmaTest, FiredPlasmaFliesAtTenToTheAutoSelectedSun) {
    input().padMode = 1;
    // From (0, -2) West is about 10.2 away and East about 20.1, so the nearer-sun rule picks West.
    ship().position = elVec3(0.0f, -2.0f, 0.0f);
    ship().velocity = elVec3();
    ship().collectPlasma(&plasma("Big"), true);
    step();
    // Pad mode picks the nearer sun when no target was set.
    EXPECT_EQ(ship().getTargetSun(), &object("West"));
    // A direction prefers the suns that way, whatever their distance.
    ship().selectTarget(elVec3(1.0f, 0.0f, 0.0f), true, false);
    EXPECT_EQ(ship().getTargetSun(), &object("East"));
    EXPECT_FLOAT_EQ(ship().targetLineTime, 0.8f);
    // Pulling the second trigger for one step fires the held plasma at the selected sun.
    pad().triggers[1] = 1.0f;
    step();
    pad().triggers[1] = 0.0f;
    gaObjectPlasma& big = plasma("Big");
    EXPECT_EQ(big.plasmaState, gaObjectPlasma::kFired);
    EXPECT_EQ(ship().heldPlasma, nullptr);
    EXPECT_NEAR(big.velocity.length(), 10.0f, 1e-3f);
    // From (0, -2) toward East at (20, 0) the heading is mostly along x, about 9.95 of the 10.
    EXPECT_GT(big.velocity.x, 9.0f);
    EXPECT_TRUE(stepUntil([&] { return !big.isActive(); }, 90));
    const std::vector<std::string> seen = events();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "absorbed"), seen.end());
}

TEST_F(ShipPlasmaTest, FiredPlasmaThatMissesIsDestroyedAfterTenSeconds) {
    gaObjectPlasma& a = plasma("A");
    ship().position = elVec3(0.0f, 0.0f, 0.0f);
    ship().collectPlasma(&a, false);
    // Slowly, so that it stays in the field.
    ship().firePlasma(elVec3(0.0f, 1.0f, 0.0f));
    // Slowed from its launch speed, it covers only 5 units in 10 seconds and stays in the field.
    a.velocity = elVec3(0.0f, 0.5f, 0.0f);
    // 299 steps are just under 10 s, and two more pass the limit.
    step(299);
    EXPECT_TRUE(a.isActive());
    step(2);
    EXPECT_FALSE(a.isActive());
}

TEST_F(ShipPlasmaTest, AbsorbAllPlasmaCollectsQuietly) {
    const std::string call = "absorbAllPlasma()";
    ASSERT_TRUE(
        gaLevelScriptHost::instance()->getContext()->runBuffer(call.c_str(), call.size(), "call"));
    // All five packets are merged, the negative one included: 3 + 2 + 4 - 5 + 200 = 204.
    EXPECT_FLOAT_EQ(ship().getHeldEnergy(), 3.0f + 2.0f + 4.0f - 5.0f + 200.0f);
    // No "collected" event follows, so the latest is still the launch.
    EXPECT_EQ(events().back(), "launched");
}
