/*
 * Formats the 3D debug text into a 256-byte buffer, so longer text is cut short, and records it
 * with its viewport, position and colour.
 */
#include "recordingGraphics.h"

#include <cstdarg>
#include <cstdio>

void RecordingGraphicsDevice::drawText3d(elViewport* viewport, const elVec3& position,
                                         int32_t colour, const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    worldTexts.push_back({viewport, position, colour, text});
}
