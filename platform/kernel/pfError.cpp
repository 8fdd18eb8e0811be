#include "platform/kernel/pfError.h"

#include <cerrno>
#include <cstring>

int pfLastError() { return errno; }

std::string pfSystemErrorText(int code) {
    char buffer[256];
    // The GNU variant returns a pointer that may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? text : "";
}
