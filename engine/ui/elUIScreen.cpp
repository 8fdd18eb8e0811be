/*
 * Runs one screen of UI items under a root item. Each update applies colour fades and scale
 * pulses, updates the item tree, takes an activated item id from pointers or else from buttons,
 * and records the focused item and each player's hovered item. With an item focused, runDirections
 * turns direction presses into navigation and keeps hold-to-repeat timing; repeatActivation then
 * decides whether a held activation is reported again. Both share heldMask, heldPlayer and
 * repeatCounter, which count calls to update, not seconds. A live-edit link may drive the screen
 * colour and whether the screen draws through its own placement.
 */
#include "engine/ui/elUIScreen.h"

#include <climits>
#include <cmath>

#include "engine/core/elMath.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"

namespace {

constexpr uint32_t kButtonA = 0x1;
constexpr uint32_t kButtonB = 0x2;
// The union of the four direction bits below.
constexpr uint32_t kAnyDirection = 0x3C0;
constexpr uint32_t kDirectionBits[4] = {0x40, 0x80, 0x100, 0x200};  // up, down, left, right
// Counts are in calls to update: a held press repeats first after 20 calls, then every 10, or
// every 4 for repeatFast items.
constexpr int32_t kFirstRepeat = 20;
constexpr int32_t kRepeat = 10;
constexpr int32_t kFastRepeat = 4;
using elMath::kTwoPi;

elInputDevice* deviceOf(int32_t player) {
    elInputManager* input = elInputManager::getInstance();
    return input ? input->getDevice(player) : nullptr;
}

}  // namespace

elUIScreen::elUIScreen(elViewport* view, int16_t depth, elLink* link)
    : root(new elUIItem(kUIItemScreenRoot, 0.0f, 0.0f, 0.0f, 0.0f)), link(link) {
    root->depth = depth;
    if (link) {
        // The link writes into these members directly, and onLinkParamChanged then applies them.
        link->addParam(&colour, elLinkParamType::kColour, "Colour");
        link->addParam(&renderIn3D, elLinkParamType::kBool, "Render_In_3D");
    }
    setView(view);
}

elUIScreen::~elUIScreen() {
    if (link) {
        link->removeParams(&colour);
        link->removeParams(&renderIn3D);
    }
    // The link parameters are removed first, and the root detaches only when there is a view.
    if (view) root->detach();
    placement.release();
    for (elSSP<elUIItem>& item : hovered) item.release();
    focused.release();
    view.release();
    root.release();
    ownPlacement.release();
}

void elUIScreen::setView(elViewport* newView) {
    // Detaching first takes the root out of the previous view before it is attached to the new
    // one.
    detachView();
    view = newView;
    root->attach(newView);
    heldMask = 0;
    // A counter of 1 with no held mask means the next press starts afresh; lastResult -1 means no
    // activation is being held.
    repeatCounter = 1;
    lastResult = -1;
}

void elUIScreen::detachView() {
    if (view) root->detach();
    view.release();
    heldMask = 0;
    repeatCounter = 1;
    lastResult = -1;
}

void elUIScreen::addItem(elUIItem* item) {
    if (!item) return;
    root->addChild(item);
    // A focusable item that holds focus takes it only when nothing in the tree is focused yet.
    if (item->isFocusable() && (item->flags2 & elUIItemFlag2::holdsFocus) && !root->findFocused())
        root->focusItem(item);
    // Items added after setPlacement get the screen's placement too.
    if (placement) item->setPlacement(placement.get());
}

void elUIScreen::clear() {
    root->removeAllChildren();
    focused.release();
    for (elSSP<elUIItem>& item : hovered) item.release();
}

void elUIScreen::applyGroupColour(int32_t mask, const elVec4& c) {
    elUIItem::GroupColourOperation operation(c);
    root->applyToGroup(mask, operation);
}

void elUIScreen::focusById(int32_t id) {
    root->focusById(id);
    // Caches the focused item so that runDirections navigates from it.
    focused = root->findFocused();
}

elSSP<elUIItem> elUIScreen::findById(int32_t id) { return root->findById(id); }

void elUIScreen::setPlacement(elUIPlacement* newPlacement) {
    placement = newPlacement;
    root->setPlacement(newPlacement);
}

void elUIScreen::runFades(float dt) {
    for (elUIScreenFade& fade : fades) {
        if (fade.remaining <= 0.0f) continue;
        // remaining is clamped at 0, and a fade at 0 is skipped in later updates.
        fade.remaining = std::max(0.0f, fade.remaining - dt);
        // A fade started without a duration ends on its target at once.
        const float f = fade.duration > 0.0f ? fade.remaining / fade.duration : 0.0f;
        // f falls from 1 to 0 over the fade: duration 2 with remaining 1.5 gives f 0.75.
        const elVec4 c = lerp4(fade.toColour, fade.fromColour, f);
        // A group mask of -1 fades the whole tree and also becomes the screen colour; any other
        // mask fades only the items of those groups.
        if (fade.groupMask == -1) {
            colour = c;
            root->applyColourToTree(c);
        } else {
            applyGroupColour(fade.groupMask, c);
        }
    }
}

void elUIScreen::runPulses(float dt) {
    for (elUIScreenPulse& pulse : pulses) {
        // A period of 0 marks a stopped pulse.
        if (pulse.period <= 0.0f) continue;
        const float old = pulse.phase;
        pulse.phase += dt;
        bool crossed = false;
        // Passing the end of the period wraps the phase back and counts as a crossing; so does
        // passing half the period.
        if (pulse.phase > pulse.period) {
            crossed = true;
            while (pulse.phase > pulse.period) pulse.phase -= pulse.period;
        } else {
            // Example: period 1, phase 0.4 and dt 0.2 give phase 0.6, which crosses the half.
            crossed = old < pulse.period * 0.5f && pulse.phase >= pulse.period * 0.5f;
        }
        // The sine is 0 at both crossings, so the scale is 1 there; amplitude 0.1 gives scales
        // from 0.9 to 1.1.
        const float s = std::sin(pulse.phase * kTwoPi / pulse.period);
        elVec2 scale(pulse.amplitudeX * s + 1.0f, pulse.amplitudeY * s + 1.0f);
        if (pulse.stopAtCrossing && crossed) {
            scale = elVec2(1.0f, 1.0f);
            // Stopping snaps the scale to 1 and sets the period to 0, so later updates skip the
            // pulse.
            pulse.period = 0.0f;
        }
        if (pulse.groupMask == -1) {
            root->applyScaleToTree(scale);
        } else {
            elUIItem::GroupScaleOperation operation(scale);
            root->applyToGroup(pulse.groupMask, operation);
        }
    }
}

void elUIScreen::runDirections() {
    // The bound keeps the shift within 32 bits; a held player no longer in playerMask falls
    // through to the scan below.
    const bool heldInMask = heldPlayer >= 0 && heldPlayer < 32 && (playerMask & (1 << heldPlayer));
    if (heldMask != 0 && heldInMask) {
        elInputDevice* device = deviceOf(heldPlayer);
        // The hold continues while the button is down or the stick still points that way.
        if (device && (device->isDown(heldMask) || (heldMask & device->getDirectionMask()))) {
            if (--repeatCounter == 0) {
                focused->navigate(heldMask, heldPlayer);
                repeatCounter = kRepeat;
            }
        } else {
            // Letting go clears the hold, and the counter goes back to 1.
            heldMask = 0;
            heldPlayer = 0;
            repeatCounter = 1;
        }
        return;
    }
    for (int32_t p = 0; p < 4; ++p) {
        if (!(playerMask & (1 << p))) continue;
        elInputDevice* device = deviceOf(p);
        if (!device) continue;
        for (const uint32_t bit : kDirectionBits) {
            // Each newly pressed direction navigates at once and starts a hold; with two pressed
            // in one update, the later bit in up, down, left, right order is the one held.
            if (!device->isPressed(bit) && !device->isDirectionPressed(bit)) continue;
            heldMask = bit;
            heldPlayer = p;
            repeatCounter = kFirstRepeat;
            if (focused) focused->navigate(bit, p);
        }
        // A and B also start a hold but do not navigate; B is checked last and takes the hold over
        // A and any direction.
        if (device->isPressed(kButtonA)) {
            heldMask = kButtonA;
            heldPlayer = p;
            repeatCounter = kFirstRepeat;
        }
        if (device->isPressed(kButtonB)) {
            heldMask = kButtonB;
            heldPlayer = p;
            repeatCounter = kFirstRepeat;
            break;
        }
        // The first player, in order 0 to 3, with a new press takes the hold.
        if (heldMask != 0) break;
    }
}

int32_t elUIScreen::repeatActivation() {
    // No activation in this update ends any held activation.
    if (result == -1) {
        lastResult = -1;
        return -1;
    }
    if (result == lastResult && resultPlayer == heldPlayer) {
        // A counter that never repeats keeps going down; it stops short of overflowing.
        if (repeatCounter > INT_MIN) --repeatCounter;
        // A first activation without autoRepeat leaves the counter at -1, and counting down never
        // reaches 0, so such an item fires once per press.
        if (repeatCounter != 0) {
            result = -1;
            return -1;
        }
        const elSSP<elUIItem> item = root->findById(result);
        // repeatAll items fire on every update and play no sound.
        if (item && (item->flags & elUIItemFlag::repeatAll)) {
            repeatCounter = 1;
        } else {
            if (item) item->playActivateSound();
            // Other items play their activation sound and wait 10 updates, or 4 for repeatFast.
            repeatCounter =
                item && (item->flags & elUIItemFlag::repeatFast) ? kFastRepeat : kRepeat;
        }
        return result;
    }
    const elSSP<elUIItem> item = root->findById(result);
    const bool autoRepeat = item && (item->flags2 & elUIItemFlag2::autoRepeat);
    const bool everyUpdate = item && (item->flags & elUIItemFlag::repeatAll);
    // Example: an autoRepeat item fires now and again 20 updates later; with repeatAll as well it
    // fires on every update; an id with no item also waits 20.
    if (!item || (autoRepeat && !everyUpdate))
        repeatCounter = kFirstRepeat;
    else if (autoRepeat)
        repeatCounter = 1;
    else
        repeatCounter = -1;
    lastResult = result;
    // The activating player becomes the held player, so another player activating the same id
    // starts anew.
    heldPlayer = resultPlayer;
    return result;
}

int32_t elUIScreen::update(float dt) {
    runFades(dt);
    runPulses(dt);
    root->update(dt);

    // Pointer activations take precedence; buttons are asked only when no pointer activated an
    // item.
    result = root->updatePointers(resultPlayer);
    if (result == -1) result = root->updateButtons(resultPlayer);
    root->notifyResult(result);

    focused = root->findFocused();
    for (int32_t p = 0; p < 4; ++p) hovered[p] = root->findHoveredBy(p);

    if (focused) {
        runDirections();
    } else {
        // With nothing focused, no direction hold is kept; the counter resets only when the result
        // or its player changed.
        heldMask = 0;
        if (result != lastResult || resultPlayer != heldPlayer) {
            repeatCounter = 1;
            heldPlayer = 0;
        }
        for (int32_t p = 0; p < 4; ++p) {
            if (!(playerMask & (1 << p))) continue;
            elInputDevice* device = deviceOf(p);
            if (!device ||
                !(device->isPressed(kAnyDirection) || device->isDirectionPressed(kAnyDirection)))
                continue;
            // An empty root gives id 0; otherwise lowestFocusableId is asked for the lowest
            // focusable id, starting from 99999.
            int32_t minId = 0;
            if (!root->getChildren().empty()) {
                minId = 99999;
                root->lowestFocusableId(minId);
            }
            // A direction press from any player in playerMask focuses that item.
            focusById(minId);
        }
    }
    // The activation repeat runs last, after focus and directions have used this update's input.
    return repeatActivation();
}

void elUIScreen::onLinkParamChanged(const elLinkParam& param) {
    // The link has already written colour; it is now pushed to every item.
    if (param.name == elLinkName("Colour")) root->applyColourToTree(colour);
    if (param.name == elLinkName("Render_In_3D"))
        setPlacement(renderIn3D && ownPlacement ? ownPlacement.get() : nullptr);
}

const char* elUIScreen::getLinkTypeName() const { return ""; }

void elUIScreen::setLinkTransform(const elMatrix34& transform) {
    // Without an own placement, the transform is ignored.
    if (ownPlacement) ownPlacement->transform = transform;
}

const char* elUIScreen::getLinkFactoryName() const { return "Fix"; }
