/*
 * Records one warm function per start-up place and runs the entered ones once, in place order.
 */
#include "engine/core/elBlockPoolWarmList.h"

bool elBlockPoolWarmList::add(uint32_t place, Warm warm) {
    if (place < 1 || place > kPlaces || s_entries[place - 1] != nullptr) return false;
    s_entries[place - 1] = warm;
    return true;
}

void elBlockPoolWarmList::warmAll() {
    if (s_warmed) return;
    s_warmed = true;
    for (Warm warm : s_entries) {
        if (warm) warm();
    }
}
