// The vertex declarations and the full-screen render targets.
#include <vector>

#include "engine/core/elErrorText.h"
#include "engine/graphics/wsRenderer.h"

namespace {

// A render-target texture at the back-buffer size and its level-0 surface.
bool createTarget(wsRenderer& renderer, pfFormat format, pfTexture*& texture,
                  pfSurface*& surface, const char* textureFailure, const char* surfaceFailure) {
    // The back-buffer size is read under displayLock so width and height come from one state; the
    // target is a single level at that size.
    uint32_t width, height;
    {
        std::lock_guard<std::mutex> lock(renderer.displayLock);
        width = renderer.presentParameters.backBufferWidth;
        height = renderer.presentParameters.backBufferHeight;
    }
    pfResult result = renderer.device->createTexture(width, height, 1, pfUsage::renderTarget,
                                                     format, pfPool::defaultPool, &texture);
    // On either failure, lastError gets the caller's message followed by the device's error text
    // and false is returned; a texture made before a failed surface call stays in texture.
    if (pfFailed(result)) {
        renderer.lastError = textureFailure + dxErrorText(result);
        return false;
    }
    result = texture->getSurfaceLevel(0, &surface);
    if (pfFailed(result)) {
        renderer.lastError = surfaceFailure + dxErrorText(result);
        return false;
    }
    return true;
}

constexpr const char* kEffectTextureFailure = "Failed to create effect target texture. Error: ";
constexpr const char* kEffectSurfaceFailure =
    "Failed to get effect target surface from texture. Error: ";

}  // namespace

// Every element list is built, each ended by pfDeclEnd, and every stride is recorded before any
// declaration is created; the first failed creation releases the device and returns false.
bool wsRenderer::createVertexDeclarations() {
    std::vector<pfVertexElement> elements[kVertexDeclarationCount];
    for (uint32_t id = 0; id < kVertexDeclarationCount; ++id) {
        wsVertexLayout layout = vertexLayout(id);
        elements[id].assign(layout.elements, layout.elements + layout.count);
        elements[id].push_back(pfDeclEnd);
        vertexStrides[id] = vertexLayoutStride(id);
    }
    for (uint32_t id = 0; id < kVertexDeclarationCount; ++id) {
        pfResult result =
            device->createVertexDeclaration(elements[id].data(), &vertexDeclarations[id]);
        if (pfFailed(result)) {
            lastError = "CreateVertexDeclaration() failed. Error: " + dxErrorText(result);
            releaseDevice();
            return false;
        }
    }
    return true;
}

// Two colour targets at the back-buffer size, the pair that swapColourTargets switches between;
// the loop stops at the first failure.
bool wsRenderer::createColourTargets() {
    for (int target = 0; target < 2; ++target) {
        if (!createTarget(*this, argbFormat, colourTargetTextures[target],
                          colourTargetSurfaces[target],
                          "Failed to create colour target texture. Error: ",
                          "Failed to get colour target surface from texture. Error: "))
            return false;
    }
    return true;
}

bool wsRenderer::createDepthTarget() {
    // With the depth target off, as -2xaa, -4xaa and -8xaa leave it, nothing is made and the call
    // still succeeds.
    if (!depthTargetWanted) return true;
    return createTarget(*this, pfFormat::r32f, depthTargetTexture, depthTargetSurface,
                        kEffectTextureFailure, kEffectSurfaceFailure);
}

bool wsRenderer::createNormalTarget() {
    // Failures here report with the effect target messages.
    return createTarget(*this, pfFormat::a8r8g8b8, normalTargetTexture, normalTargetSurface,
                        kEffectTextureFailure, kEffectSurfaceFailure);
}

// Each surface is released before the texture it came from.
void wsRenderer::releaseTargets() {
    for (int target = 0; target < 2; ++target) {
        pfSafeRelease(colourTargetSurfaces[target]);
        pfSafeRelease(colourTargetTextures[target]);
    }
    pfSafeRelease(depthTargetSurface);
    pfSafeRelease(depthTargetTexture);
    pfSafeRelease(normalTargetSurface);
    pfSafeRelease(normalTargetTexture);
}
