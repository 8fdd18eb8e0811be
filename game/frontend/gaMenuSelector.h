#pragma once

#include "engine/core/elSSP.h"
#include "engine/scene/elVisual2d.h"
#include "game/presentation/gaUILayeredItem.h"

class elViewport;

// Two concentric ring buttons spinning in opposite directions and fading in, with two optional
// mirrored scan-line sprites. The inner ring is the button (its id is what a tap activates;
// -1 makes the rings decoration); the outer ring follows its press.
class gaMenuSelector : public virtual elSSPBase {
public:
    static constexpr float kSpinRate = 0.7853982f;  // a quarter turn per two seconds
    static constexpr float kAlphaRate = 8.0f;

    // Both rings empty, without glitching, at the centre of game view 0.
    gaMenuSelector();
    ~gaMenuSelector() override;

    elSSP<gaUILayeredItem> getInnerRing() const { return innerRing; }
    elSSP<gaUILayeredItem> getOuterRing() const { return outerRing; }
    // The second is the first turned over below the centre line.
    void createScanlines(float unusedA, float unusedB);
    void addToViewport(elViewport* view);
    void removeFromViewport(elViewport* view);
    void setPosition(float x, float y);
    void press(float time, float squash);
    void update();

    elSSP<gaUILayeredItem> innerRing;
    elSSP<gaUILayeredItem> outerRing;
    elSSP<elVisual2d> scanlineA;
    elSSP<elVisual2d> scanlineB;
    float spinAngle = 0.0f;
    float targetAlpha = 1.0f;
};
