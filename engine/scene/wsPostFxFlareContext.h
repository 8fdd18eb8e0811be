#pragma once

#include <cstdint>

#include "engine/core/elPooled.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisualFlare.h"
#include "engine/scene/wsTextureSet.h"
#include "engine/scene/wsVisualContext.h"

struct wsFlareQueryRecord;
struct wsTextureRecord;

// The render context of a lens flare (visual type 5). It draws nothing itself: each frame it
// copies the flare into the block of the packet being built, and post-processing draws it from
// the view's flare list, measures its visibility with occlusion queries and writes back how
// visible it was. That value reaches the visual when the packet comes back to the game thread.
class wsPostFxFlareContext : public wsVisualContext, public elPooled<wsPostFxFlareContext, 512> {
public:
    using elPooled<wsPostFxFlareContext, 512>::operator new;
    using elPooled<wsPostFxFlareContext, 512>::operator delete;

    static constexpr uint32_t kViews = 12;

    // One packet's copy of the flare (post-processing writes visibility).
    struct Block {
        elVec3 position;
        elVec3 direction;
        float spriteSize[2] = {};
        float spriteOffset[2] = {};
        float textureExtent[2] = {};
        int32_t kind = 0;
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float spare = 0.0f;
        float visibility = 0.0f;
        float distanceFade[6] = {};
        uint8_t occlusionTest = 0;
    };

    wsPostFxFlareContext(const elModelResource& textureSet, elVisualFlare* visual);
    ~wsPostFxFlareContext() override;

    // Fills block fb and gives the visual the visibility post-processing wrote into it when it
    // last drew this packet; always true.
    bool update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) override;
    void draw(uint32_t /*fb*/, wsViewportRenderData& /*view*/,
              const wsDrawEntry& /*entry*/) override {}

    elModelResource textureSetName;
    // Not counted: the visual owns the context.
    elVisualFlare* visual;
    wsTextureSetHandle textureSets[2];
    wsTextureRecord* flareTexture = nullptr;
    wsTextureRecord* secondTexture = nullptr;
    // The flare texture's size: the sprite's size in pixels before its factors.
    float spriteWidth = 0.0f;
    float spriteHeight = 0.0f;
    // Render thread, post-processing: written when the flare is drawn.
    float intensity = 0.0f;
    float sizeFactor = 0.0f;
    uint8_t visible = 0;
    // Per view index: the occlusion queries and the visibility fade.
    wsFlareQueryRecord* queries[kViews] = {};
    float fades[kViews] = {};
    Block blocks[2];
};
