#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elCamera.h"
#include "game/presentation/gaHUDText.h"
#include "game/world/gaSunReadout.h"
#include "tests/game/world/objectDisplayHUD.h"
#include "tests/game/world/worldFixture.h"

namespace {

using SunReadoutTest = WorldTest;

// The main view with a graphics device to project through, its camera high above the level's
// origin looking down, and a HUD.
class SunReadoutViewTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        device = std::make_unique<wsGraphicsDevice>();
        gaGame::instance()->createViews(false, false);
        elCamera& camera = *gaGame::instance()->getView(0)->camera;
        camera.transform = elMatrix34::fromRotationY(3.14159265f);
        camera.transform.translation() = elVec3(0.0f, 0.0f, 60.0f);
        before = gaHUDManager::get();
        gaHUDManager::set(&hud);
    }
    void TearDown() override {
        gaHUDManager::set(before);
        world.releaseVisuals();
        gaGame::instance()->releaseViews();
        device.reset();
        WorldTest::TearDown();
    }
    std::unique_ptr<wsGraphicsDevice> device;
    ObjectDisplayHUD hud;
    gaHUDManager* before = nullptr;
};

}  // namespace

// Outside the danger band the readout stays solid; inside it the opacity swings between 0 and
// 1; leaving the band lets the swing finish at full opacity and stop there.
TEST(SunReadoutBlink, SwingsOnlyInTheDangerBand) {
    float alpha = 1.0f;
    int32_t direction = 0;
    gaSunReadout::stepBlink(100.0f, 0.25f, alpha, direction);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(direction, 0);

    for (int i = 0; i < 4; ++i) gaSunReadout::stepBlink(20.0f, 0.25f, alpha, direction);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(direction, 1);
    gaSunReadout::stepBlink(180.0f, 0.25f, alpha, direction);
    EXPECT_EQ(alpha, 0.25f);

    for (int i = 0; i < 3; ++i) gaSunReadout::stepBlink(100.0f, 0.25f, alpha, direction);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(direction, 0) << "back at full opacity the blink ends";
    gaSunReadout::stepBlink(100.0f, 0.25f, alpha, direction);
    EXPECT_EQ(alpha, 1.0f);
}

// Only a sun that still needs plasma or cooling shows its readout: balanced, mini and
// switched-off suns show none, and a sun that gets balanced loses it.
TEST_F(SunReadoutTest, ShownOnlyWhileTheSunNeedsSomething) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 2, Energy = 60, ExpendRate = 1},
        {Type = 0, Radius = 2, Energy = 130, Pos = {20, 0, 0}},
        {Type = 0, Radius = 2, Energy = 100, Pos = {-20, 0, 0}},
        {Type = 0, Radius = 2, Energy = 40, MiniSun = true, Pos = {0, 20, 0}}})"));
    world.createVisuals();
    step();
    const auto& readouts = world.visuals.sunReadout().readouts();
    ASSERT_EQ(readouts.size(), 4u);
    const bool expected[] = {true, true, false, false};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(readouts[i].shown, expected[i]) << "sun " << i;
    EXPECT_EQ(readouts[2].text->text->visible, 0);

    sun(1).setActive(false);
    step();
    EXPECT_FALSE(readouts[1].shown);
    world.releaseVisuals();
    EXPECT_TRUE(world.visuals.empty());
}

// The readout faces the ship; a ship at the sun's centre, or a position that is not a number,
// still gives a direction of unit length.
TEST_F(SunReadoutTest, FacesTheShip) {
    ASSERT_TRUE(load(R"(objects = {{Type = 0, Radius = 2, Energy = 60, Pos = {5, 5, 0}}})"));
    ship.position = elVec3(5.0f, -5.0f, 3.0f);
    EXPECT_EQ(gaSunReadout::facing(world, sun(0)), elVec3(0.0f, -1.0f, 0.0f));
    ship.position = elVec3(5.0f, 5.0f, 0.0f);
    EXPECT_EQ(gaSunReadout::facing(world, sun(0)), elVec3(0.0f, 1.0f, 0.0f));
    ship.position = elVec3(std::nanf(""), 0.0f, 0.0f);
    EXPECT_EQ(gaSunReadout::facing(world, sun(0)), elVec3(0.0f, 1.0f, 0.0f));
}

// A drifting sun shows its arrows beside the text, on the text's far side from the sun: up for
// a sun above its target, mirrored down below it, blinking with the text; a sun that does not
// drift has none.
TEST_F(SunReadoutViewTest, ArrowsShowWhichWayADriftingSunRuns) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 2, Energy = 60, ExpendRate = 1, Pos = {-10, 0, 0}},
        {Type = 0, Radius = 2, Energy = 130, ExpendRate = 1, Pos = {10, 0, 0}},
        {Type = 0, Radius = 2, Energy = 130, Pos = {0, 10, 0}}})"));
    ship.position = elVec3(0.0f, 0.0f, 0.0f);
    world.createVisuals();
    step();
    const auto& readouts = world.visuals.sunReadout().readouts();
    ASSERT_EQ(readouts.size(), 3u);
    EXPECT_FALSE(readouts[2].arrows) << "a sun that does not drift";
    const float flip[] = {-1.0f, 1.0f};
    const int32_t side[] = {1, -1};
    for (size_t i = 0; i < 2; ++i) {
        const gaSunReadout::Readout& r = readouts[i];
        ASSERT_TRUE(r.arrows);
        EXPECT_TRUE(r.arrows->visible) << i;
        EXPECT_EQ(r.arrows->textureSet, elTextureResource("BE/HUD"));
        EXPECT_EQ(r.arrows->texture, elTextureResource("UpDownArrows"));
        EXPECT_EQ(r.arrows->uvMax.x, 0.5f) << "the half that points up";
        EXPECT_EQ(r.arrows->uvMax.y, 1.0f);
        EXPECT_EQ(r.arrows->scale.x, 0.5f);
        EXPECT_EQ(r.arrows->scale.y, flip[i]) << i;
        ASSERT_TRUE(r.text->isVisible()) << i;
        EXPECT_EQ(r.textSide, side[i]) << i;
        const elVec2 text = r.text->text->position;
        const float half = r.text->size.x * r.text->text->scale.x * 0.5f;
        EXPECT_FLOAT_EQ(r.arrows->position.x, text.x + (half + 15.0f) * float(side[i])) << i;
        EXPECT_FLOAT_EQ(r.arrows->position.y, text.y + 3.0f) << i;
    }

    sun(0).energy = 20.0f;
    step(6);
    EXPECT_LT(readouts[0].arrows->colour.w, 1.0f) << "blinking near death";
    EXPECT_EQ(readouts[0].arrows->colour.w, readouts[0].text->text->colour.w);
}

// The readout (text and arrows) hides while the HUD hides the objects' own parts, and for a sun
// a level script hid; showing again does not bring back a mini sun's or a balanced sun's.
TEST_F(SunReadoutViewTest, HidesWithTheHUDsObjectDisplayAndTheScript) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 2, Energy = 60, ExpendRate = 1, Pos = {-10, 0, 0}},
        {Type = 0, Radius = 2, Energy = 40, MiniSun = true, Pos = {10, 0, 0}}})"));
    world.createVisuals();
    step();
    const gaSunReadout::Readout& r = world.visuals.sunReadout().readouts()[0];
    ASSERT_TRUE(r.arrows);
    auto shown = [&] { return r.shown && r.text->isVisible() && r.arrows->visible != 0; };
    ASSERT_TRUE(shown());

    hud.setObjectDisplay(false);
    step();
    EXPECT_FALSE(r.shown);
    EXPECT_FALSE(r.text->isVisible());
    EXPECT_EQ(r.arrows->visible, 0);
    hud.setObjectDisplay(true);
    step();
    EXPECT_TRUE(shown());

    sun(0).setVisible(false);
    step();
    EXPECT_FALSE(r.shown);
    EXPECT_EQ(r.arrows->visible, 0);
    sun(0).setVisible(true);
    step();
    EXPECT_TRUE(shown());

    // Shown while the HUD hides the objects: the sun stays hidden.
    hud.setObjectDisplay(false);
    sun(0).setVisible(true);
    hud.setObjectDisplay(true);
    EXPECT_FALSE(sun(0).readoutShown);

    sun(1).setVisible(true);
    EXPECT_FALSE(sun(1).readoutShown) << "a mini sun";
    sun(0).energyState = gaObjectSun::kBalanced;
    sun(0).setVisible(false);
    sun(0).setVisible(true);
    EXPECT_FALSE(sun(0).readoutShown) << "a balanced sun is not shown again";
    world.reset(true);
    EXPECT_TRUE(sun(0).readoutShown) << "a reset shows it again";
}
