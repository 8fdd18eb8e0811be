/*
 * Formats debug strings one after another into a pool's fixed buffer and reserves a thread's text
 * lists.
 */
#include "engine/graphics/wsDebugText.h"

#include "engine/core/elFormat.h"

const char* wsDebugStringPool::formatV(const char* format, va_list arguments) {
    const uint32_t capacity = static_cast<uint32_t>(buffer.size());
    // With used at 12280, room is 7: at most 7 characters and a terminator go in, used reaches
    // 12288, and every later call returns null. A format error still takes one byte for an empty
    // string.
    if (used >= capacity) return nullptr;
    char* text = buffer.data() + used;
    const uint32_t room = capacity - used - 1;
    const int32_t length = formatStringV(text, room + 1, format, arguments);
    const uint32_t written =
        length < 0 ? 0u
                   : (static_cast<uint32_t>(length) > room ? room : static_cast<uint32_t>(length));
    text[written] = '\0';
    used += written + 1;
    return text;
}

const char* wsDebugStringPool::format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const char* text = formatV(format, arguments);
    va_end(arguments);
    return text;
}

wsDebugTextLists::wsDebugTextLists() {
    texts.reserve(kTextRoom);
    panels.reserve(kPanelRoom);
    worldTexts.reserve(kWorldTextRoom);
    queuedTexts.reserve(kQueuedTextRoom);
}
