#include "engine/graphics/wsRenderFrame.h"

wsRenderFrame::wsRenderFrame() {
    viewports.reserve(kViewportRoom);
    shadowCasters.reserve(kShadowCasterRoom);
    decals.reserve(kDecalRoom);
    tyreTrackInputs.reserve(kTyreTrackRoom);
}

void wsRenderFrame::clear() {
    viewports.clear();
    shadowCasters.clear();
    decals.clear();
    tyreTrackInputs.clear();
}
