#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"

class elViewport;
class elVisual2d;
class gaUILayeredItem;

// Small building steps the in-level and side screens share.
namespace gaMenuBuild {
// Lays a text out into a new sprite in the font of the size class (elUIFont alignments, wrap
// width 0 for none), scaled by the UI scale, at the position, added to the view when given.
// size receives the laid-out size times the vertical UI scale.
elSSP<elVisual2d> make(elViewport* view, const char16_t* text, int32_t sizeClass, float x, float y,
                       int32_t hAlign, int32_t vAlign, float wrapWidth, elVec2* size = nullptr);
// A new sprite of a texture: its anchor kind, draw order, position and scale; in no view yet.
elVisual2d* sprite(const char* textureSet, const char* texture, int32_t anchor, int32_t drawOrder,
                   float x, float y, float scaleX, float scaleY);
// A centred sprite of a texture (anchor kind 4), added to the view when given.
elSSP<elVisual2d> makeImage(elViewport* view, const char* textureSet, const char* texture, float x,
                            float y, float scale, int32_t drawOrder);
// A one-sprite button or icon: glitching, depth 10, at the position, added to the view.
elSSP<gaUILayeredItem> makeItem(elViewport* view, const char* textureSet, const char* texture,
                                float x, float y, int32_t id, bool glitch = true);
// Takes the sprite out of the view and lets it go.
void drop(elViewport* view, elSSP<elVisual2d>& visual);
void drop(elViewport* view, elSSP<gaUILayeredItem>& item);
// Asks the graphics device to load each texture set of the list.
void loadTextureSets(std::initializer_list<const char*> sets);
// Asks the graphics device to unload each texture set of the list.
void unloadTextureSets(std::initializer_list<const char*> sets);
// Input device 0 reports A, B or Start newly pressed.
bool isContinuePressed();
// Lays out the "tap to continue" line (its pad form while a pad is in use) centred at the
// position into a text sprite and a glyph sprite, both added to the view.
void makePrompt(elViewport* view, bool pad, int32_t sizeClass, float x, float y, float wrapWidth,
                elSSP<elVisual2d>& text, elSSP<elVisual2d>& glyphs);
// The text of a string-table key ("(ERROR)" without a string table).
const char16_t* text(const char* key);
}  // namespace gaMenuBuild
