#pragma once

#include <cstdint>

#include "engine/core/vectorfast.h"

// A bit set of fixed length: bit i is bit i mod 32 of word i / 32. Copies take their own words.
class elBitArray {
public:
    elBitArray() = default;
    explicit elBitArray(uint32_t bits) { allocate(bits); }

    // n bits, all clear.
    void allocate(uint32_t bits) {
        bitCount_ = bits;
        words_.clear();
        words_.resize((size_t(bits) + 31) / 32, 0u);
    }
    uint32_t bitCount() const { return bitCount_; }
    uint32_t wordCount() const { return static_cast<uint32_t>(words_.size()); }
    uint32_t* words() { return words_.data(); }
    const uint32_t* words() const { return words_.data(); }

    // Bits at or past the count read as clear and are not written.
    bool test(uint32_t bit) const {
        return bit < bitCount_ && (words_[bit / 32] >> (bit % 32) & 1);
    }
    void set(uint32_t bit) {
        if (bit < bitCount_) words_[bit / 32] |= 1u << (bit % 32);
    }
    void clear(uint32_t bit) {
        if (bit < bitCount_) words_[bit / 32] &= ~(1u << (bit % 32));
    }
    void clearAll() {
        for (uint32_t& word : words_) word = 0;
    }

private:
    vectorfast<uint32_t> words_;
    uint32_t bitCount_ = 0;
};
