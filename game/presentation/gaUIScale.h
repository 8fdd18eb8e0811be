#pragma once

#include <cstdint>

#include "engine/core/elVec2.h"

class elUIFont;

// The game's layout rule: every screen is laid out in units of a 2048 x 1536 reference screen
// and scaled to the UI-space screen size at each call (nothing is cached, so a change of display
// mode shows at the next call). Text comes in eleven size classes (0-10), each with a font for
// low resolution (height 768 or less) and one for high resolution.
namespace gaUIScale {

inline constexpr float kReferenceWidth = 2048.0f;
inline constexpr float kReferenceHeight = 1536.0f;
inline constexpr int32_t kSizeClasses = 11;

// h / 1536 on a landscape screen, else w / 2048.
float get();
// The larger of w / 2048 and h / 1536.
float getLarger();
// get() in both components, doubled at low resolution where the smaller fonts are drawn.
elVec2 getVec2();
bool isHighRes(bool ignoreWidth);
int32_t getFontIndex(int32_t sizeClass);
// Borrowed: the UI manager keeps its fonts for the whole run. Null for an empty font slot.
elUIFont* getFont(int32_t sizeClass);
// The button glyph offset for text of that size class; the resolution test counts the width.
elVec2 getTextOffset(int32_t sizeClass);
// The offset by which button glyphs move in text laid out in the UI manager's font index.
elVec2 getButtonOffset(int32_t fontIndex);

}  // namespace gaUIScale
