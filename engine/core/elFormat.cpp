/*
 * Formats printf-style into a sized buffer; the variadic form only forwards its arguments to the
 * va_list form.
 */
#include "engine/core/elFormat.h"

#include <cstdio>

int32_t formatString(char* buffer, uint32_t capacity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int32_t length = formatStringV(buffer, capacity, format, arguments);
    va_end(arguments);
    return length;
}

int32_t formatStringV(char* buffer, uint32_t capacity, const char* format, va_list arguments) {
    // Capacity 0 passes a null buffer, so vsnprintf only measures the output.
    return vsnprintf(capacity ? buffer : nullptr, capacity, format, arguments);
}
