#include "game/frontend/gaBitStream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The register takes bits in one at a time: r = (r << 1) | bit, then r ^= polynomial when bit 31
// of the new r is set. Over two-element arithmetic that is linear in r and in the bits, and a bit
// taken in reaches bit 31 only after 31 more steps, so eight steps at once are
//   r8 = ((r & 0x007FFFFF) << 8) ^ kHighBits[r >> 23 & 0xFF] ^ kReversed[byte]
// where kHighBits holds what bits 23-30 of r turn into over eight steps with no input (bit 31
// leaves at the first shift), and kReversed is the byte taken in low bit first, which ends with
// its first bit highest.
constexpr uint32_t stepBit(uint32_t check, uint32_t bit) {
    check = (check << 1) | bit;
    if (check & 0x80000000u) check ^= gaBitStream::kCheckPolynomial;
    return check;
}

struct ByteTables {
    std::array<uint32_t, 256> highBits;
    std::array<uint8_t, 256> reversed;
};

constexpr ByteTables makeTables() {
    ByteTables tables{};
    for (uint32_t value = 0; value < 256; ++value) {
        uint32_t check = value << 23;
        uint32_t reversed = 0;
        for (uint32_t i = 0; i < 8; ++i) {
            check = stepBit(check, 0);
            reversed |= ((value >> i) & 1u) << (7 - i);
        }
        tables.highBits[value] = check;
        tables.reversed[value] = static_cast<uint8_t>(reversed);
    }
    return tables;
}

constexpr ByteTables kTables = makeTables();

}  // namespace

// The n low bits of value, lowest first.
void gaBitStream::passBits(uint32_t value, uint32_t n) {
    uint32_t check = check_;
    for (; n >= 8; n -= 8, value >>= 8) {
        check = ((check & 0x007FFFFFu) << 8) ^ kTables.highBits[(check >> 23) & 0xFFu] ^
                kTables.reversed[value & 0xFFu];
    }
    for (; n > 0; --n, value >>= 1) check = stepBit(check, value & 1u);
    check_ = check;
}

uint32_t gaBitStream::readBits(uint32_t n) {
    uint32_t value = 0;
    uint32_t at = position_;
    // Byte by byte: the buffer ends on a byte boundary, so a piece is inside it or past it whole.
    for (uint32_t got = 0; got < n && at < capacityBits_;) {
        const uint32_t shift = at % 8;
        const uint32_t take = std::min(8 - shift, n - got);
        const uint32_t bits = (data_[at / 8] >> shift) & ((1u << take) - 1u);
        value |= bits << got;
        got += take;
        at += take;
    }
    passBits(value, n);
    position_ += n;
    return value;
}

void gaBitStream::writeBits(uint8_t value, uint32_t n) {
    const uint32_t bits = value & ((1u << std::min(n, 8u)) - 1u);
    uint32_t at = position_;
    for (uint32_t put = 0; put < n && at < capacityBits_;) {
        const uint32_t shift = at % 8;
        const uint32_t take = std::min(8 - shift, n - put);
        data_[at / 8] |= static_cast<uint8_t>(((bits >> put) & ((1u << take) - 1u)) << shift);
        put += take;
        at += take;
    }
    passBits(bits, n);
    position_ += n;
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
