/*
 * A tree of UI items, each placing its sprites in a viewport and driving them through states,
 * tweens and focus. attach creates missing sprites from their state records and adds them to the
 * viewport; detach removes and releases them. updateLayout turns each local position into an
 * absolute one from the parent's, moves the sprites and recurses, and the scale and rotation
 * setters call it. update runs per frame: it ends pad presses, steps every tween and recurses.
 * setState applies the state's texture rectangles, passes the state to children and takes focus
 * from focused siblings.
 */
#include "engine/ui/elUIItem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/elAudioManager.h"
#include "engine/core/elMath.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"
#include "engine/ui/elUIManager.h"

namespace {

using elMath::kDegreesToRadians;
constexpr float kRadiansToDegrees = 57.2957795f;

// One step of a tween towards its target: true when it reached or passed the target this step,
// which then snaps to it and stops the tween.
bool stepTowards(float& value, float& speed, float target, float dt) {
    // The sign of speed decides which side of the target ends the step; a zero speed never
    // arrives. Value 0, speed 100, target 30 and dt 0.5 give 50, which snaps to 30.
    value += speed * dt;
    if ((speed > 0.0f && value >= target) || (speed < 0.0f && value <= target)) {
        value = target;
        speed = 0.0f;
        return true;
    }
    return false;
}

// A delay counts down only while positive; the update that brings it to 0 moves nothing.
bool waiting(float& delay, float dt) {
    if (delay <= 0.0f) return false;
    // A delay of 0.1 with dt 0.25 reaches 0 and still waits this update; the next update moves.
    delay = std::max(0.0f, delay - dt);
    return true;
}

}  // namespace

elUIItem::elUIItem(int32_t kind, float x, float y, float width, float height)
    : kind(kind), localPosition(x, y), position(x, y), size(width, height) {}

elUIItem::~elUIItem() {
    // Sprites leave the viewport, and children still naming this item as parent forget it before
    // the references drop.
    for (elUIItemSprite& entry : sprites) {
        if (entry.sprite && view) view->removeVisual(entry.sprite.get());
        entry.sprite.release();
    }
    for (elSSP<elUIItem>& child : children) {
        if (child->parent == this) child->parent = nullptr;
        child.release();
    }
}

int32_t elUIItem::getAnchor() const { return anchor; }

void elUIItem::setVisible(bool visible) {
    // The value is pushed to every sprite and the whole subtree, overriding children's own
    // setting; nothing happens when it already matches.
    if (isVisible() == visible) return;
    flags = visible ? flags | elUIItemFlag::visible : flags & ~elUIItemFlag::visible;
    for (elUIItemSprite& entry : sprites) {
        if (entry.sprite) entry.sprite->setVisible(visible);
    }
    for (const elSSP<elUIItem>& child : children) child->setVisible(visible);
}

void elUIItem::setColour(const elVec4& c) {
    colour = c;
    for (elUIItemSprite& entry : sprites) {
        if (entry.sprite && notEqual4(entry.sprite->colour, c)) entry.sprite->colour = c;
    }
}

void elUIItem::setSecondColour(const elVec4& c) { secondColour = c; }

void elUIItem::setColourMode(uint32_t mode) { colourMode = mode; }

// Only alpha changes; the alpha tween in update reads colour.w back from here.
void elUIItem::setAlpha(float alpha) {
    colour.w = alpha;
    for (elUIItemSprite& entry : sprites) {
        if (entry.sprite) entry.sprite->colour.w = alpha;
    }
}

void elUIItem::setHighlightColour(const elVec4& c) { highlightColour = c; }

void elUIItem::setScale(float x, float y) {
    scale = elVec2(x, y);
    for (elUIItemSprite& entry : sprites) {
        // The item scale multiplies each sprite's base spriteScale; updateLayout follows because
        // children's positions are scaled by it.
        if (entry.sprite) entry.sprite->setScale(spriteScale.x * x, spriteScale.y * y);
    }
    updateLayout();
}

void elUIItem::setScaleCentre(float x, float y) {
    scaleCentre = elVec2(x, y);
    hasScaleCentre = 1;
    for (elUIItemSprite& entry : sprites) {
        if (!entry.sprite) continue;
        entry.sprite->pivot = scaleCentre;
        entry.sprite->scaleAboutPivot = 1;
    }
}

void elUIItem::clearScaleCentre() {
    hasScaleCentre = 0;
    for (elUIItemSprite& entry : sprites) {
        if (entry.sprite) entry.sprite->scaleAboutPivot = 0;
    }
}

void elUIItem::setRotationDegrees(float degrees) { setRotation(degrees * kDegreesToRadians); }

void elUIItem::setRotation(float radians) {
    rotation = radians;
    for (elUIItemSprite& entry : sprites) {
        if (entry.sprite) entry.sprite->angle = radians;
    }
    // Children are turned about this item by updateLayout, so a rotation moves them too.
    updateLayout();
}

void elUIItem::setTextureRotationDegrees(float degrees) {
    textureRotation = degrees * kDegreesToRadians;
    const float c = std::cos(textureRotation);
    const float s = std::sin(textureRotation);
    for (elUIItemSprite& entry : sprites) {
        // Both UV pivots are the texture centre; textureRotation itself is stored in radians.
        if (entry.sprite) entry.sprite->setUVRotation(elVec2(0.5f, 0.5f), elVec2(0.5f, 0.5f), c, s);
    }
    updateLayout();
}

void elUIItem::setRotationCentre(float x, float y) {
    rotationCentre = elVec2(x, y);
    hasRotationCentre = 1;
    for (elUIItemSprite& entry : sprites) {
        if (!entry.sprite) continue;
        entry.sprite->rotationPoint = rotationCentre;
        entry.sprite->rotateAboutPoint = 1;
    }
}

void elUIItem::clearRotationCentre() {
    hasRotationCentre = 0;
    for (elUIItemSprite& entry : sprites) {
        if (entry.sprite) entry.sprite->rotateAboutPoint = 0;
    }
}

void elUIItem::setDisabled(bool disabled) {
    // Re-enabling always returns to normal, dropping any focus.
    setState(disabled ? kUIStateDisabled : kUIStateNormal, -1);
}

void elUIItem::setPlacement(elUIPlacement* newPlacement) {
    // Existing sprites take any placement; sprites built later by attach take it only when it has
    // a camera.
    for (elUIItemSprite& entry : sprites) {
        if (entry.sprite) entry.sprite->placement = newPlacement;
    }
    for (const elSSP<elUIItem>& child : children) child->setPlacement(newPlacement);
    placement = newPlacement;
}

int32_t elUIItem::layerDepth() const {
    int32_t sum = 0;
    // The sum of depths up to the root: depth 2 under parents of depth 1 and 3 gives 6.
    for (const elUIItem* item = this; item; item = item->parent) sum += item->depth;
    return sum;
}

void elUIItem::pushColours(elVisual2d& sprite) const {
    sprite.colour = colour;
    sprite.secondColour = secondColour;
    sprite.colourMode = static_cast<int32_t>(colourMode);
}

// Builds missing sprites from their records, then refreshes every sprite from the item's position,
// colours, scale, rotation and visibility, and adds those with a texture set to target. Children
// follow, then the current state's look is applied again.
void elUIItem::attach(elViewport* target) {
    const elVec2 anchorPoint = position + anchorOffset();
    for (elUIItemSprite& entry : sprites) {
        const elUIItemStateRecord* record = entry.record;
        if (!entry.sprite) {
            // An entry without a record cannot be rebuilt; it stays empty.
            if (!record) continue;
            elVisual2d* sprite = new elVisual2d(record->textureSet, record->texture);
            sprite->position = entry.offset;
            // A fixed record shows a frame of a grid animation. Any other record takes
            // stateRects[0], and a zero-width rectangle hides the sprite.
            if (record->fixed) {
                // A negative minimum x means the record gives no texture rectangle.
                if (record->textureRectMin.x >= 0.0f)
                    sprite->setTextureRect(record->textureRectMin, record->textureRectMax);
                sprite->setFrameGrid(record->columns, record->rows);
                sprite->setFrameAnimation(static_cast<int32_t>(record->firstFrame),
                                          record->frameInteger, record->frameFloat);
            } else {
                const float* r = record->stateRects[0];
                sprite->setUVMin(r[0], r[1]);
                sprite->setUVMax(r[2], r[3]);
                sprite->frameSize = elVec2(std::fabs(r[2] - r[0]), std::fabs(r[3] - r[1]));
                sprite->setVisible(r[2] != r[0]);
            }
            entry.sprite = sprite;
        }
        elVisual2d& sprite = *entry.sprite;
        sprite.drawOrder = layerDepth();
        sprite.anchor = anchor;
        sprite.position = anchorPoint + entry.offset;
        pushColours(sprite);
        sprite.setScale(spriteScale.x * scale.x, spriteScale.y * scale.y);
        sprite.angle = rotation;
        sprite.setVisible(isVisible());
        if (placement && placement->camera) sprite.placement = placement;
        if (target && sprite.textureSet.isValid()) target->addVisual(&sprite);
    }
    for (const elSSP<elUIItem>& child : children) child->attach(target);
    view = target;
    switch (state) {
        case kUIStateFocused: enterFocused(false); break;
        case kUIStatePressed: enterPressed(); break;
        case kUIStateDisabled: enterDisabled(); break;
        default: break;
    }
}

// Releases every sprite, so the next attach rebuilds them from records, and clears press and hover
// tracking. A disabled state survives; any other state becomes normal without enterNormal being
// called.
void elUIItem::detach() {
    for (elUIItemSprite& entry : sprites) {
        if (entry.sprite && view) view->removeVisual(entry.sprite.get());
        entry.sprite.release();
    }
    for (const elSSP<elUIItem>& child : children) child->detach();
    if (state != kUIStateDisabled) state = kUIStateNormal;
    pressSource = 0;
    pressPlayer = -1;
    hoverMask = 0;
    view.release();
}

void elUIItem::setState(int32_t requested, int32_t keepChildId) {
    // Focus is refused to a disabled item and becomes normal for an item that cannot take it.
    if (requested == kUIStateFocused) {
        if (state == kUIStateDisabled) return;
        if (!isFocusable()) requested = kUIStateNormal;
    }
    if (requested == state) return;
    state = requested;
    switch (state) {
        case kUIStateNormal: enterNormal(); break;
        case kUIStateFocused: enterFocused(false); break;
        case kUIStatePressed: enterPressed(); break;
        case kUIStateDisabled: enterDisabled(); break;
        default: break;
    }
    for (const elSSP<elUIItem>& child : children) {
        // keepChildId -1 passes the state to every child; any other id exempts that child.
        if (keepChildId == -1 || child->id != keepChildId) child->setState(state, -1);
    }
    // A focused item, or a pressed focusable one, returns every focused sibling to normal.
    const bool takesFocus = state == kUIStateFocused || (state == kUIStatePressed && isFocusable());
    if (!parent || !takesFocus) return;
    for (const elSSP<elUIItem>& sibling : parent->children) {
        if (sibling.get() != this && sibling->state == kUIStateFocused)
            sibling->setState(kUIStateNormal, -1);
    }
}

void elUIItem::applyStateRects(int32_t s) {
    for (elUIItemSprite& entry : sprites) {
        // Fixed records keep their animation frames. Every other sprite takes state s's rectangle,
        // is hidden at zero width and gets the item's colours again.
        if (!entry.sprite || !entry.record || entry.record->fixed) continue;
        const float* r = entry.record->stateRects[s];
        elVisual2d& sprite = *entry.sprite;
        sprite.setUVMin(r[0], r[1]);
        sprite.setUVMax(r[2], r[3]);
        sprite.frameSize = elVec2(std::fabs(r[2] - r[0]), std::fabs(r[3] - r[1]));
        sprite.setVisible(isVisible() && r[2] != r[0]);
        pushColours(sprite);
    }
}

void elUIItem::enterNormal() {
    applyStateRects(kUIStateNormal);
    for (const elSSP<elUIItem>& child : children) child->enterNormal();
}

void elUIItem::enterFocused(bool force) {
    // force lets children of a focused item show the focus look even when they could not take
    // focus themselves.
    if (!force && !(isEnabled() && isFocusable())) return;
    applyStateRects(kUIStateFocused);
    for (const elSSP<elUIItem>& child : children) child->enterFocused(true);
}

void elUIItem::enterPressed() {
    applyStateRects(kUIStatePressed);
    for (const elSSP<elUIItem>& child : children) child->enterPressed();
}

void elUIItem::enterDisabled() {
    applyStateRects(kUIStateDisabled);
    for (const elSSP<elUIItem>& child : children) child->enterDisabled();
}

void elUIItem::notifyResult(int32_t result) {
    for (const elSSP<elUIItem>& child : children) child->notifyResult(result);
}

void elUIItem::update(float dt) {
    // A press from source 1 or 2 ends when heldMask reports nothing held on the player's device; a
    // missing device counts as released. A disabled item keeps its state.
    if (pressSource == 1 || pressSource == 2) {
        elInputDevice* device = deviceOf(pressPlayer);
        const uint32_t held =
            device ? heldMask(device->getButtonMask(), pressMask, device->getDirectionMask()) : 0;
        if (held == 0 && state != kUIStateDisabled) {
            setState(kUIStateNormal, -1);
            pressSource = 0;
        }
    }

    // With a positive duration the move eases from moveStart to moveTarget; otherwise it steps at
    // constant speed. A timed move ends with duration -1 but keeps its speed, so the next constant
    // step passes the target, snaps and zeroes the speed.
    if (moveSpeed.x != 0.0f || moveSpeed.y != 0.0f) {
        if (waiting(moveDelay, dt)) {
        } else if (moveDuration > 0.0f) {
            moveElapsed += dt;
            if (moveElapsed >= moveDuration) {
                localPosition = moveTarget;
                moveDuration = -1.0f;
            } else {
                const float t = moveElapsed / moveDuration;
                // Smoothstep easing: t 0.5 gives 0.5 and t 0.25 gives 0.15625.
                const float s = (3.0f - 2.0f * t) * t * t;
                localPosition = moveStart + elVec2((moveTarget.x - moveStart.x) * s,
                                                   (moveTarget.y - moveStart.y) * s);
            }
            updateLayout();
        } else {
            // Each axis stops on its own; the move ends once both speeds are 0.
            stepTowards(localPosition.x, moveSpeed.x, moveTarget.x, dt);
            stepTowards(localPosition.y, moveSpeed.y, moveTarget.y, dt);
            updateLayout();
        }
    }

    if ((scaleSpeed.x != 0.0f || scaleSpeed.y != 0.0f) && !waiting(scaleDelay, dt)) {
        // Scale, rotation and alpha step a copy and apply it through their setters, so sprites and
        // layout follow.
        elVec2 next = scale;
        stepTowards(next.x, scaleSpeed.x, scaleTarget.x, dt);
        stepTowards(next.y, scaleSpeed.y, scaleTarget.y, dt);
        setScale(next.x, next.y);
    }

    if (rotationSpeed != 0.0f && !waiting(rotationDelay, dt)) {
        float next = rotation;
        stepTowards(next, rotationSpeed, rotationTarget, dt);
        setRotation(next);
    }

    if (textureRotationSpeed != 0.0f && !waiting(textureRotationDelay, dt)) {
        float next = textureRotation;
        stepTowards(next, textureRotationSpeed, textureRotationTarget, dt);
        // textureRotation is kept in radians, so it is converted back for the degree setter.
        setTextureRotationDegrees(next * kRadiansToDegrees);
    }

    if (textureScrollSpeed.x != 0.0f || textureScrollSpeed.y != 0.0f) {
        for (elUIItemSprite& entry : sprites) {
            if (!entry.sprite) continue;
            elVisual2d& sprite = *entry.sprite;
            elVec2 c = sprite.uvPivotTarget;
            // The scroll moves the UV pivot and wraps it with positiveFmod over the extent of the
            // sprite's UV rectangle.
            c.x = sprite.uvMin.x + positiveFmod(c.x + textureScrollSpeed.x * dt - sprite.uvMin.x,
                                                sprite.uvMax.x - sprite.uvMin.x);
            c.y = sprite.uvMin.y + positiveFmod(c.y + textureScrollSpeed.y * dt - sprite.uvMin.y,
                                                sprite.uvMax.y - sprite.uvMin.y);
            sprite.setUVRotation(c, sprite.uvPivotSource, sprite.uvCos, sprite.uvSin);
        }
    }

    if (alphaSpeed != 0.0f && !waiting(alphaDelay, dt)) {
        float next = colour.w;
        stepTowards(next, alphaSpeed, alphaTarget, dt);
        setAlpha(next);
    }

    if (colourFadeDuration > 0.0f) {
        const float f = colourFadeElapsed / colourFadeDuration;
        // Each step blends from the already blended colour, so the fade is not linear in time.
        const elVec4 next = lerp4(colour, fadeTargetColour, f);
        setColour(next);
        // Reaching the target ends the fade early. Running out of time ends it too and also clears
        // elapsed.
        if (!notEqual4(next, fadeTargetColour)) colourFadeDuration = 0.0f;
        colourFadeElapsed += dt;
        if (colourFadeElapsed >= colourFadeDuration) {
            colourFadeDuration = 0.0f;
            colourFadeElapsed = 0.0f;
        }
    }

    for (const elSSP<elUIItem>& child : children) child->update(dt);
}

elVec2 elUIItem::anchorFactor(int32_t anchor) {
    // Anchors 0 to 8 form a 3x3 grid read row by row, with column anchor % 3 and row anchor / 3.
    // Anchor 5 gives (1, 0.5), the middle of the right edge; out-of-range anchors give the
    // top-left.
    if (anchor < 0 || anchor > 8) return elVec2(0.0f, 0.0f);
    return elVec2(0.5f * static_cast<float>(anchor % 3), 0.5f * static_cast<float>(anchor / 3));
}

elVec2 elUIItem::anchorOffset() const {
    const elVec2 f = anchorFactor(anchor);
    return elVec2(f.x * size.x, f.y * size.y);
}

void elUIItem::updateLayout() {
    // With grandparentTurn set, the grandparent's scale and rotation turn the position, while the
    // base still comes from the parent.
    const elUIItem* turner = (flags2 & elUIItemFlag2::grandparentTurn) && parent && parent->parent
                                 ? parent->parent
                                 : parent;
    elVec2 turn;
    if (turner) {
        const elVec2 s(turner->scale.x * localPosition.x, turner->scale.y * localPosition.y);
        const float c = std::cos(turner->rotation);
        const float n = std::sin(turner->rotation);
        // turn is what scaling and rotation add to the local position. At 90 degrees and scale 1,
        // (10, 0) turns to (0, 10), so turn is (-10, 10).
        turn = elVec2(s.x * c - s.y * n, s.x * n + s.y * c) - localPosition;
    }
    const elVec2 base =
        parent ? parent->position + parent->anchorOffset() + localPosition : localPosition;
    // position is the corner from which anchorOffset reaches the turned anchor point; a root's
    // local position is its anchor point.
    position = base - anchorOffset() + turn;
    const elVec2 anchorPoint = position + anchorOffset();
    for (elUIItemSprite& entry : sprites) {
        if (!entry.sprite) continue;
        entry.sprite->anchor = anchor;
        entry.sprite->position = anchorPoint + entry.offset;
    }
    for (const elSSP<elUIItem>& child : children) child->updateLayout();
}

void elUIItem::addChild(elUIItem* child) {
    if (!child) return;
    // The child is held from here on: it is placed, inherits in3d (which is never cleared here)
    // and is attached at once when this item is in a viewport.
    child->parent = this;
    children.emplace_back(child);
    child->updateLayout();
    if (flags & elUIItemFlag::in3d) child->flags |= elUIItemFlag::in3d;
    if (view) child->attach(view.get());
}

void elUIItem::removeAllChildren() {
    std::vector<elSSP<elUIItem>> leaving;
    // The list is swapped out first, so children is already empty while each child detaches and
    // drops its parent.
    leaving.swap(children);
    for (elSSP<elUIItem>& child : leaving) {
        if (view) child->detach();
        child->parent = nullptr;
        child.release();
    }
}

void elUIItem::addSprite(const elUIItemStateRecord* record, float offsetX, float offsetY) {
    // Only recorded here; attach creates the sprite.
    sprites.push_back({elSSP<elVisual2d>(), record, elVec2(offsetX, offsetY)});
}

elSSP<elUIItem> elUIItem::findById(int32_t wanted) {
    // Depth-first, this item before its children. An invisible item with the id is passed over,
    // but its children are still searched.
    if (id == wanted && isVisible()) return elSSP<elUIItem>(this);
    for (const elSSP<elUIItem>& child : children) {
        if (elSSP<elUIItem> found = child->findById(wanted)) return found;
    }
    return {};
}

elSSP<elUIItem> elUIItem::findFocused() {
    if (state == kUIStateFocused || (state == kUIStatePressed && isFocusable()))
        return elSSP<elUIItem>(this);
    for (const elSSP<elUIItem>& child : children) {
        if (elSSP<elUIItem> found = child->findFocused()) return found;
    }
    return {};
}

elSSP<elUIItem> elUIItem::findHoveredBy(int32_t player) {
    // One hover bit per player; players outside 0 to 31 never match.
    if (player >= 0 && player < 32 && (hoverMask & (1u << player))) return elSSP<elUIItem>(this);
    for (const elSSP<elUIItem>& child : children) {
        if (elSSP<elUIItem> found = child->findHoveredBy(player)) return found;
    }
    return {};
}

// Lowers minId to the smallest id of any focusable descendant, ignoring -1. This item's own id is
// never considered, and the caller seeds minId.
void elUIItem::lowestFocusableId(int32_t& minId) {
    for (const elSSP<elUIItem>& child : children) {
        child->lowestFocusableId(minId);
        if (child->isFocusable() && child->id != -1 && child->id < minId) minId = child->id;
    }
}

bool elUIItem::focusItem(elUIItem* target) {
    // A disabled or unfocusable item blocks the search of its whole subtree. The target still
    // reports true even when isDisabled keeps it unfocused.
    if (!isEnabled() || !isFocusable()) return false;
    if (this == target) {
        if (!isDisabled()) setState(kUIStateFocused, -1);
        return true;
    }
    for (const elSSP<elUIItem>& child : children) {
        if (child->focusItem(target)) return true;
    }
    return false;
}

bool elUIItem::focusById(int32_t wanted) {
    if (!isEnabled() || !isFocusable()) return false;
    if (id == wanted) {
        if (!isDisabled()) setState(kUIStateFocused, -1);
        return true;
    }
    for (const elSSP<elUIItem>& child : children) {
        if (child->focusById(wanted)) return true;
    }
    return false;
}

void elUIItem::takeFocus() {
    // The focus sound plays even when isDisabled keeps the state.
    playSound(focusSound);
    if (!isDisabled()) setState(kUIStateFocused, -1);
}

void elUIItem::setAnchor(int32_t kind) {
    if (kind == anchor) return;
    anchor = kind;
    if (!view) {
        updateLayout();
        return;
    }
    // While attached, an anchor change rebuilds the sprites. same holds the viewport because
    // detach releases view.
    const elSSP<elViewport> same = view;
    detach();
    updateLayout();
    attach(same.get());
}

// Applies operation to each item whose groupMask shares a bit with mask, parent before children.
// The first false stops the whole walk and is returned.
bool elUIItem::applyToGroup(int32_t mask, GroupOperation& operation) {
    if ((mask & groupMask) != 0 && !operation.apply(*this)) return false;
    for (const elSSP<elUIItem>& child : children) {
        if (!child->applyToGroup(mask, operation)) return false;
    }
    return true;
}

void elUIItem::applyColourToTree(const elVec4& c) {
    setColour(c);
    for (const elSSP<elUIItem>& child : children) child->applyColourToTree(c);
}

void elUIItem::applyScaleToTree(const elVec2& s) {
    setScale(s.x, s.y);
    for (const elSSP<elUIItem>& child : children) child->applyScaleToTree(s);
}

bool elUIItem::GroupColourOperation::apply(elUIItem& item) {
    item.setColour(colour);
    return true;
}

bool elUIItem::GroupScaleOperation::apply(elUIItem& item) {
    item.setScale(scale.x, scale.y);
    return true;
}

void elUIItem::playSound(const elAudioName& sound) const {
    // Silent for an invalid name, with sounds off in the UI manager, or without an audio manager.
    // The handle is local and not kept.
    if (!sound.isValid()) return;
    const elUIManager* ui = elUIManager::get();
    if (ui && !ui->soundsOn()) return;
    elAudioManager* audio = elAudioManager::getInstance();
    if (!audio) return;
    elSSP<elAudio> handle;
    audio->playSound(handle, sound, 0, 1.0f, 0.0f, nullptr, 1);
}

void elUIItem::playActivateSound() { playSound(activateSound); }

// Null without an input manager, which update treats as nothing held.
elInputDevice* elUIItem::deviceOf(int32_t player) {
    elInputManager* input = elInputManager::getInstance();
    return input ? input->getDevice(player) : nullptr;
}

uint32_t elUIItem::activeDevices() {
    elInputManager* input = elInputManager::getInstance();
    // 0 without an input manager.
    return input ? input->getActiveDeviceMask() : 0;
}
