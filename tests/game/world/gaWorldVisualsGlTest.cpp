#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/elMath.h"
#include "engine/core/elStringTable.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsTextureSet.h"
#include "engine/ui/elUIConfig.h"
#include "engine/ui/elUIManager.h"
#include "game/presentation/gaHUDText.h"
#include "game/world/gaForceFieldNode.h"
#include "tests/engine/graphics/glFrame.h"
#include "tests/engine/ui/uiFixture.h"
#include "tests/game/world/worldFixture.h"
#include "tools/elAnimationWriter.h"
#include "tools/elHudArt.h"
#include "tools/elModelRecipe.h"
#include "tools/elStringTableWriter.h"

namespace {

constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 320;
using elMath::kPi;

// Where a world point lands on the screen through the main view's camera.
bool project(const elVec3& point, int& x, int& y) {
    const elCamera& camera = *gaGame::instance()->getView(0)->camera;
    const elMatrix34& eye = camera.transform;
    const elVec3 d = point - eye.translation();
    const float depth = elVec3::dot(d, eye.rows[2]);
    if (depth <= camera.nearDistance) return false;
    const float tanHalf = std::tan(camera.fov * kPi / 360.0f);
    // The camera's first row points to the screen's left.
    const float sx = -elVec3::dot(d, eye.rows[0]) / depth / (tanHalf * camera.aspect);
    const float sy = elVec3::dot(d, eye.rows[1]) / depth / tanHalf;
    x = static_cast<int>((1.0f + sx) * 0.5f * kWidth);
    y = static_cast<int>((1.0f - sy) * 0.5f * kHeight);
    return x >= 0 && y >= 0 && x < static_cast<int>(kWidth) && y < static_cast<int>(kHeight);
}

// The showcase level drawn by the GL renderer (Mesa's software rasteriser) through the game's
// main view, with the models the data build makes from the recipes under graphics/.
class WorldVisualsGlTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        purge();
        startGlRenderer(renderer);
        if (HasFatalFailure()) return;
        wsPostFxManager::create();
        device = std::make_unique<wsGraphicsDevice>();
        device->setClearColour(elVec4(0.0f, 0.0f, 0.0f, 1.0f), 0);
        gaGame::instance()->createViews(false, false);
        // Every model recipe of the world's own folders, written as the data build does.
        const std::filesystem::path root = std::filesystem::path(KESTAVO_DATA_SOURCE) / "graphics";
        for (const char* folder : {"be", "misc", "asteroid"}) {
            for (const auto& file : std::filesystem::recursive_directory_iterator(root / folder)) {
                if (file.path().extension() != ".mesh") continue;
                std::ifstream in(file.path(), std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                elModelRecipe recipe;
                std::string error;
                const std::string name = file.path().stem().string();
                ASSERT_TRUE(elParseModelRecipe(text.str(), name, recipe, error)) << error;
                const std::string bytes = elWriteModel(recipe.model, error);
                ASSERT_FALSE(bytes.empty()) << error;
                const std::filesystem::path relative =
                    std::filesystem::relative(file.path(), root.parent_path());
                const std::string base = relative.parent_path().string() + "/" + name;
                files.add(base + ".bdae", bytes);
                if (recipe.animation.channels.empty()) continue;
                const std::string animation = elWriteAnimation(recipe.animation, error);
                ASSERT_FALSE(animation.empty()) << error;
                files.add(base + ".anim.bdae", animation);
            }
        }
    }
    void TearDown() override {
        world.releaseVisuals();
        gaGame::instance()->releaseViews();
        device.reset();
        wsPostFxManager::destroy();
        purge();
        renderer.shutdown();
        WorldTest::TearDown();
    }
    static void purge() {
        wsModelCache::instance().purge();
        wsAnimationCache::instance().purge();
        wsTextureSetCache::instance().purge();
    }
    // The game camera's way of looking: down onto the level's plane from +z.
    static void lookAt(const elVec3& point, float height) {
        elCamera& camera = *gaGame::instance()->getView(0)->camera;
        camera.transform = elMatrix34::fromRotationY(kPi);
        camera.transform.translation() = point + elVec3(0.0f, 0.0f, height);
    }
    void frame() {
        step();
        device->present();
        renderer.renderFrame();
    }
    wsRenderer renderer;
    std::unique_ptr<wsGraphicsDevice> device;
};

// Whether anything was drawn where a world point lands, or the cleared background shows.
std::string colourAt(const std::vector<uint32_t>& pixels, const elVec3& at) {
    int x = 0, y = 0;
    if (!project(at, x, y)) return "off screen";
    const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return r < 16 && g < 16 && b < 16 ? "black" : "lit";
}

}  // namespace

// The hazards show where their objects are: the black hole's swirling disc round its black
// core, the no-pass beam, the mines, the force-field nodes and the tutorial target; a beam that
// is off shows nothing.
TEST_F(WorldVisualsGlTest, TheShowcaseHazardsAreDrawnWhereTheirObjectsAre) {
    ASSERT_TRUE(load(readDataSource("scripts/levels/showcase/level.luac"))) << world.getLoadError();
    world.createVisuals();
    lookAt(elVec3(0.0f, -8.0f, 0.0f), 60.0f);
    for (int i = 0; i < 10; ++i) frame();
    const std::vector<uint32_t> whole = readBackFrame(renderer, kWidth, kHeight, "showcase");
    const gaBlackHole& hole = *world.blackHoles[0];
    EXPECT_EQ(colourAt(whole, hole.position + elVec3(hole.middleRadius * 0.7f, 0, 0)), "lit");
    EXPECT_EQ(colourAt(whole, hole.position), "black");

    // Close by, over the force field, the mines and the target.
    lookAt(elVec3(14.0f, -8.0f, 0.0f), 25.0f);
    frame();
    const std::vector<uint32_t> field = readBackFrame(renderer, kWidth, kHeight, "field");
    const gaEnergyLink& noPass = *world.energyLinks[1];
    ASSERT_TRUE(noPass.noPass);
    struct Expect {
        const char* what;
        elVec3 at;
        const char* colour;
    };
    const Expect expects[] = {
        {"no-pass beam", noPass.centre, "lit"},
        {"mine", object("Mine_1").position, "lit"},
        {"force-field node", world.forceFieldNodes[0]->position, "lit"},
        {"tutorial target ring", object("Gate").position + elVec3(0.92f, 0, 0), "lit"},
        {"switched-off beam", world.energyLinks[0]->centre, "black"},
        {"empty space", elVec3(8.0f, -5.0f, 0.0f), "black"},
    };
    for (const Expect& e : expects) EXPECT_EQ(colourAt(field, e.at), e.colour) << e.what;
}

// A flare's front runs out from its sun as a ring, meteors show once they fly, and a switching
// beam shows its charge sparks at both ends before it comes on.
TEST_F(WorldVisualsGlTest, WavesMeteorsAndChargeSparksShowWhileTheyRun) {
    ASSERT_TRUE(load(readDataSource("scripts/levels/showcase/level.luac"))) << world.getLoadError();
    world.createVisuals();
    gaObjectSun& cold = static_cast<gaObjectSun&>(object("Cold"));
    cold.triggerFlare(gaObjectSun::kFlare);
    lookAt(elVec3(-4.0f, -4.0f, 0.0f), 40.0f);
    // 1.5 s: the beam's timer has fallen below 0.9 of the charge animation.
    for (int i = 0; i < 45; ++i) frame();
    const std::vector<uint32_t> pixels = readBackFrame(renderer, kWidth, kHeight, "waves");
    ASSERT_FALSE(cold.waves.empty());
    const float front = cold.waves[0]->radius;
    // The front stands in front of the sun, toward the camera.
    const elVec3 plane =
        cold.position + gaWorldVisuals::towardCamera(cold.position) * (1.5f * cold.getRadius());
    EXPECT_EQ(colourAt(pixels, plane + elVec3(0.0f, -front * 0.95f, 0.0f)), "lit");
    EXPECT_EQ(colourAt(pixels, plane + elVec3(0.0f, -front * 0.8f, 0.0f)), "black");
    const gaEnergyLink& beam = *world.energyLinks[0];
    ASSERT_TRUE(beam.charging);
    const elVec3 d = beam.frame.rows[2];
    EXPECT_EQ(colourAt(pixels, beam.nodeA->position + d * 0.6f), "lit");
    EXPECT_EQ(colourAt(pixels, beam.centre), "black") << "the beam is not on yet";
    const gaMeteorShower& shower = *world.meteorShowers[0];
    int shown = 0;
    for (const gaObjectMeteor* meteor : shower.meteors)
        shown += colourAt(pixels, meteor->position) == "lit" ? 1 : 0;
    EXPECT_GT(shown, 0) << "the stream crosses the view";
}

// A sun that needs plasma shows its readout over the level: the percentage, and beside it the
// arrows of the HUD's art telling which way its energy drifts. The lone rock's shadow points
// away from its sun.
TEST_F(WorldVisualsGlTest, TheSunReadoutShowsItsArrowsAndTheRockItsShadow) {
    std::map<std::string, std::string> art;
    std::string error;
    ASSERT_TRUE(elBuildHudArt("BE/HUD UpDownArrows updownarrows 32 32\n", art, error)) << error;
    for (const auto& [path, bytes] : art) files.add(path, bytes);
    addBlockFonts(files);
    elUIConfig config;
    config.load();
    elStringTableWriter writer;
    writer.addGroup("game");
    writer.addText("game", "gb", "ScoringXPercentage", u"%d");
    std::map<std::string, std::string> built = writer.build();
    elStringTable strings;
    ASSERT_TRUE(strings.parseIndex(reinterpret_cast<const uint8_t*>(built["tokens.dat"].data()),
                                   built["tokens.dat"].size()));
    const std::string& group = built["game/gb.str"];
    ASSERT_TRUE(
        strings.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(group.data()), group.size()));

    ASSERT_TRUE(load(readDataSource("scripts/levels/showcase/level.luac"))) << world.getLoadError();
    ship.position = elVec3(-8.0f, -4.0f, 0.0f);
    world.createVisuals();
    lookAt(elVec3(-10.0f, 6.0f, 0.0f), 40.0f);
    for (int i = 0; i < 4; ++i) frame();
    const std::vector<uint32_t> pixels = readBackFrame(renderer, kWidth, kHeight, "readout");

    const gaSunReadout& readout = world.visuals.sunReadout();
    const gaObjectSun& cold = static_cast<gaObjectSun&>(object("Cold"));
    size_t sun = 0;
    while (sun < world.suns.size() && world.suns[sun] != &cold) ++sun;
    ASSERT_LT(sun, readout.readouts().size());
    const gaSunReadout::Readout& r = readout.readouts()[sun];
    ASSERT_TRUE(r.arrows);
    ASSERT_TRUE(r.text->isVisible());
    EXPECT_EQ(r.arrows->scale.y, -1.0f) << "the cold sun's energy runs down";
    EXPECT_GT(r.text->size.x, 0.0f) << "the percentage was laid out";
    const int ax = int(r.arrows->position.x), ay = int(r.arrows->position.y);
    ASSERT_TRUE(ax > 0 && ay > 0 && ax < int(kWidth) && ay < int(kHeight));
    const uint32_t p = pixels[size_t(ay) * kWidth + size_t(ax)];
    EXPECT_GT(int(p >> 16 & 0xFF), 200) << "the arrows are drawn white";
    EXPECT_GT(int(p & 0xFF), 200);

    const gaBodyVisuals::BodyModel* rock = nullptr;
    for (const auto& entry : world.visuals.bodyVisuals().bodyModels())
        if (world.objects[size_t(entry.object)].get() == &object("Rock")) rock = &entry;
    ASSERT_NE(rock, nullptr);
    ASSERT_TRUE(rock->shadows[0]);
    EXPECT_EQ(rock->shadowNodes.size(), 8u) << "the outline comes with the rock's model";
    EXPECT_EQ(rock->shadows[0]->visible, 1);
    const elVec3 away = (object("Rock").position - cold.position).normalisedSafe();
    EXPECT_GT(elVec3::dot(rock->shadows[0]->transform.rows[0], away), 0.99f);
}
