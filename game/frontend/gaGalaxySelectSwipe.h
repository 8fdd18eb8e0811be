#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec4.h"
#include "game/frontend/gaMenu.h"

// The screen between the main menu and the playlist selection: one picture per galaxy on a
// paged horizontal reel, with the galaxy's name and progress (or why it is locked), a glow and
// an overlay in its colour, a lock icon, page pips, back and arrow buttons. Tapping the picture
// in the middle of a playable galaxy, or A, opens the playlist selection on it.
class gaGalaxySelectSwipe : public gaMenu {
public:
    static constexpr int32_t kSlots = 6;
    enum Id : int32_t { kSelect = 0, kBack = 1, kLeft = 4, kRight = 5 };
    struct Art {
        const char* name;
        elVec4 colour;
        float overlayX, overlayY;
    };
    static const Art kArt[kSlots];

    ~gaGalaxySelectSwipe() override;
    void loadResources() override;
    void releaseResources() override;
    void enter() override;
    void exit() override;
    void update() override;
    void onInputDeviceChanged(bool padMode) override;
    void activateFocused(int32_t id) override;
    void onButton(int32_t id) override;
    void loadTextures(int32_t part) override;
    void releaseTextures(int32_t part) override;
    void onReelPageRequested(int32_t page) override;

    void buildDetails(int32_t galaxy);
    void buildControls();
    void updateDetails();
    void updateGlow(bool playable);
    void releaseDetails();

    elSSP<gaUILayeredItem> backButton;
    elSSP<elVisual2d> names[kSlots];
    elSSP<elVisual2d> completions[kSlots];
    elSSP<elVisual2d> starTexts[kSlots];
    elSSP<elVisual2d> lockReasons[kSlots];
    elSSP<gaUILayeredItem> lockIcon;
    elSSP<gaUILayeredItem> stars[3];
    elSSP<elVisual2d> glows[4];
    float glowLevel = 0.0f;
    float glowTarget = 0.0f;
    float glowTimer = 0.0f;
    elSSP<elVisual2d> pips[kSlots];
    elSSP<elVisual2d> overlays[kSlots];
    bool settled = false;
    bool breathingPhase = false;
    elSSP<gaUILayeredItem> leftArrow;
    elSSP<gaUILayeredItem> rightArrow;
    elSSP<elVisual2d> padGlyph;

private:
    int32_t currentPage() const;
    bool isPlayable(int32_t galaxy) const;
    bool reelAtRest() const;
    void selectIfPlayable();
};
