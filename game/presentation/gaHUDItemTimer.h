#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "engine/scene/elVisual2d.h"
#include "game/presentation/gaHUDItem.h"
#include "game/presentation/gaUILayeredItem.h"

class elUIFont;

// One row of the timer: a sprite per character of mm:ss.hh, each in a fixed cell so that the
// time does not jump sideways as its digits change.
struct gaHUDDigitRow {
    static constexpr int32_t kCells = 8;
    elSSP<elVisual2d> cells[kCells];
    elVec2 positions[kCells];
};

// The level time at the top left of a level with a time goal, beside a clock icon, with a
// black shadow row under it; it stops at 99:59.99.
class gaHUDItemTimer : public gaHUDItem {
public:
    static constexpr float kLongestTime = 5999.99f;

    explicit gaHUDItemTimer(float viewWidth);
    ~gaHUDItemTimer() override;

    void reset() override;
    void update() override;
    void setVisible(bool visible) override;
    void layout() override;
    void glitch(float seconds) override;
    int32_t getType() const override { return 5; }

    void buildDigits(gaHUDDigitRow& row, bool shadow);
    void setDigits(gaHUDDigitRow& row, float seconds);

    const elUIFont* font = nullptr;
    gaHUDDigitRow mainRow;
    gaHUDDigitRow shadowRow;
    float shownTime = -1.0f;
    float uiScale = 1.0f;
    elSSP<gaUILayeredItem> icon;

private:
    void placeIcon();
    void removeDigits();
};
