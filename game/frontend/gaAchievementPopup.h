#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "game/frontend/gaMenu.h"

class elVisual2d;

// The first screen after a level's end: it stores the level's result, notes a secret playlist
// the result opened, then shows each achievement the win newly earned, one page per press,
// and hands over to the victory screens (at once for a lost level or when nothing was earned).
class gaAchievementPopup : public gaMenu {
public:
    static constexpr int32_t kIconColumns = 8;
    static constexpr int32_t kIconRows = 4;

    static gaAchievementPopup* instance();

    gaAchievementPopup();
    ~gaAchievementPopup() override;

    void loadResources() override;
    void releaseResources() override;
    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;
    void onInputDeviceChanged(bool pad) override;

    // Shows the next newly earned achievement, or leaves for the victory screens.
    void showNext();

    int32_t getCurrentId() const { return currentId_; }
    const elSSP<elVisual2d>& getIcon() const { return icon_; }

private:
    elSSP<elVisual2d> title_;
    elSSP<elVisual2d> icon_;
    elSSP<elVisual2d> name_;
    elSSP<elVisual2d> info_;
    elSSP<elVisual2d> prompt_;
    elSSP<elVisual2d> promptGlyphs_;
    float iconTimer_ = 0.0f;
    float scale_ = 1.0f;
    elVec2 namePosition_;
    elVec2 infoPosition_;
    int32_t currentId_ = -1;
};
