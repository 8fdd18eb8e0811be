#pragma once

#include <cstdint>

// The game's fast random step: advances state and returns a float in [a, b].
float randomFloat(int32_t& state, float a, float b);

// A Mersenne Twister generator's state: two state flags, a third word and the 624 words.
struct elMersenneTwister {
    int32_t flags[2] = {0, 0};
    int32_t index = 0;
    uint32_t* words = nullptr;  // 624 words, owned by the caller
};

constexpr int kMersenneTwisterWords = 624;

// The published MT19937 initialisation of the generator's words from a seed.
void seedMersenneTwister(uint32_t seed, elMersenneTwister& generator);
