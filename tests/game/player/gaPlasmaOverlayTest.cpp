#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/frontend/gaPauseMenu.h"
#include "tests/game/player/shipFixture.h"
#include "tests/game/world/objectDisplayHUD.h"

namespace {

const char* kOverlayLevel =
    "FieldSize = {40, 40}\n"
    "objects = {\n"
    "  {Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'West', Pos = {-10, 0, 0}, Radius = 2, Energy = 50, ExpendRate = 0},\n"
    "  {Type = 2, Name = 'A', Pos = {0, 10, 0}, Radius = 0.5, Energy = 3},\n"
    "  {Type = 2, Name = 'B', Pos = {0, 12, 0}, Radius = 0.5, Energy = 2.75},\n"
    "  {Type = 2, Name = 'Rest', Pos = {15, -15, 0}, Radius = 0.5, Energy = 45},\n"
    "}\n";

class PlasmaOverlayTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        useScreen();
        play(kOverlayLevel);
        launchWithPad();
        step(30);
        ship().position = ship().previousPosition = elVec3(0.0f, -2.0f, 0.0f);
        ship().velocity = elVec3();
        // The camera settles on the ship where it now stands: a label is placed with the camera
        // of the step before.
        step(30);
        gaHUDManager::set(&hud);
    }
    void TearDown() override {
        gaHUDManager::set(nullptr);
        ShipTest::TearDown();
    }
    static bool inMainView(const elVisual2d* label) {
        const auto& visuals = gaGame::instance()->getView(0)->visuals;
        return std::any_of(visuals.begin(), visuals.end(),
                           [&](const elSSP<elVisual>& v) { return v.get() == label; });
    }

    ObjectDisplayHUD hud;
};

}  // namespace

// A held packet shows its whole energy beside it while the HUD shows what objects carry: laid
// out again when the value changes, gone when the display is switched off, back when it is on,
// gone under the pause menu, which keeps stepping the level's world, and gone once the packet is
// fired.
TEST_F(PlasmaOverlayTest, HeldPlasmaShowsItsEnergyOnlyWhileHeldAndShown) {
    gaObjectPlasma& a = plasma("A");
    EXPECT_EQ(a.energyLabel.get(), nullptr) << "free plasma has no label";
    ship().collectPlasma(&a, true);
    step();
    ASSERT_NE(a.energyLabel.get(), nullptr);
    EXPECT_EQ(a.labelValue, 3);
    EXPECT_TRUE(inMainView(a.energyLabel.get()));
    // Once riding on the ship, the packet has no side toward it: the label stands below it,
    // 1.1 beyond its radius.
    step();
    const elVec3 below = a.position + elVec3(0.0f, -(a.getRadius() + 1.1f), 0.0f);
    const elVec2 expected = screenOf(below);
    EXPECT_NEAR(a.energyLabel->position.x, expected.x, 0.5f);
    EXPECT_NEAR(a.energyLabel->position.y, expected.y, 0.5f);

    const elSSP<elVisual2d> first = a.energyLabel;
    ship().collectPlasma(&plasma("B"), true);
    step();
    EXPECT_EQ(a.labelValue, 5) << "the sum, truncated";
    EXPECT_FALSE(inMainView(first.get()));
    EXPECT_TRUE(inMainView(a.energyLabel.get()));

    hud.setObjectDisplay(false);
    step();
    EXPECT_EQ(a.energyLabel.get(), nullptr);
    EXPECT_EQ(a.labelValue, -1);
    hud.setObjectDisplay(true);
    step();
    ASSERT_NE(a.energyLabel.get(), nullptr);
    EXPECT_EQ(a.labelValue, 5);

    // Under the pause menu, which keeps stepping the level's world, the label goes.
    pressPad(gaInputManager::kPadStart);
    step(2);
    ASSERT_EQ(shownState(), gaPauseMenu::instance());
    EXPECT_EQ(a.energyLabel.get(), nullptr);
    resume();
    ASSERT_NE(a.energyLabel.get(), nullptr) << "back over the level, it shows again";

    ship().firePlasma(elVec3(-1.0f, 0.0f, 0.0f));
    ASSERT_EQ(a.plasmaState, gaObjectPlasma::kFired);
    step();
    EXPECT_EQ(a.energyLabel.get(), nullptr);
}

// Resetting the level takes every label out of the main view.
TEST_F(PlasmaOverlayTest, ResetDropsTheLabel) {
    gaObjectPlasma& a = plasma("A");
    ship().collectPlasma(&a, true);
    step();
    const elSSP<elVisual2d> label = a.energyLabel;
    ASSERT_NE(label.get(), nullptr);
    a.reset();
    EXPECT_EQ(a.energyLabel.get(), nullptr);
    EXPECT_EQ(a.labelValue, -1);
    EXPECT_FALSE(inMainView(label.get()));
}
