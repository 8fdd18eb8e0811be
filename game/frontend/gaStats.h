#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "game/frontend/gaMenu.h"

class elUIFont;
class elVisual2d;
class gaUILayeredItem;
class gaUIScrollBar;

// The statistics screen: 32 rows of a title and a value (campaign totals, awards and the
// lifetime counters of the save file) in a vertical list that follows drags, the scroll bar and
// the pad; rows fade out towards the top and bottom. The achievements menu is built and scrolled
// the same way.
class gaStats : public gaMenu {
public:
    static constexpr int32_t kRowCount = 32;
    static constexpr int32_t kBackId = 0;
    static constexpr int32_t kScrollBarId = 4;

    gaStats();
    ~gaStats() override;

    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;

    static void getTitleText(int32_t row, char16_t (&buffer)[256]);
    // The row's value in its format; the empty text for a row past the last.
    static void getValueText(int32_t row, char16_t (&buffer)[256]);
    // A row's alpha at height y: a linear ramp over a band of the given width that starts at
    // the edge distance from each end of the screen, cubed.
    static float getRowAlpha(float y, float screenHeight, float edge, float band);

    float contentHeight = 0.0f;
    float scrollValue = 0.0f;

protected:
    // The background, back button, scroll bar and an empty vertical reel.
    void buildFrame();
    void tearDown();
    void updateList(float edge, float band);

    elSSP<elVisual2d> background_;
    elSSP<gaUILayeredItem> backButton_;
    elSSP<gaUIScrollBar> scrollBar_;
    elUIFont* rowFont_ = nullptr;

private:
    elVec2 createRow(int32_t row, float x, float y);
};
