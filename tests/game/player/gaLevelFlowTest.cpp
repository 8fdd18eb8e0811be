// The level's end and its restart in place, played through the back end's state manager as the
// game plays them.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>

#include "engine/graphics/wsRenderLayerSettings.h"
#include "game/frontend/gaFinishReason.h"
#include "game/frontend/gaLevelResult.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaResultsScreen.h"
#include "game/frontend/gaSaveGameChunkProgression.h"
#include "game/frontend/gaStats.h"
#include "tests/game/player/backEndFixture.h"
#include "tests/game/player/campaignSaveFixture.h"

namespace {

// An effects service that keeps every effect playing until a test stops it. The level's real
// effects end at once here: their models (whose animations time them) are not loaded.
RecordedEffects& recordBackEndEffects() {
    gaVisualEffectManager::setFactory(
        []() -> gaVisualEffectManager* { return new RecordedEffects; });
    return *static_cast<RecordedEffects*>(gaVisualEffectManager::ensure());
}

}  // namespace

// A won level goes on to the achievement pop-up only once the explosions and the cold flares'
// waves have played out, however long they last beyond the end's 1.5 s.
TEST_F(BackEndShipTest, TheEndWaitsForExplosionsAndColdWaves) {
    for (const int32_t kind :
         {gaVisualEffectManager::kExplosion, gaVisualEffectManager::kColdFlareWave}) {
        SCOPED_TRACE(kind);
        TearDown();
        SetUp();
        RecordedEffects& effects = recordBackEndEffects();
        playThroughBackEnd(kWinLevel);
        launchWithPad();
        ASSERT_TRUE(stepUntil([&] { return ship().getHeldCount() == 1; }));
        fireWithPad();
        ASSERT_TRUE(stepUntil([&] { return world().endState == 1; }));
        ASSERT_EQ(world().getFinishReason(), gaLevelWorld::kReasonWon);
        gaEffectSpawn playing;
        playing.kind = kind;
        effects.spawn(playing);
        step(120);
        EXPECT_STREQ(currentStateName(), "gaStateLevel");
        EXPECT_FALSE(world().resultsAdded);
        effects.stop(kind, true);
        step(2);
        EXPECT_TRUE(world().resultsAdded);
        EXPECT_STREQ(currentStateName(), "gaAchievementPopup");
    }
}

// A death that fails the level's task restarts the level in place, and the level goes on: the
// ship is back on its station and the moving objects at their starts, but the suns keep their
// energy, spent plasma stays spent and the clock keeps its time. A restart from the menus
// brings everything back. Lost plasma that may come back keeps its place in the queue (while
// the plasma in play holds 100 or more, none returns). Here a mine fails the task, as mines do
// while the level's script hooks are off.
TEST_F(BackEndShipTest, AFailedDeathResetsTheLevelPartly) {
    gaGame& game = *gaGame::instance();
    game.scriptHooksOn = 0;
    playThroughBackEnd(
        "function levelReset() note('reset') end\n"
        "FieldSize = {30, 20}\nobjects = {\n"
        "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true, InitialRotation = 0},\n"
        "{Type = 0, Pos = {20, 10, 0}, Radius = 2, Energy = 80, ExpendRate = 3},\n"
        "{Type = 7, Name = 'Mine', Pos = {0, -4, 0}, Radius = 0.5, OuterRadius = 2,\n"
        " TriggerTime = 0.2},\n"
        "{Type = 1, Name = 'Drifter', Pos = {-20, 10, 0}, Velocity = {1, 0, 0}, Radius = 1},\n"
        "{Type = 2, Name = 'Spent', Pos = {-20, -10, 0}, Radius = 0.5, Energy = 10},\n"
        "{Type = 2, Name = 'Queued', Pos = {-20, -5, 0}, Radius = 0.5, Energy = 5,\n"
        " Respawnable = true},\n"
        "{Type = 2, Name = 'Left', Pos = {20, -10, 0}, Radius = 0.5, Energy = 100}}\n");
    launchWithPad();
    step(10);
    plasma("Spent").destroy(false);
    plasma("Queued").destroy(false);
    plasma("Left").position = elVec3(10.0f, -10.0f, 0.0f);
    ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kExploding; }, 120));
    EXPECT_FALSE(object("Mine").isActive());
    float energyBefore = 0.0f;
    ASSERT_TRUE(stepUntil(
        [&] {
            if (ship().state == gaShip::kDocked) return true;
            energyBefore = sun(0).energy;
            return false;
        },
        120));
    game.scriptHooksOn = 1;
    EXPECT_EQ(events().back(), "reset");
    EXPECT_EQ(world().endState, 0);
    EXPECT_STREQ(currentStateName(), "gaStateLevel");
    EXPECT_TRUE(world().timerStopped);
    EXPECT_LT(sun(0).energy, 80.0f);
    EXPECT_FLOAT_EQ(sun(0).energy, energyBefore);
    EXPECT_GT(world().levelTime, 1.0f);
    EXPECT_FALSE(plasma("Spent").isActive());
    EXPECT_TRUE(plasma("Queued").isQueued());
    EXPECT_TRUE(elVec3::equals(plasma("Left").position, elVec3(20.0f, -10.0f, 0.0f)));
    EXPECT_TRUE(object("Mine").isActive());
    // Back at its start, and one step on from there.
    EXPECT_NEAR(object("Drifter").position.x, -20.0f + 1.0f / 30.0f, 1e-4f);

    world().reset(true);
    EXPECT_FLOAT_EQ(sun(0).energy, 80.0f);
    EXPECT_TRUE(plasma("Spent").isActive());
    EXPECT_TRUE(plasma("Queued").isActive());
    EXPECT_FALSE(plasma("Queued").isQueued());
    EXPECT_FLOAT_EQ(world().levelTime, 0.0f);
}

// The level's load turns the screen overlay off with a white colour, and the back end's
// release turns it off with no colour, whatever the renderer was left with before.
TEST_F(BackEndShipTest, TheLevelLoadAndTheBackEndsReleaseSetTheOverlayColour) {
    // The game's graphics device, which keeps the layer settings. No renderer runs here: the
    // operations that hand work to it (level-rendering commands, and the unloads and purges
    // that first wait for it to let go of its frames) do nothing.
    class Device : public ScreenDevice {
    public:
        void setupLevelRendering(const wsLevelRenderingOptions&) override {}
        void releaseLevelRendering(uint8_t, uint8_t, uint8_t) override {}
        void unloadTextureSet(const elTextureResource&) override {}
        void unloadModelGroup(const elModelResource&, uint8_t) override {}
        void purgeModels(uint8_t) override {}
        void unloadAnimation(const elAnimationResource&) override {}
        void purgeAnimations() override {}
    } device;
    const wsRenderLayerSettings& layer = device.layerSettings(0);
    device.setLayerEffect3Packed(1, 0x336699CCu);
    playThroughBackEnd(kWinLevel);
    EXPECT_EQ(layer.switches[wsRenderLayerSettings::kEffect3], 0);
    EXPECT_FALSE(notEqual4(layer.effect3Colour, elVec4(1.0f, 1.0f, 1.0f, 1.0f)));

    device.setLayerEffect3Packed(1, 0x336699CCu);
    back->releaseResources();
    EXPECT_EQ(layer.switches[wsRenderLayerSettings::kEffect3], 0);
    EXPECT_FALSE(notEqual4(layer.effect3Colour, elVec4(0.0f, 0.0f, 0.0f, 0.0f)));
}

namespace {

struct UnplayableCase {
    const char* name;
    // Lua added to a level whose "FieldSize" is negative.
    const char* script;
};

void PrintTo(const UnplayableCase& c, std::ostream* out) { *out << c.name; }

// A campaign level whose load fails, played through the back end and its end screens, with the
// campaign and the save game the level's result would go to.
class UnplayableLevel : public WithCampaignSave<BackEndShipTest>,
                        public testing::WithParamInterface<UnplayableCase> {
protected:
    // Steps until the state shows, pressing A now and then on the screens on the way.
    bool stepTo(const gaState* wanted) {
        for (int i = 0; i < 900 && shownState() != wanted; ++i) {
            inputs.device.pressed = shownState() != level && i % 20 == 19 ? 1 : 0;
            step();
        }
        inputs.device.pressed = 0;
        return shownState() == wanted;
    }
};

// Every attempt at a level whose load failed ends as failed, the first and those the results
// screen's Restart starts in the emptied world (which would count as balanced), even when the
// script that failed would end the level as won; nothing reaches the campaign or the save.
TEST_P(UnplayableLevel, FailsEveryAttemptAndRecordsNoResultStarOrUnlock) {
    const int32_t played = 2;  // a time level whose win unlocks level 3
    ASSERT_FALSE(campaign.getLevel(3).unlocked);
    const gaSaveGameChunkProgression& progress = save.getProgression();
    const int32_t lastUnlocked = progress.lastUnlockedLevel;
    current.levelIndex = played;
    addScript("levels/l2/level", std::string(kRecorder) + kWinLevel + "FieldSize = {-30, 20}\n" +
                                     GetParam().script);
    back->loadResources();
    ASSERT_EQ(level->loadFailed, 1);
    gaStateManager::setActive(back);
    back->setState(level);
    gaResultsScreen& results = *gaResultsScreen::instance();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(stepTo(&results));
        EXPECT_EQ(results.finishReason, gaFinishReason::kShipFailed);
        results.onButton(gaResultsScreen::kRestart);
        ASSERT_TRUE(stepTo(level));
    }
    EXPECT_EQ(progress.lastUnlockedLevel, lastUnlocked);
    EXPECT_LT(progress.bestResult[played], 0.0f);
    EXPECT_EQ(progress.bestScore[played], 0u);
    EXPECT_EQ(campaign.getLevel(played).stars, 0);
    EXPECT_FALSE(campaign.getLevel(3).unlocked);
}

const UnplayableCase kUnplayableCases[] = {
    {"badFieldSize", ""},
    {"scriptThatWinsOnReset", "function levelReset() endEvent() end\n"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, UnplayableLevel, testing::ValuesIn(kUnplayableCases),
                         [](const testing::TestParamInfo<UnplayableCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// A sun that explodes is one super nova in the statistics: its shock wave counts it, and the
// results screen that the lost level ends on adds nothing to that. Hot plasma fired into a hot
// sun makes it explode (the cold plasma far off keeps the level from being lost for energy).
TEST_F(BackEndShipTest, AnExplodingSunCountsOneSuperNova) {
    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    stats.reset();
    playThroughBackEnd(
        "FieldSize = {30, 20}\n"
        "objects = {\n"
        "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, OuterRadius = 3,\n"
        "   LaunchPosition = true, InitialRotation = 0},\n"
        "  {Type = 0, Name = 'Sun', Pos = {10, 5, 0}, Radius = 3, Energy = 195, ExpendRate = 0,\n"
        "   SuperNova = {MaxDistance = 5, Duration = 1, MinForce = 0, MaxForce = 0}},\n"
        "  {Type = 2, Name = 'P', Pos = {0, -4, 0}, Radius = 0.5, Energy = 10},\n"
        "  {Type = 2, Name = 'Cold', Pos = {-20, 10, 0}, Radius = 0.5, Energy = -100},\n"
        "}\n");
    launchWithPad();
    ASSERT_TRUE(stepUntil([&] { return ship().getHeldCount() == 1; }));
    fireWithPad();
    ASSERT_TRUE(stepUntil([&] { return world().endState == 1; }));
    ASSERT_EQ(world().getFinishReason(), gaFinishReason::kSunExploded);
    ASSERT_TRUE(stepUntil([] { return std::string(currentStateName()) == "gaResultsScreen"; }));
    step(2);
    EXPECT_EQ(stats.superNovas, 1u);
    EXPECT_EQ(stats.sunsLost, 1u);
    EXPECT_EQ(stats.sunsExpired, 0u);
}

// Statistics counters at their largest value stay there through a level that counts an attempt,
// a launch, a collected and a delivered plasma, a saved sun and a nova: none wraps round to 0.
TEST_F(BackEndShipTest, CountersAtTheirLargestValueStayThere) {
    using Stats = gaSaveGameChunkStats;
    uint32_t Stats::*const counters[] = {
        &Stats::launches,       &Stats::plasmaCollected,  &Stats::plasmaDelivered,
        &Stats::sunsSaved,      &Stats::sunsLost,         &Stats::flares,
        &Stats::novas,          &Stats::superNovas,       &Stats::sunsExpired,
        &Stats::slingShots,     &Stats::solarSurfs,       &Stats::longestSurfChain,
        &Stats::shipsDestroyed, &Stats::meteorsDestroyed, &Stats::minesDetonated};
    Stats& stats = gaSaveGameManager::instance()->getStats();
    for (auto counter : counters) stats.*counter = UINT32_MAX;
    for (uint32_t& attempts : stats.galaxyAttempts) attempts = UINT32_MAX;
    gaLevelSelection::instance().galaxy = 0;
    playThroughBackEnd(kWinLevel);
    launchWithPad();
    ASSERT_TRUE(stepUntil([&] { return ship().getHeldCount() == 1; }));
    fireWithPad();
    ASSERT_TRUE(stepUntil([&] { return world().endState == 1; }));
    ASSERT_EQ(world().getFinishReason(), gaFinishReason::kWon);
    step(60);
    for (size_t i = 0; i < std::size(counters); ++i) {
        EXPECT_EQ(stats.*counters[i], UINT32_MAX) << "counter " << i;
    }
    for (uint32_t attempts : stats.galaxyAttempts) EXPECT_EQ(attempts, UINT32_MAX);
    // The statistics screen shows them as the whole numbers they are.
    for (int32_t row : {7, 10, 11, 12, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}) {
        char16_t text[256];
        gaStats::getValueText(row, text);
        EXPECT_EQ(std::u16string(text), u"4294967295") << "row " << row;
    }
}
