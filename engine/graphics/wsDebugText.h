#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/elViewport.h"

// A buffer of debug strings for one frame: three rotate with the frame packets, so the strings
// of the frame being drawn and of the frame being built never share one; the helper thread has
// a fourth. Every string stays zero-terminated inside the buffer.
struct wsDebugStringPool {
    static constexpr uint32_t kBytes = 12288;

    wsDebugStringPool() : buffer(kBytes, '\0') {}

    // Formats at the used position with room for what is left less the terminator, cutting the
    // text when it does not fit. Null (nothing written) when not even the terminator fits.
    const char* formatV(const char* format, va_list arguments);
    const char* format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The text copied in, cut to fit.
    const char* copy(const char* text) { return format("%s", text ? text : ""); }

    vectorfast<char> buffer;
    uint32_t used = 0;
};

// Colour codes: 0 to 9 a foreground colour; from 10 on, the tens digit is the background and
// the units digit the foreground.
constexpr int32_t kDebugTextWhiteOnBlack = 70;
// The first row of the line printer, which each thread's next row returns to.
constexpr int32_t kDebugTextFirstRow = 5;

// A text at a character cell (8 x 10 pixels), or at a pixel position when usePosition is set.
struct wsDebugTextEntry {
    int32_t column = 0;
    int32_t row = 0;
    int32_t colour = 0;
    float x = 0.0f;
    float y = 0.0f;
    uint8_t usePosition = 0;
    const char* text = nullptr;
};

// A panel in character cells, drawn behind the text.
struct wsDebugPanelEntry {
    int32_t column = 0;
    int32_t row = 0;
    int32_t width = 0;
    int32_t height = 0;
    float unused[2] = {};
    uint8_t unusedByte = 0;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// A text attached to a world position, placed on screen when its frame is built.
struct wsWorldTextEntry {
    elSSP<elViewport> viewport;
    elVec3 position;
    int32_t colour = 0;
    const char* text = nullptr;
};

// A line of the game's timing profile: indented by a column offset, with its duration in
// performance-counter ticks.
struct wsQueuedTextEntry {
    uint32_t columnOffset = 0;
    uint32_t duration = 0;
    const char* text = nullptr;
};

// What one producing thread (the game thread or the helper thread) has queued for the next
// frame.
struct wsDebugTextLists {
    static constexpr uint32_t kTextRoom = 512;
    static constexpr uint32_t kPanelRoom = 512;
    static constexpr uint32_t kWorldTextRoom = 512;
    static constexpr uint32_t kQueuedTextRoom = 64;

    wsDebugTextLists();

    vectorfast<wsDebugTextEntry> texts;
    vectorfast<wsDebugPanelEntry> panels;
    vectorfast<wsWorldTextEntry> worldTexts;
    vectorfast<wsQueuedTextEntry> queuedTexts;
    int32_t nextRow = kDebugTextFirstRow;
};
