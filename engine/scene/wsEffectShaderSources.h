#pragma once

#include "engine/shaders/wsShaderSources.h"

// The shader classes' view of the render-thread effect managers: captures, effect targets and
// their size from the post-processing manager, maps and the pass stamp from the shadow manager.
// Each answer asks the manager that exists now, so either may come and go. Render thread.
class wsEffectShaderSources : public wsShaderSources {
public:
    pfBaseTexture* captureTexture(int32_t layer) override;
    pfTexture* effectTexture(uint32_t index) override;
    bool effectTargetSize(float& width, float& height) override;
    int32_t shadowStamp() override;
    pfBaseTexture* shadowMap(int32_t index) override;
};
