/*
 * Keeps a query's begin and end state on the CPU side and hands issue and read calls to the
 * device's backend. getData needs an issued end and no open begin, and an occlusion query also
 * needs its begin before its end.
 */
#include "platform/graphics/pfQuery.h"

#include <cstring>

#include "platform/graphics/pfDevice.h"

pfQuery::pfQuery(pfDevice& device, pfQueryType type)
    : pfResource(device, pfResourceType::query, pfPool::defaultPool), type_(type) {}

void pfQuery::releaseNative() { device().backend().releaseQuery(*this); }

uint32_t pfQuery::getDataSize() const { return type_ == pfQueryType::occlusion ? 4 : 8; }

pfResult pfQuery::issue(uint32_t flags) {
    if (flags == pfIssue::begin) {
        // Only occlusion queries have a begin.
        if (type_ != pfQueryType::occlusion || building_) return pfResults::invalidCall;
        building_ = true;
    } else if (flags == pfIssue::end) {
        if (type_ == pfQueryType::occlusion && !building_) return pfResults::invalidCall;
        // An end with no begin is allowed for timestamp queries; either way the query now has a
        // result to wait for.
        building_ = false;
        issued_ = true;
    } else {
        return pfResults::invalidCall;
    }
    device().backend().issueQuery(*this, flags);
    return pfResults::ok;
}

pfResult pfQuery::getData(void* data, uint32_t size, uint32_t flags) {
    if (size != 0 && (!data || size < getDataSize())) return pfResults::invalidCall;
    if (building_ || !issued_) return pfResults::invalidCall;
    uint64_t value = 0;
    pfResult result = device().backend().queryData(*this, value, flags & pfGetData::flush);
    if (result != pfResults::ok || size == 0) return result;
    if (type_ == pfQueryType::occlusion) {
        // Occlusion counts are clamped rather than cut to their low bits: a 64-bit count of
        // 5,000,000,000 is stored as 0xFFFFFFFF.
        uint32_t samples = value > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(value);
        std::memcpy(data, &samples, 4);
    } else {
        std::memcpy(data, &value, 8);
    }
    return pfResults::ok;
}
