#pragma once

// Header only: the tests of the level-end and side screens share it.
#include <gtest/gtest.h>

#include "game/core/gaStateLevel.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/frontend/gaAchievementPopup.h"
#include "game/frontend/gaLevelResult.h"
#include "game/frontend/gaPauseMenu.h"
#include "game/frontend/gaResultsScreen.h"
#include "game/frontend/gaSaveGameScreen.h"
#include "game/frontend/gaTutorialFailedScreen.h"
#include "game/frontend/gaVictoryScreens.h"
#include "tests/game/frontend/campaignFixture.h"
#include "tests/game/frontend/menuFixture.h"
#include "tests/support/memorySaveDevice.h"

// The menus over the fixture campaign, with the back end's states registered, stand-ins for the
// front-end screens these ones lead to, and the save file in memory.
struct LevelEndFixture : MenuFixture, CampaignRecords {
    LevelEndFixture() : CampaignRecords(MenuFixture::files) {}
    using MenuFixture::files;
    void SetUp() override {
        MenuFixture::SetUp();
        addFixtureTexts();
        ASSERT_TRUE(load());
        campaign.applySaveData();
        elSaveDevice::setCurrent(&memory);
        ASSERT_TRUE(memory.create(gaSaveGameManager::kSaveFileName, 2848));
        save.getProgression().dirty = save.getSettings().dirty = save.getStats().dirty = false;
        back.registerState(gaStateLevel::ensure(), "gaStateLevel");
        back.registerState(gaPauseMenu::instance(), "gaPauseMenu");
        back.registerState(gaResultsScreen::instance(), "gaResultsScreen");
        back.registerState(gaAchievementPopup::instance(), "gaAchievementPopup");
        back.registerState(gaVictoryScreens::instance(), "gaVictoryScreens");
        back.registerState(gaTutorialFailedScreen::instance(), "gaTutorialFailedScreen");
        front.registerState(&playlists, "gaPlaylistLevelSelect");
        front.registerState(&mainMenu, "gaMainMenu");
        front.registerState(&credits, "gaCredits");
        gaResultsScreen::instance()->finishReason = 0;
        gaResultsScreen::instance()->bonusPlaylistIndex = -1;
        gaLevelResult::instance().clear();
        gaTimeScaleBlend::instance() = gaTimeScaleBlend();
        gaStateManager::setActive(&back);
    }
    void TearDown() override {
        elSaveDevice::setCurrent(nullptr);
        MenuFixture::TearDown();
    }
    // Switches the back end to the state and runs the switch.
    void show(gaState* state) {
        back.setState(state);
        step();
    }
    // Steps until the state is current, at most n steps.
    bool stepUntil(const gaState* state, int n = 200) {
        for (int i = 0; i < n && gaStateManager::currentState() != state; ++i) step();
        return gaStateManager::currentState() == state;
    }
    // Steps until the save game screen shows, in save mode, on its way to next; stepping on
    // lets it write and leave.
    bool stepToSaveScreen(const gaState* next) {
        for (int i = 0; i < 200; ++i) {
            const gaSaveGameScreen* screen = gaSaveGameScreen::get();
            if (screen != nullptr && gaStateManager::currentState() == screen) break;
            step();
        }
        const gaSaveGameScreen* screen = gaSaveGameScreen::get();
        if (screen == nullptr || gaStateManager::currentState() != screen) return false;
        EXPECT_EQ(screen->mode, gaSaveGameScreen::kSave);
        return screen->nextState == next;
    }
    // What the save screen writes: the dirty chunks.
    void saveNow() { EXPECT_TRUE(save.save()); }
    // Forgets the chunks and reads them back from the save file, as a new start would.
    void reload() {
        save.resetAll();
        EXPECT_TRUE(save.load());
    }

    MemorySaveDevice memory;
    SwitchingManager back{gaState::kBackEnd};
    CountingState playlists;
    CountingState mainMenu;
    CountingState credits;
};
