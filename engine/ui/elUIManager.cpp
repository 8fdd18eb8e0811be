/*
 * Loads the UI fonts from the global tables of a configuration script and holds the process-wide
 * "ui" viewport with the players' pointer sprites. makeFonts runs the script, then readFont turns
 * each table named in kFontTables into a font through readGlyph, which drops malformed glyph
 * arrays. One call budget is shared across every table, so once it is spent the remaining fonts
 * are made empty. load installs the fonts and recreates the viewport, which re-adds any pointer
 * sprites; updatePointers then moves those sprites to each player's pointer.
 */
#include "engine/ui/elUIManager.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "engine/core/elLoadFailure.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elCamera.h"
#include "engine/script/elScript.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"

namespace {

constexpr int32_t kViewPriority = 2147483647;
constexpr uint32_t kViewFlags = 4;
constexpr uint32_t kViewCapacity = 64;
// More glyphs than 16-bit codes cannot be told apart; a larger table is cut there.
constexpr int32_t kMaxGlyphs = 0x10000;
// The safe corner is this share of each screen side.
constexpr float kSafeShare = 0.925f;
// A pointer outside the screen parks its sprite at this coordinate on both axes, plus the rotated
// hotspot.
constexpr float kOutside = 9999.0f;

// A glyph array from the script: at least eight finite numbers, a code that is a 16-bit unit
// and a rectangle of no negative size. Anything else is skipped.
bool readGlyph(const elScriptValue& entry, elUIFontGlyphDescription& glyph) {
    if (entry.getType() != elScriptValue::typeTable) return false;
    const int32_t count = entry.length();
    // The eight numbers are code, x, y, width, height, x offset, y offset and advance; an optional
    // ninth that is non-zero marks the glyph condensed.
    if (count < 8) return false;
    float values[8];
    for (int32_t i = 0; i < 8; ++i) {
        values[i] = entry.getNumberAt(i);
        // A NaN or infinite number rejects the glyph, so the cast and checks below see only finite
        // values.
        if (!std::isfinite(values[i])) return false;
    }
    // Example: {65, 0, 0, 12, 16, 0, 0, 13} passes as code 65; a code of 70000 or a width of -1 is
    // skipped.
    if (values[0] < 0.0f || values[0] > 65535.0f || values[3] < 0.0f || values[4] < 0.0f)
        return false;
    // The cast truncates, so a code of 65.7 becomes 65.
    glyph.code = static_cast<int32_t>(values[0]);
    glyph.x = values[1];
    glyph.y = values[2];
    glyph.width = values[3];
    glyph.height = values[4];
    glyph.xOffset = values[5];
    glyph.yOffset = values[6];
    glyph.advance = values[7];
    glyph.condensed = count > 8 && entry.getNumberAt(8) != 0.0f ? 1 : 0;
    return true;
}

}  // namespace

// Index i of this table is font slot i, so font 1 comes from "font_12".
const char* const elUIManager::kFontTables[kFontTableCount] = {
    "font_8",  "font_12", "font_16", "font_18", "font_22",      "font_24",        "font_32",
    "font_36", "font_44", "font_48", "font_64", "buttons_x360", "buttons_x360_sm"};

float elUIManager::axisFactors[2] = {1.0f, 1.0f};

elUIManager* elUIManager::ensure() {
    // With nothrow new, an allocation failure returns null, and a later call tries again.
    if (!s_instance) s_instance = new (std::nothrow) elUIManager();
    return s_instance;
}

elSSP<elUIFont> elUIManager::readFont(elScriptContext& context, const char* table, int32_t index) {
    elTextureResource set;
    elTextureResource texture;
    uint8_t colour = 0;
    std::vector<elUIFontGlyphDescription> glyphs;
    const elScriptValue font = context.getGlobal(table);
    if (font.getType() == elScriptValue::typeTable) {
        if (const char* name = font.getString("resource")) set.setName(name);
        if (const char* name = font.getString("texture")) texture.setName(name);
        // The colour flag is overwritten only when the field exists; otherwise it stays 0.
        if (font.hasField("colour")) colour = font.getBool("colour") ? 1 : 0;
        const elScriptValue list = font.getField("glyphs");
        // Example: a list of 70000 entries is read only as far as its first 65536.
        const int32_t count = std::min(list.length(), kMaxGlyphs);
        glyphs.reserve(static_cast<size_t>(count));
        elScriptBudget* budget = context.budget();
        // The budget is checked before each entry, since reading a field can run script code; a
        // spent budget ends the list early.
        for (int32_t i = 0; i < count && !(budget && budget->spentReason()); ++i) {
            elUIFontGlyphDescription glyph;
            // Rejected entries leave no gap, so a glyph's place in the vector can differ from its
            // index in the script list.
            if (readGlyph(list.getFieldAt(i), glyph)) glyphs.push_back(glyph);
        }
    }
    // A font is made even when the global is not a table, then with unnamed resources and no
    // glyphs.
    return elSSP<elUIFont>(new elUIFont(set, texture, glyphs, colour, index));
}

std::vector<elSSP<elUIFont>> elUIManager::makeFonts(int32_t count, const elResource& script) {
    elSSP<elScriptContext> context;
    const bool ran = elScriptContext::runResource(context, script);
    // A failed run is reported, but reading continues, since tables set before the failure remain.
    if (!ran) elScript::reportRunFailure(script.getString());
    elScriptBudget* budget = context ? context->budget() : nullptr;
    // One call budget covers the reading of every table.
    if (budget) budget->beginCall();
    // The count is clamped to the table list: 20 gives 13 fonts, and -1 gives none.
    std::vector<elSSP<elUIFont>> fonts(static_cast<size_t>(std::clamp(count, 0, kFontTableCount)));
    for (size_t i = 0; i < fonts.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        // Reading is skipped when there is no context or an earlier table spent the budget.
        if (context && !(budget && budget->spentReason())) {
            fonts[i] = readFont(*context, kFontTables[i], index);
            if (budget && budget->spentReason()) {
                const std::string why = std::string("reading its font tables spent its budget (") +
                                        budget->spentReason() + ")";
                // This report runs only for the font whose reading spent the budget; later fonts
                // fail the check above, so the reason is given once.
                elReportLoadFailure(script.getString(), why.c_str());
            } else if (ran && fonts[i]->getGlyphs().empty()) {
                // A script that ran but left a font without glyphs leaves that font's texts blank.
                const std::string font =
                    std::string("font ") + kFontTables[i] + " of " + script.getString();
                elReportLoadFailure(font.c_str(), "no such table, or no glyph in it");
            }
        }
        // The font whose reading spent the budget is made as for a missing table, as are those
        // after it.
        if (!context || (budget && budget->spentReason()))
            fonts[i] = new elUIFont({}, {}, {}, 0, index);
    }
    // The script context is released once every table has been read.
    context.release();
    return fonts;
}

void elUIManager::load(int32_t count, const elResource& script, elUIConfig* config) {
    // Fonts from an earlier load are replaced; fontCount follows the vector, so getFont's bounds
    // match.
    fonts = makeFonts(count, script);
    fontCount = static_cast<int32_t>(fonts.size());

    this->config = config;
    // Loading also resets the sound switch, the hotspots and the pointer mask, so no pointer
    // sprite moves until a mask is set again.
    uiSound = 1;
    for (elVec2& hotspot : pointerHotspots) hotspot = elVec2(0.0f, 0.0f);
    pointerPlayerMask = 0;
    // The new view is created active; creating it releases any earlier view first.
    createViewport(1);
    axisFactors[0] = 1.0f;
    axisFactors[1] = 1.0f;
}

elSSP<elUIFont> elUIManager::getFont(int32_t index) const {
    // Example: with 13 fonts, index 13 or -1 gives none.
    if (index < 0 || index >= fontCount) return {};
    return fonts[static_cast<size_t>(index)];
}

elVec2 elUIManager::getScreenSize() {
    float size[2] = {0.0f, 0.0f};
    // Without a graphics device the size is 0 by 0.
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) device->getScreenSize(size, 0);
    return elVec2(size[0] * axisFactors[0], size[1] * axisFactors[1]);
}

elVec2 elUIManager::getSafeCorner() const {
    float size[2] = {0.0f, 0.0f};
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) device->getScreenSize(size, 0);
    // Example: a 1280x720 screen gives (1184, 666); the axis factors are not applied here.
    return elVec2(size[0] * kSafeShare, size[1] * kSafeShare);
}

void elUIManager::createViewport(uint8_t active) {
    // The old view gives up the pointer sprites first, so they are never in two views.
    releaseViewport();
    view = new elViewport(elInstance("ui"), kViewPriority, kViewCapacity, 0, 0);
    view->camera = new elCamera();
    view->flags = kViewFlags;
    view->active = active;
    for (const elSSP<elVisual2d>& sprite : pointerSprites) {
        // Pointer sprites made before the view are added to it here.
        if (sprite) view->addVisual(sprite.get());
    }
}

void elUIManager::releaseViewport() {
    if (!view) return;
    for (const elSSP<elVisual2d>& sprite : pointerSprites) {
        if (sprite) view->removeVisual(sprite.get());
    }
    view.release();
}

void elUIManager::releasePointers() {
    for (elSSP<elVisual2d>& sprite : pointerSprites) {
        if (sprite && view) view->removeVisual(sprite.get());
        // The sprite is released even when there is no view.
        sprite.release();
    }
}

void elUIManager::updatePointers() {
    elInputManager* input = elInputManager::getInstance();
    if (!input) return;
    for (int32_t p = 0; p < kPlayers; ++p) {
        elVisual2d* sprite = pointerSprites[p].get();
        // A player is moved only if its bit is in pointerPlayerMask and it has a sprite.
        if (!(pointerPlayerMask & (1 << p)) || !sprite) continue;
        elInputDevice* device = input->getDevice(p);
        // Hidden sprites and pointers that were not used stay where they are.
        if (!device || !device->wasPointerUsed() || !sprite->visible) continue;
        const elVec2 at =
            device->isPointerInside() ? device->getPointerPosition() : elVec2(kOutside, kOutside);
        const float angle = device->getPointerAngle();
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const elVec2 h = pointerHotspots[p];
        sprite->angle = angle;
        // The hotspot offset turns with the pointer angle: hotspot (4, 0) at angle pi/2 gives
        // offset (0, 4).
        sprite->position = at + elVec2(h.x * c - h.y * s, h.x * s + h.y * c);
    }
}
