#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "engine/scene/elVisual2d.h"
#include "game/presentation/gaHUDItem.h"
#include "game/presentation/gaHUDText.h"

class elUIFont;
class gaLevelObject;

// Points at a level object that is out of view: an icon of the object's kind just inside the
// view edge in its direction, an arrow around it pointing outwards and, for suns and stations,
// a short text. It fades in over a quarter of a second while its object is relevant and off
// screen, fades out otherwise, and stays hidden until the level timer runs. The subclasses say
// when their object is relevant and what the text reads.
//
// The target is a plain pointer into the level world: the HUD sets it when it builds the
// indicators of a loaded level and deletes them before the world lets that level's objects go.
class gaHUDItemIndicator : public gaHUDItem {
public:
    enum IconKind : int32_t { kSunIcon = 0, kStationIcon = 3, kMeteorIcon = 6 };
    enum State : int32_t { kShowing = 0, kHidden = 1 };
    enum Sprite : int32_t { kIcon, kArrow, kIconShadow, kArrowShadow, kImageSprites };

    explicit gaHUDItemIndicator(int32_t iconKind);
    ~gaHUDItemIndicator() override;

    void reset() override;
    void update() override;
    void setVisible(bool visible) override;
    void layout() override;

    void setTarget(gaLevelObject* object) { target = object; }

    // Projects the target: sets notNeeded (on screen) and the edge point.
    void project();
    // Limits, fades and places the sprites from the edge point.
    void place();

    int32_t iconKind;
    elSSP<elVisual2d> sprites[kImageSprites];
    gaHUDText text;
    int32_t state = kHidden;
    bool notNeeded = true;
    bool active = false;
    elVec2 edgePoint;
    elVec2 direction{1.0f, 0.0f};
    elVec2 textPoint;
    const elUIFont* font = nullptr;
    elVec2 viewSize;
    float scale = 0.0f;
    float alpha = 0.0f;
    float alphaTarget = 0.0f;
    gaLevelObject* target = nullptr;

private:
    void buildVisuals();
};

class gaHUDItemMeteorIndicator : public gaHUDItemIndicator {
public:
    gaHUDItemMeteorIndicator() : gaHUDItemIndicator(kMeteorIcon) {}
    void update() override;
    int32_t getType() const override { return 7; }
};

class gaHUDItemStationIndicator : public gaHUDItemIndicator {
public:
    gaHUDItemStationIndicator() : gaHUDItemIndicator(kStationIcon) {}
    void update() override;
    int32_t getType() const override { return 8; }
    // The ship's distance, "12.35Km", centred at the text point.
    void updateDistance();
};

class gaHUDItemSunIndicator : public gaHUDItemIndicator {
public:
    gaHUDItemSunIndicator() : gaHUDItemIndicator(kSunIcon) {}
    void reset() override;
    void update() override;
    int32_t getType() const override { return 9; }
    // The sun's energy rounded up, through "ScoringXPercentage"; relaid only when it changes.
    void updatePercent();

    int32_t shownPercent = -1;
};
