#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "game/frontend/gaMenu.h"

class elVisual2d;
class gaUILayeredItem;
class gaUIScrollBar;

// The options screen, reached from the main menu and from inside a level: music and effects
// volume sliders, the display resolution and fullscreen mode (applied through the confirmation
// screen, which reverts them unless confirmed), thrust inversion and, in the front end only,
// deleting all game data after a confirmation on the screen itself. Leaving stores the settings
// through the save game screen.
class gaOptions : public gaMenu {
public:
    enum Id : int32_t {
        kBack = 0,
        kDeleteYes = 3,
        kDeleteNo = 4,
        kOnlineYes = 5,
        kOnlineNo = 6,
        kFacebookYes = 7,
        kFacebookNo = 8,
        kDeleteData = 9,
        kMusic = 10,
        kEffects = 11,
        kApply = 14,
        kResolutionLeft = 16,
        kResolutionRight = 17,
        kFullscreenYes = 18,
        kFullscreenNo = 19,
        kInvertYes = 20,
        kInvertNo = 21,
    };

    static gaOptions* instance();

    gaOptions();
    ~gaOptions() override;

    void loadResources() override;
    void releaseResources() override;
    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;
    bool isLeaving() override { return leaving || gaMenu::isLeaving(); }

    // Shows the delete confirmation (focus on No, everything else hidden) or leaves it.
    void setConfirmDelete(bool on);
    void refreshSwitches();
    gaUILayeredItem* findItem(int32_t id) const;

    gaState* returnState = nullptr;
    bool leaving = false;
    bool confirming = false;
    float musicValue = 1.0f;
    float effectsValue = 1.0f;
    float testSoundCooldown = 0.0f;
    int32_t selectedMode = 0;
    bool fullscreenChoice = false;
    bool frontEnd = false;
    bool onlineSwitch = true;
    bool facebookSwitch = false;

private:
    void build();
    void addButton(int32_t id, const char* textureSet, const char* texture, float x, float y);
    void addLabel(const char* key, float x, float y, int32_t hAlign);
    void showMode();
    void highlightPair(int32_t yes, int32_t no, bool chosen);
    void applyVolumes();

    std::vector<elSSP<gaUILayeredItem>> buttons_;
    std::vector<elSSP<elVisual2d>> labels_;
    std::vector<elSSP<elVisual2d>> modeTexts_;
    elSSP<gaUIScrollBar> music_;
    elSSP<gaUIScrollBar> effects_;
    elSSP<elVisual2d> background_;
    elSSP<elVisual2d> deleteTexts_[2];
    elSSP<elVisual2d> hiddenTexts_[2];
};
