#pragma once

#include <cstdint>

#include "engine/core/elToken.h"

// The game's UI configuration record. The game makes exactly one, owns it for the whole run and
// hands it to the UI manager, which only borrows it. load() is the game's UI start-up: it reads
// the "config/ui" fonts into the UI manager, places the pointer hotspots and links the text
// fonts to the button font so that button codes in any text find their glyphs.
class elUIConfig {
public:
    // The UI manager's font that holds the button glyphs; fonts before it take it as fallback.
    static constexpr int32_t kButtonFont = 12;
    static constexpr int32_t kTextFonts = 11;
    static constexpr float kPointerHotspotX = 18.0f;
    static constexpr float kPointerHotspotY = 6.0f;

    elUIConfig() = default;

    // Stores the two values and the four UV rectangles (u0, v0, u1, v1 each); with a source
    // rectangle each is placed inside it. Both texture names become the empty name, the flags 0
    // and the index -1.
    void set(float a, float b, const float rectangles[16]);
    // Runs once at start-up, after the UI manager and the graphics device exist.
    void load();

    elTextureResource textureA;
    elTextureResource textureB;
    float valueA = 0.0f;
    float valueB = 0.0f;
    // x0 < 0: no source rectangle.
    float source[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    int32_t index = -1;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    float rectangles[16] = {};
};
