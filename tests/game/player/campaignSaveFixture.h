#pragma once
// A ship fixture with the campaign and the save game a level's result goes to: the fixture
// campaign's records, and a memory save device holding a save file of the game's size.
#include <gtest/gtest.h>

#include "game/frontend/gaLevelResult.h"
#include "game/frontend/gaResultsScreen.h"
#include "tests/game/frontend/campaignFixture.h"
#include "tests/game/player/shipFixture.h"
#include "tests/support/memorySaveDevice.h"

template <class Fixture>
class WithCampaignSave : public Fixture, public CampaignRecords {
protected:
    WithCampaignSave() : CampaignRecords(ShipTest::files) {}
    void SetUp() override {
        Fixture::SetUp();
        ASSERT_TRUE(load());
        campaign.applySaveData();
        elSaveDevice::setCurrent(&memory);
        ASSERT_TRUE(memory.create(gaSaveGameManager::kSaveFileName, 2848));
        gaResultsScreen::instance()->finishReason = 0;
        gaLevelResult::instance().clear();
    }
    void TearDown() override {
        elSaveDevice::setCurrent(nullptr);
        gaResultsScreen::instance()->finishReason = 0;
        Fixture::TearDown();
    }

    MemorySaveDevice memory;
};
