/*
 * Keeps both reference counts in one 64-bit atomic, so each change and the test for zero on the
 * whole word happen together.
 */
#include "platform/kernel/pfUnknown.h"

namespace {
constexpr uint64_t ownerUnit = uint64_t(1) << 32;
}

uint32_t pfUnknown::addRef() { return uint32_t((counts_.fetch_add(ownerUnit) + ownerUnit) >> 32); }

uint32_t pfUnknown::release() {
    // With one owner and one device reference the word is 0x1_00000001; this leaves 1, so nothing
    // is destroyed and 0 is returned.
    uint64_t now = counts_.fetch_sub(ownerUnit) - ownerUnit;
    if (now == 0) destroy();
    return uint32_t(now >> 32);
}

void pfUnknown::holdInternal() { counts_.fetch_add(1); }

void pfUnknown::releaseInternal() {
    if (counts_.fetch_sub(1) - 1 == 0) destroy();
}

uint32_t pfUnknown::ownerReferences() const { return uint32_t(counts_.load() >> 32); }
