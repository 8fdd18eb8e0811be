#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "game/frontend/gaCreditsEntry.h"
#include "game/frontend/gaMenu.h"

class elVisual2d;
class gaUILayeredItem;

// The credits: the title logo followed by headings, names and two logos scrolling up from the
// bottom edge after a second's pause, at a steady speed the left stick speeds up, slows or
// reverses; a second after everything has left the top the screen returns to the main menu.
class gaCredits : public gaMenu {
public:
    static constexpr int32_t kSlots = 60;
    static constexpr float kSpeed = 80.0f;  // scaled units per second

    gaCredits();
    ~gaCredits() override;

    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;
    void onPulse(float intensity) override;

    // How far the list moves in one step of t seconds with the stick's vertical axis at d.
    static float getScrollStep(float scale, float t, float d);
    void placeEntries();

    float scrollOffset = 0.0f;
    float contentEnd = 0.0f;
    float startDelay = 0.0f;
    float exitDelay = 0.0f;
    elVec2 splashScale{1.0f, 1.0f};
    elSSP<elVisual2d> entries[kSlots];
    elVec2 basePositions[kSlots];

private:
    void createLogo();
    elVec2 createEntry(int32_t index, float x, float y);

    elSSP<elVisual2d> background_;
    elSSP<gaUILayeredItem> logo_;
    elSSP<gaUILayeredItem> backButton_;
    elVec2 logoBase_;
    int32_t entryCount_ = 0;
};
