#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/core/gaLevelServices.h"
#include "game/presentation/gaHUDItem.h"
#include "game/presentation/gaHUDItemIndicator.h"

// The in-level head-up display: owns the HUD items of the loaded level and forwards reset,
// layout, visibility and the per-step update to them. The fixed items (updated only while
// shown) are the shield and fuel bars, the target stars, the timer of a time goal or the running
// total of any other, and the ring on the aimed-at sun; they come first in every forwarded call;
// then the off-screen indicators, one per sun, station and meteor of a level larger than the
// screen, updated every step. It holds the HUD's texture sets while it lives, and the level-wide
// switch for the HUD parts level objects draw themselves. Game thread only.
class gaLevelHUD : public gaHUDManager {
public:
    static constexpr int32_t kTextureSetCount = 9;
    static const char* const kTextureSets[kTextureSetCount];

    gaLevelHUD();
    ~gaLevelHUD() override;
    gaLevelHUD(const gaLevelHUD&) = delete;
    gaLevelHUD& operator=(const gaLevelHUD&) = delete;

    // gaHUDManager
    // The indicators of the loaded level (none for a single-screen level), then a reset of
    // every item.
    void buildSunIndicators() override;
    void reset() override;
    void update() override;
    void setVisible(bool visible) override;
    void setObjectDisplay(bool visible) override { objectsVisible = visible; }
    bool getObjectDisplay() const override { return objectsVisible; }
    // Nothing is held beyond the items.
    void releaseHeldItem() override {}

    // After a display-mode change.
    void layout() override;
    // A sun's flare shakes every fixed item.
    void glitch(float seconds) override;
    void addFixedItem(std::unique_ptr<gaHUDItem> item) { fixedItems.push_back(std::move(item)); }

    std::vector<std::unique_ptr<gaHUDItem>> fixedItems;
    std::vector<std::unique_ptr<gaHUDItemIndicator>> indicators;
    float viewWidth = 0.0f;
    bool objectsVisible = true;
};
