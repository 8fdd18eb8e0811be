/*
 * Keeps the two-level live-particle bit sets in step for one particle, growing both as needed.
 */
#include "engine/scene/elParticleSystem.h"

void elParticleSystem::setAlive(uint32_t index, bool alive) {
    const uint32_t word = index / 32;
    if (aliveBits.size() <= word) aliveBits.resize(word + 1, 0);
    // Example: index 1000 is alive word 31, bit 8, and block bit 31 of blockBits word 0; one block
    // word covers 1024 particles.
    if (blockBits.size() <= word / 32) blockBits.resize(word / 32 + 1, 0);
    const uint32_t bit = 1u << (index % 32);
    const uint32_t blockBit = 1u << (word % 32);
    if (alive) {
        aliveBits[word] |= bit;
        blockBits[word / 32] |= blockBit;
    } else {
        aliveBits[word] &= ~bit;
        if (!aliveBits[word]) blockBits[word / 32] &= ~blockBit;
    }
}
