#pragma once

// Header only: the HUD item tests share it.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/elUIManager.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaUILayeredItem.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/game/frontend/campaignFixture.h"
#include "tests/game/presentation/hudFixture.h"

// The HUD fixture with the fixture campaign, whose levels are: 0 scripted and a tutorial
// mission, 2 time with targets {45, 60, 90}, 3 fuel, 4 damage; -1 is free play (no record).
// resize gives the screen and the main view any size. A window thread draws the frames that
// texture-set releases wait for.
struct HudLevelFixture : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        files.add("scripts/defines.luac", kFixtureDefines);
        files.add("scripts/progression.luac", kFixtureCampaign);
        ASSERT_TRUE(campaign.load());
    }
    void TearDown() override {
        elUIManager::axisFactors[0] = elUIManager::axisFactors[1] = 1.0f;
        HudFixture::TearDown();
    }
    void resize(float w, float h) {
        elUIManager::axisFactors[0] = w / kWidth;
        elUIManager::axisFactors[1] = h / kHeight;
        view().x1 = static_cast<int32_t>(w) - 1;
        view().y1 = static_cast<int32_t>(h) - 1;
        view().width = w;
        view().height = h;
    }
    static elVec2 mainPosition(const gaUILayeredItem& item) {
        return item.getMainVisual()->position;
    }

    gaProgression campaign;
    gaCurrentLevel current;
    WindowThread window{null.renderer};
};
