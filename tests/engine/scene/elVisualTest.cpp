/*
 * Checks the starting values and the copy and reference rules of the scene's visual records: 3d
 * and 2d visuals, attached contexts, shader blocks, bit arrays, skeletal blend layers and shadow
 * contexts. It also checks the block pools these records come from. Objects are held through
 * elSSP, and the tests read refCount to see who holds a reference. NoContext and ShadowContext are
 * stubs that fill in the abstract hooks only so the base classes can be built and attached.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elBitArray.h"
#include "engine/scene/elSkeletal.h"
#include "engine/scene/elVisual2d.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/elVisualShader.h"
#include "engine/scene/wsCustomContext.h"
#include "engine/scene/wsDecalContext.h"
#include "engine/scene/wsLightContext.h"
#include "engine/scene/wsParticleContext.h"
#include "engine/scene/wsPostFxFlareContext.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsVisual2dContext.h"
#include "engine/scene/wsVisual3dContext.h"
#include "engine/scene/wsVisualShadowContext.h"

namespace {

// A context that draws nothing, to attach.
struct NoContext : wsVisualContext {
    bool update(uint32_t, elViewport&, wsDrawList&) override { return false; }
    void draw(uint32_t, wsViewportRenderData&, const wsDrawEntry&) override {}
};

// A shadow stub that reports a model and no proxy; the test reads only the base class's starting
// record.
struct ShadowContext : wsVisualShadowContext {
    bool update(uint32_t, elViewport&, wsDrawList&) override { return false; }
    void draw(uint32_t, wsViewportRenderData&, const wsDrawEntry&) override {}
    bool hasModel() override { return true; }
    bool isShadowProxy() override { return false; }
};

}  // namespace

TEST(elVisual3d, StartsCulledOpaqueOnTheClockAndDrawnEverywhere) {
    elSSP<elVisual3d> visual(new elVisual3d());
    EXPECT_EQ(visual->type, kVisualModel);
    EXPECT_EQ(visual->drawOrder, 18);
    EXPECT_FALSE(visual->model.isValid());
    EXPECT_EQ(visual->scale, elVec3(1, 1, 1));
    // Each animationTime slot starts at 0, and setAnimationFrame below writes the same value into
    // every slot.
    for (float t : visual->animationTime) EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(visual->boundsScale, 1.0f);
    EXPECT_EQ(visual->layerMask, 0xFFFFFFFFu);
    EXPECT_EQ(visual->alpha, 255);
    EXPECT_EQ(visual->flags, 0x79);
    EXPECT_EQ(visual->visible, 1);
    EXPECT_EQ(visual->transform.rows[3], elVec3());

    visual->setAnimationFrame(12.5f);
    for (float t : visual->animationTime) EXPECT_EQ(t, 12.5f);
    // A negative frame is clamped, so -3 leaves every slot at 0.
    visual->setAnimationFrame(-3.0f);
    for (float t : visual->animationTime) EXPECT_EQ(t, 0.0f);
}

TEST(elVisual, AttachingAContextSetsTheChangedBitAndHoldsOneReference) {
    elSSP<elVisual3d> visual(new elVisual3d());
    elSSP<NoContext> first(new NoContext());
    // Attaching takes a reference, so the count goes from the test's 1 to 2, and it sets changed.
    visual->setContext(first.get());
    EXPECT_EQ(visual->changed, 1);
    EXPECT_EQ(first->refCount, 2);
    visual->changed = 0;
    visual->setContext(first.get());
    EXPECT_EQ(visual->changed, 0) << "the same context changes nothing";
    // Detaching sets changed again and drops the visual's reference, so the count is back to 1.
    visual->setContext(nullptr);
    EXPECT_EQ(visual->changed, 1);
    EXPECT_EQ(first->refCount, 1);
}

TEST(elVisual3d, PoolsServeTheirCapacityThenTheHeap) {
    // Block pools of the visual records: full pools hand out heap blocks, and those go back to
    // the heap.
    elBlockPool& pool = elVisual3d::pool();
    const uint32_t heapBefore = pool.heapBlocks();
    std::vector<elSSP<elVisual3d>> visuals;
    // The loop runs from the blocks in use up to the capacity inclusive, which is one more than is
    // free. With capacity 4 and 1 in use it makes 4 visuals: 3 fill the pool and 1 takes a heap
    // block.
    for (uint32_t i = pool.blocksInUse(); i <= pool.capacity(); ++i)
        visuals.emplace_back(new elVisual3d());
    EXPECT_EQ(pool.blocksInUse(), pool.capacity());
    EXPECT_EQ(pool.heapBlocks(), heapBefore + 1) << "the one past the capacity";
    EXPECT_FALSE(pool.holds(visuals.back().get()));
    // Dropping the visuals returns the heap block, so the heap count falls back to its starting
    // value.
    visuals.clear();
    EXPECT_EQ(pool.heapBlocks(), heapBefore);

    elBlockPool& sprites = elVisual2d::pool();
    std::vector<elSSP<elVisual2d>> quads;
    for (uint32_t i = sprites.blocksInUse(); i <= sprites.capacity(); ++i)
        quads.emplace_back(new elVisual2d());
    EXPECT_FALSE(sprites.holds(quads.back().get()));
    // The first quad still came from the pool; only the last one went to the heap.
    EXPECT_TRUE(sprites.holds(quads.front().get()));
}

TEST(elVisualShader, StartsWithItsFixedValuesAndCopiesEverything) {
    elSSP<elVisualShader> block(new elVisualShader());
    EXPECT_EQ(block->litFlag, 1.0f);
    EXPECT_EQ(block->occlusionResult, 0);
    EXPECT_EQ(block->baseColour, 0xB8B8B8FFu);
    EXPECT_EQ(block->overrideLightDirections[2].z, 0.0f);
    EXPECT_EQ(block->overrideLightDiffuse[0].x, 1.0f);
    EXPECT_EQ(block->factors7[7], 1.0f);
    EXPECT_EQ(block->projectionTransform[3], 1.0f);
    EXPECT_EQ(block->lightSlotDiffuse[3].w, 1.0f);

    block->paintTextureNames[2] = "paint";
    block->paletteMeshes.resize(2);
    block->paletteMeshes[1].push_back(7);
    block->extra = new elVisualShader();
    elSSP<elVisualShader> copy(new elVisualShader());
    *copy = *block;
    EXPECT_EQ(copy->paintTextureNames[2], "paint");
    ASSERT_EQ(copy->paletteMeshes.size(), 2u);
    EXPECT_EQ(copy->paletteMeshes[1][0], 7u);
    EXPECT_EQ(copy->extra.get(), block->extra.get()) << "extra is shared by reference";
    EXPECT_EQ(copy->refCount, 1) << "the count is the copy's own";
    *copy = *copy;
    EXPECT_EQ(copy->paintTextureNames[2], "paint") << "assigning a block to itself keeps it";
}

TEST(elBitArray, CopiesTakeTheirOwnWordsAndSelfAssignmentKeepsThem) {
    elBitArray bits(70);
    bits.set(0);
    bits.set(69);
    // The copy gets its own words, so clearing bit 0 in it leaves the source's bit 0 set; 70 bits
    // take three words.
    elBitArray copy(bits);
    copy.clear(0);
    EXPECT_TRUE(bits.test(0));
    EXPECT_TRUE(copy.test(69));
    EXPECT_EQ(copy.wordCount(), 3u);
    elBitArray& alias = copy;
    // Assigning an array to itself keeps its words, so bit 69 stays set and bit 0 stays clear.
    copy = alias;
    EXPECT_TRUE(copy.test(69));
    EXPECT_FALSE(copy.test(0));
    EXPECT_FALSE(copy.test(70)) << "past the count reads as clear";
}

TEST(elSkeletalBlendLayer, StartsDisabledAndNeverExcludesMeshesPastItsMask) {
    elSSP<elSkeletal> skeletal(new elSkeletal());
    // addBlendLayer appends the layer to layers and also returns it, so both the list and the test
    // hold a reference.
    elSSP<elSkeletalBlendLayer> layer = skeletal->addBlendLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(skeletal->layers.size(), 1u);
    EXPECT_EQ(layer->refCount, 2);
    EXPECT_EQ(layer->enabled, 0);
    EXPECT_EQ(layer->weight, 0.0f);
    EXPECT_EQ(layer->playing, 0);
    // Each word masks 32 meshes: bit 3 of word 0 is mesh 3, and word 3 with every bit set covers
    // meshes 96 to 127.
    layer->excludedMeshes[0] = 1u << 3;
    layer->excludedMeshes[3] = 0xFFFFFFFF;
    EXPECT_TRUE(layer->excludes(3));
    EXPECT_FALSE(layer->excludes(4));
    EXPECT_TRUE(layer->excludes(127));
    EXPECT_FALSE(layer->excludes(128)) << "meshes 128 and above read as clear";
    EXPECT_FALSE(layer->excludes(0xFFFFFFFF));
}

TEST(wsVisualShadowContext, StartsWithoutAMapAndWithTheDefaultRecord) {
    elSSP<ShadowContext> context(new ShadowContext());
    EXPECT_EQ(context->getShadowMapIndex(), -1);
    EXPECT_EQ(context->getShadowStamp(), 2147483647);
    EXPECT_EQ(context->queuedFrame, 2147483647);
    EXPECT_EQ(context->getShadowExtent(), 1.0f);
    // The record reads the same for both fb indices, 0 and 1. Layer colour 3 is the same object as
    // the ground colour, compared by pointer.
    for (uint32_t fb = 0; fb < 2; ++fb) {
        EXPECT_EQ(context->getLayerCount(fb), 1);
        EXPECT_EQ(context->getShadowKey(fb), -1);
        EXPECT_EQ(context->getProxyShadowKey(fb), -1);
        EXPECT_EQ(context->getReceiverMask(fb), -1);
        EXPECT_EQ(context->getShadowOpacity(fb), 0.0f);
        EXPECT_EQ(context->getLayerColour(fb, 2)->x, 1.0f);
        EXPECT_EQ(context->getGroundColour(fb), context->getLayerColour(fb, 3));
    }
    // A fresh context, which has no shadow map, makes prepareShadow report false.
    EXPECT_FALSE(context->prepareShadow(0, *reinterpret_cast<elViewport*>(context.get()), -1, -1));
}

TEST(GameSideStart, WarmsThePoolsOfTheVisualsAndTheirContexts) {
    wsGraphicsDevice device;
    // initGameSide gives every listed pool its chunk up front, with no block handed out yet.
    device.initGameSide();
    const elBlockPool* pools[] = {
        &elVisual2d::pool(),           &elVisual2d::child::pool(), &elVisual3d::pool(),
        &elVisualShader::pool(),       &elSkeletal::pool(),        &elSkeletalBlendLayer::pool(),
        &wsParticleContext::pool(),    &wsCustomContext::pool(),   &wsDecalContext::pool(),
        &wsLightContext::pool(),       &wsVisual2dContext::pool(), &wsVisual3dContext::pool(),
        &wsPostFxFlareContext::pool(), &wsFlareQueryRecord::pool()};
    for (const elBlockPool* pool : pools) {
        EXPECT_NE(pool->chunk(), nullptr) << pool->capacity();
        EXPECT_EQ(pool->blocksInUse(), 0u);
    }
    EXPECT_EQ(wsVisual3dContext::pool().capacity(), 21504u);
    EXPECT_EQ(wsVisual2dContext::pool().capacity(), 678u);
}
