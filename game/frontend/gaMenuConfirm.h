#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "game/frontend/gaMenu.h"

class elVisual2d;
class gaUILayeredItem;

// The yes/no question around display-mode changes, of neither state manager so that the front
// end and a level's pause menu can both show it. Kind 1 asks to keep a mode just applied and
// answers No by itself when its 15 s countdown runs out (No restores the previous mode); kind 2
// asks, when the options are left with a mode chosen but not applied, whether to apply it (Yes
// applies it and asks again as kind 1). The options screen configures it before switching here.
class gaMenuConfirm : public gaMenu {
public:
    enum Kind : int32_t { kNoQuestion = 0, kKeepSettings = 1, kDiscardChanges = 2 };
    enum Id : int32_t { kNo = 0, kYes = 1 };
    static constexpr float kCountdownSeconds = 15.0f;

    static gaMenuConfirm* instance();

    gaMenuConfirm();
    ~gaMenuConfirm() override;

    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;
    // Once an answer has started the closing fade, further input is not answered again.
    bool isLeaving() override { return leaving || gaMenu::isLeaving(); }

    // Both answers lead back to the options; a countdown of 15 s when countdownFlag is 1. The
    // caller sets the kind and the display mode itself.
    void configure(int32_t variant, int32_t countdownFlag);
    // The whole seconds the keep-settings question shows.
    int32_t getShownSeconds() const { return static_cast<int32_t>(timeLeft); }

    float timeLeft = 0.0f;
    bool defaultToYes = true;
    gaState* noTarget = nullptr;
    gaState* yesTarget = nullptr;
    uint32_t spareWord = 0;
    elSSP<elVisual2d> text;
    elSSP<elVisual2d> background;
    elSSP<gaUILayeredItem> noButton;
    elSSP<gaUILayeredItem> yesButton;
    int32_t questionKind = kNoQuestion;
    // The mode to apply on Yes (kind 2) or to restore on No (kind 1).
    int32_t displayMode = -1;
    bool displayFullscreen = false;
    bool resetOnExit = true;
    bool leaving = false;

private:
    void buildText();
    void clearConfiguration();
};
