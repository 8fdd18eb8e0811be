#include "game/frontend/gaBitStream.h"

#include <cstring>

void gaBitStream::passBit(uint32_t bit) {
    check_ = (check_ << 1) | bit;
    if (check_ & 0x80000000u) check_ ^= kCheckPolynomial;
    ++position_;
}

uint32_t gaBitStream::readBits(uint32_t n) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t bit = 0;
        if (position_ < capacityBits_) bit = (data_[position_ / 8] >> (position_ % 8)) & 1u;
        value |= bit << i;
        passBit(bit);
    }
    return value;
}

void gaBitStream::writeBits(uint8_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t bit = (value >> i) & 1u;
        if (position_ < capacityBits_)
            data_[position_ / 8] |= static_cast<uint8_t>(bit << (position_ % 8));
        passBit(bit);
    }
}

void gaBitStream::writeUInt32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) writeBits(static_cast<uint8_t>(value >> shift), 8);
}

float gaBitStream::readFloat() {
    const uint32_t bits = readUInt32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void gaBitStream::writeFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeUInt32(bits);
}
