#pragma once

// Header only: the presentation tests share it.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/elStringTable.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "engine/script/elScript.h"
#include "engine/ui/elUIConfig.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaShipStatus.h"
#include "game/presentation/gaUIScale.h"
#include "game/world/gaLevelWorld.h"
#include "tests/engine/ui/uiFixture.h"
#include "tools/elStringTableWriter.h"

// Exact comparisons and printing of the sprite vectors for the tests' expectations.
inline bool operator==(const elVec2& a, const elVec2& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const elVec4& a, const elVec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline std::ostream& operator<<(std::ostream& out, const elVec2& v) {
    return out << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& out, const elVec4& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

// The ship as the HUD reads it.
struct FakeShip : gaShipStatus {
    float getFuel() const override { return fuel; }
    float getShield() const override { return shield; }
    bool isFuelLow() const override { return fuelLow; }
    bool isShieldLow() const override { return shieldLow; }
    float getFuelUsed() const override { return fuelUsed; }
    float getDamageTaken() const override { return damage; }
    elVec3 getShipPosition() const override { return position; }
    gaObject* getTargetSun() const override { return targetSun; }

    float fuel = 1.0f, shield = 200.0f, fuelUsed = 0.0f, damage = 0.0f;
    bool fuelLow = false, shieldLow = false;
    elVec3 position;
    gaObject* targetSun = nullptr;
};

// The UI manager with the fixture fonts on a 1280 x 720 null device; the game object with its
// main view over the whole screen and a camera 100 units above the origin looking down -z (world
// x to the right, world y up the screen); an empty level world whose clock runs; the fake ship.
struct HudFixture : UiFixture {
    static constexpr int32_t kWidth = 1280;
    static constexpr int32_t kHeight = 720;

    void SetUp() override {
        UiFixture::SetUp();
        std::vector<elFontTable> tables;
        for (int32_t i = 0; i < elUIManager::kFontTableCount; ++i) {
            const char* name = elUIManager::kFontTables[i];
            tables.push_back(i < 11 ? fixtureTextFont(name) : fixtureButtonFont(name));
        }
        files.add("scripts/config/ui.luac", elWriteFontScript(tables));
        config.load();

        // One game object for the whole run.
        if (gaGame::instance() == nullptr) elGame::setFactory(gaGame::create);
        gaGame* game = gaGame::instance();
        gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
        elSSP<elViewport> view(new elViewport(elInstance("MainView1"), 10, 2048, 0, 0));
        view->x1 = kWidth - 1;
        view->y1 = kHeight - 1;
        view->width = kWidth;
        view->height = kHeight;
        view->camera = new elCamera();
        view->camera->aspect = float(kWidth) / float(kHeight);
        view->camera->transform.rows[2] = elVec3(0, 0, -1);
        view->camera->transform.rows[3] = elVec3(0, 0, 100);
        game->views[0] = view;
        game->viewsCreated = 1;

        elStringTableWriter writer;
        writer.addGroup("game");
        for (const auto& [key, text] : texts) writer.addText("game", "gb", key, text);
        std::map<std::string, std::string> built = writer.build();
        const std::string& index = built["tokens.dat"];
        const std::string& group = built["game/gb.str"];
        ASSERT_TRUE(
            strings.parseIndex(reinterpret_cast<const uint8_t*>(index.data()), index.size()));
        ASSERT_TRUE(strings.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(group.data()),
                                           group.size()));

        world.levelTime = 1.0f;
        gaWorld::set(&world);
        gaShipStatus::set(&ship);
    }
    void TearDown() override {
        gaShipStatus::set(nullptr);
        gaWorld::set(nullptr);
        gaGame::instance()->views[0].release();
        gaGame::instance()->viewsCreated = 0;
        elUIManager::get()->releaseViewport();
        elScriptManager::instance().purgeUnused();
        UiFixture::TearDown();
    }
    elViewport& view() { return *gaGame::instance()->views[0]; }
    // Where a world point on the z = 0 plane lands on the screen.
    elVec2 screenOf(const elVec3& point) {
        float x = 0, y = 0;
        device.projectToScreen(*view().camera, point, x, y, view());
        return {x, y};
    }
    // The glyph rectangles of a sprite's children, for comparing texts.
    static std::vector<float> glyphs(const elVisual2d& sprite) {
        std::vector<float> out;
        for (const elVisual2d::child* c = sprite.children.get(); c; c = c->next.get())
            out.insert(out.end(), c->uvRect, c->uvRect + 4);
        return out;
    }
    // Whether the sprite holds the text as the font would lay it out.
    static bool holdsText(const elVisual2d& sprite, const elUIFont* font, const char16_t* text) {
        elVisual2d expected, buttons;
        elVec2 size;
        font->layoutText(size, text, &expected, &buttons, elVec2(), 0, 0, 0.0f, -1.0f, 0, 0);
        return glyphs(sprite) == glyphs(expected);
    }

    // The texts of the level's string table.
    const std::map<std::string, std::u16string> texts = {
        {"ScoringXPercentage", u"%d"},
        {"PrepareToLaunch", u"Go"},
        {"PrepareToLaunchTime", u"Time"},
        {"PrepareToLaunchFuel", u"Fuel"},
        {"PrepareToLaunchHeat", u"Heat"},
        {"MissionNumberString", u"Mission %i-%i"},
        {"TutText", u"Tap AB"},
        {"TutPad", u"Pad @A"},
        {"TutInvert", u"Inverted"},
        {"TutLong",
         u"ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH "
         u"ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH"},
    };
    elUIConfig config;
    elStringTable strings;
    gaLevelWorld world;
    FakeShip ship;
};
