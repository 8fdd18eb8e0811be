#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "game/presentation/gaHUDItem.h"

class gaMenuSelector;

// The spinning selection ring on the sun the ship aims at, sized to the sun's radius on screen;
// hidden while the ship aims at none. The sun is read afresh from the ship each step, so no
// pointer into the level is held between steps.
class gaHUDItemSunTarget : public gaHUDItem {
public:
    gaHUDItemSunTarget();
    ~gaHUDItemSunTarget() override;

    void reset() override;
    void update() override;
    void setVisible(bool visible) override;
    int32_t getType() const override { return 13; }

    elSSP<gaMenuSelector> selector;

private:
    void show(bool on);
};
