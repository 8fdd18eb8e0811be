#pragma once

#include <cstdint>

// A UTC calendar time; month 1-12, day 1-31.
struct pfSystemTime {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t milliseconds;
};

void pfGetSystemTime(pfSystemTime& time);
// The current UTC time in 100-nanosecond intervals since 1 January 1601.
uint64_t pfGetSystemFileTime();

// Test hook: fixes the clock at a count of 100-nanosecond intervals since 1601; 0 releases it.
void pfOverrideSystemFileTime(uint64_t fileTime);

// 100-nanosecond intervals between 1 January 1601 and 1 January 1970.
constexpr uint64_t pfFileTimeOfUnixEpoch = 116444736000000000ull;
