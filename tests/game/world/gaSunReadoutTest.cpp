#include <gtest/gtest.h>

#include <cstdint>

#include "game/presentation/gaHUDText.h"
#include "game/world/gaSunReadout.h"
#include "tests/game/world/worldFixture.h"

namespace {

using SunReadoutTest = WorldTest;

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
