#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "game/frontend/gaMenu.h"
#include "game/presentation/gaUIScrollBar.h"

// The screen on which a mission is picked: one page per galaxy on a horizontal reel, each with
// the galaxy's playlists as a vertical list of rows, one button per mission. Around the list:
// the galaxy's background, title, star count and lock texts, the lock icon, pips, back and arrow
// buttons and the focus highlight. Pressing an unlocked mission records it and goes to the level
// through the loading screen.
class gaPlaylistLevelSelect : public gaMenu {
public:
    static constexpr int32_t kSlots = 6;
    static constexpr int32_t kBack = 0;
    static constexpr int32_t kMissionBase = 1000;
    static constexpr int32_t kLeftArrow = 5001;
    static constexpr int32_t kRightArrow = 5002;
    // Scroll bars have ids of their own, apart from the arrows'.
    static constexpr int32_t kScrollBarBase = 6000;

    ~gaPlaylistLevelSelect() override;
    void loadResources() override { loadTextures(-1); }
    void releaseResources() override { releaseTextures(-1); }
    void enter() override;
    void exit() override;
    void update() override;
    void onInputDeviceChanged(bool padMode) override;
    void onButton(int32_t id) override;
    void loadTextures(int32_t part) override;
    void releaseTextures(int32_t part) override;
    void onReelPageChanged(int32_t page) override;
    void onFocusChanged(gaUILayeredItem* item, bool byNavigation) override;

    void buildReel(int32_t galaxy);
    void buildPlaylistRow(bool& lockNoteShown, int32_t galaxy, int32_t position, gaMenuReel& list);
    void buildMissionButton(elVec2& position, int32_t playlist, int32_t levelPosition,
                            gaMenuReel& list, gaMenuFadeRow& row);
    void buildTargetStars(int32_t stars, gaMenuReel& list, const elVec2& position,
                          gaMenuFadeRow& row);
    void buildMissionLabel(const elVec2& position, int32_t levelType, gaMenuReel& list,
                           int32_t playlist, int32_t levelPosition, gaMenuFadeRow& row);

    elSSP<elVisual2d> backgrounds[kSlots];
    elSSP<gaUILayeredItem> backButton;
    elSSP<elVisual2d> titles[kSlots];
    elSSP<elVisual2d> starCounts[kSlots];
    elSSP<elVisual2d> lockedNotes[kSlots];
    elSSP<gaUILayeredItem> starIcons[kSlots];
    elSSP<elVisual2d> lockReasons[kSlots];
    elSSP<gaUILayeredItem> defaultFocus[kSlots];
    elSSP<elVisual2d> pips[kSlots];
    elSSP<gaUILayeredItem> lockIcon;
    elSSP<gaUIScrollBar> scrollBars[kSlots];
    float scrollFractions[kSlots] = {};
    elSSP<elVisual2d> highlight;
    elSSP<gaUILayeredItem> leftArrow;
    elSSP<gaUILayeredItem> rightArrow;
    elSSP<elVisual2d> lbGlyph;
    elSSP<elVisual2d> rbGlyph;
    // The widest galaxy title as laid out; the arrows stand beside it.
    float widestTitle = 0.0f;
    // The galaxy of each fade row, in the same order.
    std::vector<int32_t> rowGalaxies;

private:
    void buildHeaders(int32_t galaxy);
    void buildArrows();
    void linkMissionButtons();
    void scrollToDefaultFocus();
    void updateHeaders();
    void updateRows();
    void updateScrollBar();
    void startMission(int32_t level);
    int32_t currentPage() const;
    bool reelAtRest() const;
    bool anyListBusy() const;
    void releaseAll(bool removeFromView);
};
