#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/core/gaUtils.h"
#include "tests/game/player/shipFixture.h"

// Plasma, stations and belts as a level script makes them.

TEST_F(ShipTest, PlasmaReadsItsEnergyColourAndDefaults) {
    play(
        "RespawnPlasma = true\nFieldSize = {30, 20}\nobjects = {\n"
        "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
        "{Type = 0, Pos = {10, 5, 0}, Radius = 3, Energy = 90, ExpendRate = 0},\n"
        "{Type = 2, Name = 'R', Pos = {0, 5, 0}, Radius = 0.5},\n"
        "{Type = 2, Name = 'E', Pos = {0, 7, 0}, Radius = 0.5, Energy = -3,\n"
        " Resource = 'BE/Plasma/PlasmaWhiteBlue', Respawnable = false, Unreachable = true},\n"
        "{Type = 2, Name = 'F', Pos = {0, 9, 0}, Radius = 0.5, Energy = 20}}\n");
    EXPECT_FLOAT_EQ(plasma("R").energy, 0.5f);
    EXPECT_TRUE(plasma("R").respawnable);
    EXPECT_FLOAT_EQ(plasma("E").energy, -3.0f);
    EXPECT_EQ(plasma("E").colour, gaObjectPlasma::kWhite);
    EXPECT_FALSE(plasma("E").respawnable);
    EXPECT_TRUE(plasma("E").isUnreachable());
    EXPECT_EQ(gaObjectPlasma::colourOf("be/plasma/green"), gaObjectPlasma::kGreen);
    EXPECT_EQ(gaObjectPlasma::colourOf("be/plasma/plasma"), gaObjectPlasma::kPlain);
    // Speed is limited to 15.
    plasma("F").velocity = elVec3(16.0f, 0.0f, 0.0f);
    plasma("F").staticObject = false;
    step();
    EXPECT_NEAR(plasma("F").velocity.length(), 15.0f, 1e-3f);
}

TEST_F(ShipTest, LostRespawnablePlasmaComesBackFromTheQueue) {
    play(
        "RespawnPlasma = true\nFieldSize = {30, 20}\nobjects = {\n"
        "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
        "{Type = 0, Pos = {10, 5, 0}, Radius = 3, Energy = 99, ExpendRate = 0},\n"
        "{Type = 2, Name = 'R', Pos = {-5, 5, 0}, Radius = 0.5, Energy = 2},\n"
        "{Type = 2, Name = 'S', Pos = {-7, 5, 0}, Radius = 0.5, Energy = 2}}\n");
    gaObjectPlasma& r = plasma("R");
    gaObjectPlasma& s = plasma("S");
    r.absorbPlasma(&s);
    s.setActive(false);
    r.destroy(true);
    // The whole chain is queued; one packet returns per second.
    EXPECT_TRUE(r.isQueued());
    EXPECT_TRUE(s.isQueued());
    EXPECT_TRUE(r.chain.empty());
    step(31);
    // Queued plasma still counts toward the balance: the level goes on.
    EXPECT_EQ(world().endState, 0);
    EXPECT_TRUE(r.isActive());
    EXPECT_FALSE(s.isActive());
    step(30);
    EXPECT_TRUE(s.isActive());
    EXPECT_FLOAT_EQ(r.energy, 2.0f);
}

TEST_F(ShipTest, StationsFaceTheShipExceptTheLaunchStationWhileDocked) {
    play(
        "FieldSize = {30, 20}\nobjects = {\n"
        "{Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true,\n"
        " InitialRotation = 90},\n"
        "{Type = 3, Name = 'Far', Pos = {0, 10, 0}, Radius = 1, OuterRadius = 3,\n"
        " InitialRotation = 180},\n"
        "{Type = 0, Pos = {10, 5, 0}, Radius = 3, Energy = 90, ExpendRate = 0},\n"
        "{Type = 2, Pos = {-20, 5, 0}, Radius = 0.5, Energy = 20}}\n");
    auto& home = static_cast<gaObjectStation&>(object("Home"));
    auto& far = static_cast<gaObjectStation&>(object("Far"));
    EXPECT_NEAR(home.initialFacing.x, 1.0f, 1e-6f);
    EXPECT_NEAR(far.initialFacing.y, -1.0f, 1e-6f);
    EXPECT_TRUE(home.activated);
    EXPECT_FALSE(far.activated);
    // Docked on the rim along the launch station's facing.
    EXPECT_NEAR(ship().position.x, 1.5f + 0.4f + 0.1f, 1e-5f);
    step();
    EXPECT_NEAR(home.getFacing().x, 1.0f, 1e-6f);
    const elVec3 toShip = (ship().position - far.position).normalisedSafe();
    EXPECT_NEAR(elVec3::dot(far.getFacing(), toShip), 1.0f, 1e-5f);
    // Activation by approach, lost again on a reset.
    ship().position = elVec3(0.0f, 7.5f, 0.0f);
    far.update();
    EXPECT_TRUE(far.activated);
    world().reset(false);
    EXPECT_FALSE(far.activated);
    EXPECT_NEAR(far.getFacing().y, -1.0f, 1e-6f);
}

TEST(AsteroidBelt, TheRandomStepOfTheWorkedExample) {
    gameRandomState() = 0;
    EXPECT_NEAR(gaAsteroidBelt::randomStep(), 58612.0f / 65535.0f, 1e-6f);
    EXPECT_EQ(static_cast<uint32_t>(gameRandomState()), 1943135476u);
    EXPECT_NEAR(gaAsteroidBelt::randomStep(), 31123.0f / 65535.0f, 1e-6f);
    EXPECT_EQ(static_cast<uint32_t>(gameRandomState()), 2952231315u);
}

class BeltTest : public ShipTest {
protected:
    gaAsteroidBelt& load(const std::string& belt) {
        play(
            "FieldSize = {60, 60}\nobjects = {\n"
            "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
            "{Type = 0, Pos = {-40, 40, 0}, Radius = 3, Energy = 90, ExpendRate = 0},\n"
            "{Type = 2, Pos = {-40, 30, 0}, Radius = 0.5, Energy = 20},\n"
            "{Type = 4, Name = 'Belt', Pos = {0, 20, 0}, " +
            belt + "}}\n");
        return dynamic_cast<gaAsteroidBelt&>(object("Belt"));
    }
};

TEST_F(BeltTest, TheSameSeedGivesTheSameLayoutAndRocksKeepTheirDistance) {
    const std::string keys = "InnerRadius = 5, OuterRadius = 10, NumAsteroidsToCreate = 30";
    std::vector<std::pair<float, float>> first;
    for (const auto& rock : load("Seed = 11, " + keys).asteroids)
        first.emplace_back(rock->position.x, rock->radius);
    ASSERT_GT(first.size(), 10u);
    TearDown();
    SetUp();
    gaAsteroidBelt& again = load("Seed = 11, " + keys);
    ASSERT_EQ(again.asteroids.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again.asteroids[i]->position.x, first[i].first);
        EXPECT_EQ(again.asteroids[i]->radius, first[i].second);
    }
    for (size_t i = 0; i < again.asteroids.size(); ++i) {
        const gaAsteroid& a = *again.asteroids[i];
        const float d = a.localPosition.length();
        EXPECT_GE(d - a.radius, 5.0f - 1e-4f);
        EXPECT_LE(d + a.radius, 10.0f + 1e-4f);
        for (size_t j = 0; j < i; ++j) {
            const gaAsteroid& b = *again.asteroids[j];
            EXPECT_GE(elVec3::distance(a.localPosition, b.localPosition),
                      a.radius + b.radius + 0.1f - 1e-4f);
        }
    }
    TearDown();
    SetUp();
    gaAsteroidBelt& other = load("Seed = 12, " + keys);
    EXPECT_TRUE(other.asteroids.empty() || other.asteroids[0]->position.x != first[0].first);
}

// The layout of a belt is pinned to the game's random steps, worked by hand from the generator's
// rule (one step: s = rotl32(s x 39 + 665034383, 13), value (s & 0xFFFF) / 65535), for "Seed" 0
// and a ring from 5 to 10 holding one rock of each class. Each placement attempt takes three
// steps (distance, radius, angle), a placed rock two more (its spin, then the model's bit).
// - Large: the first attempt draws 0.894362, 0.474907, 0.620279: at 9.471809 from the centre a
//   radius of 0.942472 leaves the ring and the 0.528191 left is below the floor of 0.72, so it is
//   rejected. The second draws 0.745571, 0.309758, 0.474861: 8.727856 out at 170.9499 degrees,
//   radius 0.892927; spin 0.945785 x 2 pi, model bit 0.
// - Medium: 0.186099, 0.483528, 0.975738: 5.930495 out at 351.2657 degrees, radius 0.545058;
//   spin 0.856718 x 2 pi, model bit 1.
// - Small: 0.788159, 0.403738, 0.611963: 8.940795 out at 220.3067 degrees, radius 0.240374;
//   spin 0.772992 x 2 pi, model bit 0.
TEST_F(BeltTest, ALayoutWorkedByHandFromTheRandomSteps) {
    const struct {
        int32_t sizeClass;
        elVec3 at;
        float radius;
        float spin;
        const char* model;
    } rocks[] = {
        {2, {-1.372880f, -8.619204f, 0.0f}, 0.892927f, 5.942541f, "BE/Planets/Asteroid/BeltLarge"},
        {1, {0.900555f, 5.861721f, 0.0f}, 0.545058f, 5.382916f, "BE/Planets/Asteroid/BeltMed2"},
        {0, {5.783614f, -6.818183f, 0.0f}, 0.240374f, 4.856849f, "BE/Planets/Asteroid/BeltLow"},
    };
    const gaAsteroidBelt& belt =
        load("Seed = 0, InnerRadius = 5, OuterRadius = 10, NumAsteroidsToCreate = 3");
    ASSERT_EQ(belt.asteroids.size(), std::size(rocks));
    for (size_t i = 0; i < std::size(rocks); ++i) {
        SCOPED_TRACE(i);
        const gaAsteroid& rock = *belt.asteroids[i];
        EXPECT_EQ(rock.sizeClass, rocks[i].sizeClass);
        EXPECT_NEAR(rock.localPosition.x, rocks[i].at.x, 1e-4f);
        EXPECT_NEAR(rock.localPosition.y, rocks[i].at.y, 1e-4f);
        EXPECT_FLOAT_EQ(rock.localPosition.z, 0.0f);
        EXPECT_NEAR(rock.radius, rocks[i].radius, 1e-5f);
        EXPECT_NEAR(rock.spinAngle, rocks[i].spin, 1e-5f);
        EXPECT_EQ(rock.model, rocks[i].model);
        EXPECT_TRUE(elVec3::equals(rock.position, belt.centre + rock.localPosition));
    }
}

TEST_F(BeltTest, ClassesGapsAndNarrowRings) {
    // Seven rocks: two large, two medium, three small.
    std::vector<int32_t> classes;
    for (const auto& rock :
         load("InnerRadius = 20, OuterRadius = 30, NumAsteroidsToCreate = 7").asteroids)
        classes.push_back(rock->sizeClass);
    EXPECT_EQ(classes, (std::vector<int32_t>{2, 2, 1, 1, 0, 0, 0}));
    TearDown();
    SetUp();
    // No attempts: no rocks and no random steps.
    gameRandomState() = 99;
    EXPECT_TRUE(load("Seed = 99, InnerRadius = 5, OuterRadius = 10, NumAttemptsPerAsteroid = 0")
                    .asteroids.empty());
    TearDown();
    SetUp();
    // A gap 20 wide at angle 0 keeps every rock 10 degrees or more from +y.
    for (const auto& rock : load("InnerRadius = 5, OuterRadius = 10, NumAsteroidsToCreate = 60, "
                                 "Gaps = {{GapAngle = 0, Width = 20}}")
                                .asteroids) {
        const elVec3 dir = rock->localPosition.normalisedSafe();
        EXPECT_LE(dir.y, std::cos(10.0f * 0.017453293f) + 1e-5f);
    }
    TearDown();
    SetUp();
    // A ring 0.5 wide holds no large rock.
    for (const auto& rock :
         load("InnerRadius = 5, OuterRadius = 5.5, NumAsteroidsToCreate = 30").asteroids)
        EXPECT_NE(rock->sizeClass, gaAsteroid::kLarge);
}

TEST_F(BeltTest, RocksDestroyPlasmaAndTurnWithTheBelt) {
    gaAsteroidBelt& belt =
        load("InnerRadius = 5, OuterRadius = 10, NumAsteroidsToCreate = 20, RotationSpeed = 90");
    ASSERT_FALSE(belt.asteroids.empty());
    gaAsteroid& rock = *belt.asteroids[0];
    const elVec3 start = rock.localPosition;
    step(30);
    // A quarter turn clockwise in one second.
    const float angle = std::atan2(start.x, start.y) + 1.5707964f;
    EXPECT_NEAR(rock.localPosition.x, std::sin(angle) * start.length(), 0.05f);
    gaObjectPlasma& p = static_cast<gaObjectPlasma&>(*world().objects[2]);
    p.position = rock.position;
    belt.update();
    EXPECT_FALSE(p.isActive());
    // A shock wave reaching the belt destroys the rocks within it; a reset brings them back.
    belt.waveHit(belt.centre, 100.0f);
    EXPECT_FALSE(rock.isActive());
    world().reset(false);
    EXPECT_TRUE(rock.isActive());
    EXPECT_TRUE(elVec3::equals(rock.localPosition, start));
}
