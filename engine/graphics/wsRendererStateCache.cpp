// The render-state cache: device states are sent only when they change.
#include <cstring>

#include "engine/graphics/wsRenderer.h"

namespace {

uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t filterValue(pfTextureFilter filter) { return static_cast<uint32_t>(filter); }

}  // namespace

// A value equal to the cached one is never sent, so the cache must match the device.
// resetStateCache sets it to the device defaults, so it belongs where the device itself is at
// those defaults; otherwise a needed change can be skipped.
void wsRenderer::setRenderState(pfRenderState state, uint32_t value) {
    uint32_t& cached = stateCache.renderStates[static_cast<uint32_t>(state)];
    if (cached == value) return;
    cached = value;
    device->setRenderState(state, value);
}

// Each of the five sampler values is compared and sent on its own, so a call that changes only the
// bias makes one device call. anisotropy is clamped before the comparison: with a limit of 4, a
// request of 16 is cached and sent as 4.
void wsRenderer::setSamplerFilter(uint32_t sampler, uint32_t minFilter, uint32_t magFilter,
                                  uint32_t mipFilter, float mipBias, uint32_t anisotropy) {
    wsRenderStateCache& c = stateCache;
    if (c.minFilter[sampler] != minFilter) {
        c.minFilter[sampler] = minFilter;
        device->setSamplerState(sampler, pfSamplerState::minFilter, minFilter);
    }
    if (c.magFilter[sampler] != magFilter) {
        c.magFilter[sampler] = magFilter;
        device->setSamplerState(sampler, pfSamplerState::magFilter, magFilter);
    }
    if (c.mipFilter[sampler] != mipFilter) {
        c.mipFilter[sampler] = mipFilter;
        device->setSamplerState(sampler, pfSamplerState::mipFilter, mipFilter);
    }
    // A float comparison: a NaN bias never equals the cached one.
    if (!(c.mipBias[sampler] == mipBias)) {
        c.mipBias[sampler] = mipBias;
        // The device takes the bias as the float's bit pattern in a 32-bit state value.
        device->setSamplerState(sampler, pfSamplerState::mipMapLodBias, floatBits(mipBias));
    }
    // The renderer's setting; -1 read unsigned is no limit.
    const uint32_t limit = static_cast<uint32_t>(maxAnisotropy);
    if (anisotropy > limit) anisotropy = limit;
    if (c.maxAnisotropy[sampler] != anisotropy) {
        c.maxAnisotropy[sampler] = anisotropy;
        device->setSamplerState(sampler, pfSamplerState::maxAnisotropy, anisotropy);
    }
}

// W has no cache entry: it is sent together with V and only when V changes, so it follows V unless
// something else sets it.
void wsRenderer::setSamplerAddress(uint32_t sampler, uint32_t u, uint32_t v) {
    wsRenderStateCache& c = stateCache;
    if (c.addressU[sampler] != u) {
        c.addressU[sampler] = u;
        device->setSamplerState(sampler, pfSamplerState::addressU, u);
    }
    if (c.addressV[sampler] != v) {
        c.addressV[sampler] = v;
        device->setSamplerState(sampler, pfSamplerState::addressV, v);
        device->setSamplerState(sampler, pfSamplerState::addressW, v);
    }
}

void wsRenderer::setTexture(uint32_t stage, pfBaseTexture* texture) {
    pfBaseTexture*& cached = stateCache.textures[stage];
    if (cached == texture) return;
    cached = texture;
    device->setTexture(stage, texture);
}

// Only stages that hold a texture get a device call, but every stage's cache entry is cleared.
void wsRenderer::unbindTextures() {
    for (uint32_t stage = 0; stage < pfSamplerCount; ++stage) {
        if (stateCache.textures[stage]) device->setTexture(stage, nullptr);
        stateCache.textures[stage] = nullptr;
    }
}

// Only stream 0 at offset 0 is used. A declaration outside 0..kVertexDeclarationCount-1, such as
// the -1 that resetStateCache sets, binds no declaration, so after a reset the first bind with a
// real id always sends it.
void wsRenderer::bindGeometry(pfVertexBuffer* buffer, uint32_t stride, pfIndexBuffer* indices,
                              int32_t declaration) {
    wsRenderStateCache& c = stateCache;
    if (c.streamBuffer != buffer || c.streamStride != stride) {
        c.streamBuffer = buffer;
        c.streamStride = stride;
        device->setStreamSource(0, buffer, 0, stride);
    }
    if (c.indexBuffer != indices) {
        c.indexBuffer = indices;
        device->setIndices(indices);
    }
    if (c.declaration != declaration) {
        c.declaration = declaration;
        const bool known = declaration >= 0 && uint32_t(declaration) < kVertexDeclarationCount;
        device->setVertexDeclaration(known ? vertexDeclarations[declaration] : nullptr);
    }
}

// Saves the current colour and depth surfaces on a stack, then binds surface with no depth
// surface. popRenderTarget rebinds and releases the saved pair, so each push needs exactly one
// pop.
void wsRenderer::pushRenderTarget(pfSurface* surface) {
    wsRenderStateCache::Target saved;
    device->getRenderTarget(0, &saved.colour);
    device->getDepthStencilSurface(&saved.depth);
    stateCache.targetStack.push_back(saved);
    device->setRenderTarget(0, surface);
    device->setDepthStencilSurface(nullptr);
}

void wsRenderer::pushRenderTargetTexture(pfTexture* texture) {
    pfSurface* surface = nullptr;
    if (pfFailed(texture->getSurfaceLevel(0, &surface))) return;
    pushRenderTarget(surface);
    // The device holds its own reference while the surface is bound.
    surface->release();
}

void wsRenderer::popRenderTarget() {
    // A pop with nothing pushed does nothing.
    if (stateCache.targetStack.empty()) return;
    wsRenderStateCache::Target saved = stateCache.targetStack.back();
    stateCache.targetStack.pop_back();
    device->setRenderTarget(0, saved.colour);
    pfSafeRelease(saved.colour);
    device->setDepthStencilSurface(saved.depth);
    pfSafeRelease(saved.depth);
}

// Exchanges the indices of the two colour targets and binds the new current one: current 0 with
// other 1 becomes current 1 with other 0.
void wsRenderer::swapColourTargets() {
    const uint32_t other = otherColourTarget;
    otherColourTarget = currentColourTarget;
    currentColourTarget = other;
    device->setRenderTarget(0, colourTargetSurfaces[currentColourTarget]);
}

// Sets the cache to the device defaults: point min and mag filtering, no mip filter, wrap
// addressing, anisotropy 1, zero bias, no textures and no geometry bound.
void wsRenderer::resetStateCache() {
    wsRenderStateCache& c = stateCache;
    for (uint32_t state = 0; state < pfRenderStateLimit; ++state)
        c.renderStates[state] = pfDefaultRenderState(static_cast<pfRenderState>(state));
    for (uint32_t s = 0; s < pfSamplerCount; ++s) {
        c.minFilter[s] = filterValue(pfTextureFilter::point);
        c.magFilter[s] = filterValue(pfTextureFilter::point);
        c.mipFilter[s] = filterValue(pfTextureFilter::none);
        c.addressU[s] = pfAddress::wrap;
        c.addressV[s] = pfAddress::wrap;
        c.maxAnisotropy[s] = 1;
        c.mipBias[s] = 0.0f;
        c.textures[s] = nullptr;
    }
    c.streamBuffer = nullptr;
    c.streamStride = 0;
    c.indexBuffer = nullptr;
    c.declaration = -1;
}
