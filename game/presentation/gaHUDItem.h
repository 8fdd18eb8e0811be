#pragma once

#include <cstdint>

#include "engine/core/elVec2.h"

// One element of the in-level HUD. The HUD forwards reset, layout (after a display-mode change),
// visibility and the per-step update to every item; sizes are reference units of the
// 2048 x 1536 layout times the UI scale, positions pixels of the main view. Game thread only.
class gaHUDItem {
public:
    // Reference units from a corner of the main view to the items that stand at its corners.
    static constexpr float kCornerInset = 128.0f;

    gaHUDItem() = default;
    gaHUDItem(const gaHUDItem&) = delete;
    gaHUDItem& operator=(const gaHUDItem&) = delete;
    virtual ~gaHUDItem() = default;

    virtual void reset() = 0;
    virtual void update() = 0;
    virtual void setVisible(bool visible) { this->visible = visible; }
    // No HUD item takes pointer input.
    virtual bool hitTest(const elVec2& /*point*/) { return false; }
    virtual void layout() {}
    virtual void glitch(float /*seconds*/) {}
    // The item's class: 0 fuel, 2 shield, 3 target, 5 timer, 6 tracker, 7 meteor, 8 station and
    // 9 sun indicators, 13 sun target.
    virtual int32_t getType() const = 0;

    bool isVisible() const { return visible; }

protected:
    bool visible = false;
    elVec2 anchor;
};
