#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsTextureSet.h"
#include "tests/engine/graphics/glFrame.h"
#include "tests/game/player/shipFixture.h"
#include "tools/elAnimationWriter.h"
#include "tools/elDdsWriter.h"
#include "tools/elHudArt.h"
#include "tools/elModelRecipe.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"
#include "tools/elTextureRecipe.h"

namespace {

constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 320;

// Each model kind in a colour of its own, so a pixel tells which model covers it.
struct ModelKind {
    const char* folder;
    const char* name;
    const char* recipe;
    uint8_t r, g, b;
};
const ModelKind kModels[] = {
    {"sphere", "sphere",
     "shape sphere radius 1 segments 32 rings 16\nmaterial sphere texture surface\n", 40, 220, 40},
    {"ship", "ship", "shape ship length 1\nmaterial hull texture surface\n", 230, 40, 40},
    {"be/spacestation", "spacestation",
     "shape station radius 1\nmaterial station texture surface\n", 40, 40, 230},
    {"be/spacestation", "spacestationinr",
     "shape sphere radius 0.3 segments 8 rings 4\nmaterial core texture surface\n", 40, 40, 230},
};

elPicture flat(uint8_t r, uint8_t g, uint8_t b) {
    elPicture picture(8, 8);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            uint8_t* p = picture.pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    }
    return picture;
}

// A station with the ship docked below, a sun and a planet beside it and a plasma above it.
const char* const kLevel =
    "FieldSize = {60, 40}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -6, 0}, Radius = 1.5, OuterRadius = 3,\n"
    "   LaunchPosition = true, InitialRotation = 0},\n"
    "  {Type = 0, Name = 'Sun', Pos = {9, 2, 0}, Radius = 2.5, Energy = 60, ExpendRate = 0},\n"
    "  {Type = 1, Name = 'Planet', Pos = {-9, 2, 0}, Radius = 1.5},\n"
    "  {Type = 2, Name = 'P', Pos = {0, 1, 0}, Radius = 0.6, Energy = 40},\n"
    "}\n";

}  // namespace

// The free-play level drawn by the GL renderer (Mesa's software rasteriser) through the game's
// main view and camera, entered the way the loading screen leaves it: faded to black.
class LevelGlTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        purge();
        startGlRenderer(renderer);
        if (HasFatalFailure()) return;
        // The renderer's start-up makes the manager that draws the layer fades.
        wsPostFxManager::create();
        // A window with the focus: one without asks for the pause menu every step.
        device = std::make_unique<ScreenDevice>();
        device->setClearColour(elVec4(0.0f, 0.0f, 0.0f, 1.0f), 0);
        gaGame::instance()->createViews(false, false);
        fader = std::make_unique<elLayerFader>();
        fader->reset();
        for (const ModelKind& kind : kModels) {
            elModelRecipe recipe;
            std::string error;
            ASSERT_TRUE(elParseModelRecipe(kind.recipe, kind.name, recipe, error)) << error;
            const std::string bytes = elWriteModel(recipe.model, error);
            ASSERT_FALSE(bytes.empty()) << error;
            const std::string folder = std::string("graphics/") + kind.folder;
            files.add(folder + "/" + kind.name + ".bdae", bytes);
            elTexturePackWriter pack;
            pack.addPicture("surface", flat(kind.r, kind.g, kind.b), false);
            files.add(folder + "/textures/batchTextures.brres", pack.write());
        }
    }
    void TearDown() override {
        ShipTest::TearDown();
        gaGame::instance()->releaseViews();
        fader.reset();
        device.reset();
        wsPostFxManager::destroy();
        purge();
        renderer.shutdown();
    }
    // The launch guide as the demo data makes it: its recipe and its picture.
    void addLaunchGuide() {
        std::ifstream source(std::string(KESTAVO_DATA_SOURCE) +
                             "/graphics/be/launchguide/launchguide.mesh");
        std::stringstream text;
        text << source.rdbuf();
        elModelRecipe recipe;
        std::string error;
        ASSERT_TRUE(elParseModelRecipe(text.str(), "launchguide", recipe, error)) << error;
        const std::string bytes = elWriteModel(recipe.model, error);
        ASSERT_FALSE(bytes.empty()) << error;
        files.add("graphics/be/launchguide/launchguide.bdae", bytes);
        elPicture picture;
        ASSERT_TRUE(elDrawHudPicture("launchguide", 256, 64, picture));
        elTexturePackWriter pack;
        pack.addPicture("guide", picture, false);
        files.add("graphics/be/launchguide/textures/batchTextures.brres", pack.write());
    }
    static void purge() {
        wsModelCache::instance().purge();
        wsAnimationCache::instance().purge();
        wsTextureSetCache::instance().purge();
    }

    // Steps the game and draws a frame, as the main loop does.
    void frame() {
        step();
        fader->update(1, 1.0f / 30.0f);
        device->present();
        renderer.renderFrame();
    }

    // Where a world point lands on the screen through the main view's camera. The camera's x row
    // is up x forward, which points to the screen's left.
    static bool project(const elVec3& point, int& x, int& y) {
        const elCamera& camera = *gaGame::instance()->getView(0)->camera;
        const elMatrix34& eye = camera.transform;
        const elVec3 d = point - eye.translation();
        const float depth = elVec3::dot(d, eye.rows[2]);
        if (depth <= camera.nearDistance) return false;
        const float tanHalf = std::tan(camera.fov * 3.14159265f / 360.0f);
        const float sx = -elVec3::dot(d, eye.rows[0]) / depth / (tanHalf * camera.aspect);
        const float sy = elVec3::dot(d, eye.rows[1]) / depth / tanHalf;
        x = static_cast<int>((1.0f + sx) * 0.5f * kWidth);
        y = static_cast<int>((1.0f - sy) * 0.5f * kHeight);
        return x >= 0 && y >= 0 && x < static_cast<int>(kWidth) && y < static_cast<int>(kHeight);
    }

    wsRenderer renderer;
    std::unique_ptr<wsGraphicsDevice> device;
    std::unique_ptr<elLayerFader> fader;
};

TEST_F(LevelGlTest, TheLevelFadesInWithItsSunPlanetStationPlasmaAndShipWhereTheCameraShowsThem) {
    play(kLevel);
    ASSERT_EQ(ship().state, gaShip::kDocked);
    for (int i = 0; i < 20; ++i) frame();
    const std::vector<uint32_t> pixels = readBackFrame(renderer, kWidth, kHeight, "level");

    // Which colour dominates at a point, or none over the black background.
    auto colourAt = [&](int x, int y) {
        const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        if (r < 20 && g < 20 && b < 20) return 'k';
        if (r > g + 30 && r > b + 30) return 'r';
        if (g > r + 30 && g > b + 30) return 'g';
        if (b > r + 30 && b > g + 30) return 'b';
        return '?';
    };
    struct Expect {
        const char* what;
        elVec3 at;
        char colour;
    };
    const Expect expects[] = {
        {"sun", object("Sun").position, 'g'},
        {"planet", object("Planet").position, 'g'},
        {"plasma", object("P").position, 'g'},
        {"station hub", object("Home").position, 'b'},
        {"ship", ship().position, 'r'},
        // Seen from above, not edge on: the dart reaches forward in the level's plane.
        {"ship's nose", ship().position + ship().transform.rows[2] * 0.4f, 'r'},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.what);
        int x = 0, y = 0;
        ASSERT_TRUE(project(e.at, x, y)) << "the camera shows the whole level";
        EXPECT_EQ(colourAt(x, y), e.colour) << "at " << x << ", " << y;
    }
    // Between the objects the cleared background shows.
    int x = 0, y = 0;
    ASSERT_TRUE(project(elVec3(-4.5f, 2.0f, 0.0f), x, y));
    EXPECT_EQ(colourAt(x, y), 'k');
    EXPECT_EQ(colourAt(2, 2), 'k');
}

// The guide glows in the level's plane ahead of the docked ship, along the way it will launch,
// once the pad takes the station; it turns with the aim.
TEST_F(LevelGlTest, TheLaunchGuideShowsTheWayTheShipWillLaunch) {
    addLaunchGuide();
    if (HasFatalFailure()) return;
    play(kLevel);
    input().padMode = 1;
    const gaLevelObject& home = object("Home");
    // Some pixel along the guide's strip for a launch in the direction glows pale blue (the
    // station is a deeper blue, the spheres green and the ship red): the
    // strip reaches from 0.3 to 2.7 units past the guide's origin, 1.7 radii out.
    auto litAlong = [&](const std::vector<uint32_t>& pixels, const elVec3& direction) {
        bool lit = false;
        for (int i = 0; i <= 24; ++i) {
            const elVec3 at =
                home.position + direction * (1.7f * home.getRadius() + 0.3f + 0.1f * float(i));
            int x = 0, y = 0;
            EXPECT_TRUE(project(at, x, y));
            const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            lit |= b > 120 && g > 100 && b > r + 30;
        }
        return lit;
    };
    const elVec3 north(0.0f, 1.0f, 0.0f), east(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 20; ++i) frame();
    std::vector<uint32_t> pixels = readBackFrame(renderer, kWidth, kHeight, "guideLocked");
    EXPECT_FALSE(litAlong(pixels, north)) << "no guide during the aim lock";

    for (int i = 0; i < 15; ++i) frame();
    pixels = readBackFrame(renderer, kWidth, kHeight, "guideNorth");
    EXPECT_TRUE(litAlong(pixels, north));
    EXPECT_FALSE(litAlong(pixels, -north)) << "nothing behind the station";
    EXPECT_FALSE(litAlong(pixels, east));

    // The docked camera leans toward the aim: it settles before the frame is read.
    ship().setHeading(1.5707964f);
    for (int i = 0; i < 20; ++i) frame();
    pixels = readBackFrame(renderer, kWidth, kHeight, "guideEast");
    EXPECT_TRUE(litAlong(pixels, east));
    EXPECT_FALSE(litAlong(pixels, north));
}

namespace {

// The showcase's surface bodies beside a sun, as the showcase level holds them.
const char* const kSurfaceLevel =
    "FieldSize = {60, 40}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -7, 0}, Radius = 1.5, OuterRadius = 3,\n"
    "   LaunchPosition = true, InitialRotation = 0},\n"
    "  {Type = 0, Name = 'Sun', Pos = {0, 6, 0}, Radius = 1.5, HeatRadius = 3, LightRadius = 12,\n"
    "   Energy = 60, ExpendRate = 0},\n"
    "  {Type = 1, Name = 'Mirror', Pos = {-8, 1, 0}, Radius = 2.5, Resource = 'Showcase/Mirror'},\n"
    "  {Type = 1, Name = 'Globe', Pos = {0, 0, 0}, Radius = 2.5, Resource = 'Showcase/Globe'},\n"
    "  {Type = 1, Name = 'Hull', Pos = {8, 1, 0}, Radius = 2.5, Resource = 'Showcase/Hull'},\n"
    "}\n";

}  // namespace

// The showcase's surface bodies draw with the shaders their materials ask for, with their
// textures and the sky cube made from the data's recipes: a mirror ball (the shiny shader), a
// relief globe lit by the sun as a point light (the four-point-light normal-mapped shader) and
// a metal hull (the vehicle metal shader).
TEST_F(LevelGlTest, TheShowcasesSurfaceBodiesDrawWithTheirShaders) {
    const std::string source = std::string(KESTAVO_DATA_SOURCE) + "/graphics/";
    const auto read = [&source](const std::string& relative) {
        std::ifstream in(source + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const auto pack = [&](std::initializer_list<const char*> textures, const std::string& path) {
        elTexturePackWriter writer;
        for (const char* texture : textures) {
            elTextureRecipe recipe;
            std::string error;
            ASSERT_TRUE(elPaintTextureRecipe(read(texture), recipe, error)) << texture << error;
            std::string name = texture;
            name = name.substr(name.rfind('/') + 1);
            name.resize(name.rfind('.'));
            if (recipe.cube)
                writer.add(name, elWriteCubeDds(recipe.faces, false), recipe.faces[0].width,
                           recipe.faces[0].width, 0);
            else
                writer.addPicture(name, recipe.picture, false);
        }
        files.add(path, writer.write());
    };
    pack({"showcase/textures/chrome.tex", "showcase/textures/relief.tex",
          "showcase/textures/reliefnormals.tex", "showcase/textures/plating.tex"},
         "graphics/showcase/textures/batchTextures.brres");
    pack({"misc/cubemaps/default/set/sky.tex"},
         "graphics/misc/cubemaps/default/batchTextures.brres");
    for (const char* model : {"mirror", "globe", "hull"}) {
        elModelRecipe recipe;
        std::string error;
        ASSERT_TRUE(elParseModelRecipe(read(std::string("showcase/") + model + ".mesh"), model,
                                       recipe, error))
            << error;
        files.add(std::string("graphics/showcase/") + model + ".bdae",
                  elWriteModel(recipe.model, error));
        files.add(std::string("graphics/showcase/") + model + ".anim.bdae",
                  elWriteAnimation(recipe.animation, error));
    }
    play(kSurfaceLevel);
    for (int i = 0; i < 30; ++i) frame();
    const std::vector<uint32_t> pixels = readBackFrame(renderer, kWidth, kHeight, "surfaces");
    const auto brightness = [&pixels](const elVec3& at) {
        int x = 0, y = 0;
        if (!project(at, x, y)) {
            ADD_FAILURE() << "off the screen: " << at.x << " " << at.y;
            return -1;
        }
        const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
        return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF);
    };
    struct Body {
        const char* name;
        const char* model;
        int32_t shader;  // 200 "Shiny", 81 "NormalMapLit4", 128 "CarMetal"
    };
    for (const Body& b :
         {Body{"Mirror", "showcase/mirror", 200}, Body{"Globe", "showcase/globe", 81},
          Body{"Hull", "showcase/hull", 128}}) {
        SCOPED_TRACE(b.name);
        wsModelHandle model(elModelResource(b.model), false);
        ASSERT_TRUE(model.isLoaded());
        EXPECT_EQ(model->primitives[0].shaderId & 0xFF, b.shader);
        EXPECT_GT(brightness(object(b.name).position), 60) << "drawn";
    }
}

namespace {

// The station with the ship docked above it, and a sun level with the station to its right.
const char* const kShadowLevel =
    "FieldSize = {60, 40}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -6, 0}, Radius = 1.5, OuterRadius = 3,\n"
    "   LaunchPosition = true, InitialRotation = 0},\n"
    "  {Type = 0, Name = 'Sun', Pos = {9, -6, 0}, Radius = 2, Energy = 60, ExpendRate = 0},\n"
    "}\n";

}  // namespace

// A body's shadow, made from the demo data's own shadow model and pictures, is a soft patch
// that darkens the field behind the body away from its sun without hiding it, fading out before
// the end of its model and at its sides: no hard-edged slab of black. The station's, the one
// the docked camera shows whole, stands for them all.
TEST_F(LevelGlTest, ABodysShadowIsASoftTranslucentPatchAwayFromItsSun) {
    const std::filesystem::path source =
        std::filesystem::path(KESTAVO_DATA_SOURCE) / "graphics/be/planetshadow";
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    elModelRecipe recipe;
    std::string error;
    ASSERT_TRUE(
        elParseModelRecipe(read(source / "planetshadow.mesh"), "planetshadow", recipe, error))
        << error;
    files.add("graphics/be/planetshadow/planetshadow.bdae", elWriteModel(recipe.model, error));
    elTexturePackWriter pack;
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(source / "textures", none)) {
        elTextureRecipe texture;
        ASSERT_TRUE(elPaintTextureRecipe(read(entry.path()), texture, error)) << error;
        pack.addPicture(entry.path().stem().string(), texture.picture, false);
    }
    files.add("graphics/be/planetshadow/textures/batchTextures.brres", pack.write());
    // A grey field, so that a shadow's darkening shows how much of the field it leaves.
    device->setClearColour(elVec4(0.5f, 0.5f, 0.5f, 1.0f), 0);
    play(kShadowLevel);
    for (int i = 0; i < 20; ++i) frame();
    const std::vector<uint32_t> pixels = readBackFrame(renderer, kWidth, kHeight, "shadow");

    // The red level at a point along the shadow (-x, away from the sun) and across it (-y, away
    // from the docked ship's own shadow), in units of the shadow's size from the station's
    // centre: a station's shadow is 1.25 times its radius.
    const gaLevelObject& home = object("Home");
    const float size = 1.25f * home.getRadius();
    const auto red = [&](float along, float across) {
        int x = 0, y = 0;
        if (!project(home.position + elVec3(-along * size, -across * size, 0.0f), x, y)) {
            ADD_FAILURE() << "off the screen: " << along << " " << across;
            return -1;
        }
        return int(pixels[size_t(y) * kWidth + size_t(x)] >> 16 & 0xFF);
    };
    const int field = red(1.4f, 2.0f);  // beside the shadow
    EXPECT_NEAR(field, 128, 4);
    const int core = red(1.4f, 0.0f);
    EXPECT_LT(core, field - 25) << "the field behind the station lies in its shadow";
    EXPECT_GT(core, field * 3 / 10) << "a translucent shadow, not black";
    EXPECT_LT(red(1.4f, 0.0f), red(2.4f, 0.0f)) << "the shadow fades with its length";
    EXPECT_LT(red(1.4f, 0.0f), red(1.4f, 0.8f)) << "and towards its sides";
    // Where a slab of the shadow model's length and width would still reach, the field shows.
    for (const auto& [along, across] :
         {std::pair{3.6f, 0.0f}, std::pair{2.8f, 0.7f}, std::pair{3.2f, -0.6f}}) {
        EXPECT_NEAR(red(along, across), field, 6) << along << " " << across;
    }
}
