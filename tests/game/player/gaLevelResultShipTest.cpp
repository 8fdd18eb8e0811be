// A campaign level played through the real ship and world to its end: what the end-of-level
// screens read is what the ship measured, and it reaches the save file.
#include <gtest/gtest.h>

#include "game/frontend/gaFinishReason.h"
#include "game/frontend/gaLevelResult.h"
#include "game/frontend/gaResultsScreen.h"
#include "tests/game/player/campaignSaveFixture.h"

namespace {

using ShipResult = WithCampaignSave<ShipTest>;

}  // namespace

TEST_F(ShipResult, AWonFuelLevelCarriesTheShipsValuesIntoTheBestResultAndTheSave) {
    // Level 3 of the fixture campaign rates the fuel used against 0.25, 0.5 and 1.
    const int32_t fuelLevel = 3;
    current.levelIndex = fuelLevel;
    addScript("levels/l3/level", std::string(kRecorder) + kWinLevel);
    level->loadResources();
    ASSERT_EQ(level->loadFailed, 0);
    start();
    launchWithPad();
    ASSERT_TRUE(stepUntil([&] { return ship().getHeldCount() == 1; }));
    // One boost burns a hundredth of the tank: the fuel used is a little under 1.
    ship().boost(elVec3(0.0f, 1.0f, 0.0f));
    step(16);
    pad().triggers[1] = 1.0f;
    step();
    pad().triggers[1] = 0.0f;
    ASSERT_TRUE(stepUntil([&] { return world().isEndOver(); }));

    const gaLevelResult& result = gaLevelResult::instance();
    EXPECT_EQ(gaResultsScreen::instance()->finishReason, gaFinishReason::kWon);
    EXPECT_FLOAT_EQ(result.levelTime, world().getLevelTime());
    EXPECT_GT(result.levelTime, 1.0f);
    EXPECT_NEAR(result.fuelUsed, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(result.fuelUsed, ship().getFuelUsed());
    EXPECT_FLOAT_EQ(result.trackedFuelUsed, ship().getFuelUsed());
    EXPECT_FLOAT_EQ(result.damageTaken, ship().getDamageTaken());
    EXPECT_FLOAT_EQ(result.shield, ship().getShield());
    EXPECT_FLOAT_EQ(result.fuel, ship().getFuel());
    EXPECT_FLOAT_EQ(result.positionX, ship().position.x);
    EXPECT_FLOAT_EQ(result.positionY, ship().position.y);
    // Past the second target only the last term counts, and it is a fraction of a point.
    EXPECT_EQ(result.points, static_cast<uint32_t>(ship().getPoints()));
    EXPECT_EQ(result.points, 100u);
    EXPECT_EQ(result.getStars(fuelLevel), 1);

    // The pop-up stores the best result, the results screen the best score; the save screen
    // writes them, and a new start reads them back.
    gaResultsScreen::storeLevelResult(gaResultsScreen::instance());
    result.settleBestScore(gaResultsScreen::instance()->finishReason, fuelLevel);
    EXPECT_TRUE(save.getProgression().dirty);
    EXPECT_TRUE(save.getStats().dirty);
    const float statsFuel = save.getStats().fuelUsed;
    ASSERT_TRUE(save.save());
    save.resetAll();
    ASSERT_TRUE(save.load());
    EXPECT_FLOAT_EQ(save.getProgression().bestResult[fuelLevel], result.trackedFuelUsed);
    EXPECT_EQ(save.getProgression().bestScore[fuelLevel], 100u);
    EXPECT_FLOAT_EQ(save.getStats().fuelUsed, statsFuel);
    EXPECT_GT(statsFuel, 0.99f);
    campaign.applySaveData();
    EXPECT_EQ(campaign.getLevel(fuelLevel).stars, 1);
    EXPECT_TRUE(campaign.getLevel(fuelLevel + 1).unlocked);
}
