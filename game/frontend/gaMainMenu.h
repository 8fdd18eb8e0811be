#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/tools/elGameService.h"
#include "game/frontend/gaMenu.h"

// The title scene: background with the star field, a glitching logo, two spinning rings and a
// pulsing sun over the Play button and a row of smaller buttons. Quitting asks first in a second
// layout of the same state (text with Yes and No); Yes fades to black and asks the system to
// quit.
class gaMainMenu : public gaMenu {
public:
    static constexpr int32_t kSlots = 11;
    enum Id : int32_t {
        kPlay = 0,
        kTutorial = 2,
        kAchievements = 3,
        kStats = 4,
        kLeaderboards = 5,
        kOptions = 6,
        kCredits = 7,
        kQuit = 8,
        kYes = 9,
        kNo = 10,
    };
    struct Slot {
        const char* texture;
        const char* textureSet;
        bool enabled;
        bool shown;
    };
    static const Slot kSlotTable[kSlots];

    ~gaMainMenu() override;

    void loadResources() override { loadTextures(-1); }
    void releaseResources() override;
    void loadTextures(int32_t part) override;
    void releaseTextures(int32_t part) override;
    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;
    void onPulse(float intensity) override;
    void onFocusChanged(gaUILayeredItem* item, bool byNavigation) override;
    bool isLeaving() override { return pendingTarget != nullptr || quitting; }

    void createBackground();
    void createLogo();
    void createRings();
    void createSun();
    void createButtons();

    elSSP<elVisual2d> background;
    elSSP<elVisual2d> sun;
    elSSP<elVisual2d> sunOverlay;
    elSSP<elVisual2d> sunGlow;
    elSSP<elVisual2d> lensFlare;
    elSSP<elVisual2d> scanLineGlow;
    elSSP<elGameServiceRequest> signInRequest;
    elSSP<gaUILayeredItem> buttons[kSlots];
    elSSP<gaUILayeredItem> logo;
    float ringPhase = 0.0f;
    float pulseClock = 0.0f;
    bool musicRestartPending = false;
    elSSP<gaUILayeredItem> yesItem;
    elSSP<gaUILayeredItem> noItem;
    elSSP<elVisual2d> quitText;
    bool quitRequested = false;
    bool quitLayoutShown = false;
    bool quitting = false;

private:
    void createQuitButtons();
    // Goes to a registered front-end state with the accept sound; the error sound when the
    // state does not exist.
    void goToState(const char* name);
};
