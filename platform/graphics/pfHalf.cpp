/*
 * Converts between 32-bit floats and IEEE half-precision bit patterns by working on raw bits
 * copied through memcpy. Float to half rebiases the exponent from 127 to 15 and drops 13 mantissa
 * bits with round-to-nearest-even. Half to float widens exactly and normalises subnormals.
 */
#include "platform/graphics/pfHalf.h"

#include <cstring>

uint16_t pfFloatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    uint32_t sign = bits >> 16 & 0x8000;
    uint32_t exponent = bits >> 23 & 0xFF;
    uint32_t mantissa = bits & 0x7FFFFF;
    // A NaN keeps mantissa bit 0x200 so it stays a NaN; infinity, with a zero mantissa, becomes
    // 0x7C00.
    if (exponent == 0xFF) return uint16_t(sign | 0x7C00 | (mantissa ? 0x200 : 0));
    int32_t e = int32_t(exponent) - 127 + 15;
    // Example: 65536.0 has exponent 143, so e = 31, which is past the largest half exponent and
    // gives infinity.
    if (e >= 31) return uint16_t(sign | 0x7C00);
    if (e <= 0) {
        // Below e = -10 the value is under 2^-25, half the smallest subnormal, so it rounds to a
        // signed zero.
        if (e < -10) return uint16_t(sign);
        // Subnormal: shift the mantissa with its hidden bit in, rounding to nearest even.
        mantissa |= 0x800000;
        // The shift drops 13 bits for the shorter mantissa plus one bit per step below e = 1.
        // Example: 2^-15 gives e = 0 and shift 14, and 0x800000 >> 14 = 0x200, the subnormal for
        // 2^-15.
        uint32_t shift = uint32_t(14 - e);
        uint32_t half = mantissa >> shift;
        uint32_t rest = mantissa & ((1u << shift) - 1);
        uint32_t middle = 1u << (shift - 1);
        if (rest > middle || (rest == middle && (half & 1))) ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = sign | uint32_t(e) << 10 | mantissa >> 13;
    // These are the 13 dropped bits; 0x1000 is exactly halfway.
    uint32_t rest = mantissa & 0x1FFF;
    // A carry out of the mantissa moves into the exponent, which is the right result.
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;
    return uint16_t(half);
}

float pfHalfToFloat(uint16_t half) {
    uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = half >> 10 & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // Normalise a subnormal.
            int32_t e = -1;
            // Shifts until the implicit bit 0x400 appears, with e counting the extra shifts.
            // Example: 0x0001 shifts 10 times, so e = 9 and the exponent is 103, which is 2^-24.
            do {
                ++e;
                mantissa <<= 1;
            } while (!(mantissa & 0x400));
            bits = sign | uint32_t(127 - 15 - e) << 23 | (mantissa & 0x3FF) << 13;
        }
    } else if (exponent == 31) {
        // Infinity keeps a zero mantissa, and a NaN keeps its payload widened, so it stays a NaN.
        bits = sign | 0x7F800000 | mantissa << 13;
    } else {
        // Adding 112 rebiases the exponent.
        bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
