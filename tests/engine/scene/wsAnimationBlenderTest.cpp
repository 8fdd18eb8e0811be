/*
 * Checks how the animation blender turns a visual's skeletal blend layers into local and world
 * transforms for each mesh, and into skin palettes. The Blender fixture writes the ship model and
 * two animations into memory files: one holds the turret at 0 degrees, the other at 90. It loads
 * the model at once and gives a visual a skeletal with no layers. Each test adds enabled layers,
 * calls blend, and then reads locals, worlds and tracks. turretIn gives the pose that a single
 * animation alone would produce, as the reference for blended results.
 */
#include <gtest/gtest.h>

#include "engine/scene/elVisual3d.h"
#include "engine/scene/wsAnimationBlender.h"
#include "engine/scene/wsAnimationSampling.h"
#include "platform/graphics/pfMatrix.h"
#include "tests/engine/scene/modelFixtures.h"
#include "tests/engine/scene/sceneFixture.h"

namespace {

// An animation holding the turret at a fixed angle about z (degrees), from two equal keys.
std::string holdTurret(float degrees) {
    elAnimationDesc desc;
    elAnimationNodeDesc turret;
    turret.name = "turret";
    desc.nodes = {turret};
    elAnimationKeys hold;
    hold.component = 10;
    hold.times = {0, 1};
    // Two equal keys make the sampled angle the same at any time, so blending at time 0 gives
    // exactly that angle.
    hold.values = {degrees, degrees};
    desc.channels = {{"turret", {hold}}};
    std::string error;
    return elWriteAnimation(desc, error);
}

void expectMatrix(const elMatrix34& actual, const elMatrix34& expected) {
    // Rows 0 to 2 are the axes and row 3 is the translation, each with 3 floats.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual.rows[r][c], expected.rows[r][c], 1e-5f);
    }
}

struct Blender : SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        files.add("graphics/test/ship.bdae", writeModel(shipModel()));
        files.add("graphics/test/still.anim.bdae", holdTurret(0));
        files.add("graphics/test/turned.anim.bdae", holdTurret(90));
        model = wsModelHandle(elModelResource("test/ship"), false);
        // The model loads at once from the memory files, so it is ready without a render pass when
        // the blender is built on it.
        ASSERT_TRUE(model.isLoaded());
        blender = new wsAnimationBlender(model.get());
        visual = new elVisual3d();
        visual->skeletal = new elSkeletal();
    }
    elSSP<elSkeletalBlendLayer> addLayer(const char* animation, float weight) {
        elSSP<elSkeletalBlendLayer> layer = visual->skeletal->addBlendLayer();
        layer->animation = elAnimationResource(animation);
        layer->weight = weight;
        // Layers start disabled, so each layer added here is switched on.
        layer->enabled = 1;
        return layer;
    }
    // The turret's pose in one of the animations.
    elMatrix34 turretIn(const char* animation) {
        wsAnimationHandle handle(elAnimationResource(animation), false);
        // Sampling starts from the turret's rest transform, so any part the channel leaves alone
        // keeps its rest value.
        elMatrix34 pose = model->meshes[1].localTransform();
        sampleAnimation(handle->findChannel("turret"), *handle.get(), 0.0f, false, nullptr, pose);
        return pose;
    }

    wsModelHandle model;
    elSSP<wsAnimationBlender> blender;
    elSSP<elVisual3d> visual;
};

}  // namespace

TEST_F(Blender, WithoutAnimationEveryMeshKeepsItsTransformUnderItsParent) {
    // Without the skeletal, the blender has no layers at all.
    visual->skeletal.release();
    blender->blend(visual.get(), nullptr, 0.0f);
    expectMatrix(blender->locals()[1], model->meshes[1].localTransform());
    elMatrix34 turret = model->meshes[1].localTransform();
    // A child's world is its local followed by its parent's world. The body, mesh 0, has no
    // parent, so its world is its local.
    elMatrix34::concatenate(turret, model->meshes[0].localTransform());
    expectMatrix(blender->worlds()[1], turret);
    expectMatrix(blender->worlds()[0], model->meshes[0].localTransform());
}

TEST_F(Blender, LayersAreWeightedPerMeshAndTheSumMadeOrthonormal) {
    addLayer("test/still", 1.0f);
    addLayer("test/turned", 3.0f);
    blender->blend(visual.get(), nullptr, 0.0f);
    ASSERT_EQ(blender->tracks().size(), 2u);
    // Weights are normalised per mesh over the layers that drive it: 1 and 3 give 1 / 4 = 0.25 and
    // 3 / 4 = 0.75.
    EXPECT_FLOAT_EQ(blender->tracks()[0].weights[1], 0.25f);
    EXPECT_FLOAT_EQ(blender->tracks()[1].weights[1], 0.75f);

    const elMatrix34 still = turretIn("test/still");
    const elMatrix34 turned = turretIn("test/turned");
    elMatrix34 expected;
    for (int r = 0; r < 4; ++r) expected.rows[r] = still.rows[r] * 0.25f + turned.rows[r] * 0.75f;
    expected.orthonormalise();
    expectMatrix(blender->locals()[1], expected);
    // A weighted sum of two different unit axes is shorter than 1, so a unit-length row 0 shows
    // the sum was orthonormalised.
    EXPECT_NEAR(blender->locals()[1].rows[0].length(), 1.0f, 1e-5f);
    // A mesh no layer drives keeps its own transform.
    expectMatrix(blender->locals()[0], model->meshes[0].localTransform());
}

TEST_F(Blender, ALoneLayerDrivesItsMeshesFullyWhateverItsWeight) {
    addLayer("test/turned", 0.5f);
    blender->blend(visual.get(), nullptr, 0.0f);
    expectMatrix(blender->locals()[1], turretIn("test/turned"));
    // A lone weight of 0.5 normalises to 0.5 / 0.5 = 1.
    EXPECT_FLOAT_EQ(blender->tracks()[0].weights[1], 1.0f);
}

TEST_F(Blender, ExcludedAndDisabledLayersLeaveTheMeshToTheOthers) {
    elSSP<elSkeletalBlendLayer> turned = addLayer("test/turned", 1.0f);
    // Bit 1 of word 0 excludes mesh 1, the turret, from the still layer, which leaves turned as
    // its only driver.
    addLayer("test/still", 1.0f)->excludedMeshes[0] = 1u << 1;
    blender->blend(visual.get(), nullptr, 0.0f);
    expectMatrix(blender->locals()[1], turretIn("test/turned"));
    turned->enabled = 0;
    blender->blend(visual.get(), nullptr, 0.0f);
    // No layer left on the turret: its rest transform.
    expectMatrix(blender->locals()[1], model->meshes[1].localTransform());
}

TEST_F(Blender, ARemovedLayerDropsItsTrackAndComesBackFromTheCache) {
    addLayer("test/still", 1.0f);
    elSSP<elSkeletalBlendLayer> turned = addLayer("test/turned", 1.0f);
    blender->blend(visual.get(), nullptr, 0.0f);
    // blend fills in the layer's frameCount from its loaded animation.
    EXPECT_EQ(turned->frameCount, 30) << "set up with the animation's length in frames";
    visual->skeletal->layers.pop_back();
    // This blend finds one layer, so the turned track is dropped and the turret follows still
    // alone.
    blender->blend(visual.get(), nullptr, 0.0f);
    EXPECT_EQ(blender->tracks().size(), 1u);
    expectMatrix(blender->locals()[1], turretIn("test/still"));
    visual->skeletal->layers.push_back(turned);
    turned->weight = 1000.0f;
    // Back in the list with weight 1000, turned gets 1000 / 1001 of the turret. Its animation is
    // ready again at once because the cache still holds it.
    blender->blend(visual.get(), nullptr, 0.0f);
    ASSERT_EQ(blender->tracks().size(), 2u);
    EXPECT_TRUE(blender->tracks()[1].animation.isLoaded());
    EXPECT_GT(blender->tracks()[1].weights[1], 0.99f);
}

TEST_F(Blender, PalettesAreInverseBindTimesModelSpaceTransposed) {
    elModelDesc desc = shipModel();
    desc.format = 0x2003000;  // skin weights need half precision
    desc.halfPrecision = true;
    // The bones are meshes 0 and 1, and bone 1's inverse bind moves -2 along y.
    elModelSkinDesc skin = skinOf({0, 1});
    skin.inverseBinds[1].translation() = elVec3(0, -2, 0);
    desc.skins = {skin};
    // The marker mesh has no parts, so it is left out of the skin group with -1.
    for (elModelMeshDesc& mesh : desc.meshes) mesh.skinGroup = mesh.parts.empty() ? -1 : 0;
    files.add("graphics/test/skinned.bdae", writeModel(desc));
    wsModelHandle skinned(elModelResource("test/skinned"), false);
    ASSERT_TRUE(skinned.isLoaded());
    elSSP<wsAnimationBlender> skinBlender(new wsAnimationBlender(skinned.get()));
    // blend takes a null visual here; the palette depends only on the worlds it computes.
    skinBlender->blend(nullptr, nullptr, 0.0f);
    ASSERT_EQ(skinBlender->skinBones().size(), 1u);
    pfMatrix palette[2];
    // Group 0 writes one matrix per bone, two here, into the caller's array.
    skinBlender->writePalette(0, palette);
    elMatrix34 bone = skin.inverseBinds[1];
    elMatrix34::concatenate(bone, skinBlender->worlds()[1]);
    for (int c = 0; c < 3; ++c) {
        // Each bone is its inverse bind followed by its world, written transposed: palette m[c][r]
        // is rows[r][c]. So the translation row becomes column 3, and the bottom row reads 0, 0,
        // 0, 1.
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(palette[1].m[c][r], bone.rows[r][c], 1e-5f);
        EXPECT_NEAR(palette[1].m[c][3], bone.rows[3][c], 1e-5f) << "translation in column 4";
        EXPECT_EQ(palette[1].m[3][c], 0.0f);
    }
    EXPECT_EQ(palette[1].m[3][3], 1.0f);
    pfMatrix untouched[1];
    untouched[0].m[0][0] = 42.0f;
    // With one skin group, indices 1 and -1 are both out of range.
    skinBlender->writePalette(1, untouched);
    skinBlender->writePalette(-1, untouched);
    EXPECT_EQ(untouched[0].m[0][0], 42.0f) << "groups out of range write nothing";
}
