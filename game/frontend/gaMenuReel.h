#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "engine/scene/elVisual2d.h"
#include "game/presentation/gaUILayeredItem.h"

class elViewport;
class gaMenu;

// The menus' scrolling strip: sprites, layered items and nested reels moved together along one
// axis, arranged in equally spaced pages (or, with no pages, a list between margins). A tap on
// another page glides there, the wheel throws a vertical reel, which coasts and settles; the
// owner can glide, jump or set the scroll fraction. A paged reel at rest has its current page on
// the screen centre. Only the axis component of any position or movement is used.
class gaMenuReel : public virtual elSSPBase {
public:
    enum State : int32_t {
        kIdle = 0,
        kPressed = 1,
        kCoasting = 3,
        kSnapping = 4,
        kGlideToPage = 5,
        kGlideBy = 6,
    };
    static constexpr float kTapTime = 0.5f;
    static constexpr float kPageGlideTime = 0.3f;
    static constexpr float kGlideByTime = 0.15f;

    gaMenuReel(gaMenu* owner, float pageSize, bool wideOverscroll, bool vertical);
    ~gaMenuReel() override;

    // A centred page sprite after the last page (the offset in reference units, or none).
    void addPage(const char* textureSet, const char* texture, const elVec2* offset);
    void setPageCount(int32_t count);
    void addSprite(elVisual2d* sprite);
    void addItem(gaUILayeredItem* item);
    // The child is moved so that its first page lines up with the page.
    void addChild(gaMenuReel* child, int32_t page);
    elSSP<gaMenuReel> getChild(int32_t index) const;
    // Drops every link of the tree, which would otherwise keep parent and children alive.
    void clearLinks();
    void addToViewport(elViewport* view);
    void removeFromViewport(elViewport* view);

    elVec2 getPagePosition(int32_t index) const;
    // The first page position that puts the page on the screen centre (axis component).
    float getPageAlignment(int32_t index) const;
    int32_t pageAt(float x, float y) const;
    // Only at rest (idle or pressed).
    void findNearestPage(const elVec2& point);
    int32_t findPageInDirection(int32_t direction) const;
    float getPageBlend(int32_t& pageA, int32_t& pageB) const;
    // 0 with the content's start at the window's start, 1 with its end at the window's end;
    // 0 for content that exactly fills the window.
    float getScrollFraction() const;
    void setScrollFraction(float fraction);
    void jumpToPage(int32_t index, bool report);
    void animateToPage(int32_t index);
    void animateBy(float dx, float dy);
    void move(bool clamp, float dx, float dy);
    bool isBusy(bool recursive) const;
    bool isCoasting(bool recursive) const;
    void update(bool mayTakeInput);

    elVec2 touchStart{-1.0f, -1.0f};
    elVec2 lastTouch{-1.0f, -1.0f};
    elVec2 viewMargin;
    float heldTime = 0.0f;
    int32_t pageCount = 0;
    int32_t currentPage = 0;
    int32_t reportedPage = 0;
    elVec2 velocity;
    float animationTimer = 0.0f;
    elVec2 animationStart;
    float snapSpeed;
    std::vector<elSSP<elVisual2d>> sprites;
    std::vector<elSSP<gaUILayeredItem>> items;
    elSSP<gaMenuReel> link;
    std::vector<elSSP<gaMenuReel>> children;
    int32_t state = kIdle;
    int32_t vertical;
    elVec2 pageStep;
    elVec2 halfPageStep;
    float deceleration;
    bool inputEnabled = true;
    bool wideOverscroll;
    elVec2 firstPage;
    elVec2 lastPage;
    elVec2 glideTarget;
    gaMenu* owner;

private:
    float along(const elVec2& v) const { return vertical ? v.y : v.x; }
    elVec2 onAxis(float value) const {
        return vertical ? elVec2(0.0f, value) : elVec2(value, 0.0f);
    }
    static elVec2 screenCentre();
    void handleTouch(bool mayTakeInput);
    void coast();
    void snap();
    void glide();
};
