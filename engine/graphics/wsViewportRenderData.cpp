/*
 * Starts a record with identity matrices and, when asked, reserves list capacity. reset empties
 * the lists but keeps that capacity, so a recycled record does not reallocate.
 */
#include "engine/graphics/wsViewportRenderData.h"

#include "engine/scene/wsVisualContext.h"

wsViewportRenderData::wsViewportRenderData(bool reserve) {
    // Only four of the eight matrices start as identity, and the others stay zeroed until the
    // renderer computes them.
    pfMatrixIdentity(&view);
    pfMatrixIdentity(&projection);
    pfMatrixIdentity(&viewProjection);
    pfMatrixIdentity(&inverseProjection);
    if (!reserve) return;
    drawList3d.reserve(kDrawRoom3d);
    drawList2d.reserve(kDrawRoom2d);
    contexts.reserve(kContextRoom);
    shadowList.reserve(kShadowRoom);
    flares.reserve(kFlareRoom);
    lights.reserve(kLightRoom);
}

void wsViewportRenderData::reset() {
    drawList3d.clear();
    drawList2d.clear();
    contexts.clear();
    shadowList.clear();
    flares.clear();
    lights.clear();
    layerFloat = 1.0f;
    sorted = 0;
    viewportFadeEnabled = 0;
    firstTransparent = 0;
    alphaReference = kAlphaReference;
}
