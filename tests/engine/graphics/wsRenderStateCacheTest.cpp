// The render-state cache sends a state only when it changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/engine/graphics/nullRenderer.h"

namespace {

// The record is cleared after setup, so the counts cover only calls the test makes.
struct StateCache : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(null.created);
        null.device().record().clear();
    }
    uint32_t calls(pfDeviceCall call) { return null.device().record().count(call); }

    NullRenderer null;
    wsRenderer& r = null.renderer;
};

// The filter values as the integers setSamplerFilter takes.
uint32_t linear = static_cast<uint32_t>(pfTextureFilter::linear);
uint32_t point = static_cast<uint32_t>(pfTextureFilter::point);

}  // namespace

// A repeated value sends nothing, while changing to 8 and back to 7 sends twice. Cull mode ccw is
// already what the cache holds, so nothing is sent.
TEST_F(StateCache, AStateIsSentOnlyWhenItChanges) {
    r.setRenderState(pfRenderState::alphaRef, 7);
    r.setRenderState(pfRenderState::alphaRef, 7);
    EXPECT_EQ(calls(pfDeviceCall::setRenderState), 1u);
    r.setRenderState(pfRenderState::alphaRef, 8);
    r.setRenderState(pfRenderState::alphaRef, 7);
    EXPECT_EQ(calls(pfDeviceCall::setRenderState), 3u);
    r.setRenderState(pfRenderState::cullMode, pfCull::ccw);
    EXPECT_EQ(calls(pfDeviceCall::setRenderState), 3u) << "already the device's default";
    EXPECT_EQ(null.device().state().renderState(pfRenderState::alphaRef), 7u);
}

TEST_F(StateCache, SamplerFiltersClampAnisotropyAndAlwaysSendANaNBias) {
    r.maxAnisotropy = 4;
    // The anisotropy 16 is clamped to maxAnisotropy 4 before it is compared with the cache.
    r.setSamplerFilter(3, linear, linear, point, 0.0f, 16);
    EXPECT_EQ(null.device().state().samplerState(3, pfSamplerState::maxAnisotropy), 4u);
    const uint32_t afterFirst = calls(pfDeviceCall::setSamplerState);
    EXPECT_EQ(afterFirst, 4u) << "three filters and the anisotropy; the bias was already 0";
    r.setSamplerFilter(3, linear, linear, point, 0.0f, 8);
    EXPECT_EQ(calls(pfDeviceCall::setSamplerState), afterFirst) << "8 is clamped to 4 again";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each call with a NaN bias sends the bias again, so the two calls add two sends.
    r.setSamplerFilter(3, linear, linear, point, nan, 4);
    r.setSamplerFilter(3, linear, linear, point, nan, 4);
    EXPECT_EQ(calls(pfDeviceCall::setSamplerState), afterFirst + 2);
    // With -1 the clamp is lifted and 16 goes through.
    r.maxAnisotropy = -1;  // no limit
    r.setSamplerFilter(3, linear, linear, point, 0.0f, 16);
    EXPECT_EQ(null.device().state().samplerState(3, pfSamplerState::maxAnisotropy), 16u);
}

TEST_F(StateCache, AddressWGoesOnlyWithAChangedV) {
    r.setSamplerAddress(2, pfAddress::clamp, pfAddress::wrap);
    EXPECT_EQ(calls(pfDeviceCall::setSamplerState), 1u);
    // W is changed directly on the device, bypassing the cache. Repeating the same call sends
    // nothing, so W keeps mirror. W is sent only with a changed V, and then takes V's value,
    // clamp.
    null.device().setSamplerState(2, pfSamplerState::addressW, pfAddress::mirror);
    r.setSamplerAddress(2, pfAddress::clamp, pfAddress::wrap);
    EXPECT_EQ(null.device().state().samplerState(2, pfSamplerState::addressW), pfAddress::mirror);
    r.setSamplerAddress(2, pfAddress::clamp, pfAddress::clamp);
    EXPECT_EQ(null.device().state().samplerState(2, pfSamplerState::addressW), pfAddress::clamp);
    EXPECT_EQ(null.device().state().samplerState(2, pfSamplerState::addressV), pfAddress::clamp);
}

TEST_F(StateCache, TexturesAreSetOnceAndUnboundOnlyWhereBound) {
    // The repeat at stage 0 is skipped, leaving two sends. Unbinding sends null only to the two
    // bound stages, 0 and 5, and a second unbind finds none.
    r.setTexture(0, r.blankTexture);
    r.setTexture(0, r.blankTexture);
    r.setTexture(5, r.blankTexture);
    EXPECT_EQ(calls(pfDeviceCall::setTexture), 2u);
    r.unbindTextures();
    EXPECT_EQ(calls(pfDeviceCall::setTexture), 4u);
    EXPECT_EQ(null.device().state().textures[5], nullptr);
    r.unbindTextures();
    EXPECT_EQ(calls(pfDeviceCall::setTexture), 4u);
}

TEST_F(StateCache, AfterAResetTheFirstGeometryAlwaysSetsItsDeclaration) {
    // Null buffers set no stream source or indices, but declaration 0 still differs from the
    // starting -1.
    r.bindGeometry(nullptr, 0, nullptr, 0);
    EXPECT_EQ(calls(pfDeviceCall::setVertexDeclaration), 1u) << "the cached id starts at -1";
    EXPECT_EQ(calls(pfDeviceCall::setStreamSource), 0u);
    r.bindGeometry(nullptr, 0, nullptr, 0);
    EXPECT_EQ(calls(pfDeviceCall::setVertexDeclaration), 1u);
    // Real buffers set the stream source, the indices and declaration 4.
    r.bindGeometry(r.ring.vertexBuffer(), 24, r.ring.indexBuffer(), 4);
    EXPECT_EQ(calls(pfDeviceCall::setStreamSource), 1u);
    EXPECT_EQ(calls(pfDeviceCall::setIndices), 1u);
    EXPECT_EQ(null.device().state().declaration, r.vertexDeclarations[4]);
    // After resetStateCache the same bind sends the declaration again, its third send.
    r.resetStateCache();
    r.bindGeometry(r.ring.vertexBuffer(), 24, r.ring.indexBuffer(), 4);
    EXPECT_EQ(calls(pfDeviceCall::setVertexDeclaration), 3u);
}

TEST_F(StateCache, PushesAndPopsRestoreTheTargetsInPairs) {
    pfSurface* colour = nullptr;
    pfSurface* depth = nullptr;
    null.device().getRenderTarget(0, &colour);
    null.device().getDepthStencilSurface(&depth);
    // pushRenderTargetTexture binds colourTargetSurfaces[1] with no depth surface. Each pop
    // restores the pair saved by its push, and a pop on an empty stack does nothing.
    r.pushRenderTarget(r.colourTargetSurfaces[0]);
    r.pushRenderTargetTexture(r.colourTargetTextures[1]);
    EXPECT_EQ(null.device().state().renderTargets[0], r.colourTargetSurfaces[1]);
    EXPECT_EQ(null.device().state().depthStencil, nullptr);
    r.popRenderTarget();
    EXPECT_EQ(null.device().state().renderTargets[0], r.colourTargetSurfaces[0]);
    r.popRenderTarget();
    r.popRenderTarget();  // an empty stack: nothing
    EXPECT_EQ(null.device().state().renderTargets[0], colour);
    EXPECT_EQ(null.device().state().depthStencil, depth);
    EXPECT_TRUE(r.stateCache.targetStack.empty());
    pfSafeRelease(colour);
    pfSafeRelease(depth);

    // swapColourTargets switches target 0 back and forth between the two colour surfaces.
    r.swapColourTargets();
    EXPECT_EQ(null.device().state().renderTargets[0], r.colourTargetSurfaces[1]);
    r.swapColourTargets();
    EXPECT_EQ(null.device().state().renderTargets[0], r.colourTargetSurfaces[0]);
}
