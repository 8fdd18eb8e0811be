/*
 * Draws one particle system as camera-facing quads or triangles. update copies the system's
 * particles and its alive and block bits, with the visual's settings, into frame slot fb, picks a
 * shader kind and queues one blended draw entry. draw reads the same slot, counts live particles
 * and reserves ring geometry for them. buildGeometry fills in vertices and indices, and a single
 * triangle-list draw follows, with cull, sampler and texture state reset afterwards. Because of
 * this copying, draw sees only what update stored in that slot.
 */
#include "engine/scene/wsParticleContext.h"

#include <cmath>
#include <cstring>

#include "engine/core/elBlockPoolWarmList.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsMatrix4.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/wsEffectHelpers.h"
#include "engine/shaders/wsShaderManager.h"
#include "platform/graphics/pfConstantTable.h"

namespace {

const elBlockPoolWarmEntry kWarm{15, &wsParticleContext::warm};

constexpr uint32_t kSecondUvDeclaration = 5;
constexpr uint32_t kShadowedParticles = 9;
constexpr uint32_t kPlainParticles = 8;

elVec3 vec(const float* v) { return elVec3(v[0], v[1], v[2]); }

elVec3 unit(const elVec3& v) { return v.normalisedSafe(); }

// Bits are read only where the arrays have them: a system may hold more records than bits.
bool bitSet(const vectorfast<uint32_t>& bits, uint32_t index) {
    const uint32_t word = index / 32;
    // Index 70 reads word 2, bit 6; a word past the end of the array counts as clear.
    return word < bits.size() && (bits[word] >> (index % 32) & 1u);
}

// Calls live(i) for each live particle in order, skipping dead blocks whole.
template <class Live>
void forEachLive(const wsParticleContext::Frame& frame, Live live) {
    const uint32_t count = static_cast<uint32_t>(frame.particles.size());
    for (uint32_t i = 0; i < count; ++i) {
        // blockBits holds one bit for each 32 particles. At the first index of a block whose bit
        // is clear, i moves on by 31 and the loop's ++i lands on the next block, e.g. from 32 to
        // 64.
        if (i % 32 == 0 && !bitSet(frame.blockBits, i / 32)) {
            i += 31;
            continue;
        }
        if (bitSet(frame.aliveBits, i)) live(i);
    }
}

}  // namespace

// Reserves each frame slot's arrays to the system's current sizes, so the copies in update find
// room already reserved while the system stays that size.
wsParticleContext::wsParticleContext(const elModelResource& pack, elVisualParticles* visual,
                                     const elModelResource& texture)
    : wsCustomContextBase(pack, texture, visual), particleVisual(visual) {
    elSSP<elParticleSystem> system = particleSystem(visual);
    if (!system) return;
    for (Frame& frame : frames) {
        frame.particles.reserve(system->particles.size());
        frame.aliveBits.reserve(system->aliveBits.size());
        frame.blockBits.reserve(system->blockBits.size());
    }
}

// A null visual gives an empty pointer, so callers need to test only one result.
elSSP<elParticleSystem> wsParticleContext::particleSystem(elVisualParticles* visual) {
    return visual ? visual->system : elSSP<elParticleSystem>();
}

// Returns false and queues nothing when the viewport skips particles or the system is missing or
// empty.
bool wsParticleContext::update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) {
    if (!(viewport.flags & elViewportFlag::particles)) return false;
    elSSP<elParticleSystem> system = particleSystem(particleVisual);
    if (!system || system->isEmpty() || system->particles.empty()) return false;
    Frame& frame = frames[fb];
    frame.particles = system->particles;
    frame.aliveBits = system->aliveBits;
    frame.blockBits = system->blockBits;
    frame.origin = particleVisual->position;
    frame.softParameters[0] = particleVisual->softParameters[0];
    frame.softParameters[1] = particleVisual->softParameters[1];
    frame.sizeFadeStart = particleVisual->sizeFadeStart;
    frame.sizeLimit = particleVisual->sizeLimit;
    frame.additive = particleVisual->additive;
    frame.triangles = particleVisual->triangles;
    frame.secondUv = particleVisual->secondUv;
    frame.limitScreenSize = particleVisual->limitScreenSize;
    // Flat-shaded viewports have no scene depth to soften against.
    const bool flat = (viewport.flags & elViewportFlag::flatShading) != 0;
    frame.softParticles = !flat && particleVisual->softParticles ? 1 : 0;

    // Flat-shaded viewports keep the plain or shadowed kind. Otherwise second UVs and soft
    // particles pick one of three kinds, and both together pick kSoftSecondUvShader.
    uint32_t kind = shadowProxy ? kShadowedParticles : kPlainParticles;
    if (!flat) {
        if (frame.secondUv && frame.softParticles)
            kind = kSoftSecondUvShader;
        else if (frame.secondUv)
            kind = kSecondUvShader;
        else if (frame.softParticles)
            kind = kSoftShader;
    }
    // The low byte of drawOrder is multiplied by 16 unless drawOrder, read as unsigned, is above
    // 0xFFFF0000: drawOrder 5 gives p = 80, while drawOrder -1 gives p = 255.
    uint32_t p = static_cast<uint32_t>(particleVisual->drawOrder) & 0xFF;
    if (static_cast<uint32_t>(particleVisual->drawOrder) <= 0xFFFF0000u) p *= 16;
    wsDrawEntry entry;
    // p can reach 4080, so its bits above the low byte go into the high word beside the blended
    // flag, and its low byte leads the low word, ahead of kind and the texture byte. With p = 80
    // the high word is just the flag and the low word starts 0x50.
    const uint32_t high = wsDrawKey::blended | (p >> 8);
    const uint32_t low = (p & 0xFF) << 24 | kind << 16 | textureKeyByte() << 8;
    entry.key = uint64_t(high) << 32 | low;
    const elVec3 eye = viewport.camera ? viewport.camera->transform.translation() : elVec3();
    // With no camera the eye is taken as the origin.
    entry.depth = elVec3::distanceSquared(frame.origin, eye);
    entry.context = this;
    drawList.push_back(entry);
    return true;
}

uint32_t wsParticleContext::countLive(uint32_t fb) const {
    uint32_t live = 0;
    forEachLive(frames[fb], [&live](uint32_t) { ++live; });
    return live;
}

// Writes 3 or 4 vertices and 3 or 6 indices for each live particle and returns how many particles
// it wrote. Callers must provide room for every live particle, and indices are offset by
// firstVertex.
uint32_t wsParticleContext::buildGeometry(uint32_t fb, const Camera& camera, float halfTexelU,
                                          float halfTexelV, void* vertices, uint32_t* indices,
                                          uint32_t firstVertex) const {
    const Frame& frame = frames[fb];
    const uint32_t corners = frame.triangles ? 3 : 4;
    const uint32_t stride = frame.secondUv ? 32 : 24;
    auto* out = static_cast<uint8_t*>(vertices);
    uint32_t written = 0;
    forEachLive(frame, [&](uint32_t i) {
        const elParticle& particle = frame.particles[i];
        const elVec3 p = frame.origin + vec(particle.position);
        const float size = particle.size;
        const float c = particle.rotation[0];
        const float s = particle.rotation[1];
        elVec3 a = camera.right * size;
        elVec3 b = camera.up * size;
        // rotation is used as cosine and sine: the pair (1, 0) keeps the camera axes, and any
        // other pair turns right and up by that angle before scaling by size.
        if (c != 1.0f || s != 0.0f) {
            a = camera.right * (c * size) - camera.up * (s * size);
            b = camera.up * (c * size) + camera.right * (s * size);
        }
        const elVec3 direction = vec(particle.direction);
        elVec3 corner[4];
        // Without a direction the quad faces the camera. Corner 0 lies half a width left of p and
        // half a length above it, the corners run right, down and left from there, and skew shifts
        // corner 1 along a.
        if (direction.isZero()) {
            const elVec3 l = b * particle.length;
            corner[0] = p - a * 0.5f + l * 0.5f;
            corner[1] = corner[0] + a;
            corner[2] = corner[1] - l;
            corner[3] = corner[2] - a;
            corner[1] += a * particle.skew;
        } else {
            const elVec3 toCamera = unit(camera.position - p);
            const elVec3 along = unit(direction);
            const elVec3 width = unit(wsCross(toCamera, along)) * size;
            const elVec3 l = along * (particle.length * size);
            corner[0] = p - l * 0.5f - width * 0.5f;
            corner[2] = corner[0] + width + l + direction;
            corner[3] = corner[2] - width;
            corner[1] = corner[0] + width;
            corner[1] += l * particle.skew;
        }

        float fade = 1.0f;
        // A return skips the particle: faint particles are dropped, as are those whose corner 0 or
        // 1 has clip w that is not positive, or a half spread in normalised device units above
        // sizeLimit. Above sizeFadeStart alpha fades, e.g. start 0.2, limit 0.5 and extent 0.3
        // give fade 1 - 0.1 / 0.5 = 0.8.
        if (frame.limitScreenSize) {
            if (particle.colour[3] < kFaintAlpha) return;
            const pfVector4 c0 = wsTransformPoint(camera.viewProjection, corner[0]);
            const pfVector4 c1 = wsTransformPoint(camera.viewProjection, corner[1]);
            if (!(c0.w > 0.0f) || !(c1.w > 0.0f)) return;
            const float dx = std::fabs(c0.x / c0.w - c1.x / c1.w) * 0.5f;
            const float dy = std::fabs(c0.y / c0.w - c1.y / c1.w) * 0.5f;
            if (dx > frame.sizeLimit || dy > frame.sizeLimit) return;
            const float extent = dx > dy ? dx : dy;
            if (extent > frame.sizeFadeStart)
                fade = 1.0f - (extent - frame.sizeFadeStart) / frame.sizeLimit;
        }
        const float alpha = particle.colour[3] * fade;
        float r = particle.colour[0], g = particle.colour[1], bl = particle.colour[2];
        // Additive particles scale their colour channels by alpha before packing.
        if (frame.additive) {
            r *= alpha;
            g *= alpha;
            bl *= alpha;
        }
        // Packed as the bytes A, R, G, B from high to low.
        const uint32_t colour = wsColourByte(alpha) << 24 | wsColourByte(r) << 16 |
                                wsColourByte(g) << 8 | wsColourByte(bl);
        // Corner k takes (u1, v0), (u0, v0), (u0, v1), (u1, v1) of each rectangle.
        const int uIndex[4] = {2, 0, 0, 2};
        const int vIndex[4] = {1, 1, 3, 3};
        for (uint32_t k = 0; k < corners; ++k) {
            Vertex v;
            v.x = corner[k].x;
            v.y = corner[k].y;
            v.z = corner[k].z;
            v.u = particle.uv[uIndex[k]] + halfTexelU;
            v.v = particle.uv[vIndex[k]] + halfTexelV;
            v.u2 = particle.secondUv[uIndex[k]] + halfTexelU;
            v.v2 = particle.secondUv[vIndex[k]] + halfTexelV;
            v.colour = colour;
            // Slots are numbered by particles written, not by particle index, so skipped particles
            // leave no holes.
            uint8_t* slot = out + static_cast<size_t>(written * corners + k) * stride;
            // Second-UV layouts take the whole 32-byte vertex; the 24-byte layout takes its first
            // 20 bytes followed by the colour word.
            if (frame.secondUv) {
                std::memcpy(slot, &v, 32);
            } else {
                std::memcpy(slot, &v, 20);
                std::memcpy(slot + 20, &colour, 4);
            }
        }
        const uint32_t base = firstVertex + written * corners;
        // A triangle uses its three vertices in order, and a quad gets six indices from
        // wsWriteQuadIndices starting at base.
        if (frame.triangles) {
            for (uint32_t k = 0; k < 3; ++k) indices[written * 3 + k] = base + k;
        } else {
            wsWriteQuadIndices(indices + written * 6, base);
        }
        ++written;
    });
    return written;
}

// An empty snapshot records emptySeen and draws nothing. The camera basis comes from the rows of
// the view's camera transform, with right found by the cross product.
void wsParticleContext::draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) {
    const Frame& frame = frames[fb];
    const uint32_t live = countLive(fb);
    if (!live) {
        emptySeen = 1;
        return;
    }
    Camera camera;
    camera.up = view.cameraTransform.rows[1];
    camera.forward = view.cameraTransform.rows[2];
    camera.right = -wsCross(camera.up, camera.forward);
    camera.position = view.cameraTransform.translation();
    camera.viewProjection = view.viewProjection;

    const uint32_t kind = entry.shaderId();
    beginGeometryShader(kind, frame.additive != 0, view);
    wsRenderer* renderer = wsRenderer::get();
    const uint32_t corners = frame.triangles ? 3 : 4;
    const uint32_t perParticle = frame.triangles ? 3 : 6;
    wsDynamicGeometry geometry;
    // Space is reserved for every live particle even though buildGeometry may write fewer; the
    // draw uses only the count it returns.
    renderer->ring.alloc(geometry, live * corners,
                         frame.secondUv ? kSecondUvDeclaration : kVertexDeclarationImmediate,
                         live * perParticle);
    // When the ring has no room nothing is drawn, but an additive draw still ends the shader pass
    // begun above.
    if (!geometry.valid) {
        if (frame.additive) endGeometryShader(kind, view);
        return;
    }
    // Half-texel offsets, e.g. 0.5 / 256 for a texture 256 texels wide, are added to every UV;
    // without a sized texture they stay zero.
    float halfU = 0.0f, halfV = 0.0f;
    if (texture && texture->width > 0.0f && texture->height > 0.0f) {
        halfU = 0.5f / texture->width;
        halfV = 0.5f / texture->height;
    }
    const uint32_t drawn = buildGeometry(fb, camera, halfU, halfV, geometry.vertices,
                                         geometry.indices, geometry.firstVertex);
    renderer->ring.unlock();

    renderer->setRenderState(pfRenderState::cullMode, pfCull::none);
    const uint32_t linear = static_cast<uint32_t>(pfTextureFilter::linear);
    const uint32_t none = static_cast<uint32_t>(pfTextureFilter::none);
    if (texture2) {
        renderer->setSamplerFilter(1, linear, linear, none, 0.0f, 1);
        renderer->setSamplerAddress(1, pfAddress::wrap, pfAddress::wrap);
        renderer->setTexture(1, texture2->texture.load());
    }
    if (frame.softParticles) {
        renderer->setSamplerFilter(2, linear, linear, none, 0.0f, 1);
        renderer->setSamplerAddress(2, pfAddress::clamp, pfAddress::clamp);
        renderer->setTexture(2, renderer->depthTargetTexture);
    }
    if ((frame.secondUv || frame.softParticles) && usesSoftConstants(kind))
        setSoftConstants(kind, frame.softParameters);
    if (drawn) {
        // Quads count two triangles each, so 10 particles drawn as quads make 20 triangles.
        const uint32_t triangles = drawn * (frame.triangles ? 1 : 2);
        renderer->ring.draw(*renderer, texture ? texture->texture.load() : nullptr,
                            pfPrimitiveType::triangleList, geometry, geometry.firstIndex,
                            triangles);
        renderer->countDraw(wsRenderer::kDrawParticles, triangles);
    }
    // Cull mode goes back to clockwise and texture stages 1 and 2 are cleared, so later draws do
    // not inherit this draw's state.
    renderer->setRenderState(pfRenderState::cullMode, pfCull::cw);
    renderer->setTexture(1, nullptr);
    renderer->setTexture(2, nullptr);
    if (frame.additive) endGeometryShader(kind, view);
}

bool wsParticleContext::usesSoftConstants(uint32_t kind) {
    return (kind >= 7 && kind <= 9) || (kind >= 139 && kind <= kSoftSecondUvShader);
}

// Sets g_softness from values[0] and g_distortionScale from values[1] in the pixel constant table
// of shader kind; a missing shader, table, renderer or constant is skipped without error.
void wsParticleContext::setSoftConstants(uint32_t kind, const float values[2]) {
    wsShaderManager* shaders = wsShaderManager::get();
    wsShader* shader = shaders ? shaders->getShader(kind) : nullptr;
    pfConstantTable* table = shader ? shader->pixelTable() : nullptr;
    wsRenderer* renderer = wsRenderer::get();
    if (!table || !renderer) return;
    const char* names[2] = {"g_softness", "g_distortionScale"};
    for (int i = 0; i < 2; ++i)
        if (const pfConstantHandle handle = table->getConstantByName(0, names[i]))
            table->setFloat(renderer->device, handle, values[i]);
}
