/*
 * Implements two random sources: a small multiply-add-rotate step that maps 16 bits onto a float
 * range, and seeding for a Mersenne Twister's word array.
 */
#include "engine/core/elRandom.h"

float randomFloat(int32_t& state, float a, float b) {
    // Unsigned arithmetic: the step wraps around by design.
    uint32_t s = static_cast<uint32_t>(state) * 39u + 665034383u;
    // Rotates the 32-bit state left by 13 bits.
    s = (s << 13) | (s >> 19);
    state = static_cast<int32_t>(s);
    // The low 16 bits over 65535 give a value in [0, 1], with 0xFFFF giving exactly b.
    double fraction = static_cast<double>(s & 0xFFFF) / 65535.0;
    return static_cast<float>(a + (b - a) * fraction);
}

void seedMersenneTwister(uint32_t seed, elMersenneTwister& generator) {
    uint32_t* words = generator.words;
    words[0] = seed;
    for (uint32_t i = 1; i < kMersenneTwisterWords; ++i)
        words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
    // Only the words and the two flags are set; index is left as it was.
    generator.flags[0] = 1;
    generator.flags[1] = 1;
}
