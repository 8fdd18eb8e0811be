/*
 * Records tyre contact points as textured ribbons and draws them as decals. Each frame,
 * buildGeometry first feeds the packet's inputs to addInput. addInput grows or starts segments in
 * a fixed ring, then buildGeometry writes one quad per segment in use into the dynamic geometry
 * ring. render draws them all in one call. init sizes the ring and the tracks, release frees them,
 * and the lost/reset device callbacks rebuild only the GPU ring while the segments survive.
 */
#include "engine/scene/wsTyreTrackManager.h"

#include <new>

#include "engine/graphics/wsRenderFrame.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/scene/wsEffectHelpers.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

constexpr const char* kTexturePack = "graphics/misc/tyretracks/batchTextures.brres";

}  // namespace

void wsTyreTrackManager::create() {
    // On allocation failure s_manager stays null, so get() returns null; a second create keeps the
    // existing manager.
    if (!s_manager) s_manager = new (std::nothrow) wsTyreTrackManager();
}

void wsTyreTrackManager::destroy() {
    delete s_manager;
    s_manager = nullptr;
}

// The destructor unregisters before release, so no device callback can reach the ring while it is
// being torn down.
wsTyreTrackManager::wsTyreTrackManager() { registerLostDevice(); }

wsTyreTrackManager::~wsTyreTrackManager() {
    unregisterLostDevice();
    release();
}

void wsTyreTrackManager::init(int32_t count) {
    // A count of zero or less changes nothing, not even state left by an earlier init.
    if (count <= 0) return;
    // More tracks than ring segments could never all hold one.
    if (static_cast<uint32_t>(count) > kMaxSegments) count = kMaxSegments;
    // The set is held only when its first texture exists; without a texture, segments are still
    // recorded but render draws nothing.
    wsTextureSetHandle set(elTextureResource(kTexturePack), false);
    if (set.isLoaded()) {
        texture_ = set->getTexture(0);
        if (texture_) textureSet_ = std::move(set);
    }
    // Computed in 64 bits and clamped, so no track count can make a ring of 0 segments.
    const uint64_t wanted = static_cast<uint64_t>(count) * kSegmentsPerTrack;
    // For example, a count of 4 gives 4096 segments, and a count of 16 or more gives 16384.
    const uint32_t size = wanted < kMaxSegments ? static_cast<uint32_t>(wanted) : kMaxSegments;
    segments_.clear();
    segments_.resize(size);
    // If the ring cannot be made, segments_ is emptied, so addInput ignores every input and
    // onResetDevice does not try again.
    if (!createRing()) {
        texture_ = nullptr;
        textureSet_.release();
        segments_ = vectorfast<Segment>();
        return;
    }
    // Fresh tracks are inactive with segment -1, so each one starts with an anchor-only input.
    tracks_.clear();
    tracks_.resize(static_cast<size_t>(count));
    nextSegment_ = 0;
    segmentsInUse_ = 0;
}

bool wsTyreTrackManager::createRing() {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !renderer->device) return false;
    const uint32_t quads = ringSize();
    // One quad per ring slot, so buildGeometry's m*4 vertices and m*6 indices always fit, even
    // when every slot is in use.
    const bool hardware = (renderer->caps.devCaps & pfDevCaps::hwTransformAndLight) != 0;
    return !pfFailed(ring_.create(renderer->device, hardware, quads * 4 * 24, quads * 6));
}

void wsTyreTrackManager::release() {
    ring_.release();
    frame_ = wsDynamicGeometry();
    texture_ = nullptr;
    textureSet_.release();
    nextSegment_ = 0;
    segmentsInUse_ = 0;
    tracks_ = vectorfast<Track>();
    segments_ = vectorfast<Segment>();
}

uint32_t wsTyreTrackManager::allocSegment() {
    // Slots are handed out 0, 1, 2… and wrap to 0, and segmentsInUse_ stops at ringSize, so slots
    // 0 to segmentsInUse_-1 are always the written ones. With a ring of 4, six allocations leave
    // nextSegment_ at 2 and 4 in use, and slots 0 and 1 hold the newest segments.
    const uint32_t slot = nextSegment_;
    nextSegment_ = (slot + 1) % ringSize();
    if (segmentsInUse_ < ringSize()) ++segmentsInUse_;
    return slot;
}

void wsTyreTrackManager::extend(Segment& segment, const wsTyreTrackInput& input,
                                const elVec3& direction, float length) {
    // Only the end corners, their uvs and endColour move; the start corners stay where the segment
    // began. side is direction × normal, so corner 2 lies on the + side.
    const elVec3 side = wsCross(direction, input.normal);
    const elVec3 lift = input.normal * kLift;
    segment.corners[2] = input.position + side * input.halfWidth + lift;
    segment.corners[3] = input.position - side * input.halfWidth + lift;
    segment.uv[2] = elVec2(segment.uv[1].x, segment.uv[1].y + length * input.vScale);
    segment.uv[3] = elVec2(segment.uv[0].x, segment.uv[0].y + length * input.vScale);
    segment.endColour = input.colour;
}

void wsTyreTrackManager::addInput(const wsTyreTrackInput& input) {
    // A negative track index ends every track and empties the ring count, so nothing is drawn
    // until new segments are made.
    if (input.track < 0) {
        nextSegment_ = 0;
        segmentsInUse_ = 0;
        for (Track& each : tracks_) each.active = 0;
        return;
    }
    if (static_cast<size_t>(input.track) >= tracks_.size() || segments_.empty()) return;
    Track& t = tracks_[static_cast<size_t>(input.track)];
    const float u0 = input.u.x;
    const float u1 = input.u.y;
    // The first touching contact only records an anchor; no quad exists until the wheel moves on.
    if (!t.active) {
        if (!input.touching) return;
        t.segment = -1;
        t.normal = input.normal;
        t.position = input.position;
        t.active = 1;
        return;
    }
    // Lifting off ends the ribbon; the next touching input starts a new anchor, not a
    // continuation.
    if (!input.touching) {
        t.segment = -1;
        t.active = 0;
        return;
    }
    const elVec3 d = input.position - t.position;
    float length = d.length();
    // Moves under kMinimumMovement from the stored position are ignored without updating it, so
    // small steps add up until one is long enough.
    if (length < kMinimumMovement) return;
    const elVec3 dir = d * (1.0f / length);
    const elVec3 lift = input.normal * kLift;
    const float w = input.halfWidth;

    // The first quad spans from the anchor to this input, and each end is oriented by its own
    // normal. Its v runs from length*vScale at the start corners down to 0 at the end.
    if (t.segment < 0) {
        const elVec3 s1 = wsCross(dir, t.normal);
        const elVec3 s2 = wsCross(dir, input.normal);
        const uint32_t slot = allocSegment();
        t.segment = static_cast<int32_t>(slot);
        Segment& g = segments_[slot];
        g.corners[0] = t.position - s1 * w + lift;
        g.corners[1] = t.position + s1 * w + lift;
        g.corners[2] = input.position + s2 * w + lift;
        g.corners[3] = input.position - s2 * w + lift;
        g.uv[0] = elVec2(u1, length * input.vScale);
        g.uv[1] = elVec2(u0, length * input.vScale);
        g.uv[2] = elVec2(u0, 0.0f);
        g.uv[3] = elVec2(u1, 0.0f);
        g.startColour = input.colour;
        g.endColour = input.colour;
        t.position = input.position;
        t.normal = input.normal;
        t.direction = dir;
        t.colour = input.colour;
        return;
    }

    Segment& c = segments_[static_cast<uint32_t>(t.segment)];
    // This branch leaves t.position and t.direction unchanged, so later inputs are measured from
    // the segment's start. Inputs 1, 2 and 3 units along a straight line give lengths 1, 2 and 3,
    // and each one replaces the end corners.
    if (elVec3::dot(dir, t.direction) >= kStraightCosine && u0 == c.uv[2].x &&
        input.colour == t.colour) {
        extend(c, input, dir, length);
        return;
    }
    // Copies first: the new slot may be c's own when the ring holds a single segment.
    const elVec3 start0 = c.corners[3];
    const elVec3 start1 = c.corners[2];
    const elVec2 uv0 = c.uv[3];
    const elVec2 uv1 = c.uv[2];
    const uint32_t startColour = c.endColour;
    const uint32_t slot = allocSegment();
    t.segment = static_cast<int32_t>(slot);
    Segment& g = segments_[slot];
    g.corners[0] = start0;
    g.corners[1] = start1;
    // v continues from c's end when the u matches. Otherwise it restarts at 0 with this input's u
    // pair.
    if (u0 != uv1.x) {
        g.uv[0] = elVec2(u1, 0.0f);
        g.uv[1] = elVec2(u0, 0.0f);
    } else {
        g.uv[0] = uv0;
        g.uv[1] = uv1;
    }
    g.startColour = startColour;
    t.position = input.position;
    t.normal = input.normal;
    t.direction = dir;
    t.colour = input.colour;
    // The length is taken along the + edge, from the inherited start corner 1 to the new end
    // corner, because the start is c's end and not the stored position.
    length = elVec3::distance(g.corners[1], input.position + wsCross(dir, input.normal) * w + lift);
    extend(g, input, dir, length);
}

void wsTyreTrackManager::buildGeometry(const wsRenderFrame& packet) {
    // Inputs are applied in packet order before the write, so this frame's quads include them.
    for (const wsTyreTrackInput& input : packet.tyreTrackInputs) addInput(input);
    // frame_ is cleared first, so render skips whenever no geometry was written this frame.
    frame_ = wsDynamicGeometry();
    const uint32_t m = segmentsInUse_;
    if (!m || !ring_.exists()) return;
    // Each frame rewrites the whole ring from its start.
    ring_.resetCursors();
    ring_.alloc(frame_, m * 4, kVertexDeclarationImmediate, m * 6);
    if (!frame_.valid) return;
    auto* vertices = static_cast<wsImmediateVertex*>(frame_.vertices);
    // Quads are written in slot order, not age order; all of them go in the same draw.
    for (uint32_t i = 0; i < m; ++i) {
        const Segment& s = segments_[i];
        for (uint32_t k = 0; k < 4; ++k) {
            wsImmediateVertex& v = vertices[i * 4 + k];
            v.x = s.corners[k].x;
            v.y = s.corners[k].y;
            v.z = s.corners[k].z;
            v.u = s.uv[k].x;
            v.v = s.uv[k].y;
            // Corners 0 and 1 take the start colour and corners 2 and 3 the end colour, so the
            // colour fades along the segment.
            v.colour = k < 2 ? s.startColour : s.endColour;
        }
        wsWriteQuadIndices(frame_.indices + i * 6, frame_.firstVertex + 4 * i);
    }
    ring_.unlock();
}

void wsTyreTrackManager::render(wsViewportRenderData& view) {
    // render needs this frame's valid geometry; onLostDevice clears frame_, so nothing is drawn
    // until the next build.
    if (!segmentsInUse_ || !texture_ || !frame_.valid) return;
    wsRenderer* renderer = wsRenderer::get();
    wsShaderManager* shaders = wsShaderManager::get();
    if (!renderer || !shaders) return;
    if (wsShader* shader = shaders->getShader(kDecalShader)) {
        shader->begin(view);
        // The segments' colours carry their fade; the draw alpha stays whole.
        shader->setFloat(1.0f);
    }
    // Alpha blending is on, the alpha test with reference 1 drops fully transparent texels, and
    // depth writes are off.
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 1);
    renderer->setRenderState(pfRenderState::alphaRef, 1);
    renderer->setRenderState(pfRenderState::zWriteEnable, 0);
    renderer->setRenderState(pfRenderState::stencilEnable, 0);
    // Two triangles per segment in use.
    ring_.draw(*renderer, texture_->texture.load(), pfPrimitiveType::triangleList, frame_,
               frame_.firstIndex, segmentsInUse_ * 2);
    renderer->countDraw(wsRenderer::kDrawDynamic, segmentsInUse_ * 2);
}

void wsTyreTrackManager::onLostDevice() {
    // Only GPU objects go; segments and tracks are kept, so the trails reappear after
    // onResetDevice and the next build.
    ring_.release();
    frame_ = wsDynamicGeometry();
}

bool wsTyreTrackManager::onResetDevice() {
    // An empty segments_ means no ring was made, so there is nothing to rebuild and the reset
    // counts as a success.
    if (segments_.empty()) return true;
    return createRing();
}
