#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "game/core/gaLevelServices.h"
#include "game/core/gaMainView.h"
#include "game/core/gaPlayerList.h"
#include "game/frontend/gaFinishReason.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaOptions.h"
#include "game/presentation/gaLevelBanner.h"
#include "game/presentation/gaLevelCamera.h"
#include "game/presentation/gaUILayeredItem.h"
#include "tests/game/core/scopedService.h"
#include "tests/game/frontend/levelEndFixture.h"
#include "tests/support/watchdog.h"

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct LevelEnd : LevelEndFixture {
    gaResultsScreen& results() { return *gaResultsScreen::instance(); }
    // Presses through the achievement pages and the victory page to the results.
    bool toResults() {
        for (int i = 0; i < 400 && gaStateManager::currentState() != &results(); ++i) {
            if (i % 20 == 0) pad().press(1);
            step();
        }
        return gaStateManager::currentState() == &results();
    }
    std::vector<int32_t> buttonIds(const gaMenu& menu) const {
        std::vector<int32_t> ids;
        for (const auto& item : menu.items) ids.push_back(item->id);
        return ids;
    }
    // A level ends with the reason and the attempt's values; the game core then switches to
    // the achievement pop-up, which leads on to the results.
    void endLevel(int32_t level, int32_t reason, float levelTime, uint32_t points = 1000) {
        current.levelIndex = level;
        gaLevelSelection::setLevel(gaLevelSelection::instance(), level);
        gaLevelResult& result = gaLevelResult::instance();
        result.levelTime = levelTime;
        result.points = points;
        result.shield = 1.0f;
        result.fuel = 1.0f;
        results().finishReason = reason;
        show(gaAchievementPopup::instance());
    }
};

TEST_F(LevelEnd, ResultsByFinishReason) {
    struct Case {
        int32_t reason;
        std::vector<int32_t> buttons;
        int32_t focus;
        uint32_t sunsExpired, superNovas;
    } const cases[] = {
        {gaFinishReason::kWon, {5, 1, 2, 4}, 5, 0, 0},
        {gaFinishReason::kSunDied, {1, 2, 4}, 1, 1, 0},
        // The exploding sun's shock wave counts the super nova, not this screen.
        {gaFinishReason::kSunExploded, {1, 2, 4}, 1, 0, 0},
        {gaFinishReason::kOutOfTime, {1, 2, 4}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        save.getStats().reset();
        endLevel(2, c.reason, 50.0f);
        ASSERT_TRUE(stepUntil(&results())) << c.reason;
        EXPECT_EQ(buttonIds(results()), c.buttons) << c.reason;
        ASSERT_TRUE(results().anchor);
        EXPECT_EQ(results().anchor->id, c.focus) << c.reason;
        EXPECT_EQ(save.getStats().sunsExpired, c.sunsExpired) << c.reason;
        EXPECT_EQ(save.getStats().superNovas, c.superNovas) << c.reason;
        // Four buttons on the 2048-wide view stand W / 5.5 apart around the centre.
        const float spacing = results().viewWidth / 5.5f;
        const size_t n = c.buttons.size();
        EXPECT_NEAR(results().items[0]->getPosition().x,
                    results().centreX - spacing * static_cast<float>(n - 1) * 0.5f, 0.01f);
        results().onButton(gaResultsScreen::kRestart);
        ASSERT_TRUE(stepUntil(gaStateLevel::get())) << c.reason;
    }
}

TEST_F(LevelEnd, AWinStoresItsBestAndStarsAndNextSavesThemThroughTheSaveScreen) {
    endLevel(2, gaFinishReason::kWon, 50.0f, 1200);
    ASSERT_TRUE(stepUntil(&results()));
    EXPECT_FLOAT_EQ(save.getProgression().bestResult[2], 50.0f);
    EXPECT_EQ(save.getProgression().bestScore[2], 1200u);
    EXPECT_EQ(campaign.getLevel(2).stars, 2);
    EXPECT_TRUE(campaign.getLevel(3).unlocked);
    EXPECT_EQ(results().previousBestScore, 0u);

    results().onButton(gaResultsScreen::kNext);
    EXPECT_EQ(current.levelIndex, 3);
    ASSERT_TRUE(stepToSaveScreen(gaStateLevel::get()));
    EXPECT_TRUE(gaSaveGameScreen::get()->throughLoadingScreen);
    EXPECT_EQ(results().finishReason, 0);  // the next attempt starts without a reason
    saveNow();
    reload();
    EXPECT_FLOAT_EQ(save.getProgression().bestResult[2], 50.0f);
    EXPECT_EQ(save.getProgression().bestScore[2], 1200u);
    EXPECT_EQ(save.getProgression().lastUnlockedLevel, 3);
}

TEST_F(LevelEnd, RestartPlaysAgainWithoutSavingAndQuitSaves) {
    endLevel(2, gaFinishReason::kWon, 50.0f);
    ASSERT_TRUE(stepUntil(&results()));
    const int32_t attempts = gaLevelSelection::instance().attempts;
    results().onButton(gaResultsScreen::kRestart);
    ASSERT_TRUE(stepUntil(gaStateLevel::get()));
    EXPECT_EQ(gaLevelSelection::instance().attempts, attempts + 1);
    EXPECT_TRUE(save.needsSavingIndicator());  // nothing written yet

    endLevel(2, gaFinishReason::kOutOfTime, 70.0f);
    ASSERT_TRUE(stepUntil(&results()));
    results().onButton(gaResultsScreen::kQuit);
    ASSERT_TRUE(stepToSaveScreen(&playlists));
    saveNow();
    reload();
    EXPECT_FLOAT_EQ(save.getProgression().bestResult[2], 50.0f);
}

TEST_F(LevelEnd, NextWithNoLaterUnlockedLevelActsAsQuit) {
    // The last level of the secret playlist: nothing after it is unlocked.
    campaign.unlockLevel(6);
    endLevel(6, gaFinishReason::kWon, 20.0f);
    ASSERT_TRUE(stepUntil(&results()));
    results().onButton(gaResultsScreen::kNext);
    EXPECT_EQ(current.levelIndex, 6);
    ASSERT_TRUE(stepToSaveScreen(&playlists));
    saveNow();
    reload();
    EXPECT_NE(save.getProgression().lastUnlockedLevel, -1);
}

TEST_F(LevelEnd, NextFromTheFinalLevelGoesToTheCredits) {
    campaign.unlockLevel(9);
    endLevel(9, gaFinishReason::kWon, 20.0f);
    ASSERT_TRUE(toResults());
    results().onButton(gaResultsScreen::kNext);
    EXPECT_TRUE(stepToSaveScreen(&credits));
}

TEST_F(LevelEnd, OptionsComeBackToTheSameResultCountedOnce) {
    endLevel(2, gaFinishReason::kSunDied, 50.0f);
    ASSERT_TRUE(stepUntil(&results()));
    results().onButton(gaResultsScreen::kOptions);
    ASSERT_TRUE(stepUntil(gaOptions::instance()));
    gaOptions::instance()->onButton(gaOptions::kBack);
    ASSERT_TRUE(stepToSaveScreen(&results()));
    EXPECT_EQ(results().finishReason, gaFinishReason::kSunDied);
    EXPECT_EQ(save.getStats().sunsExpired, 1u);
}

TEST_F(LevelEnd, PopupShowsEachNewAchievementLowestFirstOnePerPress) {
    save.getStats().sunsSaved = 1;  // achievement 0
    save.getStats().slingShots = 0;
    current.levelIndex = 2;
    achievements.recordEvent(1);  // achievement 1
    endLevel(2, gaFinishReason::kWon, 50.0f);
    gaAchievementPopup& popup = *gaAchievementPopup::instance();
    ASSERT_EQ(gaStateManager::currentState(), &popup);
    EXPECT_EQ(popup.getCurrentId(), 0);
    // Held A counts once.
    pad().press(1);
    step();
    EXPECT_EQ(popup.getCurrentId(), 1);
    step(3);
    EXPECT_EQ(popup.getCurrentId(), 1);
    popup.onButton(0);
    EXPECT_EQ(popup.pendingTarget, gaVictoryScreens::instance());
    EXPECT_TRUE(stepUntil(&results()));
    EXPECT_EQ(save.getStats().achievementsAwarded & 3u, 3u);
}

TEST_F(LevelEnd, ALostLevelPassesStraightToTheResults) {
    save.getStats().sunsSaved = 1;
    endLevel(2, gaFinishReason::kSunDied, 50.0f);
    EXPECT_EQ(gaAchievementPopup::instance()->getCurrentId(), -1);
    EXPECT_TRUE(stepUntil(&results()));
    EXPECT_EQ(save.getStats().achievementsAwarded, 0u);
}

TEST_F(LevelEnd, AResultOpeningASecretPlaylistNamesIt) {
    // Six stars of the first galaxy open its secret playlist (the first one): five before
    // this result, eight after.
    complete(2, 50.0f);
    complete(3, 0.1f);
    campaign.unlockLevel(4);
    gaLevelResult::instance().damageTaken = 1.0f;
    endLevel(4, gaFinishReason::kWon, 0.0f);
    ASSERT_TRUE(toResults());
    EXPECT_EQ(results().bonusPlaylistIndex, 0);
}

TEST_F(LevelEnd, VictoryPagesShowForWonLevelsOfEachGalaxy) {
    ASSERT_TRUE(load(kVictoryCampaign));
    gaVictoryScreens& victory = *gaVictoryScreens::instance();
    struct Case {
        int32_t level;
        int32_t reason;
        const char* set;  // null: no page
    } const cases[] = {
        {0, gaFinishReason::kWon, "BE/VictoryScreens/Helios_Final/HeliosWin"},
        {3, gaFinishReason::kWon, "BE/VictoryScreens/Hyperion_Final/HyperionWin"},
        {0, gaFinishReason::kSunDied, nullptr},
        {5, gaFinishReason::kWon, nullptr},  // a fifth galaxy has no folder
        {1, gaFinishReason::kWon, nullptr},  // no image
    };
    for (const Case& c : cases) {
        show(gaStateLevel::get());  // leaving the results ends their result
        results().finishReason = c.reason;
        victory.setKind(c.level);
        victory.setNextState(&results());
        show(&victory);
        EXPECT_EQ(victory.hasPage(), c.set != nullptr) << c.level;
        if (c.set != nullptr) {
            EXPECT_STREQ(victory.getTextureSet(), c.set);
            step(5);
            EXPECT_EQ(gaStateManager::currentState(), &victory);  // waits for the player
            victory.onButton(0);
        }
        EXPECT_TRUE(stepUntil(&results())) << c.level;
    }
}

TEST_F(LevelEnd, VictoryPicturesGoWithTheBackEndsResources) {
    ASSERT_TRUE(load(kVictoryCampaign));
    elPicture picture(4, 4);
    std::fill(picture.rgba.begin(), picture.rgba.end(), uint8_t{200});
    elTexturePackWriter pack;
    pack.addPicture("HeliosWin", picture, false);
    files.add("graphics/be/victoryscreens/helios_final/helioswin/batchtextures.brres",
              pack.write());
    const elTextureResource path(
        "graphics/BE/VictoryScreens/Helios_Final/HeliosWin/batchTextures.brres");
    auto held = [&] {
        const wsTextureSetCache::Slot* slot = wsTextureSetCache::instance().findSlot(path);
        return slot != nullptr && slot->instance;
    };
    gaVictoryScreens& victory = *gaVictoryScreens::instance();
    victory.releaseResources();  // as a new back end starts
    results().finishReason = gaFinishReason::kWon;
    victory.setKind(0);
    victory.setNextState(&results());
    show(&victory);
    ASSERT_TRUE(victory.hasPage());
    EXPECT_TRUE(held());
    victory.onButton(0);
    ASSERT_TRUE(stepUntil(&results()));
    EXPECT_TRUE(held()) << "kept while the back end lives, for the next win";
    victory.releaseResources();
    EXPECT_FALSE(held());
}

// A ship that records the respawn a screen schedules, the attempts handed over and its loop
// sounds stopped.
class RespawnShip : public gaPlayerLocal {
public:
    void createVisuals() override {}
    void releaseVisuals() override {}
    void update() override {}
    void postStep() override {}
    void resetForAttempt(bool) override {}
    void allowBoosting(bool) override {}
    void allowPlasmaDelivery(bool) override {}
    void setInfiniteFuel(bool) override {}
    void die(bool, bool, bool) override {}
    void setDelayedRespawn(bool failed, gaObject* object, float seconds) override {
        respawnFailed = failed;
        respawnObject = object;
        pending = pending > 0.0f ? std::min(pending, seconds) : seconds;
    }
    void collectPlasma(gaObject*, bool) override {}
    void selectTarget(const elVec3&, bool, bool) override {}
    bool getTargetDirection(elVec3&) const override { return false; }
    float getRespawnTimer() const override { return pending; }
    float getRadius() const override { return 1.0f; }
    const elMatrix34& getTransform() const override { return transform; }
    void setStatisticsBase(float) override {}
    void addLevelResults() override { ++resultsAdded; }
    void stopLoopSounds() override { ++loopSoundStops; }

    bool respawnFailed = false;
    gaObject* respawnObject = nullptr;
    float pending = 0.0f;
    int resultsAdded = 0;
    int loopSoundStops = 0;
    elMatrix34 transform;
};

struct Pause : LevelEnd {
    void SetUp() override {
        LevelEnd::SetUp();
        audio.anyVolume = true;  // the pause sound plays at half volume
        current.levelIndex = 2;
        show(gaStateLevel::get());
        game->timeScale = 0.5f;
        // A slow-motion blend runs when the pause opens.
        gaTimeScaleBlend::instance().blendTo(1.0f, 2.0f, false);
        gaPlayerLocal::factory = []() -> gaPlayerLocal* { return new RespawnShip(); };
        ship = static_cast<RespawnShip*>(gaPlayerList::ensure()->createPlayer());
        ASSERT_NE(ship, nullptr);
        show(gaPauseMenu::instance());
    }
    void TearDown() override {
        gaPlayerList::destroy();
        gaPlayerLocal::factory = nullptr;
        LevelEnd::TearDown();
    }
    gaPauseMenu& pause() { return *gaPauseMenu::instance(); }
    // The pause silenced the ship's loops as it opened; an attempt left through Restart or
    // Quit is handed over once, after the fade, and one resumed is not.
    void expectAttemptHandedOver(int times) {
        EXPECT_EQ(ship->loopSoundStops, 1);
        EXPECT_EQ(ship->resultsAdded, times);
    }
    RespawnShip* ship = nullptr;
    // The blend advances again once the pause is gone.
    void expectBlendRuns() {
        gaTimeScaleBlend& blend = gaTimeScaleBlend::instance();
        EXPECT_EQ(blend.paused, 0);
        const float t = blend.t;
        blend.step(0.1f);
        EXPECT_GT(blend.t, t);
    }
};

TEST_F(Pause, FreezesTheLevelAndResumesAtTheSavedScale) {
    EXPECT_EQ(game->timeScale, 0.0f);
    EXPECT_EQ(gaTimeScaleBlend::instance().paused, 1);
    EXPECT_EQ(pause().anchor->id, gaPauseMenu::kPlay);
    // Left from Play wraps to Quit.
    ASSERT_EQ(pause().navigation(gaPauseMenu::kPlay).to[gaMenu::kLeft]->id, gaPauseMenu::kQuit);
    ASSERT_EQ(pause().navigation(gaPauseMenu::kQuit).to[gaMenu::kRight]->id, gaPauseMenu::kPlay);
    pause().onButton(gaPauseMenu::kPlay);
    step();
    EXPECT_EQ(gaStateManager::currentState(), gaStateLevel::get());
    EXPECT_EQ(game->timeScale, 0.5f);
    expectBlendRuns();
    expectAttemptHandedOver(0);
}

TEST_F(Pause, RestartGoesBackToTheLevelThroughTheSaveScreen) {
    Watchdog dog(60, "the save screen's way out");
    pause().onButton(gaPauseMenu::kRestart);
    step();
    expectAttemptHandedOver(0);  // the level fades out first
    ASSERT_TRUE(stepToSaveScreen(gaStateLevel::get()));
    expectAttemptHandedOver(1);
    EXPECT_FALSE(gaSaveGameScreen::get()->throughLoadingScreen);
    expectBlendRuns();
    // Its exit lets go of its pictures, which makes sure no frame holds them: with the game
    // and the renderer on one thread, that must not wait for a step nobody else takes.
    EXPECT_TRUE(stepUntil(gaStateLevel::get()));
}

TEST_F(Pause, QuitLeavesForThePlaylistsThroughTheSaveScreen) {
    Watchdog dog(60, "the save screen's way out");
    pause().onButton(gaPauseMenu::kQuit);
    step();
    expectAttemptHandedOver(0);
    ASSERT_TRUE(stepToSaveScreen(&playlists));
    expectAttemptHandedOver(1);
    EXPECT_TRUE(gaSaveGameScreen::get()->throughLoadingScreen);
    expectBlendRuns();
    EXPECT_TRUE(stepUntil(&playlists));
    EXPECT_FALSE(save.needsSavingIndicator());
}

TEST_F(Pause, LeavingForTheLevelBringsTheCameraBackBehindTheShip) {
    gaLevelCamera camera;
    camera.reset();
    const ScopedService<gaGameCamera> cameraService(&camera);
    // The pause request started the move to the overview; Back reverses it from where it has
    // got to.
    camera.setTargetPose(gaLevelCamera::kOverview);
    step(3);
    const float remaining = camera.blendTimer;
    EXPECT_LT(remaining, gaLevelCamera::kBlendTime);
    pad().press(elInputButton::b);
    step();
    pad().held = 0;
    EXPECT_EQ(camera.targetPose, camera.followPoseId);
    EXPECT_NEAR(camera.blendTimer, gaLevelCamera::kBlendTime - (remaining - 1.0f / 30.0f), 1e-4f);
    step(30);
    EXPECT_EQ(camera.currentPose, camera.followPoseId);

    // Play after the overview was reached blends the whole way back.
    show(gaPauseMenu::instance());
    camera.setTargetPose(gaLevelCamera::kOverview);
    step(30);
    EXPECT_EQ(camera.currentPose, gaLevelCamera::kOverview);
    pause().onButton(gaPauseMenu::kPlay);
    EXPECT_EQ(camera.targetPose, camera.followPoseId);
    EXPECT_FLOAT_EQ(camera.blendTimer, gaLevelCamera::kBlendTime);
}

TEST_F(Pause, AHeldTouchBlocksInputUntilReleasedAndAFifthOfASecond) {
    show(gaStateLevel::get());
    holdAt(10.0f, 10.0f, true);
    show(gaPauseMenu::instance());
    holdAt(10.0f, 10.0f, false);
    step(10);
    EXPECT_LT(pause().inputDelay, 0.0f);
    release();
    step();
    EXPECT_GT(pause().inputDelay, 0.0f);
    step(6);
    EXPECT_EQ(pause().inputDelay, 0.0f);
}

// A pause while the intro banner runs: the pause's grid overlay covers the level, and nothing of
// the banner may stand above it; back in the level the banner shows again as its stage shows it,
// over the scene dimmed again and without the HUD until it slides out, and runs on to its end.
TEST_F(Pause, ABannerStillRunningStaysHiddenUnderTheGrid) {
    // The HUD as the level's screens drive it: shown or not.
    struct Hud : gaHUDManager {
        void buildSunIndicators() override {}
        void reset() override {}
        void update() override {}
        void setVisible(bool on) override { shown = on; }
        void setObjectDisplay(bool) override {}
        void releaseHeldItem() override {}
        bool shown = false;
    } hud;
    const ScopedService<gaHUDManager> hudService(&hud);
    gaLevelBanner banner;
    const ScopedService<gaLevelIntro> bannerService(&banner);
    pause().onButton(gaPauseMenu::kPlay);
    step();
    gaTimeScaleBlend::instance() = gaTimeScaleBlend();
    game->timeScale = 1.0f;
    // The banner's sprites that the main view shows above the grid overlay.
    auto aboveTheGrid = [&]() {
        const elViewport* view = gaMainView();
        const elVisual2d* grid = nullptr;
        for (const elSSP<elVisual>& visual : view->visuals) {
            if (visual && visual->type == kVisualSprite &&
                lower(static_cast<const elVisual2d&>(*visual).textureSet.getString()) ==
                    "be/hud/gridoverlay")
                grid = static_cast<const elVisual2d*>(visual.get());
        }
        EXPECT_NE(grid, nullptr) << "the pause shows its grid";
        const elVisual2d* const bannerSprites[] = {
            banner.title.text.get(),           banner.title.shadow.get(),
            banner.levelName.text.get(),       banner.levelName.shadow.get(),
            banner.subtitle.text.get(),        banner.subtitle.shadow.get(),
            banner.prompt.text.get(),          banner.prompt.shadow.get(),
            banner.icon->getMainVisual().get()};
        std::vector<const elVisual2d*> shown;
        for (const elVisual2d* sprite : bannerSprites) {
            if (sprite->visible && (grid == nullptr || sprite->drawOrder >= grid->drawOrder))
                shown.push_back(sprite);
        }
        return shown;
    };
    for (const int32_t stage :
         {gaLevelBanner::kSlideIn, gaLevelBanner::kHold, gaLevelBanner::kSlideOut}) {
        SCOPED_TRACE(stage);
        show(gaStateLevel::get());  // a fresh attempt, which starts the banner
        for (int i = 0; i < 200 && banner.getState() != stage; ++i) step();
        ASSERT_EQ(banner.getState(), stage);
        show(gaPauseMenu::instance());
        EXPECT_EQ(aboveTheGrid(), std::vector<const elVisual2d*>());
        pause().onButton(gaPauseMenu::kPlay);
        step();
        ASSERT_EQ(gaStateManager::currentState(), gaStateLevel::get());
        EXPECT_EQ(banner.getState(), stage) << "the pause held the banner where it stood";
        EXPECT_TRUE(banner.title.text->visible);
        EXPECT_TRUE(banner.title.shadow->visible);
        EXPECT_TRUE(banner.icon->getMainVisual()->visible);
        EXPECT_EQ(banner.prompt.text->visible != 0, stage != gaLevelBanner::kSlideOut);
        EXPECT_EQ(hud.shown, stage == gaLevelBanner::kSlideOut);
        step(10);
        EXPECT_NEAR(fader.getValue(0, 0), stage == gaLevelBanner::kSlideOut ? 0.0f : -0.75f, 0.02f)
            << "dimmed again until the banner leaves";
        for (int i = 0; i < 200 && banner.getState() != gaLevelIntro::kIdle; ++i) step();
        EXPECT_EQ(banner.getState(), gaLevelIntro::kIdle);
        // An idle banner stays hidden through a pause and back.
        show(gaPauseMenu::instance());
        pause().onButton(gaPauseMenu::kPlay);
        step();
        EXPECT_FALSE(banner.title.text->visible);
    }
    banner.clear();
}

TEST_F(Pause, BackResumesAtOnce) {
    pad().press(elInputButton::b);
    step(2);  // the switch runs at the next update
    EXPECT_EQ(gaStateManager::currentState(), gaStateLevel::get());
    expectBlendRuns();
}

struct TutorialFailed : LevelEnd {
    void SetUp() override {
        LevelEnd::SetUp();
        gaPlayerLocal::factory = []() -> gaPlayerLocal* { return new RespawnShip(); };
        ship = static_cast<RespawnShip*>(gaPlayerList::ensure()->createPlayer());
        ASSERT_NE(ship, nullptr);
    }
    void TearDown() override {
        gaPlayerList::destroy();
        gaPlayerLocal::factory = nullptr;
        LevelEnd::TearDown();
    }
    RespawnShip* ship = nullptr;
};

TEST_F(TutorialFailed, WaitsThenReturnsToTheLevelAtFullSpeedAndRespawnsSoon) {
    current.levelIndex = 0;
    show(gaStateLevel::get());
    game->timeScale = 0.25f;
    gaStateLevel::tutorialFailed().reason = elToken("TutorialFailedOrbit");
    show(gaTutorialFailedScreen::instance());
    gaTutorialFailedScreen& screen = *gaTutorialFailedScreen::instance();
    // Input in the first 0.8 s is ignored (the prompt needs 0.7 s and then 0.15 s to reach
    // the alpha that takes input).
    for (int i = 0; i < 23; ++i) {
        pad().press(1);
        step();
    }
    EXPECT_FALSE(screen.leaving);
    step(2);
    pad().press(1);
    step();
    EXPECT_TRUE(screen.leaving);
    ASSERT_TRUE(stepUntil(gaStateLevel::get()));
    EXPECT_EQ(game->timeScale, 1.0f);
    EXPECT_FALSE(gaStateLevel::tutorialFailed().reason.isValid());
    EXPECT_TRUE(ship->respawnFailed);
    EXPECT_FLOAT_EQ(ship->pending, 0.1f);
}

TEST_F(TutorialFailed, ASoonerRespawnWinsAndALaterOneGivesWay) {
    for (const auto& [pending, expected] : {std::pair{2.0f, 0.1f}, std::pair{0.05f, 0.05f}}) {
        ship->pending = pending;
        show(gaStateLevel::get());
        show(gaTutorialFailedScreen::instance());
        show(gaStateLevel::get());
        EXPECT_FLOAT_EQ(ship->pending, expected) << pending;
    }
}

}  // namespace
