/*
 * Draws one quad over the viewport through the renderer's dynamic ring. It allocates four
 * immediate-mode vertices and six indices, fills them, unlocks the ring, then draws two triangles
 * with the blank texture.
 */
#include "engine/graphics/wsViewportFade.h"

#include <cmath>

#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/graphics/wsViewportRenderData.h"

void drawViewportFade(wsViewportRenderData& view, float amount) {
    wsRenderer* renderer = wsRenderer::get();
    if (amount == 0.0f || !renderer) return;
    // Amount -0.5 gives black (grey 0) at alpha 0.5, and 0.25 gives white at alpha 0.25.
    const float grey = amount > 0.0f ? 1.0f : 0.0f;
    const uint32_t colour = packColourARGB(elVec4(grey, grey, grey, std::fabs(amount)));
    wsDynamicGeometry geometry;
    renderer->ring.alloc(geometry, 4, kVertexDeclarationImmediate, 6);
    // When the ring has no room, the fade is skipped for this call.
    if (!geometry.valid) return;
    const float x0 = view.left, y0 = view.top;
    const float x1 = view.left + view.width, y1 = view.top + view.height;
    auto* v = static_cast<wsImmediateVertex*>(geometry.vertices);
    v[0] = {x0, y0, 0.0f, 0.0f, 0.0f, colour};
    v[1] = {x1, y0, 0.0f, 1.0f, 0.0f, colour};
    v[2] = {x1, y1, 0.0f, 1.0f, 1.0f, colour};
    v[3] = {x0, y1, 0.0f, 0.0f, 1.0f, colour};
    const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
    // Indices are offset by firstVertex because the quad's vertices sit somewhere inside the
    // shared ring.
    for (int i = 0; i < 6; ++i) geometry.indices[i] = geometry.firstVertex + order[i];
    renderer->ring.unlock();
    renderer->ring.draw(*renderer, renderer->blankTexture, pfPrimitiveType::triangleList, geometry,
                        geometry.firstIndex, 2);
}
