/*
 * Runs the shared base of the menu screens. enter reads the view size and resets focus and timers.
 * update ticks the countdown, the star field, the random pulse, the selector, the reel, the items
 * and the twinkles, then routes input: a tap or a drag, then Back, then keys and pad through
 * handleInput. Focus moves along navigationMap, which is keyed by item id; focused, anchor and
 * backItem are shared by handleInput, setFocus and the activation methods, and every activation
 * ends in onButton with an id. Leaving takes two steps: goToMenu stores pendingTarget and may
 * start a fade, and switchWhenReady switches on a later frame.
 */
#include "game/frontend/gaMenu.h"

#include <cmath>
#include <string>

#include "engine/core/elMath.h"
#include "engine/core/elRandom.h"
#include "engine/core/elWideFormat.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLoadingScreen.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaMenuItem.h"
#include "game/frontend/gaMenuReel.h"
#include "game/frontend/gaMenuSelector.h"
#include "game/frontend/gaText.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace {

// Indexed by Direction, so the order must stay up, down, left, right for an index d to stand for
// that direction.
constexpr uint32_t kDirectionMasks[4] = {elInputButton::up, elInputButton::down,
                                         elInputButton::left, elInputButton::right};

float random01() { return randomFloat(gameRandomState(), 0.0f, 1.0f); }

// A null reel counts as not busy.
bool isBusyReel(const elSSP<gaMenuReel>& reel) { return reel && reel->isBusy(true); }

}  // namespace

// Drops every reference the row holds but leaves the row itself in its vector.
void releaseFadeRow(gaMenuFadeRow& row) {
    row.item.release();
    row.reference.release();
    row.sprites.clear();
    row.dimSprites.clear();
    row.items.clear();
}

gaMenu::gaMenu() {
    // Every step starts at 0.01, so a twinkle moves by 0.01 alpha per update until updateTwinkle
    // sets its own step at a bound.
    for (float& step : twinkleSteps) step = 0.01f;
}

gaMenu::~gaMenu() {
    title.release();
    for (elSSP<elVisual2d>& twinkle : twinkles) twinkle.release();
    for (gaMenuFadeRow& row : fadeRows) releaseFadeRow(row);
    fadeRows.clear();
    menuItems.clear();
    items.clear();
    // The reel's links are cleared before this menu drops its reference to the reel.
    if (reel) reel->clearLinks();
    reel.release();
    selector.release();
    starField.release();
    for (elSSP<elSSPBase>& held : spare) held.release();
    dragItem.release();
    focused.release();
    anchor.release();
    backItem.release();
    clearNavigation();
}

void gaMenu::enter() {
    repeatTimer = 0.0f;
    focused.release();
    backItem.release();
    anchor.release();
    countdown = 0.0f;
    spareIndex = -1;
    spareFlagA = true;
    spareFlagB = false;
    dragItem.release();
    // The first pulse comes after 2 to 4 seconds; a draw of 0.5 gives 3 seconds.
    pulseTimer = 2.0f + 2.0f * random01();
    pendingTarget = nullptr;
    if (elViewport* view = gaMainView()) {
        // The viewport bounds are inclusive: x0 = 0 and x1 = 1023 give a width of 1024.
        viewWidth = static_cast<float>(view->x1 - view->x0 + 1);
        viewHeight = static_cast<float>(view->y1 - view->y0 + 1);
    } else if (elUIManager* ui = elUIManager::get()) {
        viewWidth = ui->getScreenSize().x;
        viewHeight = ui->getScreenSize().y;
    }
    centreX = viewWidth / 2.0f;
    centreY = viewHeight / 2.0f;
    // Both scales come from the width against a 1024-wide layout, so a view 1280 wide gives 1.25
    // on both axes.
    scaleX = scaleY = viewWidth / 1024.0f;
}

void gaMenu::exit() {
    focused.release();
    backItem.release();
    anchor.release();
    clearNavigation();
    dragItem.release();
    elViewport* view = gaMainView();
    // Without a main view, focus and navigation are still cleared, but the selector, the menu
    // items and the star field stay held.
    if (!view) return;
    if (selector) {
        selector->removeFromViewport(view);
        selector.release();
    }
    for (elSSP<gaMenuItem>& item : menuItems) {
        if (!item) continue;
        elSSP<elVisual2d> sprite = item->getVisual();
        if (sprite) view->removeVisual(sprite.get());
        // Detaches the sprite from the item before the item is let go.
        item->setVisual(nullptr);
        item.release();
    }
    for (elSSP<gaUILayeredItem>& item : items) item.release();
    if (starField) {
        view->removeVisual(starField.get());
        starField.release();
    }
    items.clear();
    menuItems.clear();
}

void gaMenu::update() {
    if (gaJukebox* jukebox = gaJukebox::instance()) jukebox->update();
    // The countdown runs only while it is nonzero. onTimerTick also runs on the tick that reaches
    // zero or below, its result is ignored, and the clamp to 0 stops the countdown from the next
    // frame.
    if (countdown != 0.0f) {
        countdown -= gaGame::stepTime;
        onTimerTick();
        if (countdown <= 0.0f) countdown = 0.0f;
    }
    updateStarField();
    for (elSSP<gaMenuItem>& item : menuItems) {
        if (item) item->update();
    }
    pulseTimer -= gaGame::stepTime;
    if (pulseTimer <= 0.0f) {
        // The glitch strength falls in 0.2 to 1.0; a draw of 0.5 gives 0.6, and the same value
        // goes to every item and to onPulse.
        const float value = 0.2f + 0.8f * random01();
        for (elSSP<gaUILayeredItem>& item : items) {
            if (item) item->startGlitch(value);
        }
        onPulse(value);
        pulseTimer = 2.0f + 2.0f * random01();
    }
    if (selector) selector->update();
    if (reel) reel->update(true);
    for (elSSP<gaUILayeredItem>& item : items) {
        if (item) item->update();
    }
    // Slot j uses step entry 15 + j with a step of j * 0.001: slot 1 uses entry 16 with 0.001, and
    // slot 16 uses entry 31 with 0.016.
    for (int32_t j = 1; j <= kTwinkleSlots; ++j) {
        if (twinkles[j - 1]) {
            updateTwinkle(15 + j, twinkles[j - 1].get(), static_cast<float>(j) * 0.001f, true);
        }
    }
    gaInputManager* input = gaInputManager::instance();
    // With no finger down, any drag ends.
    if (input->touches.empty()) dragItem.release();
    // While leaving, taps, drags and Back are ignored; switchWhenReady retries the switch each
    // frame, and handleInput only clears the focus.
    if (isLeaving()) {
        switchWhenReady();
        handleInput();
        return;
    }
    // A tap takes the frame; drag handling runs only on frames without one.
    if (input->tapped) {
        handleTap(input->touchPosition.x, input->touchPosition.y);
    } else {
        handleDrag();
    }
    if (input->isBackPressed()) activateBack();
    handleInput();
}

void gaMenu::switchWhenReady() {
    // Waits for three things: a target, canLeave agreeing, and no fade running.
    if (pendingTarget == nullptr || !canLeave()) return;
    if (elLayerFader* fader = elLayerFader::getInstance(); fader != nullptr && fader->isFading()) {
        return;
    }
    gaState* target = pendingTarget;
    gaLoadingScreen* loading = gaLoadingScreen::get();
    // The loading screen is used only when both kinds are set, they differ and a loading screen
    // exists; otherwise the active manager switches directly. pendingTarget is cleared either way,
    // even if no manager switched.
    if (target->kind != kNone && kind != kNone && target->kind != kind && loading != nullptr) {
        loading->gotoState(target);
    } else if (gaStateManager* manager = gaStateManager::active()) {
        manager->setState(target);
    }
    pendingTarget = nullptr;
}

void gaMenu::handleTap(float x, float y) {
    // Within each group the first hit wins, but a later group overrides an earlier one: a menu
    // item, then a layered item (skipped while the reel is busy), then the inner ring. onButton
    // gets only the last choice, although every group that matched has already started its press.
    int32_t chosen = -1;
    for (elSSP<gaMenuItem>& item : menuItems) {
        if (item && item->enabled && item->hitTest(x, y)) {
            item->startPress();
            chosen = item->id;
            break;
        }
    }
    const bool reelBusy = isBusyReel(reel);
    for (elSSP<gaUILayeredItem>& item : items) {
        if (reelBusy) break;
        // Items with a wide hit box are left to handleDrag.
        if (item && item->shown && item->breathing && !item->hasWideHitBox() &&
            item->hitTest(x, y)) {
            item->press(kPressTime, kPressSquash);
            chosen = item->id;
            break;
        }
    }
    // The ring answers only while the selector is fading in or shown and its inner ring carries an
    // id of 0 or more.
    if (selector && selector->targetAlpha > 0.0f) {
        elSSP<gaUILayeredItem> inner = selector->getInnerRing();
        if (inner && inner->shown && inner->id > -1 && inner->hitTest(x, y)) {
            chosen = inner->id;
            selector->press(kRingPressTime, kRingPressSquash);
        }
    }
    if (chosen > -1) onButton(chosen);
}

void gaMenu::handleDrag() {
    gaInputManager* input = gaInputManager::instance();
    // Only a single finger drags.
    if (input->touches.size() != 1) return;
    const elVec2 p = input->touches[0];
    // On the first frame of a single touch, the first shown item under it that has no wide hit box
    // ends the scan, leaving that touch to the tap path. Each wide item met before that becomes
    // dragItem and gets onButton, so with two of them the later one keeps the drag.
    if (input->previousTouchCount != 1) {
        for (elSSP<gaUILayeredItem>& item : items) {
            if (!item || !item->shown || !item->hitTest(p.x, p.y)) continue;
            if (!item->hasWideHitBox()) return;
            dragItem = item;
            onButton(item->id);
        }
    } else if (dragItem) {
        // While the same touch lasts, the thumb follows the finger and onButton repeats every
        // frame.
        dragItem->setThumbPosition(p.x, p.y);
        onButton(dragItem->id);
    }
}

void gaMenu::handleInput() {
    // Navigation pauses while leaving or dragging; the focus is dropped only once a target is
    // pending.
    if (isLeaving() || dragItem) {
        if (pendingTarget != nullptr) setFocus(nullptr);
        return;
    }
    elInputManager* inputs = elInputManager::getInstance();
    elInputDevice* device = inputs != nullptr ? inputs->getDevice(0) : nullptr;
    if (device == nullptr) return;
    // Pointer mode holds while the pointer was used or the reel is coasting; in it the hovered
    // item takes the focus instead of the kept one.
    const bool pointerMode = device->wasPointerUsed() || (reel && reel->isCoasting(true));
    repeatTimer = std::max(repeatTimer - gaGame::stepTime, 0.0f);

    int32_t direction = -1;
    // A fresh press always counts, and a held button repeats only once repeatTimer is zero. Later
    // directions overwrite earlier ones, so right wins over up when both are held.
    for (int32_t d = 0; d < 4; ++d) {
        if (device->isPressed(kDirectionMasks[d]) ||
            (device->isDown(kDirectionMasks[d]) && repeatTimer == 0.0f)) {
            direction = d;
        }
    }
    // The stick is read only without a button direction and after the repeat delay. x is tested
    // first, so (0.5, 0.8) gives right; positive y is up.
    if (direction == -1 && repeatTimer == 0.0f) {
        const elVec2 stick = device->getStick(0);
        if (stick.x > kStickThreshold) {
            direction = kRight;
        } else if (stick.x < -kStickThreshold) {
            direction = kLeft;
        } else if (stick.y < -kStickThreshold) {
            direction = kDown;
        } else if (stick.y > kStickThreshold) {
            direction = kUp;
        }
    }

    const elSSP<gaUILayeredItem> before = focused;
    if (direction != -1) {
        // With no focus, the first move lands on the anchor.
        if (!focused) {
            focused = anchor;
        } else {
            // A neighbour without menuFlag blocks the move and keeps the focus where it is. With
            // no neighbour at all, the focus goes to the anchor and then on to the anchor's
            // neighbour in that direction if that neighbour can take the focus.
            elSSP<gaUILayeredItem> next = navigation(focused->id).to[direction];
            if (next) {
                if (next->menuFlag) focused = next;
            } else {
                focused = anchor;
                if (anchor) {
                    elSSP<gaUILayeredItem> fromAnchor = navigation(anchor->id).to[direction];
                    if (fromAnchor && fromAnchor->menuFlag) focused = fromAnchor;
                }
            }
        }
        if (!focused) {
            // The fallback is the first breathing, focusable item in list order.
            for (elSSP<gaUILayeredItem>& item : items) {
                if (item && item->breathing && item->menuFlag) {
                    focused = item;
                    break;
                }
            }
        }
        if (focused) repeatTimer = kRepeatDelay;
    }
    // A is read before pointer mode drops the focus, so it still activates the item that was
    // focused.
    if (device->isPressed(elInputButton::a) && focused) activateFocused(focused->id);
    if (pointerMode) focused.release();
    const elVec2 p = device->getPointerPosition();
    for (elSSP<gaUILayeredItem>& item : items) {
        if (!item) continue;
        if (pointerMode && item->breathing && item->hitTest(p.x, p.y)) focused = item;
        item->setHighlighted(item == focused);
    }
    // The anchor follows every focusable focus, so navigation can later resume from the last such
    // item.
    if (focused && focused->menuFlag && !(focused == anchor)) anchor = focused;
    // byNavigation is true only when a direction was chosen this frame; the focus sound plays only
    // when something gains the focus.
    if (!(focused == before)) {
        onFocusChanged(focused.get(), direction != -1);
        if (focused) playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kFocus), 1.0f);
    }
}

// Ignores its argument and uses the focused item, held in a local so that onButton may change
// focused without affecting this call.
void gaMenu::activateFocused(int32_t /*id*/) {
    if (!focused) return;
    const elSSP<gaUILayeredItem> item = focused;
    item->press(kPressTime, kPressSquash);
    onButton(item->id);
}

void gaMenu::activateBack() {
    // Without a back item, Back does nothing.
    if (!backItem) return;
    const elSSP<gaUILayeredItem> item = backItem;
    item->press(kPressTime, kPressSquash);
    onButton(item->id);
}

void gaMenu::goToMenu(gaState* target, bool fade, float seconds) {
    // Only records the target; switchWhenReady makes the switch once the fade and canLeave allow
    // it.
    pendingTarget = target;
    if (!fade) return;
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, -1.0f, seconds);
}

void gaMenu::setFocus(gaUILayeredItem* item) {
    // onFocusChanged always runs with byNavigation false, even when the focus does not change; the
    // anchor update does not depend on pad mode.
    if (gaInputManager::instance()->padMode && item != nullptr && item->breathing) {
        focused = item;
        onFocusChanged(item, false);
    } else {
        focused.release();
        onFocusChanged(nullptr, false);
    }
    if (item != nullptr && item->menuFlag) anchor = item;
}

// Append order sets tap and hover precedence; the item's id is left as it is.
void gaMenu::addItem(gaUILayeredItem* item) { items.emplace_back(item); }

void gaMenu::addMenuItem(gaMenuItem* item, bool addSprite) {
    if (item == nullptr) return;
    menuItems.emplace_back(item);
    // The first item gets id 0 and the second id 1; ids are never renumbered.
    item->id = static_cast<int32_t>(menuItems.size()) - 1;
    elViewport* view = gaMainView();
    elSSP<elVisual2d> sprite = item->getVisual();
    if (view && sprite && addSprite) view->addVisual(sprite.get());
}

void gaMenu::ensureSelector(int32_t id) {
    if (!selector) selector = new gaMenuSelector();
    // The selector is created only once, but every call gives its inner ring the new id.
    if (elSSP<gaUILayeredItem> inner = selector->getInnerRing()) inner->id = id;
}

void gaMenu::createRingSelector() {
    // Does nothing once any selector exists, including one made by ensureSelector; the inner ring
    // gets id 0.
    if (selector) return;
    ensureSelector(0);
    const float s = gaUIScale::get();
    elSSP<gaUILayeredItem> inner = selector->getInnerRing();
    elSSP<gaUILayeredItem> outer = selector->getOuterRing();
    inner->addLayer("Common/RingButton", "InnerRing", 14, 0.0f, 0.0f);
    inner->addLayer("Common/RingButton", "InnerRingRedBlue", 13, 0.0f, 0.0f);
    outer->addLayer("Common/RingButton", "OuterRing", 10, 0.0f, 0.0f);
    // The inner ring's tap area is 384 * s on each half axis; s = 0.5 gives 192.
    inner->halfSize = elVec2(384.0f * s, 384.0f * s);
    inner->setScale(1.0f, 1.0f);
    outer->setScale(1.0f, 1.0f);
    selector->createScanlines(0.0f, 0.0f);
    if (elViewport* view = gaMainView()) selector->addToViewport(view);
}

void gaMenu::createStarField() {
    if (starField) return;
    const float l = gaUIScale::getLarger();
    auto* sprite = new elVisual2d(elTextureResource("FE/MainMenu/MainMenuBG"),
                                  elTextureResource("StarFieldB"));
    sprite->drawOrder = 4;
    sprite->anchor = 4;
    sprite->wrapU = sprite->wrapV = 1;
    sprite->setPosition(centreX, centreY);
    sprite->setScale(2.0f * l, 2.0f * l);
    sprite->setUVMin(0.0f, 0.0f);
    // UVs from 0 to 2 with wrapping repeat the texture twice on each axis.
    sprite->setUVMax(2.0f, 2.0f);
    starField = sprite;
    if (elViewport* view = gaMainView()) view->addVisual(sprite);
}

void gaMenu::updateStarField() {
    if (!starField) return;
    elVisual2d& sprite = *starField;
    elVec2 c = sprite.uvPivotTarget;
    // The pivot drifts in x by 0.0161 per unit of scaled step time.
    c.x += 0.0161f * gaGame::scaledStepTime;
    const elVec2 range = sprite.uvMax - sprite.uvMin;
    // The offset from uvMin is wrapped through positiveFmod and uvMin is added back; with uvMin 0
    // and uvMax 2, an x of 2.01 becomes 0.01. A zero-width axis is left alone.
    if (range.x != 0.0f) c.x = sprite.uvMin.x + positiveFmod(c.x - sprite.uvMin.x, range.x);
    if (range.y != 0.0f) c.y = sprite.uvMin.y + positiveFmod(c.y - sprite.uvMin.y, range.y);
    sprite.setUVRotation(c, sprite.uvPivotSource, sprite.uvCos, sprite.uvSin);
    sprite.wrapU = sprite.wrapV = 1;
}

void gaMenu::setTitle(elViewport* view, const char* key, float yOffset, int32_t sizeClass) {
    clearTitle(view);
    char16_t text[256];
    // Passes the text through "%s" so that it is never read as a format string.
    wideFormat(text, sizeof(text), u"%s", {elWideArg(gaKeyText(key))});
    layoutTitle(view, text, gaUIScale::getFontIndex(sizeClass), yOffset);
}

void gaMenu::setTitleFormatted(elViewport* view, const char* formatKey, const char* argumentKey) {
    clearTitle(view);
    char16_t text[512];
    wideFormat(text, sizeof(text), gaKeyText(formatKey), {elWideArg(gaKeyText(argumentKey))});
    layoutTitle(view, text, gaUIScale::getFontIndex(2), 0.0f);
}

void gaMenu::layoutTitle(elViewport* view, const char16_t* text, int32_t fontIndex, float yOffset) {
    elUIManager* ui = elUIManager::get();
    if (ui == nullptr) return;
    const float s = gaUIScale::get();
    const float sy = gaUIScale::getVec2().y;
    // The room left after 512 * s of margin, in font units; a 1920-wide screen with s = 1 and sy =
    // 1 gives 1408.
    const float available = (ui->getScreenSize().x - 512.0f * s) / sy;
    elSSP<elUIFont> font = ui->getFont(fontIndex);
    // Steps down through smaller font indices until the text fits or index 0 is reached; a missing
    // font stops the search and leaves the sprite empty.
    while (font && font->measureText(text) > available && fontIndex > 0) {
        --fontIndex;
        font = ui->getFont(fontIndex);
    }
    auto* sprite = new elVisual2d();
    // Callers clear the old title first; this only stores the new sprite.
    title = sprite;
    const elVec2 position(centreX, (120.0f + yOffset) * s);
    elVec2 size;
    if (font) {
        font->layoutText(size, text, sprite, nullptr, position, elUIFont::kCentre,
                         elUIFont::kMiddle, 0.0f, -1.0f, 0.0f, 0.0f);
    }
    const elVec2 scale = gaUIScale::getVec2();
    sprite->setScale(scale.x, scale.y);
    // The title's size on screen: font units times the vertical scale.
    titleWidth = size.x * sy;
    titleHeight = size.y * sy;
    sprite->drawOrder = 10;
    if (view != nullptr) view->addVisual(sprite);
}

void gaMenu::clearTitle(elViewport* view) {
    // With no view, nothing is removed or released.
    if (view == nullptr) return;
    if (title) view->removeVisual(title.get());
    title.release();
}

void gaMenu::updateTwinkle(int32_t stepIndex, elVisual2d* sprite, float step, bool enabled) {
    if (!enabled || sprite == nullptr || stepIndex < 0 || stepIndex >= 32) return;
    const float a = sprite->colour.w;
    float& entry = twinkleSteps[stepIndex];
    // Ping-pongs the alpha: at 0.1 or below the step turns positive, at 0.9 or above it turns
    // negative, and in between it keeps its sign. A start of 0.05 with step 0.01 climbs by 0.01
    // per update until 0.9, then falls.
    if (a <= 0.1f) {
        entry = step;
    } else if (a >= 0.9f) {
        entry = -step;
    }
    sprite->colour.w = a + entry;
}

void gaMenu::removeTwinkles(elViewport* view) {
    if (view == nullptr) return;
    for (elSSP<elVisual2d>& twinkle : twinkles) {
        if (!twinkle) continue;
        view->removeVisual(twinkle.get());
        twinkle.release();
    }
}

float gaMenu::getUIScale(bool larger) { return larger ? gaUIScale::getLarger() : gaUIScale::get(); }

void gaMenu::clearNavigation() { navigationMap.clear(); }

void gaMenu::link(gaUILayeredItem* from, Direction direction, gaUILayeredItem* to) {
    if (from == nullptr) return;
    // Sets one direction only; a null to clears the link. The entry for from's id is created if
    // needed, and items sharing an id share it.
    navigation(from->id).to[direction] = to;
}
