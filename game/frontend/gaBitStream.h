#pragma once

#include <cstdint>

// A bit-packed view of one save chunk's buffer. Bit k of the stream is bit (k mod 8) of byte
// (k div 8); a value of n bits goes from its bit 0 upwards. Every bit read or written passes
// through the check register: r = (r << 1) | bit, then r ^= 0x04C11DB7 when bit 31 of the new r
// is set. Bits past the buffer read as 0 and are not written.
class gaBitStream {
public:
    static constexpr uint32_t kCheckStart = 1;
    static constexpr uint32_t kCheckPolynomial = 0x04C11DB7;

    // The buffer is zeroed by the caller before writing: writes OR their bits in.
    gaBitStream(uint8_t* data, uint32_t bytes) : data_(data), capacityBits_(bytes * 8u) {}

    // n from 1 to 32.
    uint32_t readBits(uint32_t n);
    // The n low bits of value, n from 1 to 8.
    void writeBits(uint8_t value, uint32_t n);

    bool readBool() { return readBits(1) == 1; }
    uint32_t readUInt32() { return readBits(32); }
    float readFloat();
    void writeBool(bool value) { writeBits(value ? 1 : 0, 1); }
    // Four 8-bit writes, lowest byte first.
    void writeUInt32(uint32_t value);
    void writeFloat(float value);

    uint32_t position() const { return position_; }
    uint32_t check() const { return check_; }
    // Bytes the bits so far take, the last one counted when partly used.
    uint32_t bytesUsed() const { return (position_ + 7) / 8; }

private:
    // Passes the n low bits of value through the check register, lowest first.
    void passBits(uint32_t value, uint32_t n);

    uint8_t* data_;
    uint32_t position_ = 0;
    uint32_t capacityBits_;
    uint32_t check_ = kCheckStart;
};
