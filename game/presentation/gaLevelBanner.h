#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/scene/elVisual2d.h"
#include "game/core/gaLevelServices.h"
#include "game/presentation/gaHUDText.h"
#include "game/presentation/gaUILayeredItem.h"

// The banner that opens every fresh attempt at a level: the scene dims, the HUD and the level's
// objects hide, the mission's number, name and galaxy welcome slide in from the right with the
// goal's icon between them, hold for a second and a half while a pulsing prompt to prepare for
// launch shows, and slide out to the left. As they leave the HUD and the objects return, the
// dimming lifts and the camera moves to the ship; once they are gone the level script hears
// "levelStarted". Runs on the scaled game step: 0.75 s in, 1.5 s hold, 0.75 s out.
// Game thread only.
class gaLevelBanner : public gaLevelIntro {
public:
    enum State : int32_t { kSlideIn = 0, kHold = 1, kSlideOut = 2 };
    static constexpr float kSlideTime = 0.75f;
    static constexpr float kHoldTime = 1.5f;

    gaLevelBanner() = default;
    ~gaLevelBanner() override;

    // gaLevelIntro
    int32_t getState() const override { return state; }
    void show() override;
    void update() override;
    void clear() override;
    void preloadIcon(int32_t levelType) override;
    void releaseIcons() override;
    void setVisible(bool visible) override;

    // Moves the sprite's alpha by the pulse step, turning it round at 0.1 and 0.9.
    void pulseAlpha(elVisual2d& sprite, float step);

    int32_t state = kIdle;
    gaHUDText title, levelName, subtitle, prompt;
    // The goal's icon; absent for goals without one.
    elSSP<gaUILayeredItem> icon;
    float timer = 0.0f;
    float pulseStep = 0.0f;
    bool scripted = false;
    float viewHeight = 0.0f;
    bool built = false;

private:
    void build(int32_t goalKind);
    void slide();
    // Where the sliding parts stand for a horizontal position.
    void placeSliding(float x);
    float viewWidth = 0.0f;
};
