#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec2.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"

class elUIConfig;

// The process-wide UI service: the bitmap fonts of the "config/ui" script, the "ui" view the
// players' pointer sprites are drawn in, the switch that silences UI sounds and the axis factors
// that turn back-buffer pixels into UI units. Made on the game thread at start-up, loaded once
// by the game's UI configuration and never destroyed. Game thread only.
class elUIManager {
public:
    static constexpr int32_t kPlayers = 4;
    // The script globals read as fonts 0-12, in this order.
    static constexpr int32_t kFontTableCount = 13;
    static const char* const kFontTables[kFontTableCount];

    // Makes the instance when there is none.
    static elUIManager* ensure();
    static elUIManager* get() { return s_instance; }

    // Makes count fonts of the script resource (makeFonts); keeps config; makes the "ui" view;
    // the axis factors become 1.
    void load(int32_t count, const elResource& script, elUIConfig* config);
    // Runs the script resource in a context of its own, under the budgets of a configuration
    // script, and makes count fonts from its font tables, read under a fresh call budget since
    // reading a field can run the script's metamethods. A script that fails still gives the
    // tables it made; once the reading has spent its budget, the font being read and those after
    // it are made as for a missing table. What failed is said once.
    static std::vector<elSSP<elUIFont>> makeFonts(int32_t count, const elResource& script);
    // The font in that slot, or none for an index outside the fonts.
    elSSP<elUIFont> getFont(int32_t index) const;
    int32_t getFontCount() const { return fontCount; }
    // The graphics device's size of screen 0 times the axis factors: the UI-space screen size,
    // which the game's views take too. Needs no instance: the factors are process-wide.
    static elVec2 getScreenSize();
    // The device's screen size less a 7.5 % margin.
    elVec2 getSafeCorner() const;
    void createViewport(uint8_t active);
    void releaseViewport();
    void releasePointers();
    // Moves the pointer sprite of each player of pointerPlayerMask to its pointer.
    void updatePointers();

    const elSSP<elViewport>& getViewport() const { return view; }
    elUIConfig* getConfig() const { return config; }
    bool soundsOn() const { return uiSound != 0; }
    void setSound(bool on) { uiSound = on ? 1 : 0; }

    static float axisFactors[2];

    int32_t uiSound = 1;
    elSSP<elVisual2d> pointerSprites[kPlayers];
    elVec2 pointerHotspots[kPlayers];
    int32_t pointerPlayerMask = 0;

private:
    elUIManager() = default;

    // The font of the script's global table: its texture set, texture, colour flag and glyph
    // arrays, leaving out whatever is missing or malformed (a font without glyphs when the table
    // is missing). The glyphs stop where the state's budget was spent.
    static elSSP<elUIFont> readFont(class elScriptContext& context, const char* table,
                                    int32_t index);

    static inline elUIManager* s_instance = nullptr;

    std::vector<elSSP<elUIFont>> fonts;
    int32_t fontCount = 0;
    elUIConfig* config = nullptr;
    elSSP<elViewport> view;
};
