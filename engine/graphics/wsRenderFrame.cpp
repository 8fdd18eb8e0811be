/*
 * Reserves each frame-packet list's room once, at construction, and empties the lists between
 * frames without giving that room back, so a frame that stays within it need not grow them.
 */
#include "engine/graphics/wsRenderFrame.h"

wsRenderFrame::wsRenderFrame() {
    viewports.reserve(kViewportRoom);
    shadowCasters.reserve(kShadowCasterRoom);
    decals.reserve(kDecalRoom);
    texts.reserve(wsDebugTextLists::kTextRoom);
    panels.reserve(wsDebugTextLists::kPanelRoom);
    for (auto& list : queuedTexts) list.reserve(wsDebugTextLists::kQueuedTextRoom);
    tyreTrackInputs.reserve(kTyreTrackRoom);
}

void wsRenderFrame::clear() {
    viewports.clear();
    shadowCasters.clear();
    decals.clear();
    texts.clear();
    panels.clear();
    for (auto& list : queuedTexts) list.clear();
    tyreTrackInputs.clear();
}
