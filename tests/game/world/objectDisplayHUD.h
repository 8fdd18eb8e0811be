#pragma once

#include "game/core/gaLevelServices.h"

// A HUD that is only its switch for what level objects show: tests turn it and read it back.
class ObjectDisplayHUD : public gaHUDManager {
public:
    void buildSunIndicators() override {}
    void reset() override {}
    void update() override {}
    void setVisible(bool) override {}
    void setObjectDisplay(bool visible) override { shown = visible; }
    bool getObjectDisplay() const override { return shown; }
    void releaseHeldItem() override {}

    bool shown = true;
};
