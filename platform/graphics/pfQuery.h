#pragma once

#include <cstdint>

#include "platform/graphics/pfResource.h"

// Occlusion queries count the samples that pass between their begin and end; timestamp
// queries take the device's clock when their end is issued, in ticks of the frequency that a
// timestampFreq query reports. Results are read without waiting: getData returns notReady
// until the device has them.
class pfQuery : public pfResource {
public:
    pfQueryType type() const { return type_; }
    // Bytes of the result: 4 for occlusion, 8 for the others.
    uint32_t getDataSize() const;
    pfResult issue(uint32_t flags);
    // size must be 0 (only asks whether the result is there) or at least getDataSize().
    pfResult getData(void* data, uint32_t size, uint32_t flags);

    bool isBuilding() const { return building_; }

private:
    friend class pfDevice;
    pfQuery(pfDevice& device, pfQueryType type);
    void releaseNative() override;

    pfQueryType type_;
    bool building_ = false;
    bool issued_ = false;
};
