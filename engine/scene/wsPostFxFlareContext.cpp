#include "engine/scene/wsPostFxFlareContext.h"

#include "engine/core/elBlockPoolWarmList.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsEffectHelpers.h"
#include "engine/scene/wsPostFxManager.h"

namespace {

const elBlockPoolWarmEntry kWarm{21, &wsPostFxFlareContext::warm};

}  // namespace

wsPostFxFlareContext::wsPostFxFlareContext(const elModelResource& textureSet, elVisualFlare* visual)
    : textureSetName(textureSet), visual(visual) {
    if (!visual) return;
    flareTexture = wsLoadPackTexture(textureSetName, visual->texture, textureSets[0]);
    // Without its own texture the flare takes no second one either.
    if (!flareTexture) return;
    spriteWidth = flareTexture->width;
    spriteHeight = flareTexture->height;
    secondTexture =
        wsLoadPackTexture(visual->secondTextureSet, visual->secondTexture, textureSets[1]);
}

wsPostFxFlareContext::~wsPostFxFlareContext() {
    // The queries belong to the render thread's device; it releases them between frames.
    if (wsPostFxManager* postFx = wsPostFxManager::get())
        for (wsFlareQueryRecord*& record : queries) {
            postFx->queueRelease(record);
            record = nullptr;
        }
    textureSets[0].release();
    textureSets[1].release();
}

bool wsPostFxFlareContext::update(uint32_t fb, elViewport& /*viewport*/, wsDrawList& /*drawList*/) {
    if (!visual) return false;
    Block& block = blocks[fb];
    // The renderer gave this packet back before the game thread took it, so its visibility is
    // the newest complete value and no longer written by the render thread.
    visual->visibility = block.visibility;
    visual->screenPosition[0] = visual->screenPosition[1] = 0.5f;
    block.position = visual->position;
    block.direction = visual->direction;
    for (int i = 0; i < 2; ++i) {
        block.spriteSize[i] = visual->spriteSize[i];
        block.spriteOffset[i] = visual->spriteOffset[i];
        block.textureExtent[i] = visual->textureExtent[i];
    }
    block.kind = visual->kind;
    for (int i = 0; i < 4; ++i) block.colour[i] = visual->colour[i];
    for (int i = 0; i < 6; ++i) block.distanceFade[i] = visual->distanceFade[i];
    block.occlusionTest = visual->occlusionTest;
    return true;
}
