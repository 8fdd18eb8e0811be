/*
 * Projects a decal texture onto nearby collision triangles. For each frame packet fb, update packs
 * the decal's colour into one ARGB word, copies its projection values and decides whether fb's
 * triangles must be rebuilt. buildAll and buildGeometry ask the source trimesh for candidates near
 * the centre and move them to world space, and clipCandidates filters them and assigns texture
 * coordinates. draw writes the kept triangles as unshared vertices into the dynamic ring in one
 * draw. A context enters wsDecalLists only when its texture loads, and the destructor removes it.
 */
#include "engine/scene/wsDecalContext.h"

#include <cmath>

#include "engine/core/elBlockPoolWarmList.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/physics/wsTrimeshPrimitive.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/wsDecalLists.h"
#include "engine/scene/wsEffectHelpers.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

// Registers wsDecalContext::warm with the block-pool warm list at static initialisation.
const elBlockPoolWarmEntry kWarm{17, &wsDecalContext::warm};

// Rodrigues' rotation of v about the unit axis n.
elVec3 rotateAbout(const elVec3& v, const elVec3& n, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // With n = (0,0,1), v = (1,0,0) and an angle of π/2, c is 0 and s is 1, so the result is n×v =
    // (0,1,0).
    return v * c + wsCross(n, v) * s + n * (elVec3::dot(n, v) * (1.0f - c));
}

}  // namespace

wsDecalContext::wsDecalContext(elVisualDecal* visual)
    : textureSetName(visual ? visual->textureSet : elModelResource()), visual(visual) {
    // Both packets' lists get room for kTriangleRoom triangles even when the visual is null.
    for (vectorfast<wsDecalTriangle>& list : triangles) list.reserve(kTriangleRoom);
    if (!visual) return;
    texture = wsLoadPackTexture(textureSetName, visual->texture, textureSet);
    // Without a loaded texture, the context stays out of the live list and update never queues it.
    if (!texture) return;
    if (wsDecalLists* lists = wsDecalLists::get()) lists->live.push_back(this);
}

wsDecalContext::~wsDecalContext() {
    if (wsDecalLists* lists = wsDecalLists::get()) lists->remove(this);
    textureSet.release();
}

bool wsDecalContext::update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) {
    if (!texture || !visual) return false;
    float r = visual->colour[0], g = visual->colour[1], b = visual->colour[2];
    float a = visual->colour[3];
    // Mode 0 premultiplies colour by alpha and makes alpha whole. Colour (1, 0.5, 0, 0.5) becomes
    // (0.5, 0.25, 0, 1), which packs as 0xFF7F3F00.
    if (visual->mode == 0) {
        r *= a;
        g *= a;
        b *= a;
        a = 1.0f;
    }
    colour[fb] =
        wsColourByte(a) << 24 | wsColourByte(r) << 16 | wsColourByte(g) << 8 | wsColourByte(b);
    transform[fb] = visual->transform;
    angle[fb] = visual->angle;
    radius[fb] = visual->radius;
    direction[fb] = visual->direction;
    position[fb] = visual->position;
    source[fb] = visual->source;
    mode[fb] = visual->mode;

    auto* device = static_cast<wsGraphicsDevice*>(elGraphicsDevice::getInstance());
    const int32_t frame = device ? static_cast<int32_t>(device->getFrameNumber()) : 0;
    // frameStamp starts at INT_MAX, so the first update always runs this block. Afterwards further
    // updates with the same frame number skip it, which stops the changed byte from being consumed
    // twice in one frame.
    if (frameStamp == 0 || frameStamp != frame) {
        // A change rebuilds the triangles of this frame's packet and of the next one.
        const uint8_t changed = visual->changed;
        visual->changed = 0;
        // If a change is seen in frame N, N's packet rebuilds and rebuildPending is set. Frame N+1
        // rebuilds again from the pending flag, and N+2 rebuilds nothing unless changed is set
        // again.
        rebuild[fb] = changed || rebuildPending ? 1 : 0;
        rebuildPending = changed;
        frameStamp = frame;
    }

    wsDrawEntry entry;
    // Uses the same key layout as custom geometry, with shader kShader and the texture's low
    // table-slot byte.
    entry.key = uint64_t(wsDrawKey::blended) << 32 | kShader << 16 |
                (static_cast<uint32_t>(texture->tableSlot) & 0xFF) << 8;
    const elVec3 eye = viewport.camera ? viewport.camera->transform.translation() : elVec3();
    entry.depth = elVec3::distanceSquared(eye, position[fb]);
    entry.context = this;
    drawList.push_back(entry);
    return true;
}

void wsDecalContext::clipCandidates(const vectorfast<elCollisionTriangleWithNormal>& candidates,
                                    const elVec3& position, const elVec3& direction, float angle,
                                    float radius, vectorfast<wsDecalTriangle>& out) {
    const elVec3 n = direction.normalisedSafe();
    elVec3 u = wsCross(n, elVec3(0.0f, 1.0f, 0.0f)).normalisedSafe();
    elVec3 v = wsCross(u, n).normalisedSafe();
    if (angle != 0.0f) {
        u = rotateAbout(u, n, angle);
        v = rotateAbout(v, n, angle);
    }
    // v's unit length is kept before scaling, for the facing test.
    const elVec3 vUnit = v;
    // Scaling by 0.5/radius maps the decal's square onto 0..1. With radius 2, a corner 2 units
    // along u gets s = 0.5 + 0.5 = 1. A zero radius gives scale 0, so every s and t is 0.5.
    const float scale = radius != 0.0f ? 0.5f / radius : 0.0f;
    u *= scale;
    v *= scale;
    // Corners farther than kReach radii from the centre count as far, so radius 2 gives a reach of
    // 40.
    const float reach = kReach * radius;
    for (const elCollisionTriangleWithNormal& candidate : candidates) {
        bool inWindow = true;
        for (const elVec3& p : candidate.corners)
            inWindow = inWindow && std::fabs(p.y - position.y) < kHeightWindow;
        if (!inWindow) continue;
        // A triangle is dropped when the magnitude of its normal's dot with unit v reaches 0.99,
        // or is NaN, since the negated < test then fails.
        if (!(std::fabs(elVec3::dot(candidate.normal, vUnit)) < kFacingLimit)) continue;
        // The low byte of surfaceId is read as signed, so values 0x80..0xFF are negative and skip
        // the triangle.
        if (static_cast<int8_t>(candidate.surfaceId & 0xFF) < 0) continue;
        wsDecalTriangle triangle;
        bool allAbove = true, allBelow = true, allFar = true;
        for (int k = 0; k < 3; ++k) {
            const elVec3 r = candidate.corners[k] - position;
            const float s = 0.5f + elVec3::dot(r, u);
            const float t = 0.5f + elVec3::dot(r, v);
            // The reject tests need all three corners beyond the same side on both axes, so a
            // triangle straddling the square's edge is kept whole, not cut.
            allAbove = allAbove && s > 1.0f && t > 1.0f;
            allBelow = allBelow && s < -1.0f && t < -1.0f;
            allFar = allFar && r.length() > reach;
            // Each corner is lifted kLift along the triangle's normal, so the decal lies just off
            // the surface it copies.
            triangle.corners[k] = candidate.corners[k] + candidate.normal * kLift;
            triangle.uv[k] = elVec2(s, t);
        }
        if (allAbove || allBelow || allFar) continue;
        out.push_back(triangle);
    }
}

uint32_t wsDecalContext::buildGeometry(wsDecalContext& context, uint32_t fb) {
    vectorfast<wsDecalTriangle>& out = context.triangles[fb];
    // Without a rebuild, fb's kept triangles are reused and their count returned.
    if (!context.rebuild[fb]) return static_cast<uint32_t>(out.size());
    out.clear();
    // Only trimesh sources are gathered from; any other source, or missing decal lists, leaves fb
    // empty with a count of 0.
    auto* mesh = dynamic_cast<wsTrimeshPrimitive*>(context.source[fb].get());
    wsDecalLists* lists = wsDecalLists::get();
    if (!mesh || !lists) return 0;
    // The mesh answers in its own coordinates; the decal's triangles are kept in world space
    // and drawn without a further transform.
    const elMatrix34& toWorld = mesh->transform();
    // Identity meshes skip both transforms; otherwise the centre is moved into the mesh's frame
    // with the rigid inverse, so the mesh can search in its own coordinates.
    const bool identity = mesh->isIdentity();
    elVec3 centre = context.position[fb];
    if (!identity) {
        elMatrix34 inverse = toWorld;
        inverse.invertRigid();
        elMatrix34::transformPoint(centre, inverse);
    }
    lists->candidates.clear();
    // Candidates and their indices live in the shared wsDecalLists scratch, used by one decal at a
    // time and cleared before and after.
    mesh->collectDecalTriangles(centre, context.radius[fb], lists->candidates,
                                lists->candidateIndices);
    if (!identity) {
        for (elCollisionTriangleWithNormal& candidate : lists->candidates) {
            for (elVec3& p : candidate.corners) elMatrix34::transformPoint(p, toWorld);
            // Normals are only rotated, since translation does not apply to directions.
            elMatrix34::rotateVector(candidate.normal, toWorld);
        }
    }
    clipCandidates(lists->candidates, context.position[fb], context.direction[fb],
                   context.angle[fb], context.radius[fb], out);
    lists->candidates.clear();
    return static_cast<uint32_t>(out.size());
}

void wsDecalContext::buildAll(const vectorfast<wsVisualContext*>& decals, uint32_t fb) {
    for (wsVisualContext* each : decals) {
        auto* decal = static_cast<wsDecalContext*>(each);
        // Modes other than 0 and 2 skip building and keep whatever triangles fb already holds.
        if (decal->mode[fb] == 0 || decal->mode[fb] == 2) buildGeometry(*decal, fb);
    }
}

void wsDecalContext::draw(uint32_t fb, wsViewportRenderData& /*view*/, const wsDrawEntry& entry) {
    const vectorfast<wsDecalTriangle>& list = triangles[fb];
    if (list.empty()) return;
    wsRenderer* renderer = wsRenderer::get();
    const uint32_t count = static_cast<uint32_t>(list.size());
    wsDynamicGeometry geometry;
    // Triangles share no vertices: 5 triangles write 15 vertices and 15 indices, with each index
    // i*3+k pointing at its own vertex.
    renderer->ring.alloc(geometry, count * 3, kVertexDeclarationImmediate, count * 3);
    if (!geometry.valid) return;
    auto* vertices = static_cast<wsImmediateVertex*>(geometry.vertices);
    for (uint32_t i = 0; i < count; ++i) {
        for (uint32_t k = 0; k < 3; ++k) {
            wsImmediateVertex& v = vertices[i * 3 + k];
            v.x = list[i].corners[k].x;
            v.y = list[i].corners[k].y;
            v.z = list[i].corners[k].z;
            v.u = list[i].uv[k].x;
            v.v = list[i].uv[k].y;
            v.colour = colour[fb];
            geometry.indices[i * 3 + k] = geometry.firstVertex + i * 3 + k;
        }
    }
    renderer->ring.unlock();
    wsShaderManager* shaders = wsShaderManager::get();
    if (wsShader* shader = shaders ? shaders->getShader(entry.shaderId()) : nullptr) {
        pfMatrix world;
        pfMatrixIdentity(&world);
        // The corners are already in world space, so the world matrix is identity.
        shader->setObject(world, this, nullptr, -1);
        // The decal's colour carries its opacity; the draw alpha stays whole.
        shader->setFloat(1.0f);
    }
    // Clamping both texture axes keeps coordinates outside 0..1 from repeating the decal across
    // kept triangles that extend past its square.
    renderer->setSamplerAddress(0, pfAddress::clamp, pfAddress::clamp);
    renderer->ring.draw(*renderer, texture ? texture->texture.load() : nullptr,
                        pfPrimitiveType::triangleList, geometry, geometry.firstIndex, count);
    renderer->countDraw(wsRenderer::kDrawDynamic, count);
}
