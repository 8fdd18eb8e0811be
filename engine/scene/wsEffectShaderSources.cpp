/*
 * Answers shader queries by asking the post-processing or shadow manager on each call, and returns
 * null, false or -1 when the manager or value is absent.
 */
#include "engine/scene/wsEffectShaderSources.h"

#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsShadowManager.h"
#include "platform/graphics/pfTexture.h"

pfBaseTexture* wsEffectShaderSources::captureTexture(int32_t layer) {
    wsPostFxManager* postFx = wsPostFxManager::get();
    return postFx ? postFx->getCaptureTarget(layer) : nullptr;
}

pfTexture* wsEffectShaderSources::effectTexture(uint32_t index) {
    wsPostFxManager* postFx = wsPostFxManager::get();
    // Indices at or past kTargets give null without calling target().
    return postFx && index < wsPostFxManager::kTargets ? postFx->target(index).texture : nullptr;
}

bool wsEffectShaderSources::effectTargetSize(float& width, float& height) {
    wsPostFxManager* postFx = wsPostFxManager::get();
    // A zero width or height counts as no target size and leaves width and height untouched.
    if (!postFx || !postFx->targetWidth || !postFx->targetHeight) return false;
    width = static_cast<float>(postFx->targetWidth);
    height = static_cast<float>(postFx->targetHeight);
    return true;
}

int32_t wsEffectShaderSources::shadowStamp() {
    wsShadowManager* shadows = wsShadowManager::get();
    // A result of -1 means no shadow manager exists.
    return shadows ? shadows->passCounter() : -1;
}

pfBaseTexture* wsEffectShaderSources::shadowMap(int32_t index) {
    wsShadowManager* shadows = wsShadowManager::get();
    // Negative or out-of-range indices give null; with 4 maps, index 4 is rejected.
    if (!shadows || index < 0 || static_cast<size_t>(index) >= shadows->maps().size())
        return nullptr;
    return shadows->maps()[static_cast<size_t>(index)].texture;
}
