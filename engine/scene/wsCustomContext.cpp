/*
 * Turns a custom visual's own vertex and triangle lists into one blended draw per frame packet.
 * update copies the visual's vertices, triangles, offset and additive flag into frames[fb] and
 * pushes one draw entry keyed by shader and texture. draw reads that same slot, offsets each
 * vertex by the copied position, writes the vertices and triangle indices into the renderer's
 * dynamic ring, and issues a single triangle-list draw. The base class sets shader and blend state
 * before the draw and restores it after, and update picks the shadowed shader when a shadow proxy
 * is set.
 */
#include "engine/scene/wsCustomContext.h"

#include "engine/core/elBlockPoolWarmList.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/scene/elCamera.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

// Registers wsCustomContext::warm with the block-pool warm list when this static object is
// constructed.
const elBlockPoolWarmEntry kWarm{16, &wsCustomContext::warm};

}  // namespace

// A null visual passes default-constructed resource names to the base, so no member of visual is
// read here.
wsCustomContext::wsCustomContext(elVisualCustom* visual)
    : wsCustomContextBase(visual ? visual->texturePack : elModelResource(),
                          visual ? visual->texture : elModelResource(), visual),
      customVisual(visual) {}

bool wsCustomContext::update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) {
    // Nothing is queued when there is no visual, no triangle, or the viewport lacks the
    // customGeometry flag; frames[fb] then keeps whatever it held before.
    if (!customVisual || customVisual->triangles.empty() ||
        !(viewport.flags & elViewportFlag::customGeometry))
        return false;
    // fb picks one of the two Frame slots, and draw later reads the same slot, so the values drawn
    // are the ones copied here rather than the visual's live ones.
    Frame& frame = frames[fb];
    frame.vertices = customVisual->vertices;
    frame.triangles = customVisual->triangles;
    frame.position = customVisual->position;
    frame.additive = customVisual->additive;

    wsDrawEntry entry;
    const uint32_t shader = shadowProxy ? kShadowedShader : kPlainShader;
    // The blended flag goes in the high word, the shader id in bits 16-23 and the texture byte in
    // bits 8-15. For example, shader 9 with texture byte 0x2A gives a low word of 0x00092A00,
    // which entry.shaderId() reads back as 9.
    entry.key = uint64_t(wsDrawKey::blended) << 32 | shader << 16 | textureKeyByte() << 8;
    const elVec3 eye = viewport.camera ? viewport.camera->transform.translation() : elVec3();
    // Squared distance from the camera to the geometry's offset, measured from the origin when the
    // viewport has no camera; blended entries are sorted on it.
    entry.depth = elVec3::distanceSquared(eye, frame.position);
    entry.context = this;
    drawList.push_back(entry);
    return true;
}

void wsCustomContext::draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) {
    const Frame& frame = frames[fb];
    const uint32_t shaderId = entry.shaderId();
    // Shader state is begun before any vertex is written; for additive frames this also switches
    // blending to one/one.
    beginGeometryShader(shaderId, frame.additive != 0, view);
    wsRenderer* renderer = wsRenderer::get();
    const uint32_t vertexCount = static_cast<uint32_t>(frame.vertices.size());
    const uint32_t triangleCount = static_cast<uint32_t>(frame.triangles.size());
    wsDynamicGeometry geometry;
    // The ring is asked for room only when both counts are nonzero, and each triangle takes three
    // indices, so 10 triangles reserve 30.
    if (vertexCount && triangleCount)
        renderer->ring.alloc(geometry, vertexCount, kVertexDeclarationImmediate, triangleCount * 3);
    if (geometry.valid) {
        auto* out = static_cast<wsImmediateVertex*>(geometry.vertices);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const elCustomVertex& in = frame.vertices[i];
            // Vertex positions are relative to the visual; adding the copied position puts them in
            // world space, which is why the shader below gets an identity world matrix.
            out[i].x = in.position.x + frame.position.x;
            out[i].y = in.position.y + frame.position.y;
            out[i].z = in.position.z + frame.position.z;
            out[i].u = in.u;
            out[i].v = in.v;
            out[i].colour = in.colour;
        }
        // An index past the copied vertices would read outside this draw's vertices.
        for (uint32_t t = 0; t < triangleCount; ++t)
            for (uint32_t k = 0; k < 3; ++k) {
                const uint32_t index = frame.triangles[t].indices[k];
                // Indices are rebased onto the ring's firstVertex. With 10 vertices, an index of
                // 12 is replaced by 0, the first vertex of this draw.
                geometry.indices[t * 3 + k] =
                    geometry.firstVertex + (index < vertexCount ? index : 0);
            }
        wsShaderManager* shaders = wsShaderManager::get();
        if (wsShader* shader = shaders ? shaders->getShader(shaderId) : nullptr) {
            pfMatrix world;
            pfMatrixIdentity(&world);
            // Shadowed shaders sample the map of shadowSource(), which is the proxy when one is
            // set.
            shader->setObject(world, shadowSource(), nullptr, -1);
        }
        // Writing ends before drawing: the ring is unlocked first, then drawn from
        // geometry.firstIndex with triangleCount primitives.
        renderer->ring.unlock();
        renderer->ring.draw(*renderer, texture ? texture->texture.load() : nullptr,
                            pfPrimitiveType::triangleList, geometry, geometry.firstIndex,
                            triangleCount);
        renderer->countDraw(wsRenderer::kDrawDynamic, triangleCount);
    }
    // Only additive frames changed blend and fog in beginGeometryShader, so only they restore
    // them; this runs even when no geometry was allocated.
    if (frame.additive) endGeometryShader(shaderId, view);
}
