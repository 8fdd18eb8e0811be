#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Encodes interleaved 16-bit samples into an Ogg Vorbis file image (variable bit rate, quality
// -0.1 to 1.0). Empty on failure.
std::string elEncodeOggVorbis(const int16_t* samples, size_t frames, uint32_t channels,
                              uint32_t sampleRate, float quality = 0.4f);
