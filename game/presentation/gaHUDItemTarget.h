#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "game/presentation/gaHUDItem.h"
#include "game/presentation/gaHUDText.h"
#include "game/presentation/gaUILayeredItem.h"

// The level's three target stars at the top right, with the threshold that keeps the current
// number of stars beside them. When the tracked statistic (level time, fuel used or damage
// taken, by the goal kind) passes the threshold, a star empties with a glitch and a sound, at
// most one a step; the leftmost star always stays full.
class gaHUDItemTarget : public gaHUDItem {
public:
    explicit gaHUDItemTarget(float viewWidth);
    ~gaHUDItemTarget() override;

    void reset() override;
    void update() override;
    void setVisible(bool visible) override;
    void layout() override;
    void glitch(float seconds) override;
    int32_t getType() const override { return 3; }

    // The threshold of the current star count as a time (mm:ss.hh) or a value, then the stars.
    void showTimeThreshold();
    void showValueThreshold();
    void updateStars();

    gaHUDText label;
    float thresholds[3] = {};
    int32_t goalKind;
    int32_t starsLost = 0;
    float uiScale = 1.0f;
    // Star 0 is the rightmost.
    elSSP<gaUILayeredItem> stars[3];

private:
    void placeStars(float rightEdge);
    // The threshold text in the form of the goal kind; other kinds keep theirs.
    void showThreshold();
    void placeLabel(const char16_t* text);
};
