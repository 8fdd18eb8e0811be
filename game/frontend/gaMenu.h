#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/scene/elVisual2d.h"
#include "game/core/gaState.h"
#include "game/frontend/gaMenuItem.h"
#include "game/frontend/gaMenuReel.h"
#include "game/frontend/gaMenuSelector.h"
#include "game/presentation/gaUILayeredItem.h"

class elViewport;

// One row of a scrolling list: what fades with it and the sprite whose height on the screen
// decides its alpha.
struct gaMenuFadeRow {
    std::vector<elSSP<elVisual2d>> sprites;
    // Shown at 0.3 times the row's alpha.
    std::vector<elSSP<elVisual2d>> dimSprites;
    std::vector<elSSP<gaUILayeredItem>> items;
    elSSP<gaUILayeredItem> item;
    elSSP<elVisual2d> reference;
};
void releaseFadeRow(gaMenuFadeRow& row);

// The base of every menu screen. Buttons with one focused item and a navigation map for keys
// and pad, a back item, activation by tap, click, Enter/pad A and Back/Escape; simpler sprite
// buttons; one optional ring selector and one optional reel; leaving with goToMenu (a fade, then
// the switch once the fader is idle and the menu lets go, through the loading screen when the
// target belongs to the other side); and the ambient animation: pulses that glitch the buttons,
// twinkles, a scrolling star field and a title fitted to the screen. Draws into game view 0.
class gaMenu : public gaState {
public:
    enum Direction : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };
    static constexpr int32_t kTwinkleSlots = 16;
    static constexpr float kPressTime = 0.2f;
    static constexpr float kPressSquash = 0.65f;
    static constexpr float kRingPressTime = 0.3f;
    static constexpr float kRingPressSquash = 0.9f;
    static constexpr float kStickThreshold = 0.3f;
    static constexpr float kRepeatDelay = 0.3f;

    struct Neighbours {
        elSSP<gaUILayeredItem> to[4];
    };

    gaMenu();
    ~gaMenu() override;

    void loadResources() override {}
    void releaseResources() override {}
    void enter() override;
    void exit() override;
    void update() override;
    virtual void handleInput();
    // Presses the focused item and answers its id; needs a focused item.
    virtual void activateFocused(int32_t id);
    virtual void activateBack();
    virtual void onButton(int32_t /*id*/) {}
    virtual void goToMenu(gaState* target, bool fade, float seconds);
    virtual void onPulse(float /*value*/) {}
    virtual void loadTextures(int32_t /*part*/) {}
    virtual void releaseTextures(int32_t /*part*/) {}
    virtual void onReelPageChanged(int32_t /*page*/) {}
    virtual void onReelPageRequested(int32_t /*page*/) {}
    virtual void onFocusChanged(gaUILayeredItem* /*item*/, bool /*byNavigation*/) {}
    virtual bool canLeave() { return true; }
    virtual bool onTimerTick() { return true; }
    virtual bool isLeaving() { return pendingTarget != nullptr; }
    virtual void onExternalUpdate() {}

    // In pad mode an enabled item takes the focus, else the focus is cleared; a focusable item
    // also becomes the anchor.
    void setFocus(gaUILayeredItem* item);
    void addItem(gaUILayeredItem* item);
    // The item's id becomes its index in the menu-item list.
    void addMenuItem(gaMenuItem* item, bool addSprite);
    void ensureSelector(int32_t id);
    void createRingSelector();
    void createStarField();
    void setTitle(elViewport* view, const char* key, float yOffset, int32_t sizeClass);
    void setTitleFormatted(elViewport* view, const char* formatKey, const char* argumentKey);
    void clearTitle(elViewport* view);
    void updateTwinkle(int32_t stepIndex, elVisual2d* sprite, float step, bool enabled);
    void removeTwinkles(elViewport* view);
    static float getUIScale(bool larger);
    void clearNavigation();
    // The neighbours of an id; a new entry of four empty neighbours for an unknown id.
    Neighbours& navigation(int32_t id) { return navigationMap[id]; }
    // Links from -> to in the direction.
    void link(gaUILayeredItem* from, Direction direction, gaUILayeredItem* to);
    void updateStarField();

    // View metrics from game view 0.
    float centreX = 0.0f, centreY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float viewWidth = 0.0f, viewHeight = 0.0f;
    elSSP<elVisual2d> title;
    float titleWidth = 0.0f, titleHeight = 0.0f;
    // Entries 0-15 serve subclasses' sprites, 16-31 the twinkle slots.
    float twinkleSteps[32];
    elSSP<elVisual2d> twinkles[kTwinkleSlots];
    std::vector<elSSP<gaMenuItem>> menuItems;
    // Taps and hover test items in this order; the first match wins.
    std::vector<elSSP<gaUILayeredItem>> items;
    float countdown = 0.0f;
    gaState* pendingTarget = nullptr;
    elSSP<gaMenuSelector> selector;
    elSSP<gaMenuReel> reel;
    float pulseTimer = 0.0f;
    elSSP<elVisual2d> starField;
    // Spare fields for subclasses.
    elSSP<elSSPBase> spare[3];
    int32_t spareIndex = -1;
    bool spareFlagA = true;
    bool spareFlagB = false;
    bool spareFlagC = false;
    std::vector<gaMenuFadeRow> fadeRows;
    elSSP<gaUILayeredItem> dragItem;
    std::map<int32_t, Neighbours> navigationMap;
    elSSP<gaUILayeredItem> focused;
    elSSP<gaUILayeredItem> anchor;
    elSSP<gaUILayeredItem> backItem;
    float repeatTimer = 0.0f;

private:
    void layoutTitle(elViewport* view, const char16_t* text, int32_t fontIndex, float yOffset);
    void switchWhenReady();
    void handleTap(float x, float y);
    void handleDrag();
};
