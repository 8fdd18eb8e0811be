/*
 * Builds gaLevelHUD over a fixture world and checks its indicator list and how update, visibility,
 * glitch and reset reach its items. buildSunIndicators makes one indicator per sun, station and
 * meteor, in that order, and none in a single-screen level. Fixed items added with addFixedItem
 * are updated only while the HUD is visible, while the indicators are updated either way.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/presentation/gaLevelHUD.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaObjectSun.h"
#include "tests/game/presentation/hudFixture.h"

namespace {

struct Meteor : gaLevelObject {
    // Only isMeteor sets this apart from a plain object, so that flag is all the HUD has to tell
    // meteors apart.
    bool isMeteor() const override { return true; }
};

// A fixed item that counts what the HUD forwards to it.
struct CountingItem : gaHUDItem {
    void reset() override { ++resets; }
    void update() override { ++updates; }
    void glitch(float seconds) override { glitched = seconds; }
    int32_t getType() const override { return 0; }
    int resets = 0, updates = 0;
    float glitched = 0.0f;
};

// A level of two suns, a station and three meteors, among plain bodies. A window thread draws
// the frames that the HUD's texture-set releases wait for.
struct HUDTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        for (int i = 0; i < 2; ++i) {
            auto sun = std::make_unique<gaObjectSun>();
            world.suns.push_back(sun.get());
            world.objects.push_back(std::move(sun));
        }
        auto station = std::make_unique<gaLevelObject>();
        world.stations.push_back(station.get());
        world.objects.push_back(std::move(station));
        // Plain bodies and meteors alternate, so the HUD must skip the plain ones to find its
        // three meteors.
        for (int i = 0; i < 3; ++i) {
            world.objects.push_back(std::make_unique<gaLevelObject>());
            world.objects.push_back(std::make_unique<Meteor>());
        }
    }
    void TearDown() override {
        // The sun and station lists hold raw pointers into objects, so they are emptied before the
        // objects are destroyed.
        world.suns.clear();
        world.stations.clear();
        world.objects.clear();
        HudFixture::TearDown();
    }
    WindowThread window{null.renderer};
};

TEST_F(HUDTest, OneIndicatorPerSunStationAndMeteorInThatOrderUnlessSingleScreen) {
    for (bool single : {false, true}) {
        world.singleScreen = single;
        gaLevelHUD hud;
        hud.buildSunIndicators();
        if (single) {
            EXPECT_TRUE(hud.indicators.empty());
            continue;
        }
        ASSERT_EQ(hud.indicators.size(), 6u);
        // In the asserted order: 9 for each sun, 8 for the station and 7 for each meteor.
        const int32_t types[] = {9, 9, 8, 7, 7, 7};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(hud.indicators[i]->getType(), types[i]) << i;
        EXPECT_EQ(hud.indicators[0]->target, world.suns[0]);
        EXPECT_EQ(hud.indicators[2]->target, world.stations[0]);
        // The last object added is the third meteor, so the sixth indicator points at it.
        EXPECT_EQ(hud.indicators[5]->target, world.objects.back().get());
        EXPECT_EQ(hud.indicators[0]->state, gaHUDItemIndicator::kHidden) << "reset";
    }
}

TEST_F(HUDTest, UpdateSkipsHiddenFixedItemsButNeverTheIndicators) {
    gaLevelHUD hud;
    hud.buildSunIndicators();
    auto owned = std::make_unique<CountingItem>();
    CountingItem& item = *owned;
    // The HUD takes ownership, and item stays as a reference for reading the counts.
    hud.addFixedItem(std::move(owned));
    hud.update();
    EXPECT_EQ(item.updates, 0) << "hidden after construction";
    // An active sun at (0, 500, 0) makes its indicator leave kHidden even though the HUD itself is
    // still hidden.
    world.suns[0]->position = elVec3(0, 500, 0);
    world.suns[0]->active = true;
    hud.update();
    EXPECT_EQ(hud.indicators[0]->state, gaHUDItemIndicator::kShowing) << "updated while hidden";
    hud.setVisible(true);
    hud.update();
    EXPECT_EQ(item.updates, 1);
    EXPECT_TRUE(hud.indicators[0]->text.isVisible());
    hud.glitch(1.2f);
    EXPECT_EQ(item.glitched, 1.2f);

    hud.setObjectDisplay(false);
    EXPECT_FALSE(hud.getObjectDisplay());
    // reset() turns the object display back on and resets each fixed item once.
    hud.reset();
    EXPECT_TRUE(hud.getObjectDisplay());
    EXPECT_EQ(item.resets, 1);
    hud.setVisible(false);
    EXPECT_FALSE(hud.indicators[0]->sprites[0]->visible);
}

}  // namespace
