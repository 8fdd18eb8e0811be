#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/wsModel.h"
#include "tests/game/world/worldFixture.h"
#include "tools/elModelRecipe.h"

namespace {

constexpr const char* kBackdrop = "backdrop/test";

// The main view with a graphics device that loads models from the test's files, which hold one
// small backdrop model.
class LevelBackgroundTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        wsModelCache::instance().purge();
        device = std::make_unique<wsGraphicsDevice>();
        gaGame::instance()->createViews(false, false);
        elModelRecipe recipe;
        std::string error;
        ASSERT_TRUE(
            elParseModelRecipe("position 0 0 -50\n"
                               "shape plane x 100 y 100\n"
                               "material fx\n"
                               "colour 20 20 60 255\n",
                               "test", recipe, error))
            << error;
        const std::string bytes = elWriteModel(recipe.model, error);
        ASSERT_FALSE(bytes.empty()) << error;
        files.add(std::string("graphics/") + kBackdrop + ".bdae", bytes);
    }
    void TearDown() override {
        world.clear();
        gaGame::instance()->releaseViews();
        device.reset();
        wsModelCache::instance().purge();
        WorldTest::TearDown();
    }
    static bool isIdentity(const elMatrix34& m) {
        const elMatrix34 identity;
        for (int row = 0; row < 4; ++row) {
            if (!(m.rows[row] == identity.rows[row])) return false;
        }
        return true;
    }
    static bool inMainView(const elVisual* visual) {
        for (const elSSP<elVisual>& entry : gaGame::instance()->getView(0)->visuals) {
            if (entry.get() == visual) return true;
        }
        return false;
    }
    // A level of one sun, with the given line added.
    bool loadWith(const std::string& line) {
        return load(line + "\nobjects = {{Type = 0, Radius = 2, Energy = 100}}\n");
    }
    void script(const char* text) {
        ASSERT_TRUE(
            gaLevelScriptHost::instance()->getContext()->runBuffer(text, strlen(text), "test"));
    }

    std::unique_ptr<wsGraphicsDevice> device;
};

}  // namespace

// The named model is loaded with the level and shown in the main view at the level's origin;
// once the level runs it keeps its place and draws at order 10. Emptying the world takes it out
// of the view, and the next level brings its own or none.
TEST_F(LevelBackgroundTest, TheBackdropComesAndGoesWithItsLevel) {
    ASSERT_TRUE(loadWith("BackgroundRes = \"backdrop/test\"")) << world.getLoadError();
    const elSSP<elVisual3d> backdrop = world.background.visual();
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->model, elModelResource(kBackdrop));
    EXPECT_TRUE(device->isModelLoaded(elModelResource(kBackdrop))) << "loaded at once";
    EXPECT_EQ(backdrop->drawOrder, 0);
    EXPECT_EQ(backdrop->scale, elVec3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(isIdentity(backdrop->transform));
    EXPECT_TRUE(inMainView(backdrop.get()));

    backdrop->transform = elMatrix34::fromRotationZ(1.0f);
    step();
    EXPECT_EQ(backdrop->drawOrder, gaLevelBackground::kDrawOrder);
    EXPECT_TRUE(isIdentity(backdrop->transform)) << "the backdrop never moves";
    EXPECT_EQ(backdrop->alpha, 255);

    world.clear();
    EXPECT_FALSE(world.background.visual());
    EXPECT_FALSE(inMainView(backdrop.get()));

    ASSERT_TRUE(loadWith("BackgroundRes = \"backdrop/test\"")) << world.getLoadError();
    const elSSP<elVisual3d> second = world.background.visual();
    ASSERT_TRUE(second);
    // Each level runs in a fresh script state, as the in-level state gives it.
    gaLevelScriptHost::instance()->release();
    ASSERT_TRUE(loadWith("")) << "a level without a backdrop after one with";
    EXPECT_FALSE(world.background.visual());
    EXPECT_FALSE(inMainView(second.get())) << "loading a level empties the world first";
}

// The script's "setBackgroundAlpha" asks for an opacity; the backdrop's opacity moves there at
// one per second of unscaled time, whatever the game's time scale, and a level reset brings it
// back to full at once.
TEST_F(LevelBackgroundTest, TheBackdropFadesAsTheScriptAsks) {
    ASSERT_TRUE(loadWith("BackgroundRes = \"backdrop/test\"")) << world.getLoadError();
    const elSSP<elVisual3d> backdrop = world.background.visual();
    ASSERT_TRUE(backdrop);
    gaGame::scaledStepTime = 0.0f;
    script("setBackgroundAlpha(0)");
    const struct {
        int steps;
        int alpha;
    } fade[] = {{15, 128}, {10, 43}, {5, 0}, {5, 0}};
    for (const auto& f : fade) {
        step(f.steps);
        EXPECT_NEAR(backdrop->alpha, f.alpha, 1) << "after " << f.steps << " more steps";
    }
    script("setBackgroundAlpha(0.6)");
    step(30);
    EXPECT_EQ(backdrop->alpha, 153) << "stops on the asked opacity";
    script("setBackgroundAlpha(7)");
    step(30);
    EXPECT_EQ(backdrop->alpha, 255) << "never above full";

    script("setBackgroundAlpha(0)");
    step(30);
    ASSERT_EQ(backdrop->alpha, 0);
    world.reset(true);
    step();
    EXPECT_EQ(backdrop->alpha, 255);
}

// A level that names no backdrop, names one the data does not hold, or names it by something
// that is not text loads and plays as before, with nothing added to the view.
TEST_F(LevelBackgroundTest, AMissingOrBadBackdropIsLeftOut) {
    const size_t before = gaGame::instance()->getView(0)->visuals.size();
    for (const char* line :
         {"", "BackgroundRes = \"backdrop/nothing\"", "BackgroundRes = \"\"", "BackgroundRes = 42",
          "BackgroundRes = {\"backdrop/test\"}", "BackgroundRes = true",
          "BackgroundRes = \"backdrop/test/../../../../etc/passwd\""}) {
        ASSERT_TRUE(loadWith(line)) << line << ": " << world.getLoadError();
        EXPECT_FALSE(world.background.visual()) << line;
        EXPECT_EQ(gaGame::instance()->getView(0)->visuals.size(), before) << line;
        script("setBackgroundAlpha(0.5)");
        step(10);
        EXPECT_EQ(world.suns.size(), 1u) << line;
        world.clear();
        gaLevelScriptHost::instance()->release();
    }
}
