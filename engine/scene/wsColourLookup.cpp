/*
 * Builds a 256 x 256 colour-grading lookup: wsFillColourLookup runs wsGradeChannel for every zone
 * and value in each channel and packs the three results into one texel. wsGradeChannel clamps the
 * zone to its side of the midpoint, measures the distance from the midpoint as t, moves the
 * exponent from 1 toward that side's gamma by t, and adds the tint scaled by t.
 */
#include "engine/scene/wsColourLookup.h"

#include <cmath>
#include <cstring>

uint8_t wsGradeChannel(float x, float y, float low, float mid, float high, float shadowGamma,
                       float highlightGamma, float shadowTint, float highlightTint) {
    // A midpoint of exactly 0 stands for 0.5 in the divisions, but not in the zone tests.
    const float m = mid == 0.0f ? 0.5f : mid;
    float v = 0.0f;
    // Below the midpoint x is raised to at least low and capped at 1; at or above it, lowered to
    // at most high and floored at 0.
    if (x < mid) {
        v = x > low ? x : low;
        if (v > 1.0f) v = 1.0f;
    } else {
        v = x < high ? x : high;
        if (v < 0.0f) v = 0.0f;
    }
    float t = 0.0f;
    float gamma = 0.0f;
    float tint = 0.0f;
    if (v < mid) {
        t = (m - v) / m;
        gamma = shadowGamma;
        tint = shadowTint;
    } else {
        t = (v - m) / m;
        gamma = highlightGamma;
        tint = highlightTint;
    }
    // With shadowGamma 2, mid 0.5, x 0 and y 0.5: t is 1, e is 2, and out is 0.25 x 255 = 63.75,
    // stored as 63.
    const float e = 1.0f + t * (gamma - 1.0f);
    float out = (std::pow(y, e) + t * tint) * 255.0f;
    // Negatives and NaN become 0; the cast then truncates.
    if (!(out > 0.0f)) out = 0.0f;
    if (out > 255.0f) out = 255.0f;
    return static_cast<uint8_t>(out);
}

void wsFillColourLookup(const wsColourGrading& g, uint8_t* texels, uint32_t pitch) {
    for (uint32_t r = 0; r < 256; ++r) {
        const float x = static_cast<float>(r) / 255.0f;
        // Each row needs 1024 bytes; pitch may be larger.
        uint8_t* row = texels + static_cast<size_t>(r) * pitch;
        for (uint32_t c = 0; c < 256; ++c) {
            const float y = static_cast<float>(c) / 255.0f;
            uint8_t channel[3];
            for (int k = 0; k < 3; ++k)
                channel[k] =
                    wsGradeChannel(x, y, g.low[k], g.mid[k], g.high[k], g.shadowGamma[k],
                                   g.highlightGamma[k], g.shadowTint[k], g.highlightTint[k]);
            const uint32_t texel =
                0xFF000000u | uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | channel[2];
            // The packed value is copied in the host's byte order.
            std::memcpy(row + c * 4, &texel, 4);
        }
    }
}
