#pragma once

#include <cstdint>

// One named value of an analytics event.
struct elAnalyticsParam {
    const char* key;
    const char* value;
};

// A list of event values; an empty list stands for none.
struct elAnalyticsParams {
    const elAnalyticsParam* params = nullptr;
    int32_t count = 0;
};

// The analytics event logger the network service may offer. No platform of this game has one.
class elAnalytics {
public:
    virtual void logEvent(const char* name, const elAnalyticsParams& params, bool timed) = 0;
    virtual void endTimedEvent(const char* name, const elAnalyticsParams& params) = 0;

protected:
    virtual ~elAnalytics() = default;
};
