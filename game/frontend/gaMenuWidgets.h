#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "engine/scene/elVisual2d.h"
#include "game/presentation/gaUILayeredItem.h"

class elViewport;
class gaMenuReel;

// Small pieces that the selection screens build alike: text and image sprites, the lock icon
// that darkens the view over a locked page, page pips and paging with the shoulder buttons.
namespace gaMenuWidgets {

// Alphas of texts and buttons move by this many units per second of unscaled time.
inline constexpr float kFadeRate = 4.0f;

// The value moved toward the target by rate x the unscaled step, never past it.
float approach(float value, float target, float rate = kFadeRate);
// Text of the size class laid out at the position (no wrap for a wrap width of 0), scaled by
// the UI's text scale; the laid-out size (times that scale) when asked.
elVisual2d* text(const char16_t* content, int32_t sizeClass, const elVec2& position, int32_t hAlign,
                 float wrapWidth, elVec2* size = nullptr);
// The lock icon: twice the scale, hidden, darkening the view by half its alpha once shown.
gaUILayeredItem* lockIcon(int32_t depth, float x, float y);
// Shown over a locked page, blended across a page move; only with two galaxies or more.
void updateLockIcon(gaUILayeredItem& icon, const gaMenuReel& reel);
// One pip per page on a line above the bottom edge; the current one larger.
void buildPips(elSSP<elVisual2d> (&pips)[6], int32_t count, int32_t current, float centreX,
               float height, int32_t drawOrder, elViewport* view);
void updatePips(elSSP<elVisual2d> (&pips)[6], int32_t current);
// -1 for LB, +1 for RB (newly pressed, or held once the repeat timer is 0), else 0.
int32_t shoulderDirection(float repeatTimer);

}  // namespace gaMenuWidgets
