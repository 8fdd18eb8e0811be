// A HUD drawn through the real graphics stand-in (OpenGL through Mesa's software rasteriser)
// and compared with a stored reference: the frame is reduced to the mean colour of each 8 x 8
// cell, kept as text in references/hud.txt. A cell that moves by more than the tolerance fails
// the test, which then writes the frame and a difference image ("hud.png", "hud_diff.png") to
// KESTAVO_SCREENSHOTS, or beside the test log when that is not set.
//
// After an intended change of the HUD's look, regenerate the reference with
//   KESTAVO_UPDATE_REFERENCES=1 build-test/tests/game/presentation/game_presentation_tests
//       --gtest_filter='HudGl*'   (one command line)
// and look at the frame it writes before committing the new text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/elStringTable.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/wsTextureSet.h"
#include "engine/script/elScript.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "engine/shaders/wsShaderManager.h"
#include "engine/ui/elUIConfig.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaShipStatus.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaHUDItemIndicator.h"
#include "game/presentation/gaLevelHUD.h"
#include "game/presentation/gaLevelTutorials.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "tests/engine/graphics/glFrame.h"
#include "tests/engine/tools/screenshotReference.h"
#include "tests/game/frontend/campaignFixture.h"
#include "tests/engine/ui/uiFixture.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elFontWriter.h"
#include "tools/elHudArt.h"
#include "tools/elMenuArt.h"
#include "tools/elStringTableWriter.h"
#include "tools/elTexturePackWriter.h"

namespace {

constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 320;
constexpr uint32_t kCell = 8;
constexpr int kTolerance = 24;

struct Ship : gaShipStatus {
    float getFuel() const override { return 0.1f; }
    float getShield() const override { return 100.0f; }
    bool isFuelLow() const override { return true; }
    bool isShieldLow() const override { return false; }
    float getFuelUsed() const override { return 0.0f; }
    float getDamageTaken() const override { return 0.0f; }
    elVec3 getShipPosition() const override { return {}; }
    gaObject* getTargetSun() const override { return nullptr; }
};

// The mean colour of every cell, as six hex digits a cell and one line a row of cells.
std::string cellsOf(const std::vector<uint32_t>& pixels) {
    std::ostringstream out;
    for (uint32_t cy = 0; cy < kHeight / kCell; ++cy) {
        for (uint32_t cx = 0; cx < kWidth / kCell; ++cx) {
            uint32_t sum[3] = {};
            for (uint32_t y = 0; y < kCell; ++y)
                for (uint32_t x = 0; x < kCell; ++x) {
                    const uint32_t p = pixels[(cy * kCell + y) * kWidth + cx * kCell + x];
                    sum[0] += p >> 16 & 0xFF, sum[1] += p >> 8 & 0xFF, sum[2] += p & 0xFF;
                }
            char hex[24];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", sum[0] / 64, sum[1] / 64, sum[2] / 64);
            out << hex;
        }
        out << "\n";
    }
    return out.str();
}

std::string referencePath() {
    const char* source = std::getenv("KESTAVO_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/game/presentation/references/hud.txt";
}

void writePicture(const elPicture& picture, const std::string& name) {
    const char* folder = std::getenv("KESTAVO_SCREENSHOTS");
    const std::string path = std::string(folder ? folder : ".") + "/" + name + ".png";
    std::ofstream(path, std::ios::binary) << elWritePng(picture);
}

// The cells of both as a picture, each cell the size of its difference, brightest where the
// frame and the reference differ most.
elPicture differenceOf(const std::string& frame, const std::string& reference) {
    elPicture picture(kWidth, kHeight);
    const uint32_t columns = kWidth / kCell, line = columns * 6 + 1;
    for (uint32_t cy = 0; cy < kHeight / kCell; ++cy)
        for (uint32_t cx = 0; cx < columns; ++cx) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const size_t at = cy * line + cx * 6 + c * 2;
                if (at + 2 > reference.size() || at + 2 > frame.size()) {
                    worst = 255;
                    break;
                }
                const int a = std::stoi(frame.substr(at, 2), nullptr, 16);
                const int b = std::stoi(reference.substr(at, 2), nullptr, 16);
                worst = std::max(worst, std::abs(a - b));
            }
            for (uint32_t y = 0; y < kCell; ++y)
                for (uint32_t x = 0; x < kCell; ++x) {
                    uint8_t* p = picture.pixel(cx * kCell + x, cy * kCell + y);
                    p[0] = static_cast<uint8_t>(std::min(255, worst * 4));
                    p[3] = 255;
                }
        }
    return picture;
}

struct HudGl : testing::Test {
    void SetUp() override {
        wsTextureSetCache::instance().purge();
        startGlRenderer(renderer);
        if (HasFatalFailure()) return;
        device = std::make_unique<wsGraphicsDevice>();
        device->setClearColour(elVec4(0.05f, 0.05f, 0.15f, 1), 0);

        // The HUD art as the data build draws it.
        std::map<std::string, std::string> art;
        std::string error;
        ASSERT_TRUE(
            elBuildHudArt("BE/HUD/Indicators IndicatorIcons indicatoricons 144 48\n"
                          "BE/HUD/Indicators IndicatorArrow indicatorarrow 64 64\n"
                          "be/hud/tutorialArrow line arrowline 8 16\n"
                          "be/hud/tutorialArrow arrow arrowhead 32 32\n"
                          "BE/HUD/Tutorials pointer pointer 128 128\n",
                          art, error))
            << error;
        for (const auto& [path, bytes] : art) files.add(path, bytes);

        addBlockFonts(files);
        config.load();

        elStringTableWriter writer;
        writer.addGroup("game");
        writer.addText("game", "gb", "ScoringXPercentage", u"%d");
        writer.addText("game", "gb", "Tut", u"Carry plasma into the sun");
        std::map<std::string, std::string> built = writer.build();
        ASSERT_TRUE(strings.parseIndex(reinterpret_cast<const uint8_t*>(built["tokens.dat"].data()),
                                       built["tokens.dat"].size()));
        const std::string& group = built["game/gb.str"];
        ASSERT_TRUE(strings.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(group.data()),
                                           group.size()));

        // One game object for the whole run.
        if (gaGame::instance() == nullptr) elGame::setFactory(gaGame::create);
        elSSP<elViewport> view(new elViewport(elInstance("MainView1"), 10, 2048, 0, 0));
        view->x1 = kWidth - 1;
        view->y1 = kHeight - 1;
        view->width = kWidth;
        view->height = kHeight;
        view->camera = new elCamera();
        view->camera->aspect = float(kWidth) / float(kHeight);
        view->camera->transform.rows[2] = elVec3(0, 0, -1);
        view->camera->transform.rows[3] = elVec3(0, 0, 100);
        gaGame::instance()->views[0] = view;
        gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
        world.levelTime = 1.0f;
        gaWorld::set(&world);
        gaShipStatus::set(&ship);
        setGameRandomSeed(7);
    }
    void TearDown() override {
        gaShipStatus::set(nullptr);
        gaWorld::set(nullptr);
        gaGame::instance()->views[0].release();
        if (elUIManager* ui = elUIManager::get()) ui->releaseViewport();
        elScriptManager::instance().purgeUnused();
        device.reset();
        wsTextureSetCache::instance().purge();
        renderer.shutdown();
    }
    std::vector<uint32_t> draw(const char* name) {
        for (int i = 0; i < 2; ++i) {
            device->present();
            renderer.renderFrame();
        }
        return readBackFrame(renderer, kWidth, kHeight, name);
    }

    wsRenderer renderer;
    MemoryFileManager files;
    std::unique_ptr<wsGraphicsDevice> device;
    elUIConfig config;
    elStringTable strings;
    gaLevelWorld world;
    Ship ship;
};

TEST_F(HudGl, IndicatorsAndATutorialMatchTheReference) {
    // A sun up and to the left, a meteor to the right flying at the ship, a station below.
    gaObjectSun sun;
    sun.position = elVec3(-300, 200, 0);
    sun.radius = 3, sun.active = true, sun.energy = 49.2f;
    gaLevelObject meteor;
    meteor.position = elVec3(400, 10, 0);
    meteor.velocity = elVec3(-1, 0, 0);
    meteor.radius = 1, meteor.active = true;
    gaLevelObject station;
    station.position = elVec3(20, -300, 0);
    station.radius = 2, station.active = true, station.launchPosition = true;

    gaHUDItemSunIndicator sunIndicator;
    gaHUDItemMeteorIndicator meteorIndicator;
    gaHUDItemStationIndicator stationIndicator;
    sunIndicator.setTarget(&sun);
    meteorIndicator.setTarget(&meteor);
    stationIndicator.setTarget(&station);
    gaHUDItemIndicator* indicators[] = {&sunIndicator, &meteorIndicator, &stationIndicator};
    for (gaHUDItemIndicator* indicator : indicators) indicator->setVisible(true);

    elSSP<elScriptContext> context(new elScriptContext());
    const std::string table =
        "t = {text = 'Tut', screenPos = {0.5, 0.3}, arrowFromScreen = {0.5, 0.38}, "
        "arrowToScreen = {0.7, 0.6}, image = 'pointer', imagePos = {240, 220}}";
    ASSERT_TRUE(context->runBuffer(table.data(), table.size(), "tutorial"));
    gaLevelTutorials tutorials;
    tutorials.addFromScript(context->getGlobal("t"));
    for (int step = 0; step < 10; ++step) {
        for (gaHUDItemIndicator* indicator : indicators) indicator->update();
        tutorials.update();
    }
    for (gaHUDItemIndicator* indicator : indicators) ASSERT_EQ(indicator->alpha, 1.0f);

    const std::vector<uint32_t> pixels = draw("hud");
    const std::string frame = cellsOf(pixels);
    if (std::getenv("KESTAVO_UPDATE_REFERENCES")) {
        std::ofstream(referencePath()) << frame;
        GTEST_SKIP() << "reference written to " << referencePath();
    }
    std::ifstream in(referencePath());
    std::stringstream stored;
    stored << in.rdbuf();
    const std::string reference = stored.str();
    ASSERT_FALSE(reference.empty()) << "no reference at " << referencePath();

    int worst = 0, cellsOff = 0;
    const elPicture difference = differenceOf(frame, reference);
    for (uint32_t i = 0; i < kWidth * kHeight; i += kCell) {
        const int d = difference.rgba[size_t(i) * 4] / 4;
        worst = std::max(worst, d);
    }
    for (uint32_t cy = 0; cy < kHeight / kCell; ++cy)
        for (uint32_t cx = 0; cx < kWidth / kCell; ++cx)
            if (difference.pixel(cx * kCell, cy * kCell)[0] / 4 > kTolerance) ++cellsOff;
    if (cellsOff > 0) {
        elPicture picture(kWidth, kHeight);
        for (size_t i = 0; i < pixels.size(); ++i) {
            uint8_t* p = &picture.rgba[i * 4];
            p[0] = uint8_t(pixels[i] >> 16), p[1] = uint8_t(pixels[i] >> 8);
            p[2] = uint8_t(pixels[i]), p[3] = 255;
        }
        writePicture(picture, "hud");
        writePicture(difference, "hud_diff");
    }
    EXPECT_EQ(cellsOff, 0) << "cells off by more than " << kTolerance << " (worst " << worst
                           << "): see hud.png and hud_diff.png";
}

// The whole HUD of a time level as the game builds it, drawn with the demo's HUD art, compared
// with references/levelHud.ppm (screenshotReference.h says how to make it again). The ship is
// low on fuel, so the fuel dial flashes and shakes.
TEST_F(HudGl, LevelHudMatchesTheReference) {
    const char* source = std::getenv("KESTAVO_SOURCE_DIR");
    const std::string top = source ? source : ".";
    std::ifstream recipeFile(top + "/data/hud/art.txt");
    // The sun ring is left out: no sun is aimed at, and it is the largest picture to draw.
    std::string recipe, line;
    while (std::getline(recipeFile, line))
        if (line.find("sunring") == std::string::npos) recipe += line + "\n";
    std::map<std::string, std::string> art;
    std::string error;
    ASSERT_TRUE(elBuildHudArt(recipe, art, error)) << error;
    ASSERT_TRUE(
        elBuildMenuArt("BE/HUD/TargetStars TargetStars 96 96 targetstars 255 215 80\n", art, error))
        << error;
    for (const auto& [path, bytes] : art) files.add(path, bytes);
    files.add("scripts/defines.luac", kFixtureDefines);
    files.add("scripts/progression.luac", kFixtureCampaign);
    gaProgression campaign;
    ASSERT_TRUE(campaign.load());
    gaCurrentLevel current;
    current.levelIndex = 2;

    auto hud = std::make_unique<gaLevelHUD>();
    hud->reset();
    hud->setVisible(true);
    for (int step = 0; step < 20; ++step) hud->update();
    const std::vector<uint32_t> pixels = draw("levelHud");
    const std::string why = ScreenshotReference::compare(
        pixels, kWidth, kHeight, top + "/tests/game/presentation/references/levelHud.ppm",
        "levelHud");
    EXPECT_TRUE(why.empty()) << why;
    // Releasing texture sets waits for frames that no window thread draws here: the device
    // goes first, and the HUD then releases none.
    device.reset();
    hud.reset();
}

}  // namespace
