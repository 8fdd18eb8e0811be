#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "game/core/gaState.h"
#include "game/frontend/gaMenu.h"

// One logo of the opening sequence.
struct gaLogoEntry {
    const char* wideTextureSet;
    const char* narrowTextureSet;
    const char* image;
    float fadeTime;
    float duration;
    // 0 a sprite, 3 a layered item.
    int32_t kind;
    bool skippable;
};

// The logo sequence that opens the game: each logo fades in, shows for its duration (or until a
// skippable one is skipped by pad A or a tap) and fades out; after the last the save game
// screen loads the save file and continues with the first-boot prompt.
class gaLogos : public gaState {
public:
    enum Step : int32_t { kFadingIn = 0, kShowing = 1, kFadingOut = 2 };

    gaLogos();
    ~gaLogos() override;
    void enter() override;
    void exit() override;
    void update() override;

    void showLogo(const gaLogoEntry& entry);
    void nextLogo();
    void finish();

    std::vector<gaLogoEntry> logos;
    int32_t index = 0;
    int32_t step = kFadingIn;
    float timer = 0.0f;
    float duration = 3.5f;
    elSSP<elVisual2d> background;
    elSSP<elVisual2d> logoSprite;
    elSSP<gaUILayeredItem> logoItem;

private:
    void removeLogo();
};

// Passes straight through: applies the saved invert-thrust setting and goes to the main menu,
// or, when the title screen is asked for at launch, to the splash screen that leads there.
class gaDRFirstBootPrompt : public gaMenu {
public:
    // Set (to anything but "0") to show the title screen once after the logos.
    static constexpr const char* kSplashVariable = "KESTAVO_SPLASH";

    void enter() override;
    static bool isSplashRequested();
};
