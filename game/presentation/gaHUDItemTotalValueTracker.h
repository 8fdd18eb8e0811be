#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/elSSP.h"
#include "game/presentation/gaHUDItem.h"
#include "game/presentation/gaHUDText.h"
#include "game/presentation/gaUILayeredItem.h"

// The running total of a fuel or damage goal at the top left: the goal's icon and the ship's
// fuel used (whole units) or damage taken (two decimals) beside it. Levels of other kinds keep
// it empty; the kind without a goal has no text at all, a scripted level keeps it hidden.
class gaHUDItemTotalValueTracker : public gaHUDItem {
public:
    gaHUDItemTotalValueTracker(int32_t goalKind, float viewWidth);
    ~gaHUDItemTotalValueTracker() override;

    void reset() override;
    void update() override;
    void setVisible(bool visible) override;
    void layout() override;
    void glitch(float seconds) override;
    int32_t getType() const override { return 6; }

    void setValue(float value);

    int32_t goalKind;
    // Absent for the kind without a goal.
    std::unique_ptr<gaHUDText> label;
    float shownValue = 0.0f;
    float uiScale = 1.0f;
    // Only for fuel and damage goals.
    elSSP<gaUILayeredItem> icon;

private:
    void placeIcon();
};
