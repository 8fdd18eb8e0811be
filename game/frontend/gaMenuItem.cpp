/*
 * Builds a menu button around a sprite, keeps its hit rectangle and plays its press animation. The
 * constructor places the sprite and derives the rectangle from position, size and anchor kind.
 * startPress arms the animation, and update then steps it every frame from squash to return to
 * idle.
 */
#include "game/frontend/gaMenuItem.h"

#include "engine/scene/elVisual2d.h"
#include "game/core/gaGame.h"

gaMenuItem::gaMenuItem(elVisual2d* sprite, float x_, float y_, float width_, float height_,
                       float offsetX_, float offsetY_)
    : x(x_),
      y(y_),
      offsetX(offsetX_),
      offsetY(offsetY_),
      width(width_),
      height(height_),
      sprite_(sprite) {
    if (sprite != nullptr) {
        sprite->setPosition(x + offsetX, y + offsetY);
        // The sprite's scale at construction becomes the rest scale, and the pressed scale is 80 %
        // of it; for example, 1.0 gives 0.8.
        normalScale = sprite->scale;
        pressedScale = normalScale * kPressFactor;
    }
    computeBounds();
}

gaMenuItem::~gaMenuItem() { sprite_.release(); }

void gaMenuItem::computeBounds() {
    if (anchorKind < 0 || anchorKind > 8) return;
    // One axis: the anchor's third puts the point at the start, the middle or the end.
    auto span = [](int32_t third, float at, float size, float& low, float& high) {
        switch (third) {
            case 1:
                low = at - size / 2.0f;
                high = low + size;
                break;
            case 2:
                low = at - size;
                high = at;
                break;
            default:
                low = at;
                high = at + size;
                break;
        }
    };
    // The row (kind / 3) sets the vertical span and the column (kind % 3) the horizontal one. For
    // the default kind 4 both are 1, so x 100 with width 40 gives left 80 and right 120.
    span(anchorKind / 3, y, height, top, bottom);
    span(anchorKind % 3, x, width, left, right);
}

bool gaMenuItem::hitTest(float px, float py) const {
    return left < px && px < right && top < py && py < bottom;
}

void gaMenuItem::startPress() {
    pressTimer = 0.0f;
    pressState = 1;
}

void gaMenuItem::update() {
    // The timer runs in both animation states, and each phase change resets it so the next phase
    // starts from 0.
    if (pressState != 0) pressTimer += gaGame::stepTime;
    if (pressState == 1) {
        if (pressTimer < kSquashTime) {
            if (sprite_) {
                const elVec2 s = elVec2::lerp(normalScale, pressedScale, pressTimer / kSquashTime);
                sprite_->setScale(s.x, s.y);
            }
            return;
        }
        // The end scale is set exactly, since the last interpolated frame stops short of it.
        if (sprite_) sprite_->setScale(pressedScale.x, pressedScale.y);
        pressState = 2;
        pressTimer = 0.0f;
    }
    if (pressState == 2) {
        if (pressTimer < kReturnTime) {
            if (sprite_) {
                const elVec2 s = elVec2::lerp(pressedScale, normalScale, pressTimer / kReturnTime);
                sprite_->setScale(s.x, s.y);
            }
            return;
        }
        if (sprite_) sprite_->setScale(normalScale.x, normalScale.y);
        pressState = 0;
        pressTimer = 0.0f;
    }
}

void gaMenuItem::setVisual(elVisual2d* sprite) { sprite_ = sprite; }
