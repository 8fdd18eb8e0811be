// The ship's lights and the shadows it throws away from its nearest suns.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/player/gaObjectNodeCallback.h"
#include "tests/game/player/shipFixture.h"
#include "tools/elModelRecipe.h"

namespace {

// The ship docks at (0, -8), 12 units left of sun A and 25 below sun B.
const char* kTwoSuns =
    "FieldSize = {120, 120}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'A', Pos = {12, -8, 0}, Radius = 1, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 0, Name = 'B', Pos = {0, 17, 0}, Radius = 1, Energy = 90, ExpendRate = 0},\n"
    "}\n";

// Five suns round the docked ship, listed farthest first: 45, 40, 30, 25 and 12 units away.
const char* kFiveSuns =
    "FieldSize = {120, 120}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'E', Pos = {45, -8, 0}, Radius = 1, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 0, Name = 'D', Pos = {0, -48, 0}, Radius = 1, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 0, Name = 'C', Pos = {-30, -8, 0}, Radius = 1, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 0, Name = 'B', Pos = {0, 17, 0}, Radius = 1, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 0, Name = 'A', Pos = {12, -8, 0}, Radius = 1, Energy = 90, ExpendRate = 0},\n"
    "}\n";

// The direction a shadow points in the level's plane.
elVec2 pointing(const elVisual3d& shadow) {
    return elVec2{shadow.transform.rows[0].x, shadow.transform.rows[0].y};
}

}  // namespace

using ShipVisualsTest = ShipTest;

// Each shadow points away from its sun, darker the nearer the sun, washed out by the other sun
// (gently: a sun 12 units off takes 74 off the shadow opposite, where a body's would lose 119),
// and fades in with the heat: the first shadow is placed before the fade moves at all.
TEST_F(ShipVisualsTest, ShadowsFallAwayFromTheNearestSunsAndFadeInWithTheirHeat) {
    play(kTwoSuns);
    ASSERT_EQ(ship().state, gaShip::kDocked);
    const auto& shadows = ship().visuals.shadows();
    step();
    ASSERT_TRUE(ship().exposedToSun);
    EXPECT_EQ(shadows[0]->visible, 0) << "no fade yet";
    EXPECT_EQ(shadows[1]->visible, 1);
    EXPECT_LT(shadows[1]->alpha, 53);
    step(10);
    EXPECT_FLOAT_EQ(ship().exposureFade, 1.0f);
    const struct {
        elVec2 away;
        int alpha;
    } expected[] = {{{-1.0f, 0.0f}, 130}, {{0.0f, -1.0f}, 53}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const elVisual3d& shadow = *shadows[i];
        EXPECT_EQ(shadow.model, elModelResource("be/planetshadow/planetshadow"));
        EXPECT_EQ(shadow.visible, 1);
        EXPECT_EQ(shadow.alpha, expected[i].alpha);
        EXPECT_NEAR(pointing(shadow).x, expected[i].away.x, 1e-5f);
        EXPECT_NEAR(pointing(shadow).y, expected[i].away.y, 1e-5f);
        EXPECT_TRUE(elVec3::equals(shadow.transform.translation(), ship().position));
        EXPECT_FLOAT_EQ(shadow.scale.x, gaShip::kRadius);
    }
    EXPECT_EQ(shadows[2]->visible, 0);
    EXPECT_EQ(shadows[3]->visible, 0);
}

// Only the four nearest suns throw a shadow, nearest first.
TEST_F(ShipVisualsTest, OnlyTheFourNearestSunsThrowShadows) {
    play(kFiveSuns);
    step(10);
    const elVec2 away[] = {{-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const elVisual3d& shadow = *ship().visuals.shadows()[i];
        EXPECT_NEAR(pointing(shadow).x, away[i].x, 1e-5f);
        EXPECT_NEAR(pointing(shadow).y, away[i].y, 1e-5f);
    }
}

// The lights take the hull's pose and size, late in the transparent class and never culled;
// they, and the shadows, go with the ship when it explodes and come back with the next attempt.
TEST_F(ShipVisualsTest, TheLightsFollowTheHullAndGoWithIt) {
    play(kTwoSuns);
    launchWithPad();
    step(5);
    const elVisual3d& lights = *ship().visuals.lights();
    EXPECT_EQ(lights.model, elModelResource("be/ship/shiplights"));
    EXPECT_EQ(lights.drawOrder, 253);
    EXPECT_EQ(lights.alpha, 254);
    EXPECT_EQ(lights.flags & elVisual3d::kCull, 0);
    EXPECT_NE(lights.nodeHook, nullptr);
    EXPECT_EQ(lights.visible, 1);
    const elMatrix34 pose = gaLevelModels::modelPose(ship().transform);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(elVec3::equals(lights.transform.rows[row], pose.rows[row])) << row;
    EXPECT_FLOAT_EQ(lights.scale.x, gaLevelModels::kShipLength);

    ship().die(false, false, true);
    step();
    ASSERT_EQ(ship().state, gaShip::kExploding);
    EXPECT_EQ(lights.visible, 0);
    for (const auto& shadow : ship().visuals.shadows()) EXPECT_EQ(shadow->visible, 0);
    ship().resetForAttempt(false);
    step(10);
    EXPECT_EQ(lights.visible, 1);
    EXPECT_EQ(ship().visuals.shadows()[0]->visible, 1);
}

// What the node hook makes of a node by its name (case counts).
TEST(ShipLightsHook, NodeKindsComeFromTheirNames) {
    using Hook = gaObjectNodeCallback;
    const struct {
        const char* name;
        uint8_t kind;
    } cases[] = {
        {"lens_engine", Hook::kLens | Hook::kLight},
        {"anaLight_port", Hook::kLight},
        {"bb_glow", Hook::kBillboard},
        {"Shadow_1", Hook::kShadow},
        {"shadow_1", 0},
        {"analight", 0},
        {"hull", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Hook::kindOf(c.name), c.kind) << (c.name ? c.name : "-");
}

// Seen by a camera at (0, 0, 20) looking down -z: a light is drawn 5 units nearer the eye on
// its line of sight, a lens takes the camera's turned rows at its own scale, a billboard faces
// the eye, a shadow node vanishes and a plain node stays as it was.
TEST(ShipLightsHook, NodesTurnAndMoveForTheCamera) {
    gaObjectNodeCallback hook;
    const char* names[] = {"anaLight_port", "lens_engine", "bb_glow", "Shadow_1", "hull"};
    const int32_t indices[] = {0, 1, 2, 3, 4};
    hook.bindNames(names, indices, 5);
    elMatrix34 camera;
    camera.rows[0] = elVec3(-1.0f, 0.0f, 0.0f);
    camera.rows[1] = elVec3(0.0f, 1.0f, 0.0f);
    camera.rows[2] = elVec3(0.0f, 0.0f, -1.0f);
    camera.rows[3] = elVec3(0.0f, 0.0f, 20.0f);
    std::vector<elMatrix34> nodes(5);
    for (elMatrix34& m : nodes) {
        m = elMatrix34::fromRotationZ(0.5f);
        m.scaleAxes(2.0f, 2.0f, 2.0f);
        m.translation() = elVec3(3.0f, 4.0f, 0.0f);
    }
    const elMatrix34 plain = nodes[4];
    hook.applyCamera(camera, nodes.data(), 5);

    const elVec3 toEye = (camera.rows[3] - elVec3(3.0f, 4.0f, 0.0f)).normalisedSafe();
    EXPECT_TRUE(elVec3::equals(nodes[0].translation(), elVec3(3.0f, 4.0f, 0.0f) + toEye * 5.0f));
    EXPECT_TRUE(elVec3::equals(nodes[0].rows[0], plain.rows[0])) << "a light keeps its turn";
    EXPECT_TRUE(elVec3::equals(nodes[1].rows[0], elVec3(2.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(elVec3::equals(nodes[1].rows[2], elVec3(0.0f, 0.0f, 2.0f)));
    EXPECT_TRUE(elVec3::equals(nodes[1].translation(), nodes[0].translation()));
    EXPECT_TRUE(elVec3::equals(nodes[2].rows[2], toEye * 2.0f));
    EXPECT_NEAR(elVec3::dot(nodes[2].rows[0], nodes[2].rows[2]), 0.0f, 1e-5f);
    EXPECT_TRUE(elVec3::equals(nodes[2].translation(), elVec3(3.0f, 4.0f, 0.0f)));
    EXPECT_TRUE(nodes[3].rows[0].isZero() && nodes[3].rows[1].isZero());
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(elVec3::equals(nodes[4].rows[row], plain.rows[row]));
}

// The demo's lights model names its wingtip lights and beacon as lights and its engine glow as
// a lens, and the beacon turns.
TEST(ShipLightsHook, TheDemoLightsModelNamesItsLights) {
    std::ifstream in(std::string(KESTAVO_DATA_SOURCE) + "/graphics/be/ship/shiplights.mesh");
    ASSERT_TRUE(in) << "the recipe exists";
    std::stringstream text;
    text << in.rdbuf();
    elModelRecipe recipe;
    std::string error;
    ASSERT_TRUE(elParseModelRecipe(text.str(), "shiplights", recipe, error)) << error;
    std::vector<uint8_t> kinds;
    for (const auto& mesh : recipe.model.meshes)
        kinds.push_back(gaObjectNodeCallback::kindOf(mesh.name.c_str()));
    using Hook = gaObjectNodeCallback;
    EXPECT_EQ(kinds, (std::vector<uint8_t>{Hook::kLight, Hook::kLight, Hook::kLens | Hook::kLight,
                                           Hook::kLight}));
    EXPECT_FALSE(recipe.animation.channels.empty());
}
