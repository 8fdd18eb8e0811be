#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "engine/scene/elVisual2d.h"

// A plain sprite used as a button: a hit rectangle placed by its anchor kind, an id (its index
// in the menu's list) and a press animation, a quick squash to 80 % and a slower return.
class gaMenuItem : public virtual elSSPBase {
public:
    static constexpr float kSquashTime = 0.05f;
    static constexpr float kReturnTime = 0.1f;
    static constexpr float kPressFactor = 0.8f;

    gaMenuItem(elVisual2d* sprite, float x, float y, float width, float height, float offsetX,
               float offsetY);
    ~gaMenuItem() override;

    // The rectangle from position, size and anchor kind (3 x row + column); a kind above 8
    // leaves it as it is.
    void computeBounds();
    // Strict on all four sides.
    bool hitTest(float px, float py) const;
    void startPress();
    void update();
    void setVisual(elVisual2d* sprite);
    elSSP<elVisual2d> getVisual() const { return sprite_; }

    float x, y;
    float offsetX, offsetY;
    float width, height;
    float right = 0.0f, bottom = 0.0f, left = 0.0f, top = 0.0f;
    int32_t anchorKind = 4;
    float pressTimer = 0.0f;
    // 0 idle, 1 squashing, 2 returning.
    int32_t pressState = 0;
    elVec2 normalScale{1.0f, 1.0f};
    elVec2 pressedScale{1.0f, 1.0f};
    bool enabled = true;
    int32_t id = -1;

private:
    elSSP<elVisual2d> sprite_;
};
