/*
 * Tests the custom-geometry draw context. The fixture builds a visual with the sprite pack "fx",
 * three vertices and position (0, 0, 5), and each test adds triangles before wsCustomContext turns
 * them into draw-list entries. One test calls update and prepareShadow directly and checks the
 * entry keys and the shadow queries. The other test runs full frames through the viewport and
 * checks the recorded device draws and render states.
 */
#include <gtest/gtest.h>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/wsCustomContext.h"
#include "engine/scene/wsVisual3dContext.h"
#include "tests/engine/scene/drawFixture.h"

namespace {

struct CustomTest : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        elTexturePackWriter pack;
        pack.addPicture("stripe", flatPicture(4, 4, 200, 10, 10), false);
        addSpritePack("fx", pack);
        visual = new elVisualCustom();
        visual->texturePack = elModelResource("fx");
        visual->position = elVec3(0, 0, 5);
        for (const elVec3& p : {elVec3(0, 0, 0), elVec3(1, 0, 0), elVec3(0, 1, 0)}) {
            elCustomVertex v;
            v.position = p;
            visual->vertices.push_back(v);
        }
    }
    // The draws of the last frame that used the geometry's texture.
    std::vector<pfDrawRecord> geometryDraws(const wsCustomContext& context) {
        std::vector<pfDrawRecord> out;
        for (const pfDrawRecord& draw : null.device().record().draws)
            if (context.texture && draw.texture0 == context.texture->texture.load())
                out.push_back(draw);
        return out;
    }

    elSSP<elVisualCustom> visual;
};

TEST_F(CustomTest, EntriesNeedTrianglesAndTheViewportFlag) {
    wsCustomContext context(visual.get());
    ASSERT_NE(context.texture, nullptr);
    wsDrawList list;
    // update needs both triangles and the viewport's customGeometry flag. The first call has no
    // triangles, the second lacks the flag and the third has both.
    EXPECT_FALSE(context.update(0, *viewport, list));
    visual->triangles.push_back(elCustomTriangle{{0, 1, 2}});
    viewport->flags &= ~elViewportFlag::customGeometry;
    EXPECT_FALSE(context.update(0, *viewport, list));
    viewport->flags |= elViewportFlag::customGeometry;
    ASSERT_TRUE(context.update(0, *viewport, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].shaderId(), wsCustomContextBase::kPlainShader);
    EXPECT_EQ(list[0].keyHigh(), wsDrawKey::blended);
    // Bits 8 to 15 of the low key carry the low byte of the texture's table slot.
    EXPECT_EQ(list[0].keyLow() >> 8 & 0xFF, uint32_t(context.texture->tableSlot) & 0xFF);
    EXPECT_FLOAT_EQ(list[0].depth, 225.0f);
    // Without triangles there is no shadow either.
    visual->triangles.clear();
    EXPECT_FALSE(context.prepareShadow(0, *viewport, -1, -1));

    // A shadow proxy switches to the shadowed shader; the shadow record comes from the update.
    visual->triangles.push_back(elCustomTriangle{{0, 1, 2}});
    context.shadowProxy = new wsVisual3dContext(elModelResource("nothing"), nullptr, 0, 1, 0);
    list.clear();
    ASSERT_TRUE(context.update(1, *viewport, list));
    EXPECT_EQ(list[0].shaderId(), wsCustomContextBase::kShadowedShader);
    // prepareShadow stores the two keys it is given, 4 and 7. getShadowKey and getProxyShadowKey
    // return them for the same frame index.
    ASSERT_TRUE(context.prepareShadow(1, *viewport, 4, 7));
    EXPECT_EQ(context.shadowDrawEntry.shaderId(), wsCustomContextBase::kShadowedShader);
    EXPECT_EQ(context.getShadowKey(1), 4);
    EXPECT_EQ(context.getProxyShadowKey(1), 7);
    EXPECT_FLOAT_EQ(context.getCasterRadius(1), 10.0f);
    EXPECT_EQ(*context.getCasterPosition(1), visual->position);
    EXPECT_EQ(*context.getLightDirection(1, 0), viewport->getLight(0).direction);
}

TEST_F(CustomTest, OneDrawAndAdditiveBlendingIsUndone) {
    visual->triangles.push_back(elCustomTriangle{{0, 1, 2}});
    visual->triangles.push_back(elCustomTriangle{{2, 1, 7}});  // 7: no such vertex
    visual->additive = 1;
    viewport->addVisual(visual.get());
    // The first frame creates the context. The record is cleared before the second frame, so only
    // the second frame's draws are counted.
    frame();
    null.device().record().clear();
    frame();
    auto* context = static_cast<wsCustomContext*>(visual->context.get());
    ASSERT_NE(context, nullptr);
    const std::vector<pfDrawRecord> draws = geometryDraws(*context);
    // Both triangles, including the one that names vertex 7, go into a single draw of two
    // primitives.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    const wsRenderStateCache& cache = null.renderer.stateCache;
    // After the additive draw, the cached blend states are back to source alpha and inverse source
    // alpha.
    EXPECT_EQ(cache.renderStates[uint32_t(pfRenderState::srcBlend)], pfBlend::srcAlpha);
    EXPECT_EQ(cache.renderStates[uint32_t(pfRenderState::destBlend)], pfBlend::invSrcAlpha);
    viewport->removeVisual(visual.get());
}

}  // namespace
