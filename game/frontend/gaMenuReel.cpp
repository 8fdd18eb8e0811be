/*
 * Moves a strip of sprites, layered items and nested reels along one axis, driven by touch, the
 * wheel and the owner. firstPage and lastPage track the strip's ends, and every movement goes
 * through move, which shifts them, the children and the visuals together and can clamp against
 * overscroll. update runs once per frame: children first, then touch handling, coasting,
 * nearest-page search, snapping and gliding, and last it reports a settled page change to the
 * owner. The state field decides which of these steps act.
 */
#include "game/frontend/gaMenuReel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/elMath.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/frontend/gaMenu.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace {

float dot(const elVec2& a, const elVec2& b) { return a.x * b.x + a.y * b.y; }

elVec2 screenSize() {
    elUIManager* ui = elUIManager::get();
    return ui != nullptr ? ui->getScreenSize() : elVec2();
}

}  // namespace

elVec2 gaMenuReel::screenCentre() { return screenSize() * 0.5f; }

gaMenuReel::gaMenuReel(gaMenu* owner_, float pageSize, bool wide, bool vertical_)
    : vertical(vertical_ ? 1 : 0), wideOverscroll(wide), owner(owner_) {
    const float s = gaUIScale::get();
    // Speeds are reference units per second times the UI scale, and the page step keeps only the
    // axis component; for example, page size 400 at scale 1.5 gives a step of 600 along the axis.
    snapSpeed = 2000.0f * s;
    deceleration = 5000.0f * s;
    pageStep = onAxis(s * pageSize);
    halfPageStep = pageStep * 0.5f;
    // Both ends start at the screen centre, so a reel with no pages has zero length.
    firstPage = lastPage = screenCentre();
}

gaMenuReel::~gaMenuReel() {
    sprites.clear();
    items.clear();
    children.clear();
    link.release();
}

void gaMenuReel::addPage(const char* textureSet, const char* texture, const elVec2* offset) {
    // The names count up to the lengths their buffers held.
    char setName[32] = {};
    char textureName[16] = {};
    std::strncpy(setName, textureSet != nullptr ? textureSet : "", sizeof(setName) - 1);
    std::strncpy(textureName, texture != nullptr ? texture : "", sizeof(textureName) - 1);
    const float s = gaUIScale::get();
    auto* sprite = new elVisual2d(elTextureResource(setName), elTextureResource(textureName));
    sprite->anchor = 4;
    sprite->setScale(s, s);
    sprite->setVisible(true);
    // A reel already attached to a parent draws its pages at order 2, one above a top-level
    // reel's.
    sprite->drawOrder = link ? 2 : 1;
    // Pages are laid from the screen centre rather than from firstPage, so they line up with the
    // strip only while the reel has not been moved.
    const elVec2 centre = screenCentre() + pageStep * static_cast<float>(pageCount);
    const elVec2 at = offset != nullptr ? centre + *offset * s : centre;
    sprite->setPosition(at.x, at.y);
    sprites.emplace_back(sprite);
    // lastPage tracks the newest page's centre without the offset.
    lastPage = centre;
    ++pageCount;
}

void gaMenuReel::setPageCount(int32_t count) {
    pageCount = count;
    // Places lastPage as if count pages had been laid from the screen centre; a count of 0 puts it
    // one step before the centre.
    lastPage = screenCentre() + pageStep * static_cast<float>(count - 1);
}

void gaMenuReel::addSprite(elVisual2d* sprite) { sprites.emplace_back(sprite); }

void gaMenuReel::addItem(gaUILayeredItem* item) { items.emplace_back(item); }

void gaMenuReel::addChild(gaMenuReel* child, int32_t page) {
    if (child == nullptr) return;
    child->link = this;
    const float a = getPageAlignment(page);
    // With centre 640, step 800 and page 1, the alignment is -160, so the child moves by -(-160 -
    // 400) = 560, unclamped.
    const elVec2 shift = onAxis(-(a - along(halfPageStep)));
    child->move(false, shift.x, shift.y);
    children.emplace_back(child);
}

elSSP<gaMenuReel> gaMenuReel::getChild(int32_t index) const {
    // An out-of-range index gives an empty pointer.
    if (index < 0 || index >= static_cast<int32_t>(children.size())) return {};
    return children[index];
}

void gaMenuReel::clearLinks() {
    for (elSSP<gaMenuReel>& child : children) {
        if (child) child->clearLinks();
    }
    link.release();
}

void gaMenuReel::addToViewport(elViewport* view) {
    if (view == nullptr) return;
    for (elSSP<gaMenuReel>& child : children) {
        if (child) child->addToViewport(view);
    }
    // Children are handled before this reel's own sprites and items, both here and on removal.
    for (elSSP<elVisual2d>& sprite : sprites) view->addVisual(sprite.get());
    for (elSSP<gaUILayeredItem>& item : items) {
        if (item) item->addToViewport(view);
    }
}

void gaMenuReel::removeFromViewport(elViewport* view) {
    if (view == nullptr) return;
    for (elSSP<gaMenuReel>& child : children) {
        if (child) child->removeFromViewport(view);
    }
    for (elSSP<elVisual2d>& sprite : sprites) view->removeVisual(sprite.get());
    for (elSSP<gaUILayeredItem>& item : items) {
        if (item) item->removeFromViewport(view);
    }
}

elVec2 gaMenuReel::getPagePosition(int32_t index) const {
    return firstPage + pageStep * static_cast<float>(index);
}

// With centre 640 and step 800, page 0 aligns at 640 and page 2 at -960.
float gaMenuReel::getPageAlignment(int32_t index) const {
    return along(screenCentre()) - static_cast<float>(index) * along(pageStep);
}

int32_t gaMenuReel::pageAt(float x, float y) const {
    const elVec2 screen = screenSize();
    const float halfLength = along(halfPageStep);
    // A page's hit box is one step long along the axis and 70 % of the screen across it, centred
    // on the page; the lowest matching index wins.
    const float halfAcross = 0.35f * (vertical ? screen.x : screen.y);
    for (int32_t i = 0; i < pageCount; ++i) {
        const elVec2 c = getPagePosition(i);
        const float pa = vertical ? y : x;
        const float pc = vertical ? x : y;
        const float ca = along(c);
        const float cc = vertical ? c.x : c.y;
        if (ca - halfLength < pa && pa < ca + halfLength && cc - halfAcross < pc &&
            pc < cc + halfAcross) {
            return i;
        }
    }
    return -1;
}

void gaMenuReel::findNearestPage(const elVec2& point) {
    // Only a reel at rest picks its page from position, so a glide keeps the page it was given;
    // ties keep the lower index.
    if (pageCount == 0 || (state != kIdle && state != kPressed)) return;
    float best = 0.0f;
    for (int32_t i = 0; i < pageCount; ++i) {
        const float d = (getPagePosition(i) - point).length();
        if (i == 0 || d < best) {
            best = d;
            currentPage = i;
        }
    }
}

int32_t gaMenuReel::findPageInDirection(int32_t direction) const {
    const float c = along(screenCentre());
    int32_t found = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < pageCount; ++i) {
        // d is positive for pages before the centre on the axis; direction 1 finds the nearest of
        // those, -1 the nearest after, 0 one exactly on it.
        const float d = c - along(getPagePosition(i));
        const int32_t sign = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
        if (sign != direction) continue;
        if (found == -1 || std::fabs(d) < best) {
            best = std::fabs(d);
            found = i;
        }
    }
    return found;
}

float gaMenuReel::getPageBlend(int32_t& a, int32_t& b) const {
    // Without a page before the centre, a falls back to 0; without one after, b falls back to the
    // last page. Pages further apart than one move a up by one, and equal pages become a
    // neighbouring pair, giving 1 when a steps back and 0 when b steps forward.
    a = std::max(findPageInDirection(1), 0);
    b = findPageInDirection(-1);
    if (b == -1) b = pageCount - 1;
    const int32_t gap = std::abs(b - a);
    if (gap != 1 && gap != 0) a = a + 1;
    if (b == a) {
        if (a > 0) {
            a = a - 1;
            return 1.0f;
        }
        b = b + 1;
        return 0.0f;
    }
    const float alignA = getPageAlignment(a);
    const float span = std::fabs(getPageAlignment(b) - alignA);
    if (span == 0.0f) return 0.0f;
    // The result is how far firstPage has gone from a's alignment towards b's. For example,
    // alignments 640 and -160 with firstPage at 240 give 400 / 800 = 0.5.
    return std::clamp(std::fabs(along(firstPage) - alignA) / span, 0.0f, 1.0f);
}

float gaMenuReel::getScrollFraction() const {
    const float c = along(screenCentre());
    const float m = along(viewMargin);
    const float span = (along(lastPage) - along(firstPage)) - 2.0f * m;
    // Content that exactly fills the window has nowhere to scroll.
    if (span == 0.0f) return 0.0f;
    return ((c - m) - along(firstPage)) / span;
}

void gaMenuReel::setScrollFraction(float fraction) {
    const float c = along(screenCentre());
    const float m = along(viewMargin);
    const float span = (along(lastPage) - along(firstPage)) - 2.0f * m;
    // Inverse of getScrollFraction: with centre 640, margin 100 and span 1000, fraction 0 puts
    // firstPage at 540 and fraction 1 at -460.
    const float target = (c - m) - fraction * span;
    const elVec2 shift = onAxis(target - along(firstPage));
    move(false, shift.x, shift.y);
}

void gaMenuReel::jumpToPage(int32_t index, bool report) {
    // The move is clamped, so an alignment beyond the strip's ends is pulled back within the
    // overscroll allowance.
    const elVec2 shift = onAxis(getPageAlignment(index) - along(firstPage));
    move(true, shift.x, shift.y);
    currentPage = index;
    // Without report, reportedPage lags, and update tells the owner of the new page once the reel
    // is idle.
    if (report) reportedPage = index;
}

void gaMenuReel::animateToPage(int32_t index) {
    // An out-of-range index is ignored; the glide reads the target alignment afresh on every step.
    if (index < 0 || index > pageCount - 1) return;
    currentPage = index;
    animationTimer = 0.0f;
    velocity = elVec2();
    animationStart = firstPage;
    state = kGlideToPage;
}

void gaMenuReel::animateBy(float dx, float dy) {
    // The target is fixed at call time relative to the current position.
    glideTarget = firstPage + elVec2(dx, dy);
    animationTimer = 0.0f;
    velocity = elVec2();
    animationStart = firstPage;
    state = kGlideBy;
}

void gaMenuReel::move(bool clamp, float dx, float dy) {
    const elVec2 d(dx, dy);
    firstPage = firstPage + d;
    lastPage = lastPage + d;
    for (elSSP<gaMenuReel>& child : children) {
        if (child) child->move(false, dx, dy);
    }
    for (elSSP<elVisual2d>& sprite : sprites) {
        if (sprite) sprite->position = sprite->position + d;
    }
    for (elSSP<gaUILayeredItem>& item : items) {
        if (item) item->setPosition(item->position.x + dx, item->position.y + dy);
    }
    if (!clamp) return;
    const float c = along(screenCentre());
    if (pageCount > 0) {
        // A paged reel lets the screen centre pass the first or last page by a quarter of half a
        // step, or by half of it with wideOverscroll; a step of 800 allows 100 or 200. Past that,
        // the reel is pushed back and its velocity cleared.
        const float o = along(halfPageStep) / (wideOverscroll ? 2.0f : 4.0f);
        const float low = along(firstPage) - o;
        const float high = along(lastPage) + o;
        float shift = 0.0f;
        if (c < low) {
            shift = c - low;
        } else if (high < c) {
            shift = c - high;
        }
        if (shift != 0.0f) {
            const elVec2 back = onAxis(shift);
            move(false, back.x, back.y);
            velocity = elVec2();
        }
        return;
    }
    // A list without pages keeps its end at least the margin past the centre and its start at most
    // the margin before it. The start check runs second, so it wins when the content is shorter
    // than the window.
    const float m = along(viewMargin);
    if (along(lastPage) < c + m) {
        const elVec2 back = onAxis((c + m) - along(lastPage));
        move(false, back.x, back.y);
        velocity = elVec2();
    }
    if (c - m < along(firstPage)) {
        const elVec2 back = onAxis((c - m) - along(firstPage));
        move(false, back.x, back.y);
        velocity = elVec2();
    }
}

bool gaMenuReel::isBusy(bool recursive) const {
    // Pressed counts as at rest, so a held reel is not busy.
    if (state != kIdle && state != kPressed) return true;
    if (!recursive) return false;
    for (const elSSP<gaMenuReel>& child : children) {
        if (child && child->isBusy(true)) return true;
    }
    return false;
}

bool gaMenuReel::isCoasting(bool recursive) const {
    if (state == kCoasting) return true;
    if (!recursive) return false;
    for (const elSSP<gaMenuReel>& child : children) {
        if (child && child->isCoasting(true)) return true;
    }
    return false;
}

void gaMenuReel::update(bool mayTakeInput) {
    for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i]) continue;
        // Only the child on the current page may take input, and only while this reel is idle; the
        // others still animate.
        const bool childInput =
            mayTakeInput && static_cast<int32_t>(i) == currentPage && state == kIdle;
        children[i]->update(childInput);
    }
    handleTouch(mayTakeInput);
    if (state == kCoasting || state == kSnapping) coast();
    findNearestPage(screenCentre());
    snap();
    glide();
    // The owner hears of a page change only once the reel is idle, and once per change.
    if (owner != nullptr && state == kIdle && currentPage != reportedPage) {
        owner->onReelPageChanged(currentPage);
        reportedPage = currentPage;
    }
}

void gaMenuReel::handleTouch(bool mayTakeInput) {
    gaInputManager* input = gaInputManager::instance();
    bool childBusy = false;
    for (const elSSP<gaMenuReel>& child : children) {
        // A touch is ignored while any child at any depth is moving, or while the owner drags an
        // item.
        if (child && child->isBusy(true)) childBusy = true;
    }
    const bool ownerDragging = owner != nullptr && owner->dragItem;
    const bool canPress = (state == kIdle || state == kPressed) && inputEnabled && !childBusy &&
                          !ownerDragging && !input->touches.empty();
    if (canPress) {
        // heldTime counts the press from the frame after it starts.
        if (state == kPressed) heldTime += gaGame::stepTime;
        const elVec2 p = input->touches[0];
        const elVec2 screen = screenSize();
        // A press starts only within the middle 80 % across the axis, e.g. between 128 and 1152 on
        // a 1280-wide screen for a vertical reel.
        const bool inside =
            mayTakeInput && (vertical ? (0.1f * screen.x < p.x && p.x < 0.9f * screen.x)
                                      : (0.1f * screen.y < p.y && p.y < 0.9f * screen.y));
        if (state != kPressed && inside) {
            heldTime = 0.0f;
            touchStart = lastTouch = p;
            state = kPressed;
            velocity = elVec2();
            for (elSSP<gaMenuReel>& child : children) {
                if (child) child->velocity = elVec2();
            }
        }
    } else {
        if (state == kPressed && inputEnabled) state = kCoasting;
        // A release within kTapTime over another page counts as a tap: the owner is told first,
        // then the reel glides there.
        if (pageCount != 0 && heldTime > 0.0f && heldTime < kTapTime && inputEnabled) {
            const int32_t k = pageAt(lastTouch.x, lastTouch.y);
            if (k >= 0 && k != currentPage) {
                if (owner != nullptr) owner->onReelPageRequested(k);
                animateToPage(k);
            }
        }
        heldTime = 0.0f;
        touchStart = elVec2(-1.0f, -1.0f);
    }
    if (state != kPressed && vertical) {
        // The wheel throws only a top-level reel or the child on its parent's current page, at
        // 2000 reference units per second per wheel step.
        const bool onCurrentPage = !link || link->getChild(link->currentPage).get() == this;
        if (onCurrentPage && input->wheelDelta != 0) {
            velocity =
                elVec2(0.0f, gaUIScale::get() * static_cast<float>(input->wheelDelta) * 2000.0f);
            state = kCoasting;
        }
    }
}

void gaMenuReel::coast() {
    elVec2 u = velocity;
    // Deceleration acts along the direction of motion. Once it would reverse the velocity, the
    // velocity becomes zero, and a reel without pages goes idle.
    u.normalise();
    const float a = getPageAlignment(currentPage);
    const float e = a - along(firstPage);
    const float eHat = e > 0.0f ? 1.0f : (e < 0.0f ? -1.0f : 0.0f);
    velocity = velocity - u * (deceleration * gaGame::scaledStepTime);
    if (dot(velocity, u) < 0.0f || velocity.length() == 0.0f) {
        velocity = elVec2();
        if (pageCount == 0) state = kIdle;
    }
    const elVec2 m = velocity * gaGame::stepTime;
    const float r = a - (along(firstPage) + along(m));
    const float rHat = r > 0.0f ? 1.0f : (r < 0.0f ? -1.0f : 0.0f);
    // e and r are the signed distances to the current page's alignment before and after this step;
    // a sign change means the step would cross the page, so the reel lands exactly on it instead.
    if (rHat * eHat < 0.0f) {
        jumpToPage(currentPage, false);
        velocity = elVec2();
    } else {
        move(true, m.x, m.y);
    }
}

void gaMenuReel::snap() {
    if (pageCount <= 0) return;
    // A coasting reel starts snapping once it is slower than snapSpeed, then moves at snapSpeed
    // towards the current page. If the remaining distance is less than one step, it lands exactly
    // and goes idle; for example, d 10 against 2000 x 0.016 = 32 lands this frame.
    if (!(state == kSnapping || (state == kCoasting && velocity.length() < snapSpeed))) return;
    const float d = along(screenCentre()) - along(getPagePosition(currentPage));
    if (d == 0.0f) {
        state = kIdle;
        velocity = elVec2();
        return;
    }
    state = kSnapping;
    velocity = onAxis(d > 0.0f ? snapSpeed : -snapSpeed);
    float step = along(velocity) * gaGame::stepTime;
    if (d * d < step * step) {
        step = d;
        state = kIdle;
    }
    const elVec2 shift = onAxis(step);
    move(false, shift.x, shift.y);
}

void gaMenuReel::glide() {
    if (state != kGlideToPage && state != kGlideBy) return;
    const float duration = state == kGlideToPage ? kPageGlideTime : kGlideByTime;
    const float target = state == kGlideToPage ? getPageAlignment(currentPage) : along(glideTarget);
    animationTimer += gaGame::stepTime;
    if (animationTimer >= duration) {
        animationTimer = duration;
        state = kIdle;
    }
    const float t = std::clamp(animationTimer / duration, 0.0f, 1.0f);
    // Half-cosine easing: k is 0 at the start, 0.5 at half the duration and 1 at the end. The
    // frame that reaches the duration still moves to the exact target before the reel is idle.
    const float k = 0.5f - std::cos(elMath::kPi * t) / 2.0f;
    const float start = along(animationStart);
    const float position = start + (target - start) * k;
    // The shift is measured from the current firstPage, so any other movement during a glide is
    // overridden.
    const elVec2 shift = onAxis(position - along(firstPage));
    move(false, shift.x, shift.y);
}
