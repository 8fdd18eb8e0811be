/*
 * Tests of how 3D visuals become sorted draw entries, with class, texture and ordinal bits in each
 * key. They also cover how alpha from the visual or from a node hook, render buckets, texture
 * kinds, viewport switches and layer masks change those entries. Further tests check animation
 * posing and clocks, sphere culling, the state the colour pass binds, and groups whose PVS file
 * picks parts by camera position. Models3d mounts a "test" pack, the ship model and its animation,
 * and adds visuals to the fixture viewport. The tests read a visual's wsVisual3dContext after a
 * frame has run. entriesOf picks entries by the mesh index in data[1], keeping the renderer's key
 * order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsAnimationSampling.h"
#include "engine/scene/wsVisual3dContext.h"
#include "engine/shaders/wsShaderManager.h"
#include "tests/engine/scene/drawFixture.h"
#include "tools/elPvsWriter.h"

namespace {

constexpr uint64_t kOpaque = wsVisual3dContext::kOpaqueBit;
constexpr uint64_t kAlphaTested = wsVisual3dContext::kAlphaTestedBit;
constexpr uint64_t kTransparent = wsVisual3dContext::kTransparentBit;
// Masking a key with all five class bits isolates its class, so one comparison checks both the
// class set and the others cleared.
constexpr uint64_t kClassBits = kOpaque | kAlphaTested | kTransparent |
                                wsVisual3dContext::kClassFourBit |
                                wsVisual3dContext::kClassFourSecondBit;

// A node hook that sets the alpha of one mesh, and records what it was given.
struct FadeHook : elVisual3d::nodeCallback {
    int32_t mesh = -1;
    uint8_t alpha = 255;
    std::vector<std::string> names;
    uint32_t updates = 0;
    // Writes the alpha only when mesh is within the count, so the default of -1 leaves every mesh
    // alone.
    void updateNodes(int32_t, elMatrix34*, uint8_t* alphas, uint32_t count) override {
        ++updates;
        if (mesh >= 0 && uint32_t(mesh) < count) alphas[mesh] = alpha;
    }
    void bindNodes(const char* const* nodeNames, const int32_t*, const elMatrix34*,
                   int32_t) override {
        // Copies exactly three names, matching the ship's body, turret and marker.
        for (int i = 0; i < 3; ++i) names.push_back(nodeNames[i]);
    }
};

struct Models3d : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        elTexturePackWriter pack;
        pack.addPicture("hull", flatPicture(4, 4, 200, 10, 10), false);
        pack.addPicture("glow", flatPicture(4, 4, 10, 200, 10), false);
        addPack("test", pack);
        addModel("test/ship", shipModel());
        files.add("graphics/test/ship.anim.bdae", shipAnimation());
    }
    elSSP<elVisual3d> addShip(const char* name = "test/ship") {
        elSSP<elVisual3d> visual(new elVisual3d());
        visual->model = elModelResource(name);
        viewport->addVisual(visual.get());
        return visual;
    }
    static wsVisual3dContext* contextOf(const elVisual3d& visual) {
        return static_cast<wsVisual3dContext*>(visual.context.get());
    }
    // The entries of one mesh, in the order the renderer sorted them (by key).
    static std::vector<wsDrawEntry> entriesOf(const wsViewportRenderData& record, uint32_t mesh) {
        std::vector<wsDrawEntry> found;
        for (const wsDrawEntry& e : record.drawList3d)
            if (e.data[1] == mesh) found.push_back(e);
        return found;
    }
};

}  // namespace

TEST_F(Models3d, AModelThatDoesNotExistIsNeverDrawnAndNeverTriedAgain) {
    // The first frame marks the missing model failed. Adding its file afterwards must not trigger
    // another open: the open count stays the same over three more frames.
    elSSP<elVisual3d> ghost = addShip("test/ghost");
    EXPECT_TRUE(frame().drawList3d.empty());
    ASSERT_NE(contextOf(*ghost), nullptr);
    EXPECT_TRUE(contextOf(*ghost)->instances[0].failed);
    const int tries = files.opens("graphics/test/ghost.bdae");
    files.add("graphics/test/ghost.bdae", writeModel(shipModel()));
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(frame().drawList3d.empty());
    EXPECT_EQ(files.opens("graphics/test/ghost.bdae"), tries);
}

TEST_F(Models3d, EveryPrimitiveOfAVisibleMeshGetsAnEntryKeyedByItsClass) {
    elSSP<elVisual3d> ship = addShip();
    const wsViewportRenderData& record = frame();
    // Body has two primitives, the turret one, the marker none.
    ASSERT_EQ(record.drawList3d.size(), 3u);
    EXPECT_EQ(record.statistics[wsViewportRenderData::kVisuals3d], 1u);
    const wsModel& model = *contextOf(*ship)->instances[0].modelHandle.get();
    for (const wsDrawEntry& e : record.drawList3d) {
        EXPECT_EQ(e.key & kClassBits, kOpaque);
        EXPECT_EQ(e.context, contextOf(*ship));
        // data[3] is the primitive's index in the model. Its material's first texture supplies the
        // slot byte in bits 8 to 15.
        const uint32_t material = model.primitives[e.data[3]].material();
        const uint64_t slot = uint64_t(model.materialTexture(material, 0)->tableSlot & 0xFF);
        EXPECT_EQ(e.key >> 8 & 0xFF, slot) << "the texture's slot orders entries";
        EXPECT_EQ(e.key & 0xFF, e.data[2]) << "the ordinal within the mesh";
    }
    // The body's second primitive has ordinal 1.
    EXPECT_EQ(entriesOf(record, 0)[1].data[2], 1u);
}

TEST_F(Models3d, AVisualsAlphaFadesEveryMeshAndOpaqueComesBackForBothPackets) {
    elSSP<elVisual3d> ship = addShip();
    ship->alpha = 200;
    // Transparent entries are expected to carry 3 * 16 plus the low 4 bits of the ordinal at bit
    // 24. For ordinal 1 that is 49. Their low sort byte is cleared. Entries with the faded bit are
    // skipped.
    ship->drawOrder = 0x1203;  // only the low byte orders
    const wsViewportRenderData& faded = frame();
    ASSERT_FALSE(faded.drawList3d.empty());
    for (const wsDrawEntry& e : faded.drawList3d) {
        if (e.key & wsVisual3dContext::kFadedBit) continue;
        EXPECT_EQ(e.key & kClassBits, kTransparent);
        EXPECT_EQ(e.key >> 24 & 0xFFFFF, 3u * 16 + (e.data[2] & 15));
        EXPECT_EQ(e.key & wsVisual3dContext::kSortByteMask, 0u);
    }
    wsVisual3dContext& context = *contextOf(*ship);
    // meshAlpha has one array per packet. Two frames at 255 are needed before both arrays return
    // to 255.
    for (uint8_t a : context.instances[0].meshAlpha[0]) EXPECT_EQ(a, 200);
    frame();
    ship->alpha = 255;
    frame();
    frame();
    for (uint32_t fb = 0; fb < 2; ++fb) {
        for (uint8_t a : context.instances[0].meshAlpha[fb]) EXPECT_EQ(a, 255) << fb;
    }
    for (const wsDrawEntry& e : frame().drawList3d) EXPECT_EQ(e.key & kClassBits, kOpaque);
}

TEST_F(Models3d, AMeshFadedByTheHookAddsADepthOnlyEntryAndAnInvisibleOneNone) {
    elSSP<elVisual3d> ship = addShip();
    FadeHook hook;
    ship->nodeHook = &hook;
    // Only the turret is faded, to 128. It gets a faded entry with no class bits, which sorts
    // first, followed by a transparent entry.
    hook.mesh = 1;  // the turret
    hook.alpha = 128;
    const wsViewportRenderData& record = frame();
    ASSERT_EQ(hook.names.size(), 3u);
    EXPECT_EQ(hook.names[1], "turret");
    const std::vector<wsDrawEntry> turret = entriesOf(record, 1);
    ASSERT_EQ(turret.size(), 2u);
    EXPECT_EQ(turret[0].key & (kClassBits | wsVisual3dContext::kFadedBit),
              wsVisual3dContext::kFadedBit);
    EXPECT_EQ(turret[1].key & kClassBits, kTransparent);
    EXPECT_EQ(entriesOf(record, 0).size(), 2u) << "the body stays opaque";

    // At alpha 0 the body posts no entries at all. The turret, no longer touched by the hook,
    // posts one entry again.
    hook.mesh = 0;
    hook.alpha = 0;
    const wsViewportRenderData& hidden = frame();
    EXPECT_TRUE(entriesOf(hidden, 0).empty());
    EXPECT_EQ(entriesOf(hidden, 1).size(), 1u);
    // updateNodes runs once per frame, and two frames have run.
    EXPECT_GE(hook.updates, 2u);
}

TEST_F(Models3d, BlendClassesAndTextureKindsChooseTheEntries) {
    elSSP<elVisual3d> ship = addShip();
    frame();
    // The material's bucket and the hull texture's kinds are changed in place, and every frame
    // rebuilds the entries from them.
    wsModel& model = *contextOf(*ship)->instances[0].modelHandle.get();
    wsTextureRecord& hull = *model.materialTexture(0, 0);
    struct Case {
        int32_t bucket;
        uint8_t kindTwo, kindOne;
        std::vector<uint64_t> keys;  // class bits of the turret's entries, in key order
    };
    const uint64_t extra = wsVisual3dContext::kExtraBit;
    // Bucket 0 takes its class from the texture: kindTwo makes it transparent and kindOne makes it
    // alpha tested. Bucket 1 stays opaque whatever the kinds. Buckets 2 and 3 are fixed classes.
    // Bucket 4 makes two entries. Bucket 5 adds an extra entry ahead of a transparent one and uses
    // the class-five shader.
    const Case cases[] = {
        {0, 0, 0, {kOpaque}},
        {0, 1, 0, {kTransparent}},
        {0, 0, 1, {kAlphaTested}},
        {1, 1, 1, {kOpaque}},
        {2, 0, 0, {kAlphaTested}},
        {3, 0, 0, {kTransparent}},
        {4, 0, 0, {wsVisual3dContext::kClassFourBit, wsVisual3dContext::kClassFourSecondBit}},
        {5, 0, 0, {extra, kTransparent}},
    };
    for (const Case& c : cases) {
        model.materials[0].renderBucket = c.bucket;
        hull.kindTwo = c.kindTwo;
        hull.kindOne = c.kindOne;
        const std::vector<wsDrawEntry> turret = entriesOf(frame(), 1);
        ASSERT_EQ(turret.size(), c.keys.size()) << c.bucket;
        for (size_t i = 0; i < turret.size(); ++i)
            EXPECT_EQ(turret[i].key & (kClassBits | extra), c.keys[i]) << c.bucket << " " << i;
        if (c.bucket == 5) {
            EXPECT_EQ(turret[0].shaderId(), wsShaderManager::kBlendClassFive);
        }
    }
}

TEST_F(Models3d, TheViewportsSwitchesRefuseClassesAndTheLayerMaskRefusesTheVisual) {
    elSSP<elVisual3d> ship = addShip();
    // With the opaque switch off, an opaque ship posts nothing. At alpha 100 the ship is
    // transparent, so the transparent switch refuses it in the same way.
    viewport->flags &= ~elViewportFlag::opaque;
    EXPECT_TRUE(frame().drawList3d.empty());
    viewport->flags |= elViewportFlag::opaque;
    ship->alpha = 100;
    viewport->flags &= ~elViewportFlag::transparent;
    EXPECT_TRUE(frame().drawList3d.empty());
    viewport->flags |= elViewportFlag::transparent;
    // The test expects ~1u to refuse the visual. It then posts no entries and no contexts, yet
    // still counts as a 3D visual.
    ship->layerMask = ~1u;
    const wsViewportRenderData& record = frame();
    EXPECT_TRUE(record.drawList3d.empty());
    EXPECT_TRUE(record.contexts.empty());
    EXPECT_EQ(record.statistics[wsViewportRenderData::kVisuals3d], 1u) << "counted all the same";
}

TEST_F(Models3d, MeshesArePosedAlongTheirParentChainFromOneSampleEach) {
    elSSP<elVisual3d> ship = addShip();
    ship->flags = elVisual3d::kCull;  // every animation on the common time
    // Animations run at 30 frames a second here, so frame 7.5 is 0.25 s for mesh, texture and
    // material times alike.
    ship->setAnimationFrame(7.5f);    // a quarter second: the turret a quarter turn on
    ship->transform.translation() = elVec3(1, 2, 3);
    frame();
    wsVisual3dContext::Instance& instance = contextOf(*ship)->instances[0];
    const wsModel& model = *instance.modelHandle.get();
    EXPECT_FLOAT_EQ(instance.meshAnimTime, 0.25f);
    EXPECT_FLOAT_EQ(instance.textureAnimTime[0], 0.25f);
    EXPECT_FLOAT_EQ(instance.materialAnimTime[0], 0.25f);
    EXPECT_TRUE(instance.sampledValid.test(1)) << "the turret was sampled";
    EXPECT_FALSE(instance.sampledValid.test(0)) << "the body has no channel";

    // The expected pose is built by hand. The turret's local transform is replaced by its
    // animation sample at 0.25, then followed by its parent body's local transform and then the
    // visual's transform. The test compares all four rows of three.
    elMatrix34 turret = model.meshes[1].localTransform();
    sampleAnimation(model.meshes[1].animationNode, *model.animation.get(), 0.25f, true, nullptr,
                    turret);
    elMatrix34::concatenate(turret, model.meshes[0].localTransform());
    elMatrix34::concatenate(turret, ship->transform);
    const elMatrix34& posed = instance.meshMatrices[0][1];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(posed.rows[r][c], turret.rows[r][c], 1e-5f);
    }
}

TEST_F(Models3d, TheClockRunsClockedChannelsFromZeroAndOwnTimesStayPut) {
    elSSP<elVisual3d> ship = addShip();
    ship->animationTime[elVisual3d::kTextureTime] = 60.0f;
    ship->flags = elVisual3d::kDefaultFlags & ~elVisual3d::kTextureClock;
    frame();
    wsVisual3dContext& context = *contextOf(*ship);
    wsVisual3dContext::Instance& instance = context.instances[0];
    EXPECT_EQ(instance.meshAnimTime, 0.0f) << "a new context starts its clock at 0";
    // 60 divided by 30 frames a second gives 2 s.
    EXPECT_FLOAT_EQ(instance.textureAnimTime[0], 2.0f) << "its own time, in seconds";
    const float clock = context.clock;
    EXPECT_GT(clock, 0.0f);
    frame();
    // After the second frame, the mesh and material times equal the clock read after the first
    // frame divided by 30. Sampling therefore uses the clock before that frame advances it.
    EXPECT_FLOAT_EQ(instance.meshAnimTime, clock / 30.0f);
    EXPECT_FLOAT_EQ(instance.materialAnimTime[1], clock / 30.0f);
    device.animationPaused = 1;
    // Two frames let the pause take hold. The third must leave the clock unchanged.
    frame();
    frame();
    const float paused = context.clock;
    frame();
    EXPECT_EQ(context.clock, paused);
}

TEST(wsVisual3dContext, SpheresAreCulledOutsideTheViewAndBelowTheirSmallestSize) {
    elSSP<elCamera> camera(new elCamera());
    camera->aspect = 1.0f;
    camera->updateFrustumPlanes();  // at the origin looking along +z
    struct Case {
        const char* what;
        elVec3 centre;
        float radius;
        float minScreenSize;
        bool culled;
    };
    // Radius 1 at z -0.5 reaches z 0.5 in front of the eye, so it is kept. At x 30 and z 10,
    // radius 1 misses the view but radius 25 reaches into it.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, 1, 1, false},
        {"behind", {0, 0, -10}, 1, 1, true},
        {"behind but touching the eye", {0, 0, -0.5f}, 1, 1, false},
        {"off to the side", {30, 0, 10}, 1, 1, true},
        {"off to the side but large", {30, 0, 10}, 25, 1, false},
        // 768 / 2 / tan 30 x 1 / 1000 = 0.665 pixels
        {"too small far away", {0, 0, 1000}, 1, 1, true},
        {"far away with no smallest size", {0, 0, 1000}, 1, 0.5f, false},
    };
    for (const Case& c : cases) {
        camera->minScreenSize = c.minScreenSize;
        EXPECT_EQ(wsVisual3dContext::isSphereCulled(c.centre, c.radius, *camera, 768), c.culled)
            << c.what;
    }
    // With an orthographic camera, the test expects even a sphere behind the camera to stay
    // unculled.
    camera->orthographic = 1;
    EXPECT_FALSE(wsVisual3dContext::isSphereCulled(elVec3(0, 0, -100), 1, *camera, 768));
}

TEST_F(Models3d, AVisualBehindTheCameraIsCulledUnlessItsCullFlagIsClear) {
    elSSP<elVisual3d> ship = addShip();
    // At z -100 the ship is behind the camera. Clearing kCull brings back its three entries.
    ship->transform.translation() = elVec3(0, 0, -100);
    EXPECT_TRUE(frame().drawList3d.empty());
    EXPECT_TRUE(contextOf(*ship)->isCulled(0, *viewport));
    ship->flags &= ~elVisual3d::kCull;
    EXPECT_FALSE(contextOf(*ship)->isCulled(0, *viewport));
    EXPECT_EQ(frame().drawList3d.size(), 3u);
}

TEST_F(Models3d, TheColourPassBindsTheMaterialsAddressingAndCulling) {
    elModelDesc desc = shipModel();
    desc.materials[0].addressBits = 0x2;  // stage 0: U clamped, V wrapped
    // A cull value of 1 is expected to bind counter-clockwise culling.
    desc.materials[0].cull = 1;
    // Keeping only the body's hull part leaves a single two-triangle indexed draw to look for.
    desc.meshes[0].parts.resize(1);  // the body's hull quad only
    desc.meshes.resize(1);
    addModel("test/plate", desc);
    addShip("test/plate");
    // Drawn straight into the back buffer: no final copy changes the states afterwards.
    null.renderer.offscreenRendering = false;
    frame();
    const pfDeviceState& state = null.device().state();
    EXPECT_EQ(state.samplerState(0, pfSamplerState::addressU), pfAddress::clamp);
    EXPECT_EQ(state.samplerState(0, pfSamplerState::addressV), pfAddress::wrap);
    EXPECT_EQ(state.renderState(pfRenderState::cullMode), pfCull::ccw);
    size_t drawn = 0;
    for (const pfDrawRecord& draw : null.device().record().draws) {
        if (draw.indexed && draw.primitiveCount == 2) ++drawn;
    }
    EXPECT_EQ(drawn, 1u) << "the quad, drawn from the model's own buffers";
}

TEST_F(Models3d, AModelGroupDrawsOnlyThePartsItsSetShowsFromTheCamera) {
    // Part 0 is seen from the cell around x 0..10, part 1 from the cell around x 100..110.
    elPvsDesc set;
    set.name = "town";
    set.parts = {"ship", "plate"};
    set.cells = {elPvsBoxCell({0, 0, 0}, {10, 10, 10}, {0, 0}),
                 elPvsBoxCell({100, 0, 0}, {110, 10, 10}, {1, 0})};
    std::string error;
    files.add("graphics/test/town.p", elWritePvs(set, error));
    elSSP<elVisual3d> town = addShip("test/town");
    // From the first camera position the test expects nothing drawn. The group still loads its
    // ship part and marks the part without a model as failed.
    town->transform.translation() = elVec3(105, 5, 20);
    viewport->camera->transform.translation() = elVec3(5, 5, 5);
    EXPECT_TRUE(frame().drawList3d.empty());
    wsVisual3dContext& context = *contextOf(*town);
    ASSERT_TRUE(context.isGroup);
    EXPECT_FALSE(context.isCulled(0, *viewport)) << "a group is culled part by part";
    EXPECT_TRUE(context.instances[0].loaded);
    EXPECT_TRUE(context.instances[1].failed) << "the set names a part with no model";

    viewport->camera->transform.translation() = elVec3(105, 5, 5);
    const wsViewportRenderData& record = frame();
    EXPECT_EQ(record.drawList3d.size(), 3u) << "the ship part";
    // The ship's three entries all carry part 0 in data[0].
    for (const wsDrawEntry& e : record.drawList3d) EXPECT_EQ(e.data[0], 0u);
}
