#pragma once

#include <cstdint>

#include "engine/core/elPooled.h"
#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/scene/elVisualParticles.h"
#include "engine/scene/wsCustomContextBase.h"
#include "platform/graphics/pfMatrix.h"

// The render context of a particle visual (type 3). Once a frame on the game thread it copies
// the system's particles and bit sets into the record of the packet being built and posts one
// blended entry; on the render thread it turns every live particle into a camera-facing or
// direction-aligned quad (or triangle) in the dynamic geometry ring and draws them all at once.
class wsParticleContext : public wsCustomContextBase, public elPooled<wsParticleContext, 300> {
public:
    using elPooled<wsParticleContext, 300>::operator new;
    using elPooled<wsParticleContext, 300>::operator delete;

    // Shader kinds.
    static constexpr uint32_t kSecondUvShader = 140;
    static constexpr uint32_t kSoftShader = 141;
    static constexpr uint32_t kSoftSecondUvShader = 142;
    // Particles fainter than this are not drawn under the screen-size limit.
    static constexpr float kFaintAlpha = 0.01f;

    struct Frame {
        vectorfast<elParticle> particles;
        vectorfast<uint32_t> aliveBits;
        vectorfast<uint32_t> blockBits;
        elVec3 origin;
        float softParameters[2] = {};
        float sizeFadeStart = 0.0f;
        float sizeLimit = 0.0f;
        uint8_t additive = 0;
        uint8_t triangles = 0;
        uint8_t secondUv = 0;
        uint8_t softParticles = 0;
        uint8_t limitScreenSize = 0;
    };

    // Where the particles of one frame are drawn from: the camera's axes and position and the
    // view-projection, taken from the view being drawn.
    struct Camera {
        elVec3 up;
        elVec3 forward;
        elVec3 right;  // -(up x forward)
        elVec3 position;
        pfMatrix viewProjection{};
    };

    // A vertex of either layout; only the first 24 bytes are written without a second uv.
    struct Vertex {
        float x, y, z, u, v;
        float u2, v2;
        uint32_t colour;
    };

    wsParticleContext(const elModelResource& pack, elVisualParticles* visual,
                      const elModelResource& texture);

    // False in a viewport that does not draw particles, or without live particle records.
    bool update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) override;
    void draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) override;

    // The particle system the visual holds, with a reference.
    static elSSP<elParticleSystem> particleSystem(elVisualParticles* visual);
    // Live particles of record fb (whole dead blocks skipped by their block bit).
    uint32_t countLive(uint32_t fb) const;
    // Writes the live particles of record fb as corners and indices (3 or 4 vertices and 3 or
    // 6 indices each, numbered from firstVertex); returns how many were written. halfTexel is
    // added to every texture coordinate. Vertices are written in the 24-byte layout unless the
    // record has a second uv.
    uint32_t buildGeometry(uint32_t fb, const Camera& camera, float halfTexelU, float halfTexelV,
                           void* vertices, uint32_t* indices, uint32_t firstVertex) const;
    // The shader kinds whose programs take the two soft-particle values, and setting them
    // ("g_softness", "g_distortionScale") where the kind's program has them.
    static bool usesSoftConstants(uint32_t kind);
    static void setSoftConstants(uint32_t kind, const float values[2]);

    elVisualParticles* particleVisual;
    Frame frames[2];
    // Set by the first draw that finds no live particle.
    uint8_t emptySeen = 0;
};
