#pragma once

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "game/presentation/gaUILayeredItem.h"

// A slider or scroll bar: the item itself is the track, the thumb a second layered item that
// moves between the travel minimum and maximum. The value (0 to 1) is read back from where the
// thumb stands, along x for a horizontal bar and along y otherwise; it is never stored.
class gaUIScrollBar : public gaUILayeredItem {
public:
    // The half travel along the bar's axis must be positive, or the value is undefined.
    gaUIScrollBar(bool horizontal, float halfTravelX, float halfTravelY);
    ~gaUIScrollBar() override;

    void setVisible(bool visible) override;
    void setAlpha(float alpha) override;
    // Moves the track and puts the thumb at the travel minimum (value 0).
    void setPosition(float x, float y) override;
    void addToViewport(elViewport* view) override;
    void removeFromViewport(elViewport* view) override;
    void update() override;
    void startGlitch(float duration) override;
    bool hasWideHitBox() const override { return true; }
    // Limited to the travel rectangle on each axis.
    void setThumbPosition(float x, float y) override;
    void setValue(float value) override;
    float getValue() const override;
    void setHighlighted(bool on) override;

    elSSP<gaUILayeredItem> thumb;
    elVec2 travelMax;
    elVec2 travelMin;
    elVec2 halfTravel;
    bool horizontal;
};
