#pragma once

// Header only: the presentation and menu tests share it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/script/elScript.h"
#include "engine/ui/elUIConfig.h"
#include "engine/ui/elUIManager.h"
#include "tests/engine/ui/uiFixture.h"

// The UI manager loaded with the fixture fonts; setScreen gives the UI-space screen any size by
// the axis factors over the null device's screen.
struct UIScreenFixture : UiFixture {
    UIScreenFixture() : UiFixture("-retina") {}
    void SetUp() override {
        UiFixture::SetUp();
        std::vector<elFontTable> tables;
        for (int32_t i = 0; i < elUIManager::kFontTableCount; ++i) {
            const char* name = elUIManager::kFontTables[i];
            tables.push_back(i < 11 ? fixtureTextFont(name) : fixtureButtonFont(name));
        }
        files.add("scripts/config/ui.luac", elWriteFontScript(tables));
        config.load();
        float size[2] = {0.0f, 0.0f};
        device.getScreenSize(size, 0);
        deviceWidth = size[0];
        deviceHeight = size[1];
        ASSERT_GT(deviceWidth, 0.0f);
    }
    void TearDown() override {
        elUIManager::axisFactors[0] = elUIManager::axisFactors[1] = 1.0f;
        elUIManager::get()->releaseViewport();
        elScriptManager::instance().purgeUnused();
        UiFixture::TearDown();
    }
    // On the 2048 x 1536 device most sizes are exact products of the factors, so a boundary
    // such as the 768-pixel height is met exactly.
    void setScreen(float w, float h) {
        elUIManager::axisFactors[0] = w / deviceWidth;
        elUIManager::axisFactors[1] = h / deviceHeight;
    }
    elUIConfig config;
    float deviceWidth = 0.0f, deviceHeight = 0.0f;
};
