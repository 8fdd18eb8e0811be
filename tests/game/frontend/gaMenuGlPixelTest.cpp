// The main menu, the level selection and the display-mode question drawn through the real graphics stand-in (OpenGL through
// Mesa's software rasteriser) and compared with small stored references under references/, so
// that a change of their layout shows. The art is drawn by the menu art tool from a recipe of
// this test's own (plain shapes, so that the references follow the layout rather than the demo's
// pictures), and the fonts' glyphs are solid blocks. A failing comparison writes the frame and a
// difference image beside the test log; with KESTAVO_SCREENSHOTS set to a folder the frames are
// also written there. After an intended change of the layout, make the references again with
//   KESTAVO_UPDATE_REFERENCES=1 ctest -R MenuGl      (in the build folder)
// and look at the frames before committing them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/elStringTable.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsTextureSet.h"
#include "engine/script/elScript.h"
#include "engine/ui/elUIConfig.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaMainMenu.h"
#include "game/frontend/gaMenuConfirm.h"
#include "game/frontend/gaPlaylistLevelSelect.h"
#include "tests/engine/graphics/glFrame.h"
#include "tests/engine/tools/screenshotReference.h"
#include "tests/engine/ui/uiFixture.h"
#include "tests/game/frontend/campaignFixture.h"
#include "tests/game/frontend/menuFixture.h"
#include "tools/elFontWriter.h"
#include "tools/elMenuArt.h"
#include "tools/elStringTableWriter.h"
#include "tools/elTexturePackWriter.h"

namespace {

constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 320;

// Every texture the two screens show, as plain shapes of distinct colours.
const char* const kArt = R"(
FE/MainMenu/MainMenuBG MainMenuBG 2048 1536 panel 20 30 70
FE/MainMenu/MainMenuBG/StarFieldB StarFieldB 2048 1536 stars 11 200
FE/MainMenu/Logo TextCrest 1400 260 title 235 240 255 KESTAVO
FE/MainMenu/Logo BlueRedScan 1400 260 scan 60 90 200
FE/MainMenu/Logo Front_Glow 1400 260 glow 90 120 255
FE/MainMenu/Rings OuterRing 900 900 ring 120 170 255 4
FE/MainMenu/Rings RedBlueRings 880 880 ring 255 70 120 2
FE/MainMenu/Rings FrontGlow 900 900 ring 200 220 255 1
FE/MainMenu/Rings InnerRing 760 760 ring 90 140 255 6
FE/MainMenu/Rings ScanLineGlow 900 900 glow 60 80 160
FE/MainMenu/Sun Sun 300 300 disc 255 190 100 255
FE/MainMenu/Sun SunOverlay 200 200 ring 255 240 200 12
FE/MainMenu/Sun Lens_Flare 256 256 glow 90 60 30
FE/MainMenu/Sun Sun_Glow2 128 128 glow 70 35 10
FE/MainMenu/Buttons Play_Button 460 460 disc 140 220 255 255
FE/MainMenu/Buttons Achievements_Button 200 200 strip disc 255 210 90 255
FE/MainMenu/Buttons Stats_Button 200 200 strip disc 130 230 160 255
FE/MainMenu/Buttons Credits_Button 200 200 strip disc 200 200 255 255
Common/OptionsButton Options_Button 200 200 strip disc 190 190 210 255
Common/NoButton NoButton 200 200 strip disc 255 110 110 255
Common/YesIcon YesIcon 200 200 strip disc 120 240 140 255
FE/Options OptionsBG 2048 1536 panel 30 40 60
Common/BackButton BackButton 160 160 strip disc 220 220 255 255
Common/LRButtons/LRButtons_Med LRButtons_Med 128 128 strip disc 220 220 255 255
Common/lockIcon lockIcon 160 160 strip disc 230 230 240 255
Common/MenuPip MenuPip 24 24 disc 230 235 255 255
Common/RingButton InnerRing 700 700 ring 120 170 255 5
Common/RingButton InnerRingRedBlue 690 690 ring 255 70 120 2
Common/RingButton OuterRing 820 820 ring 90 130 230 3
Common/Scroll ScrollBarBG 24 1300 panel 40 50 80
Common/Scroll Scroll_Bar 40 120 panel 140 180 255
FE/playlistSelect/HeliosPlaylistBG HeliosPlaylistBG 2048 1536 panel 110 50 20
FE/PlaylistSelect/MissionButton MissionButton 250 200 panel 40 70 130
FE/PlaylistSelect/MissionButton MissionButtonHighlight 280 230 glow 140 200 255
FE/PlaylistSelect/Icons Padlock 110 110 disc 220 220 230 255
FE/PlaylistSelect/Icons TimeIcon 64 64 strip disc 255 255 255 255
FE/PlaylistSelect/Icons FuelIcon 64 64 strip disc 255 220 120 255
FE/PlaylistSelect/Icons ShieldIcon 64 64 strip disc 140 220 255 255
BE/HUD/TargetStars TargetStars 96 96 targetstars 255 215 80
)";

struct MenuGl : testing::Test {
    static void SetUpTestSuite() { MenuFixture::SetUpTestSuite(); }
    void SetUp() override {
        wsTextureSetCache::instance().purge();
        startGlRenderer(renderer);
        if (HasFatalFailure()) return;
        device = std::make_unique<wsGraphicsDevice>();

        std::map<std::string, std::string> art;
        std::string error;
        ASSERT_TRUE(elBuildMenuArt(kArt, art, error)) << error;
        for (const auto& [path, bytes] : art) files.add(path, bytes);

        addBlockFonts(files);
        config.load();

        elStringTableWriter writer;
        writer.addGroup("game");
        for (const char* key : {"GalaxyA", "PlaylistTraining", "PlaylistA", "PlaylistSecretA",
                                "LevelA", "LevelB", "LevelC", "LevelD", "LevelE"}) {
            writer.addText("game", "us", key, u"Name");
        }
        writer.addText("game", "us", "LockedItem", u"Complete %s");
        writer.addText("game", "us", "LockedSecret", u"Collect %i");
        writer.addText("game", "us", "OptionsSettingsChanged", u"Keep these settings %d");
        for (const auto& [path, bytes] : writer.build()) files.add("strings/" + path, bytes);
        ASSERT_TRUE(strings.loadIndex());
        strings.selectLanguage();
        files.add("scripts/defines.luac", kFixtureDefines);
        files.add("scripts/progression.luac", kFixtureCampaign);
        ASSERT_TRUE(campaign.load());
        campaign.applySaveData();

        game = gaGame::instance();
        game->createViews(false, false);
        game->timeScale = 1.0f;
        gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
        setGameRandomSeed(7);
        gaStateManager::resetSwitching();
        gaStateManager::setFrontEnd(&front);
        gaStateManager::setActive(&front);
        fader.reset();
    }
    void TearDown() override {
        if (gaState* current = gaStateManager::currentState()) current->exit();
        gaStateManager::resetSwitching();
        if (game != nullptr) game->releaseViews();
        if (elUIManager* ui = elUIManager::get()) ui->releaseViewport();
        elScriptManager::instance().purgeUnused();
        device.reset();
        wsTextureSetCache::instance().purge();
        renderer.shutdown();
    }
    // Enters the state, lets its fade-in and its animations run for a second, draws it and
    // compares the frame with the reference of that name.
    void expectMatches(gaState* state, const char* name) {
        state->loadResources();
        front.setState(state);
        for (int i = 0; i < 30; ++i) {
            front.update();
            fader.update(1, 1.0f / 30.0f);
        }
        for (int i = 0; i < 2; ++i) {
            device->present();
            renderer.renderFrame();
        }
        const std::vector<uint32_t> frame = readBackFrame(renderer, kWidth, kHeight, name);
        const std::string why = ScreenshotReference::compare(
            frame, kWidth, kHeight,
            std::string(KESTAVO_TEST_SOURCE) + "/references/" + name + ".ppm", name);
        EXPECT_TRUE(why.empty()) << why;
    }

    wsRenderer renderer;
    MemoryFileManager files;
    std::unique_ptr<wsGraphicsDevice> device;
    elUIConfig config;
    elStringTable strings;
    gaSaveGameManager save;
    gaCurrentLevel current;
    gaProgression campaign;
    gaAchievements achievements;
    elLayerFader fader;
    SwitchingManager front{gaState::kFrontEnd};
    gaMainMenu menu;
    gaPlaylistLevelSelect select;
    gaGame* game = nullptr;
};

TEST_F(MenuGl, MainMenuMatchesItsReference) {
    front.registerState(&menu, "gaMainMenu");
    expectMatches(&menu, "mainMenu");
}

TEST_F(MenuGl, LevelSelectionMatchesItsReference) {
    front.registerState(&select, "gaPlaylistLevelSelect");
    gaLevelSelection::instance() = gaLevelSelection();
    gaLevelSelection::instance().galaxy = 0;
    expectMatches(&select, "levelSelection");
}

TEST_F(MenuGl, DisplayModeQuestionMatchesItsReference) {
    gaMenuConfirm& confirm = *gaMenuConfirm::instance();
    confirm.questionKind = gaMenuConfirm::kKeepSettings;
    confirm.configure(0, 1);
    expectMatches(&confirm, "displayModeQuestion");
}

}  // namespace
