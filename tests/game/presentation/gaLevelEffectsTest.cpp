/*
 * Runs the level effects manager on a null graphics device with in-memory models and checks its
 * pools, spawning, fades, animation timing, anchor following, orientation modes and billboard
 * nodes. The fixture builds one small model and its animation from a recipe and stores them under
 * the model paths of the thruster, flame and explosion kinds. Handles load those models before
 * gaLevelEffects is made. spawn takes a gaEffectSpawn and returns a pooled instance or null.
 * update() advances every active record by one step, and stop, stopAll or the end of an animation
 * hands instances back to their pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/wsModel.h"
#include "game/core/gaGame.h"
#include "game/presentation/gaLevelEffects.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elAnimationWriter.h"
#include "tools/elModelRecipe.h"
#include "tools/elModelWriter.h"

namespace {

// Indices into gaLevelEffects::kKinds. SetUp gives thruster, flame and explosion model files; fuel
// gets none.
constexpr int32_t kThruster = 0;
constexpr int32_t kFlame = 8;
constexpr int32_t kExplosion = gaVisualEffectManager::kExplosion;
constexpr int32_t kFuel = 18;

// Something to follow: a transform and an active switch.
struct TestAnchor : gaEffectAnchor {
    bool isEffectAnchorActive() const override { return active; }
    elMatrix34 getEffectTransform(bool second) const override {
        return second ? secondTransform : transform;
    }
    bool active = true;
    elMatrix34 transform;
    elMatrix34 secondTransform;
};

// The null device with the effect models of three kinds in memory, loaded at once: a core
// sphere spinning once in two seconds with a billboard ring under it. Every other kind's model
// is missing, so its animation length stays 0.
struct EffectsTest : testing::Test {
    void SetUp() override {
        // The members build the null renderer before the device, and this checks that it came up.
        ASSERT_TRUE(null.created);
        gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
        elModelRecipe recipe;
        std::string error;
        ASSERT_TRUE(
            elParseModelRecipe("mesh core\nshape sphere radius 1 segments 8 rings 4\n"
                               "material glow\nspin z 2\nmesh bb_flash\nparent core\n"
                               "shape ring\nmaterial glow\n",
                               "effect", recipe, error))
            << error;
        const std::string model = elWriteModel(recipe.model, error);
        const std::string animation = elWriteAnimation(recipe.animation, error);
        ASSERT_FALSE(model.empty() || animation.empty()) << error;
        // Each of the three kinds gets the same model and animation under its model path, as .bdae
        // and .anim.bdae files. The handles in held keep them loaded for the whole test.
        for (int32_t kind : {kThruster, kFlame, kExplosion}) {
            const std::string path = std::string("graphics/") + gaLevelEffects::kKinds[kind].model;
            files.add(path + ".bdae", model);
            files.add(path + ".anim.bdae", animation);
            held[kind] = wsModelHandle(elModelResource(gaLevelEffects::kKinds[kind].model), false);
            ASSERT_TRUE(held[kind].isLoaded());
        }
        // The effects are made only after the models have loaded. The check below ties the 2 s
        // animation length to the recipe's one spin every 2 s.
        effects = std::make_unique<gaLevelEffects>();
        ASSERT_NEAR(device.getModelAnimationLength(
                        elModelResource(gaLevelEffects::kKinds[kThruster].model)),
                    2.0f, 1e-4f);
    }
    void TearDown() override { effects.reset(); }

    elSSP<elVisual3d> spawn(int32_t kind, TestAnchor* follow = nullptr) {
        gaEffectSpawn request;
        request.kind = kind;
        request.follow = follow;
        return effects->spawn(request);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) effects->update();
    }

    NullRenderer null;
    wsGraphicsDevice device;
    MemoryFileManager files;
    wsModelHandle held[gaLevelEffects::kKindCount];
    std::unique_ptr<gaLevelEffects> effects;
};

TEST_F(EffectsTest, PoolsHoldTheirInstancesAndHandOutTheLowestFreeOne) {
    // Each pool's size must match its kind's instances entry.
    for (int32_t kind = 0; kind < gaLevelEffects::kKindCount; ++kind) {
        ASSERT_EQ(effects->getPoolSize(kind), gaLevelEffects::kKinds[kind].instances) << kind;
        EXPECT_FALSE(effects->getInstance(kind, 0)->visible) << "pooled instances start hidden";
        EXPECT_EQ(effects->getInstance(kind, 0)->alpha, 254);
    }
    elVisual3d* first = nullptr;
    // Twelve spawns fill the thruster pool; the first is kept so its reuse can be seen.
    for (int i = 0; i < 12; ++i) {
        elSSP<elVisual3d> instance = spawn(kThruster);
        ASSERT_TRUE(instance) << i;
        if (i == 0) first = instance.get();
    }
    EXPECT_FALSE(spawn(kThruster)) << "the thirteenth thruster finds its pool empty";
    EXPECT_EQ(effects->getActive().size(), 12u);

    // stop(kThruster, false) ends the first thruster, hides it and frees index 0.
    effects->stop(kThruster, false);
    EXPECT_FALSE(first->visible) << "the oldest ended and went back hidden";
    EXPECT_FALSE(effects->isInstanceUsed(kThruster, 0));
    EXPECT_EQ(spawn(kThruster).get(), first) << "the freed lowest index comes back first";

    // stopAll empties the active list and frees every index, up to the last one, 11.
    effects->stopAll();
    EXPECT_TRUE(effects->getActive().empty());
    EXPECT_FALSE(effects->isKindActive(kThruster));
    EXPECT_FALSE(effects->isInstanceUsed(kThruster, 11));
}

TEST_F(EffectsTest, SpawnPlacesTheInstanceAtTheOffsetAlongTheTransformsRows) {
    gaEffectSpawn request;
    request.kind = kExplosion;
    // A quarter turn about z maps the x row to (0, 1, 0) and leaves the z row as is. The offset
    // (2, 0, 1) therefore adds 2 to y and 1 to z on top of the translation (10, 0, 0), giving (10,
    // 2, 1).
    request.transform = elMatrix34::fromRotationZ(1.5707964f);
    request.transform.translation() = elVec3(10, 0, 0);
    request.offset = elVec3(2, 0, 1);
    request.scale = elVec3(3, 3, 3);
    request.fadeMode = 1;
    elSSP<elVisual3d> instance = effects->spawn(request);
    ASSERT_TRUE(instance);
    EXPECT_NEAR(instance->transform.rows[3].x, 10.0f, 1e-5f);
    EXPECT_NEAR(instance->transform.rows[3].y, 2.0f, 1e-5f) << "x offset along the turned x row";
    EXPECT_NEAR(instance->transform.rows[3].z, 1.0f, 1e-5f);
    EXPECT_EQ(instance->scale, elVec3(3, 3, 3));
    EXPECT_EQ(instance->alpha, 0) << "a fade-in starts transparent";
    EXPECT_TRUE(instance->visible);
    EXPECT_TRUE(effects->isKindActive(kExplosion));
    // kKindCount is one past the last kind.
    request.kind = gaLevelEffects::kKindCount;
    EXPECT_FALSE(effects->spawn(request)) << "no such kind";
}

TEST_F(EffectsTest, FadesInOutAndBothAndPlaysItsAnimationAtThirtyFramesASecond) {
    // Alpha runs from 0 to 254. Mode 1 is halfway in at 15 steps (127), full at 31, and its mode
    // has dropped to 0. Mode 2 is the mirror image, down to 0. Mode 3 is at 254 after 15 steps, at
    // 0 after 30, and mode 0 by 31. Mode 0 stays at 254. A modeAfter of -1 skips the mode check.
    const struct {
        int32_t mode;
        int steps;
        int alpha;
        int modeAfter;
    } cases[] = {
        {3, 15, 254, 3}, {3, 30, 0, -1},  {3, 31, 0, 0}, {1, 15, 127, 1},
        {1, 31, 254, 0}, {2, 15, 127, 2}, {2, 31, 0, 0}, {0, 15, 254, 0},
    };
    for (const auto& c : cases) {
        // Each case starts with nothing active, so the new explosion is the only record and takes
        // index 0.
        effects->stopAll();
        gaEffectSpawn request;
        request.kind = kExplosion;
        request.fadeMode = c.mode;
        elSSP<elVisual3d> instance = effects->spawn(request);
        steps(c.steps);
        ASSERT_EQ(effects->getActive().size(), 1u);
        EXPECT_NEAR(instance->alpha, c.alpha, 1) << c.mode << " after " << c.steps;
        if (c.modeAfter >= 0) {
            EXPECT_EQ(effects->getActive()[0].fadeMode, c.modeAfter) << c.mode << " " << c.steps;
        }
        // animationTime counts frames at 30 a second, so after n steps of 1/30 s it reads n.
        EXPECT_NEAR(instance->animationTime[0], c.steps, 1e-3f) << "one frame a step";
    }
    // The last case ended in mode 0, so ten more steps must leave its alpha unchanged.
    const uint8_t alpha = effects->getInstance(kExplosion, 0)->alpha;
    steps(10);
    EXPECT_EQ(effects->getInstance(kExplosion, 0)->alpha, alpha) << "mode 0 leaves it alone";
}

TEST_F(EffectsTest, EndsAfterItsAnimationUnlessItLoopsAndKeepsGrowingWhileLooping) {
    // A one-shot and a looping explosion, both on the 2 s animation from SetUp.
    elSSP<elVisual3d> once = spawn(kExplosion);
    gaEffectSpawn request;
    request.kind = kExplosion;
    request.loop = true;
    // scaleMode 1 grows only the x scale, by growthRate for each second of the record's fadeTime.
    request.scaleMode = 1;
    request.growthRate = 0.5f;
    elSSP<elVisual3d> looping = effects->spawn(request);
    // 59 steps are 1.97 s, short of the 2 s animation. Two more steps, 61 in all, end the
    // one-shot.
    steps(59);
    ASSERT_EQ(effects->getActive().size(), 2u) << "two seconds are not over yet";
    steps(2);
    ASSERT_EQ(effects->getActive().size(), 1u) << "the one-shot ended after its two seconds";
    EXPECT_FALSE(once->visible);
    EXPECT_FALSE(effects->isInstanceUsed(kExplosion, 0));
    const gaLevelEffects::gaVisualEffectRecord& record = effects->getActive()[0];
    // After 61 steps the loop is 61/30 - 2 ≈ 0.033 s into its second pass, while fadeTime keeps
    // counting from the spawn. The x scale therefore reads 0.5 × 61/30 ≈ 1.017.
    EXPECT_LT(record.time, 0.1f) << "the loop restarted the animation";
    EXPECT_NEAR(record.fadeTime, 61.0f / 30.0f, 1e-3f);
    EXPECT_NEAR(looping->scale.x, 0.5f * 61.0f / 30.0f, 1e-3f) << "growth goes on";
    EXPECT_EQ(looping->scale.y, 1.0f);
}

TEST_F(EffectsTest, AModelWithoutAnimationLengthEndsAndReturnsItsInstance) {
    // Fuel has no model file, so its animation length is 0 and the first update ends it. Three
    // rounds check that the instance goes back every time.
    for (int i = 0; i < 3; ++i) {
        elSSP<elVisual3d> instance = spawn(kFuel);
        ASSERT_TRUE(instance) << "the single fuel instance comes back every time, round " << i;
        effects->update();
        EXPECT_FALSE(effects->isKindActive(kFuel));
        EXPECT_FALSE(instance->visible);
    }
}

TEST_F(EffectsTest, FollowingEndsWithTheAnchorWhetherItStopsOrGoesAway) {
    // With an identity rotation, the offset (0, -1, 0) moves the anchor's (5, 6, 7) to (5, 5, 7).
    TestAnchor anchor;
    anchor.transform.translation() = elVec3(5, 6, 7);
    gaEffectSpawn request;
    request.kind = kThruster;
    request.follow = &anchor;
    request.offset = elVec3(0, -1, 0);
    elSSP<elVisual3d> instance = effects->spawn(request);
    effects->update();
    EXPECT_EQ(instance->transform.rows[3], elVec3(5, 5, 7));
    anchor.active = false;
    effects->update();
    EXPECT_TRUE(effects->getActive().empty()) << "an inactive anchor ends the effect at once";
    EXPECT_FALSE(effects->isInstanceUsed(kThruster, 0));

    // This part destroys a heap anchor while two effects refer to it. One effect follows it
    // directly. The other follows a live anchor and reaches the doomed one only through link.
    auto gone = std::make_unique<TestAnchor>();
    TestAnchor other;
    gaEffectAnchor* link = gone.get();
    request.follow = gone.get();
    effects->spawn(request);
    request.follow = &other;
    // targetLink holds the address of link, so the effect reads whatever link holds at each
    // update.
    request.targetLink = &link;
    request.followMode = 7;
    effects->spawn(request);
    // The effects are registered as the manager only while the anchor is destroyed, so that
    // destruction can reach them.
    gaVisualEffectManager::set(effects.get());
    gone.reset();
    gaVisualEffectManager::set(nullptr);
    ASSERT_EQ(effects->getActive().size(), 1u) << "the follower of the lost anchor ended";
    EXPECT_EQ(effects->getActive()[0].targetLink, nullptr) << "a link to it is dropped";
    // The remaining follower keeps running after its link was dropped.
    effects->update();
    EXPECT_EQ(effects->getActive().size(), 1u);
}

TEST_F(EffectsTest, OrientationFollowsTheModeAndFlamesStretchToTheirTarget) {
    TestAnchor ship;
    // The ship is a quarter turn about z at the origin, and the target is 3 units along x.
    ship.transform = elMatrix34::fromRotationZ(1.5707964f);
    TestAnchor target;
    target.transform.translation() = elVec3(3, 0, 0);
    gaEffectAnchor* link = &target;

    gaEffectSpawn request;
    request.kind = kThruster;
    request.follow = &ship;
    // followMode 2 aligns rows[0] with the anchor's z axis, and mode 5 takes the ship's axes at
    // its first update. The flame in mode 7 points and stretches toward whatever link holds.
    request.followMode = 2;
    elSSP<elVisual3d> along = effects->spawn(request);
    request.followMode = 5;
    elSSP<elVisual3d> stored = effects->spawn(request);
    request.kind = kFlame;
    request.followMode = 7;
    request.targetLink = &link;
    elSSP<elVisual3d> flame = effects->spawn(request);
    effects->update();
    EXPECT_EQ(along->transform.rows[0], elVec3(0, 0, 1)) << "the anchor's z axis";
    EXPECT_EQ(stored->transform.rows[0], elVec3(0, 0, -1));
    // The flame's x scale grows with the distance to its target, 3 units here: 0.2 × 3 / 1.5 =
    // 0.4.
    EXPECT_NEAR(flame->scale.x, 0.2f * 3.0f / 1.5f, 1e-5f);
    EXPECT_TRUE(flame->visible);
    EXPECT_NEAR(flame->transform.rows[0].x, -1.0f, 1e-5f) << "the flame's direction is turned";

    // Turning the ship about x and moving the target onto the ship's point gives the flame zero
    // length.
    ship.transform = elMatrix34::fromRotationX(1.0f);
    target.transform.translation() = elVec3();
    effects->update();
    EXPECT_EQ(stored->transform.rows[0], elVec3(0, 0, -1)) << "axes were captured once";
    EXPECT_EQ(flame->scale.x, 0.0f);
    EXPECT_FALSE(flame->visible) << "a flame at its target is hidden";

    // The flame reads link through the pointer it holds, so nulling link leaves it with no target
    // at the next update.
    link = nullptr;
    effects->update();
    EXPECT_EQ(flame->transform.rows[0], elVec3()) << "no target: no direction";
    EXPECT_EQ(flame->transform.rows[1], elVec3());
}

TEST_F(EffectsTest, RotateTowardsTurnsByAtMostTheStepAndKeepsTheLength) {
    // Each case gives the start v, the direction d, the largest turn in radians, whether d was
    // reached, and v afterwards. 2 rad covers the 90° to d, so v lands on d at v's own length 2.
    // 0.5 rad falls short and turns by exactly 0.5. A zero turn toward the same direction counts
    // as reached.
    const struct {
        elVec3 v, d;
        float maxAngle;
        bool reached;
        elVec3 result;
    } cases[] = {
        {{2, 0, 0}, {0, 5, 0}, 2.0f, true, {0, 2, 0}},
        {{1, 0, 0}, {0, 1, 0}, 0.5f, false, {std::cos(0.5f), std::sin(0.5f), 0}},
        // Opposite: the turn goes through the plane of d + (0, 0, 1).
        {{1, 0, 0}, {-1, 0, 0}, 0.1f, false, {std::cos(0.1f), 0, std::sin(0.1f)}},
        {{1, 0, 0}, {1, 0, 0}, 0.0f, true, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        elVec3 v = c.v;
        EXPECT_EQ(gaLevelEffects::rotateTowards(v, c.d, c.maxAngle), c.reached);
        EXPECT_NEAR((v - c.result).length(), 0.0f, 1e-4f) << v.x << " " << v.y << " " << v.z;
    }
}

TEST_F(EffectsTest, BillboardNodesFaceTheCameraAndKeepTheirScaleAndPlace) {
    // Each pooled instance carries its node callback in nodeHook; the thruster's first instance is
    // used here.
    gaLevelEffects::gaVisualEffectNodeCallback* hook =
        static_cast<gaLevelEffects::gaVisualEffectNodeCallback*>(
            effects->getInstance(kThruster, 0)->nodeHook);
    ASSERT_NE(hook, nullptr);
    const char* names[] = {"core", "bb_flash"};
    const int32_t indices[] = {0, 1};
    const elMatrix34 locals[2];
    // Binding the two node names gives one billboard entry per node: 0 for core and 1 for
    // bb_flash.
    hook->bindNodes(names, indices, locals, 0);
    ASSERT_EQ(hook->billboard.size(), 2u);
    EXPECT_EQ(hook->billboard[0], 0);
    EXPECT_EQ(hook->billboard[1], 1);

    elMatrix34 matrices[2];
    // Node 1 has scale 2 and sits at (1, 2, 3). With an identity camera its facing rows come out
    // as the camera's negated rows times 2, and its place is kept.
    matrices[1].scaleAxes(2, 2, 2);
    matrices[1].translation() = elVec3(1, 2, 3);
    uint8_t alphas[2] = {255, 255};
    hook->updateNodes(0, matrices, alphas, 2);
    EXPECT_EQ(matrices[0].rows[0], elVec3(1, 0, 0)) << "plain nodes are left alone";
    EXPECT_EQ(matrices[1].rows[0], elVec3(-2, 0, 0)) << "-K0 of the (identity) camera";
    EXPECT_EQ(matrices[1].rows[2], elVec3(0, 0, -2));
    EXPECT_EQ(matrices[1].translation(), elVec3(1, 2, 3));
}

}  // namespace
