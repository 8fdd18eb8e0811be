#include "platform/audio/pfAudioTypes.h"

uint32_t pfSpeakers::layoutFor(uint32_t channels) {
    switch (channels) {
    case 1: return frontCenter;
    case 2: return frontLeft | frontRight;
    case 4: return frontLeft | frontRight | backLeft | backRight;
    case 6: return frontLeft | frontRight | frontCenter | lowFrequency | backLeft | backRight;
    default: break;
    }
    return channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1u;
}
