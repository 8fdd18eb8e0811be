/*
 * Drives the level banner through its timeline with a fixed game step and checks each stage
 * against what it does to the HUD, the game camera, the layer fader and the level script. The
 * fixture loads the campaign and runs a level script whose levelStarted adds one to a global
 * counter. It registers a recording HUD and a camera resting on the follow pose. update() is
 * called by hand, so every time below is a count of steps times gaGame::scaledStepTime. TearDown
 * clears the banner before unregistering the HUD and camera, then puts the step time back for the
 * next test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/elLayerFader.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaLevelBanner.h"
#include "game/presentation/gaLevelCamera.h"
#include "tests/game/frontend/campaignFixture.h"
#include "tests/game/presentation/hudFixture.h"

namespace {

// The HUD as the banner drives it.
struct RecordingHud : gaHUDManager {
    void buildSunIndicators() override {}
    void reset() override {}
    void update() override {}
    // Each call is recorded in order, so a test can check both how often and in which order the
    // banner hid and showed the HUD.
    void setVisible(bool on) override { shown.push_back(on); }
    void setObjectDisplay(bool) override {}
    void releaseHeldItem() override {}
    std::vector<bool> shown;
};

// The fixture campaign, a level script counting its "levelStarted" calls, the HUD and a game
// camera resting on the follow pose.
struct BannerTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        // Both script files must be in the fixture's file set before campaign.load() reads them.
        files.add("scripts/defines.luac", kFixtureDefines);
        files.add("scripts/progression.luac", kFixtureCampaign);
        ASSERT_TRUE(campaign.load());
        host = gaLevelScriptHost::instance();
        host->init();
        // levelStarted only counts its calls into the global started, which started() reads back
        // as a number.
        const std::string script = "started = 0 function levelStarted() started = started + 1 end";
        ASSERT_TRUE(host->getContext()->runBuffer(script.data(), script.size(), "level"));
        gaHUDManager::set(&hud);
        // Setting both poses to the follow pose leaves the camera settled, so any pose change seen
        // after show() comes from the banner.
        camera.currentPose = camera.targetPose = camera.followPoseId;
        gaGameCamera::set(&camera);
        elLayerFader::ensure();
    }
    void TearDown() override {
        banner.clear();
        gaGameCamera::set(nullptr);
        gaHUDManager::set(nullptr);
        host->release();
        // Tests change the scaled step; restoring it here keeps the next test on the usual 1/30 s.
        gaGame::scaledStepTime = 1.0f / 30.0f;
        HudFixture::TearDown();
    }
    float started() { return host->getContext()->getGlobal("started").toNumber(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) banner.update();
    }

    gaProgression campaign;
    // Setting levelIndex on this before show() selects which level the banner presents.
    gaCurrentLevel current;
    gaLevelScriptHost* host = nullptr;
    RecordingHud hud;
    gaLevelCamera camera;
    gaLevelBanner banner;
};

TEST_F(BannerTest, TimelineSlidesHoldsSlidesOutAndStartsTheLevelOnce) {
    current.levelIndex = 2;
    // At 0.125 s a step the timeline falls on whole steps: slide-in takes 6 steps (0.75 s), the
    // hold ends on its 13th step and the slide-out takes 6 more.
    gaGame::scaledStepTime = 0.125f;
    banner.show();
    // Positions are measured against the last pixel index, so w and h are one less than the screen
    // size.
    const float w = kWidth - 1, h = kHeight - 1;
    EXPECT_EQ(banner.getState(), gaLevelBanner::kSlideIn);
    EXPECT_EQ(hud.shown, std::vector<bool>{false});
    EXPECT_EQ(camera.currentPose, gaLevelCamera::kOverview) << "the overview shows at once";
    EXPECT_EQ(camera.targetPose, gaLevelCamera::kOverview);
    EXPECT_TRUE(elLayerFader::getInstance()->isFading());
    EXPECT_EQ(banner.title.text->position, elVec2(1.5f * w, 0.15f * h)) << "off to the right";

    steps(3);  // 0.375 s: halfway
    // In half the slide the title moves from 1.5w to w, and the shadow stays 2 pixels to its
    // right.
    EXPECT_NEAR(banner.title.text->position.x, w, 1e-3f);
    EXPECT_NEAR(banner.title.shadow->position.x, w + 2, 1e-3f);
    EXPECT_NEAR(banner.icon->getPosition().x, w, 1e-3f);
    EXPECT_EQ(banner.icon->getPosition().y, 0.5f * h);
    steps(3);
    EXPECT_EQ(banner.getState(), gaLevelBanner::kHold) << "the slide ends on its time";
    EXPECT_EQ(banner.prompt.text->position, elVec2(0.5f * w, 0.92f * h));
    EXPECT_TRUE(banner.prompt.text->visible);

    // Twelve steps are exactly 1.5 s. The hold ends only once its time has passed, which the
    // thirteenth step does at 1.625 s.
    steps(12);  // 1.5 s of hold: not over it yet
    EXPECT_EQ(banner.getState(), gaLevelBanner::kHold);
    EXPECT_LT(banner.prompt.text->colour.w, 0.9f) << "the prompt pulses";
    steps(1);
    EXPECT_EQ(banner.getState(), gaLevelBanner::kSlideOut);
    EXPECT_EQ(hud.shown, (std::vector<bool>{false, true})) << "the HUD returns as it leaves";
    EXPECT_EQ(camera.targetPose, camera.followPoseId);
    EXPECT_FALSE(banner.prompt.text->visible);

    // The slide-out also takes 6 steps, and levelStarted runs on the step that ends it, not
    // before.
    steps(5);
    EXPECT_EQ(started(), 0);
    steps(1);
    EXPECT_EQ(banner.getState(), gaLevelIntro::kIdle);
    EXPECT_EQ(started(), 1);
    // The title leaves at -0.5w, as far past the left edge as its start at 1.5w was past the
    // right.
    EXPECT_NEAR(banner.title.text->position.x, -0.5f * w, 1e-3f);
    EXPECT_FALSE(banner.title.text->visible);
    EXPECT_FALSE(banner.icon->getMainVisual()->visible);
    // Further updates with the banner idle must not run the script again.
    steps(30);
    EXPECT_EQ(started(), 1) << "exactly once";
}

TEST_F(BannerTest, AtHalfTimeScaleTheLevelStartsAfterSixSecondsOfRealTime) {
    current.levelIndex = gaCurrentLevel::kFreePlay;
    // Steps of 1/60 s: about 45 to slide in, 91 to pass the 1.5 s hold and 45 to slide out, so
    // about 181 updates. At 30 updates a second that is about 6 s.
    gaGame::scaledStepTime = 0.5f / 30.0f;
    banner.show();
    int step = 0;
    // The 400-step cap ends the loop if the level never starts, so the test fails instead of
    // hanging.
    while (started() == 0 && step < 400) {
        banner.update();
        ++step;
    }
    EXPECT_NEAR(step / 30.0f, 6.0f, 0.1f);
}

TEST_F(BannerTest, IconPromptAndPlacesFollowTheGoal) {
    // Levels 2 to 4 carry an icon and a prompt of their own. Level 0 has no icon, and its name and
    // subtitle sit closer to the middle (0.45/0.55 instead of 0.35/0.65). Free play also checks
    // the title text.
    const struct {
        int32_t level;
        const char* iconSet;
        const char16_t* prompt;
        float nameY, subtitleY;
        const char16_t* title;
    } cases[] = {
        {2, "be/hud/missionicons/timeicon_lrg", u"Time", 0.35f, 0.65f, nullptr},
        {3, "be/hud/missionicons/fuelgoal_lrg", u"Fuel", 0.35f, 0.65f, nullptr},
        {4, "be/hud/missionicons/heatdamageicon_lrg", u"Heat", 0.35f, 0.65f, nullptr},
        {0, nullptr, u"Go", 0.45f, 0.55f, nullptr},
        {gaCurrentLevel::kFreePlay, nullptr, u"Go", 0.35f, 0.65f, u"FastTracking"},
    };
    const float h = kHeight - 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        current.levelIndex = c.level;
        // show() runs again for each case with no clear() between them.
        banner.show();
        EXPECT_EQ(banner.icon.get() != nullptr, c.iconSet != nullptr);
        if (c.iconSet) {
            EXPECT_STREQ(banner.icon->getMainVisual()->textureSet.getString(), c.iconSet);
        }
        EXPECT_TRUE(holdsText(*banner.prompt.text, gaUIScale::getFont(3), c.prompt));
        EXPECT_EQ(banner.levelName.text->position.y, c.nameY * h);
        EXPECT_EQ(banner.subtitle.text->position.y, c.subtitleY * h);
        // Draw order keeps the shadow (5) under the text (10) in every case.
        EXPECT_EQ(banner.title.text->drawOrder, 10);
        EXPECT_EQ(banner.title.shadow->drawOrder, 5);
        EXPECT_EQ(banner.title.shadow->colour, elVec4(0, 0, 0, 1));
        if (c.title) {
            EXPECT_TRUE(holdsText(*banner.title.text, gaUIScale::getFont(2), c.title));
            EXPECT_TRUE(holdsText(*banner.levelName.text, gaUIScale::getFont(2), c.title));
        }
    }
    // Clearing lets go of every laid-out sprite: a glyph sprite kept would keep its render
    // context, and that the level's font, after the level is gone.
    std::vector<elSSP<elVisual2d>> sprites;
    for (gaHUDText* text : {&banner.title, &banner.levelName, &banner.subtitle, &banner.prompt}) {
        sprites.push_back(text->text);
        sprites.push_back(text->shadow);
    }
    banner.clear();
    EXPECT_TRUE(view().visuals.empty()) << "clear takes every sprite out of the view";
    // A count of 1 means only this vector still holds the sprite.
    for (const elSSP<elVisual2d>& sprite : sprites) EXPECT_EQ(sprite->refCount, 1);
    EXPECT_FALSE(banner.title.text->children) << "the next banner lays out afresh";
}

TEST_F(BannerTest, PulseTurnsAtTheEnds) {
    elVisual2d sprite;
    sprite.colour.w = 1.0f;
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        // Each call moves alpha by 0.05. From 1.0 it reaches the low turn near 0.1 after about 18
        // calls, so only values after call 20 count toward the high turn near 0.9.
        banner.pulseAlpha(sprite, 0.05f);
        lowest = std::min(lowest, sprite.colour.w);
        if (i > 20) highest = std::max(highest, sprite.colour.w);
    }
    EXPECT_NEAR(lowest, 0.1f, 0.051f);
    EXPECT_NEAR(highest, 0.9f, 0.051f);
}

}  // namespace
