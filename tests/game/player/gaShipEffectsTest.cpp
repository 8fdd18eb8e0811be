#include <gtest/gtest.h>

#include <memory>

#include "game/core/gaLevelSounds.h"
#include "game/presentation/gaLevelHUD.h"
#include "tests/game/player/shipFixture.h"

namespace {

gaEffectAnchor* anchor(gaLevelObject& object) { return &object; }

// A launch station, a refuelling depot, a sun, a dwarf planet and one plasma ahead of the ship.
const char* kEffectsLevel =
    "FieldSize = {60, 60}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 3, Name = 'Depot', Pos = {-30, 0, 0}, Radius = 1, OuterRadius = 4},\n"
    "  {Type = 0, Name = 'Sun', Pos = {30, 0, 0}, Radius = 2, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 1, Name = 'Dwarf', Resource = 'BE/Planets/Dwarf/Dwarf', Pos = {0, 40, 0},\n"
    "   Radius = 1},\n"
    "  {Type = 2, Name = 'P', Pos = {0, -4, 0}, Radius = 0.5, Energy = 10},\n"
    "}\n";

}  // namespace

class ShipEffectsTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        fx = &recordEffects();
        play(kEffectsLevel);
        launchWithPad();
    }
    void place(const elVec3& at, const elVec3& velocity) {
        ship().position = ship().previousPosition = at;
        ship().velocity = velocity;
    }
    RecordedEffects* fx = nullptr;
};

TEST_F(ShipEffectsTest, LaunchBoostAndCollectionStartTheirEffects) {
    // The launch: a flash left behind, an engine trail and the heat haze aimed at the sun.
    const gaEffectSpawn* flash = fx->last(2);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->follow, nullptr);
    const gaEffectSpawn* trail = fx->last(0);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->follow, anchor(ship()));
    const gaEffectSpawn* haze = fx->last(16);
    ASSERT_NE(haze, nullptr);
    ASSERT_NE(haze->targetLink, nullptr);
    EXPECT_EQ(*haze->targetLink, anchor(sun(0)));
    EXPECT_TRUE(ship().heatEffect);

    // The plasma ahead is drawn in on a beam, then sparkles as the ship takes it.
    ASSERT_TRUE(stepUntil([&] { return ship().attractedPlasma != nullptr; }, 90));
    const gaEffectSpawn* beam = fx->last(12);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(*beam->targetLink, anchor(plasma("P")));
    ASSERT_TRUE(stepUntil([&] { return ship().heldPlasma != nullptr; }, 30));
    EXPECT_NE(fx->last(7), nullptr);
    EXPECT_FALSE(fx->isKindActive(12));

    // A boost lights another trail, which follows the ship.
    step(10);
    const size_t before = fx->started.size();
    pad().sticks[0] = elVec2{1.0f, 0.0f};
    pad().down = gaInputManager::kPadA;
    step();
    ASSERT_FALSE(ship().impulses.empty());
    ASSERT_GT(fx->started.size(), before);
    EXPECT_EQ(fx->started.back().kind, 0);
    EXPECT_EQ(fx->started.back().follow, anchor(ship()));
}

TEST_F(ShipEffectsTest, ADeathExplodesBetweenShipAndCameraAndPutsOutTheFlames) {
    step(30);
    ASSERT_TRUE(fx->isKindActive(0));
    ASSERT_TRUE(fx->isKindActive(16));
    place(elVec3(30.0f, 2.4f, 0.0f), elVec3());
    step();
    ASSERT_EQ(ship().state, gaShip::kExploding);
    const gaEffectSpawn* explosion = fx->last(17);
    ASSERT_NE(explosion, nullptr);
    EXPECT_NEAR(explosion->offset.length(), 3.5f, 1e-4f);
    EXPECT_TRUE(elVec3::equals(explosion->transform.translation(), ship().position));
    EXPECT_FALSE(fx->isKindActive(0));
    EXPECT_FALSE(fx->isKindActive(16));
    // A new attempt lets go of the haze it had.
    ship().resetForAttempt(false);
    EXPECT_FALSE(ship().heatEffect);
}

TEST_F(ShipEffectsTest, AnOrbitShowsItsRingAndRefuellingShowsUntilFull) {
    step(30);
    ship().fuel = 0.9f;
    place(elVec3(-30.0f, 3.0f, 0.0f), elVec3(3.0f, 0.0f, 0.0f));
    step();
    ASSERT_EQ(ship().attachedTo, &object("Depot"));
    // Clockwise round the depot: the ring spans the ship's distance and turns with the depot.
    const gaEffectSpawn* ring = fx->last(13);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->follow, anchor(object("Depot")));
    EXPECT_NEAR(ring->scale.x, 3.0f, 0.15f);
    const gaEffectSpawn* refuel = fx->last(18);
    ASSERT_NE(refuel, nullptr);
    EXPECT_EQ(*refuel->targetLink, anchor(ship()));
    ASSERT_TRUE(stepUntil([&] { return ship().getFuel() >= 1.0f; }, 30));
    EXPECT_FALSE(fx->isKindActive(18));
}

TEST_F(ShipEffectsTest, TheDwarfPlanetHumsLouderTheNearerTheShipFlies) {
    step(30);
    gaLevelSounds& sounds = *gaLevelSounds::get();
    // Beyond 40 units: silent.
    place(elVec3(0.0f, -10.0f, 0.0f), elVec3());
    step();
    EXPECT_FALSE(ship().hazardSoundOn[0]);
    // Within 40 it hums, at the level the distance gives.
    place(elVec3(0.0f, 30.0f, 0.0f), elVec3());
    step();
    EXPECT_TRUE(ship().hazardSoundOn[0]);
    EXPECT_NEAR(sounds.channel(gaLevelSounds::kDwarf).level, distanceAttenuation(10.0f), 1e-3f);
    EXPECT_FALSE(ship().hazardSoundOn[1]);
    place(elVec3(0.0f, -10.0f, 0.0f), elVec3());
    step();
    EXPECT_FALSE(ship().hazardSoundOn[0]);
}

TEST_F(ShipEffectsTest, TheArrowAndTheTargetLineComeAndGoWithTheHUD) {
    // The level's HUD, made as the back end makes it; it starts hidden.
    std::unique_ptr<gaLevelHUD> hud(new gaLevelHUD());
    ASSERT_TRUE(ship().arrowVisual && ship().targetLineVisual);
    EXPECT_EQ(ship().arrowVisual->visible, 0);
    for (bool shown : {true, false}) {
        hud->setVisible(shown);
        EXPECT_EQ(ship().arrowVisual->visible, shown ? 1 : 0) << shown;
        EXPECT_EQ(ship().targetLineVisual->visible, shown ? 1 : 0) << shown;
    }
    // Aids made again while the HUD is hidden stay hidden until it shows.
    ship().releaseVisuals();
    ship().createVisuals();
    EXPECT_EQ(ship().arrowVisual->visible, 0);
    EXPECT_EQ(ship().targetLineVisual->visible, 0);
    hud->setVisible(true);
    EXPECT_EQ(ship().arrowVisual->visible, 1);
    EXPECT_EQ(ship().targetLineVisual->visible, 1);
}

TEST_F(ShipEffectsTest, TheTargetLineAndTheArrowFadeInAndOut) {
    ASSERT_TRUE(stepUntil([&] { return ship().heldPlasma != nullptr; }, 120));
    // Pad mode picks the sun when the plasma is taken: the line shows for 0.8 s.
    ASSERT_EQ(ship().targetSun, &sun(0));
    std::vector<float> alphas;
    for (int i = 0; i < 25; ++i) {
        alphas.push_back(ship().targetLineAlpha);
        EXPECT_FLOAT_EQ(ship().targetLineVisual->colour.w, ship().targetLineAlpha);
        step();
    }
    // Full 0.2 s after the choice, fading out over the last 0.2 s of its 0.8 s.
    EXPECT_LT(alphas[1], 0.25f);
    EXPECT_FLOAT_EQ(alphas[6], 1.0f);
    EXPECT_FLOAT_EQ(alphas[12], 1.0f);
    EXPECT_GT(alphas[22], 0.0f);
    EXPECT_LT(alphas[22], 0.5f);
    EXPECT_FLOAT_EQ(alphas[24], 0.0f);
    // The direction arrow shows while a thrust direction is held, at 3 per second.
    pad().sticks[0] = elVec2{0.0f, 1.0f};
    step(5);
    EXPECT_NEAR(ship().arrowVisual->colour.w, 0.5f, 1e-4f);
    step(5);
    EXPECT_FLOAT_EQ(ship().arrowVisual->colour.w, 1.0f);
    pad().sticks[0] = elVec2{0.0f, 0.0f};
    step(10);
    EXPECT_FLOAT_EQ(ship().arrowVisual->colour.w, 0.0f);
}
