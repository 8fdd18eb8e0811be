#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "game/core/gaUtils.h"
#include "tests/game/player/shipFixture.h"
#include "tools/elAnimationWriter.h"
#include "tools/elModelRecipe.h"
#include "tools/elModelWriter.h"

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
    // Plasma breaks on a rock, free or held by the ship.
    gaObjectPlasma& p = static_cast<gaObjectPlasma&>(*world().objects[2]);
    for (const int32_t state : {gaObjectPlasma::kFree, gaObjectPlasma::kHeld}) {
        SCOPED_TRACE(state);
        p.reset();
        p.plasmaState = state;
        p.position = rock.position;
        belt.update();
        EXPECT_FALSE(p.isActive());
    }
    // A shock wave reaching the belt destroys the rocks within it; a reset brings them back.
    belt.waveHit(belt.centre, 100.0f);
    EXPECT_FALSE(rock.isActive());
    world().reset(false);
    EXPECT_TRUE(rock.isActive());
    EXPECT_TRUE(elVec3::equals(rock.localPosition, start));
}

namespace {

// Fired plasma flying along y = 0 from x = -6, and free plasma beside its path.
const char* const kDragLevel =
    "FieldSize = {30, 20}\nobjects = {\n"
    "{Type = 3, Pos = {0, -15, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "{Type = 0, Pos = {20, 15, 0}, Radius = 3, Energy = 60, ExpendRate = 0},\n"
    "{Type = 2, Name = 'Fired', Pos = {-6, 0, 0}, Radius = 0.5, Energy = 10},\n"
    "{Type = 2, Name = 'Near', Pos = {0, 1.7, 0}, Radius = 0.5, Energy = 10},\n"
    "{Type = 2, Name = 'Far', Pos = {4, -1.8, 0}, Radius = 0.5, Energy = 10}}\n";

}  // namespace

// Fired plasma passing free plasma closer than 1.75 takes it along: the free packet homes on it
// and merges into it; one 1.8 away is left where it is.
TEST_F(ShipTest, FiredPlasmaDragsFreePlasmaWithinOneAndThreeQuarterUnits) {
    play(kDragLevel);
    gaObjectPlasma& fired = plasma("Fired");
    fired.setChainState(gaObjectPlasma::kFired);
    fired.velocity = elVec3(10.0f, 0.0f, 0.0f);
    ASSERT_TRUE(stepUntil([&] { return fired.position.x > 5.0f; }, 60));
    EXPECT_FALSE(plasma("Near").isActive());
    EXPECT_FLOAT_EQ(fired.getEnergy(), 20.0f);
    EXPECT_EQ(fired.getChainLength(), 2);
    EXPECT_TRUE(plasma("Far").isActive());
    EXPECT_FALSE(plasma("Far").hasFollowTarget());
    EXPECT_FLOAT_EQ(plasma("Far").position.y, -1.8f);
}

// Outside the field (past its edge by 7), fired plasma heading back toward the field's middle
// is left alone; heading away, it comes back: to its start at once, or through the respawn
// queue when it may respawn.
TEST_F(ShipTest, FiredPlasmaOutsideTheFieldComesBackUnlessItHeadsHome) {
    struct Case {
        const char* what;
        float heading;  // velocity along x
        bool respawnable;
        bool active, queued, atStart;
    };
    const Case cases[] = {{"heading home", -10.0f, false, true, false, false},
                          {"heading away", 10.0f, false, true, false, true},
                          {"heading away, respawnable", 10.0f, true, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        play(kDragLevel);
        gaObjectPlasma& fired = plasma("Fired");
        fired.respawnable = c.respawnable;
        fired.setChainState(gaObjectPlasma::kFired);
        fired.position = elVec3(38.0f, 0.0f, 0.0f);
        fired.velocity = elVec3(c.heading, 0.0f, 0.0f);
        fired.keepInsideField();
        EXPECT_EQ(fired.isActive(), c.active);
        EXPECT_EQ(fired.isQueued(), c.queued);
        EXPECT_EQ(fired.position.x == -6.0f, c.atStart);
    }
}

// Collecting a plasma sparkles in its colour, and so does every packet merged into it,
// following the ship.
TEST_F(ShipTest, CollectingAndMergingPlasmaSparkles) {
    RecordedEffects& effects = recordEffects();
    play(
        "FieldSize = {30, 20}\nobjects = {\n"
        "{Type = 3, Pos = {0, -13, 0}, Radius = 1.5, LaunchPosition = true},\n"
        "{Type = 0, Pos = {12, 6, 0}, Radius = 3, Energy = 80, ExpendRate = 0},\n"
        "{Type = 2, Name = 'A', Pos = {0, -7, 0}, Radius = 0.5, Energy = 5,\n"
        " Resource = 'BE/Plasma/PlasmaGreen'},\n"
        "{Type = 2, Name = 'B', Pos = {0, -2, 0}, Radius = 0.5, Energy = 5,\n"
        " Resource = 'BE/Plasma/PlasmaRed'}}\n");
    launchWithPad();
    ASSERT_TRUE(stepUntil([&] { return ship().getHeldCount() == 2; }));
    std::vector<int32_t> sparkles;
    for (const gaEffectSpawn& e : effects.started) {
        if (e.kind >= 3 && e.kind <= 7) {
            sparkles.push_back(e.kind);
            EXPECT_EQ(e.follow, static_cast<gaEffectAnchor*>(&ship()));
            EXPECT_FLOAT_EQ(e.scale.x, 0.2f);
        }
    }
    EXPECT_EQ(sparkles, (std::vector<int32_t>{5, 6}));
}

// A station draws its inner part in one orientation all level while the outer part turns to
// face the ship and plays its one-second loop; its ring shows its reach and it throws a shadow
// away from the one sun. Made with the level's visuals, they go with the station's activity.
TEST_F(ShipTest, StationsDrawAFixedInnerPartATurningLoopingOuterPartARingAndShadows) {
    // Models an earlier test of the process asked for under these names are forgotten.
    auto purge = [] {
        wsModelCache::instance().purge();
        wsAnimationCache::instance().purge();
    };
    purge();
    useScreen();
    for (const auto& [model, recipeText] :
         {std::pair{gaObjectStation::kOuterModel, "shape station radius 1\nmaterial m\nspin z 1\n"},
          std::pair{gaObjectStation::kInnerModel, "shape sphere radius 0.3\nmaterial m\n"}}) {
        elModelRecipe recipe;
        std::string error;
        ASSERT_TRUE(elParseModelRecipe(recipeText, "part", recipe, error)) << error;
        files.add(std::string("graphics/") + model + ".bdae", elWriteModel(recipe.model, error));
        if (!recipe.animation.channels.empty()) {
            files.add(std::string("graphics/") + model + ".anim.bdae",
                      elWriteAnimation(recipe.animation, error));
        }
    }
    play(
        "FieldSize = {30, 20}\nobjects = {\n"
        "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
        "{Type = 3, Name = 'Far', Pos = {0, 10, 0}, Radius = 2, OuterRadius = 6},\n"
        "{Type = 0, Pos = {10, 10, 0}, Radius = 3, Energy = 90, ExpendRate = 0},\n"
        "{Type = 2, Pos = {-20, 5, 0}, Radius = 0.5, Energy = 20}}\n");
    auto& far = static_cast<gaObjectStation&>(object("Far"));
    ASSERT_TRUE(far.innerVisual && far.outerVisual && far.ringVisual);
    EXPECT_FLOAT_EQ(far.loopLength, 1.0f);
    step(15);
    // The ship lies straight below: the outer part's front (+y) points down, the inner part's
    // stays up.
    EXPECT_TRUE(elVec3::equals(far.outerVisual->transform.rows[1], elVec3(0.0f, -1.0f, 0.0f)));
    EXPECT_TRUE(elVec3::equals(far.innerVisual->transform.rows[1], elVec3(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(elVec3::equals(far.innerVisual->transform.rows[0], elVec3(1.0f, 0.0f, 0.0f)));
    for (const elVisual3d* part : {far.innerVisual.get(), far.outerVisual.get()}) {
        EXPECT_TRUE(elVec3::equals(part->transform.translation(), far.position));
        EXPECT_FLOAT_EQ(part->scale.x, 2.0f);
        EXPECT_EQ(part->visible, 1);
    }
    // The loop runs on the game's steps and starts again after its second.
    EXPECT_EQ(far.outerVisual->flags & elVisual3d::kOwnTimes, 0);
    EXPECT_NEAR(far.outerVisual->animationTime[0], 15.0f, 1e-3f);
    step(16);
    EXPECT_LT(far.outerVisual->animationTime[0], 2.0f);
    // The ring of an outer radius of 6 at 255 - 150, raised to 127.
    EXPECT_EQ(far.ringVisual->alpha, 127);
    EXPECT_FLOAT_EQ(far.ringVisual->scale.x, 6.0f);
    // One sun, 10 away to the right: one shadow, 1.25 times the station, pointing left.
    const elVisual3d& shadow = *far.shadowVisuals[0];
    EXPECT_EQ(shadow.visible, 1);
    EXPECT_FLOAT_EQ(shadow.scale.x, 2.5f);
    EXPECT_EQ(shadow.alpha, 204);
    EXPECT_TRUE(elVec3::equals(shadow.transform.rows[0], elVec3(-1.0f, 0.0f, 0.0f)));
    for (int i = 1; i < gaObjectStation::kShadows; ++i) EXPECT_EQ(far.shadowVisuals[i]->visible, 0);

    far.setActive(false);
    step();
    const elVisual3d* const shown[] = {far.innerVisual.get(), far.outerVisual.get(),
                                       far.ringVisual.get(), &shadow};
    for (const elVisual3d* part : shown) {
        EXPECT_EQ(part->visible, 0);
    }
    level->releaseResources();
    purge();
}
