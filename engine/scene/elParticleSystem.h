#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/vectorfast.h"

// One particle as the particle context copies it (23 floats, 92 bytes).
struct elParticle {
    float position[3] = {};  // relative to the visual's position
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float secondUv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float size = 1.0f;
    float rotation[2] = {1.0f, 0.0f};  // cosine, sine
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float direction[3] = {};  // (0, 0, 0): faces the camera
    float length = 1.0f;
    float skew = 0.0f;
};
static_assert(sizeof(elParticle) == 92);

// The particles of one particle visual: fixed records with two bit sets, bit i of aliveBits for
// particle i and bit b of blockBits for the block of particles 32b to 32b + 31 that may hold a
// live one. Whoever spawns and ages the particles keeps the bits; the particle context only
// reads them, on the game thread. Reference counted: visuals share systems.
class elParticleSystem : public elSSPBase {
public:
    // No block may hold a live particle.
    bool isEmpty() const {
        for (uint32_t word : blockBits)
            if (word) return false;
        return true;
    }
    // Sets or clears particle i's alive bit and its block's bit (a cleared block bit only when
    // the block holds no live particle any more); the bit sets grow to cover i.
    void setAlive(uint32_t index, bool alive);

    vectorfast<elParticle> particles;
    vectorfast<uint32_t> aliveBits;
    vectorfast<uint32_t> blockBits;
};
