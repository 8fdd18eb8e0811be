#pragma once

#include <cstdarg>
#include <cstdint>

// printf-style formatting into a sized buffer. The text is cut so that it and its terminator
// fit; the result is the length of the whole output, so a result of capacity or more means
// the text was cut. Capacity 0 writes nothing.
int32_t formatString(char* buffer, uint32_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int32_t formatStringV(char* buffer, uint32_t capacity, const char* format, va_list arguments);
