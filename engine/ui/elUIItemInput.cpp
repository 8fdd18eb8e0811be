// Focus, pointer and button input of UI items.
#include <algorithm>
#include <cmath>

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDevicePC.h"
#include "engine/ui/elUIItem.h"

namespace {

// Direction bits of a button mask: up 0x40, down 0x80, left 0x100, right 0x200.
constexpr uint32_t kDirections = 0x40 | 0x80 | 0x100 | 0x200;
constexpr int32_t kPlayers = 4;

// A playerMask of -1 has every bit set and takes in all players.
bool has(int32_t mask, int32_t player) { return (mask & (1 << player)) != 0; }

float dot(const elVec2& a, const elVec2& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

// Example: mask 0x41 with buttons 0x01 and directions 0x40 gives 0x41.
uint32_t elUIItem::heldMask(uint32_t buttons, uint32_t mask, uint32_t directions) {
    return (buttons & mask) | (mask & directions & kDirections);
}

bool elUIItem::isNavigable(const elUIItem& item, int32_t player) {
    return item.isVisible() && item.isEnabled() && item.isFocusable() &&
           has(item.playerMask, player);
}

// Cost is distance times (2 minus the cosine off the direction): a candidate 10 units straight
// ahead costs 10, and one at (10, 10) with direction right costs about 14.14 × 1.29 ≈ 18.3.
float elUIItem::navigationCost(const elVec2& candidate, const elVec2& from,
                               const elVec2& direction) {
    const elVec2 d = candidate - from;
    const float length = std::sqrt(dot(d, d));
    // A candidate on the point itself has no direction: it is never chosen.
    if (length == 0.0f) return 9999.0f;
    const float c = dot(direction, elVec2(d.x / length, d.y / length));
    // A candidate behind the point gets the same cost as one with no direction, so it never beats
    // a search that starts at 9999.
    if (c < 0.0f) return 9999.0f;
    return length * (2.0f - std::min(c, 1.0f));
}

// Solves p − a as weights of c − a (u) and b − a (v). Example: a (0,0), b (2,0), c (0,2) and p
// (0.5,0.5) give det 16 and u = v = 0.25, so p is inside.
bool elUIItem::pointInTriangle(const elVec2& p, const elVec2& a, const elVec2& b, const elVec2& c) {
    const elVec2 e1 = b - a, e2 = c - a, q = p - a;
    const float d11 = dot(e1, e1), d22 = dot(e2, e2), d12 = dot(e1, e2);
    const float det = d11 * d22 - d12 * d12;
    if (det == 0.0f) return false;
    const float u = (d11 * dot(e2, q) - d12 * dot(e1, q)) / det;
    const float v = (d22 * dot(e1, q) - d12 * dot(e2, q)) / det;
    return u > 0.0f && v > 0.0f && u + v < 1.0f;
}

// Corners run top-left, top-right, bottom-right, bottom-left before any turn; isUnder splits them
// along the 0–2 diagonal.
bool elUIItem::hitQuad(elVec2 corners[4]) const {
    // A text item's anchor follows its alignment.
    const elVec2 f = anchorFactor(kind == kUIItemText ? getAnchor() : anchor);
    const float w = size.x * scale.x, h = size.y * scale.y;
    // Other items ignore rotation. Example: anchor factor (0.5, 0.5), size 100 × 40, scale 1 and
    // anchor point (200, 100) give corners from (150, 80) to (250, 120).
    if (kind != kUIItemText) {
        const elVec2 a = position + anchorOffset();
        const float left = a.x - f.x * w, top = a.y - f.y * h;
        corners[0] = elVec2(left, top);
        corners[1] = elVec2(left + w, top);
        corners[2] = elVec2(left + w, top + h);
        corners[3] = elVec2(left, top + h);
    } else {
        // Text items turn around position itself, without the anchor offset.
        const float c = std::cos(rotation), s = std::sin(rotation);
        const float xs[4] = {-f.x * w, (1 - f.x) * w, (1 - f.x) * w, -f.x * w};
        const float ys[4] = {-f.y * h, -f.y * h, (1 - f.y) * h, (1 - f.y) * h};
        for (int i = 0; i < 4; ++i)
            corners[i] = position + elVec2(xs[i] * c - ys[i] * s, xs[i] * s + ys[i] * c);
    }
    if (!placement || !placement->camera) return true;
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    // A camera without a graphics device or an attached view leaves the item unhittable.
    if (!device || !view) return false;
    const elMatrix34& m = placement->transform;
    for (int i = 0; i < 4; ++i) {
        // The placement's y axis points up the screen: its y row is taken negated.
        const elVec3 point = m.rows[0] * corners[i].x - m.rows[1] * corners[i].y + m.rows[3];
        // A corner behind the camera is left unwritten: it has no place on the screen, and
        // the quad is not hit.
        float x = NAN, y = NAN;
        device->projectToScreen(*placement->camera, point, x, y, *view);
        if (std::isnan(x) || std::isnan(y)) return false;
        corners[i] = elVec2(x, y);
    }
    return true;
}

bool elUIItem::isUnder(const elVec2& point) const {
    elVec2 c[4];
    if (!hitQuad(c)) return false;
    return pointInTriangle(point, c[0], c[1], c[2]) || pointInTriangle(point, c[0], c[2], c[3]);
}

// Children are asked first, in order; the first to report an id ends the search and drops this
// item from focused or pressed to normal. A non-focusable item still lets its children be hit.
int32_t elUIItem::updatePointers(int32_t& player) {
    if (!isVisible() || colour.w == 0.0f) return -1;
    for (const elSSP<elUIItem>& child : children) {
        const int32_t found = child->updatePointers(player);
        if (found == -1) continue;
        if (state == kUIStateFocused || state == kUIStatePressed) setState(kUIStateNormal, -1);
        return found;
    }
    if (!isFocusable()) return -1;
    int32_t result = -1;
    const uint32_t active = activeDevices();
    for (int32_t p = 0; p < kPlayers; ++p) {
        elInputDevice* device = deviceOf(p);
        if (!device || !device->wasPointerUsed()) continue;
        const uint32_t bit = 1u << p;
        const bool over = device->isPointerInside() && isUnder(device->getPointerPosition()) &&
                          has(playerMask, p) && (active & bit);
        // A pointer off the item clears its hover bit, yet a pointer press in progress still
        // reports the id.
        if (!over) {
            if (hoverMask & bit) onPointerLeave(p);
            hoverMask &= ~bit;
            if (pressSource == 2) result = id;
            continue;
        }
        if (!(hoverMask & bit)) onPointerEnter(p);
        hoverMask |= bit;
        // Any active player in playerMask may press, not only the hovering one; the first in
        // player order wins.
        for (int32_t i = 0; i < kPlayers; ++i) {
            elInputDevice* presser = deviceOf(i);
            if (!presser || !(active & (1u << i)) || !has(playerMask, i)) continue;
            // A new press needs buttons newly pressed this update; once it has started, held
            // buttons keep it going.
            const bool holding = pressSource == 2;
            pressMask = heldMask(
                holding ? presser->getButtonMask() : presser->getPressedMask(), pointerButtonMask,
                holding ? presser->getDirectionMask() : presser->getDirectionPressedMask());
            // Disabled items are hovered but never pressed.
            if (pressMask == 0 || isDisabled()) continue;
            player = i;
            result = id;
            if (state != kUIStatePressed && pressSource != 2) playActivateSound();
            pressSource = 2;
            pressPlayer = i;
            setState(kUIStatePressed, -1);
            break;
        }
    }
    // Hovering lifts a normal item to focused; a pressed one stays pressed.
    if (state == kUIStateNormal && hoverMask != 0) setState(kUIStateFocused, -1);
    return result;
}

int32_t elUIItem::updateButtons(int32_t& player) {
    // The alpha is compared in double precision: an alpha of 0.1f lies just above 0.1.
    if (!isVisible() || !(static_cast<double>(colour.w) > 0.1)) return -1;
    // Unlike updatePointers, the found id is passed as keepChildId when this item drops to normal.
    for (const elSSP<elUIItem>& child : children) {
        const int32_t found = child->updateButtons(player);
        if (found == -1) continue;
        if (state == kUIStateFocused || state == kUIStatePressed) setState(kUIStateNormal, found);
        return found;
    }
    // With no press in progress, the first player in order who newly pressed a button of
    // buttonMask starts one.
    if (pressSource == 0) {
        const uint32_t active = activeDevices();
        for (int32_t i = 0; i < kPlayers; ++i) {
            elInputDevice* device = deviceOf(i);
            if (!device || !(active & (1u << i)) || !has(playerMask, i)) continue;
            pressMask =
                heldMask(device->getPressedMask(), buttonMask, device->getDirectionPressedMask());
            if (pressMask == 0 || isDisabled()) continue;
            player = i;
            pressSource = 1;
            pressPlayer = i;
            if (state != kUIStatePressed) playActivateSound();
            setState(kUIStatePressed, -1);
            return id;
        }
        return -1;
    }
    // While the source stays 1, the id and the pressing player are reported each update without
    // reading the buttons again.
    if (pressSource == 1) {
        player = pressPlayer;
        return id;
    }
    // Pointer and mouse presses are reported by updatePointers and updateMouse.
    return -1;
}

int32_t elUIItem::updateMouse() {
    if (!isVisible() || colour.w == 0.0f || playerMask == 0) return -1;
    for (const elSSP<elUIItem>& child : children) {
        const int32_t found = child->updateMouse();
        if (found == -1) continue;
        if (state == kUIStateFocused || state == kUIStatePressed) setState(kUIStateNormal, -1);
        return found;
    }
    // Items with a negative id are never pressed by the mouse.
    if (id < 0 || isDisabled()) return -1;
    elInputDevice* device = deviceOf(0);
    elInputDevicePC* pc = device ? device->getPCDevice() : nullptr;
    if (device && pc) {
        const elVec2 pointer = device->getPointerPosition();
        const bool pressed = pc->isPressed(elInputCode::mouseMiddle);
        if (pointer.x >= 0.0f && (pressed || pc->isDown(elInputCode::mouseMiddle)) &&
            isUnder(pointer)) {
            pressPlayer = 0;
            // A middle button that is only held over the item reports nothing, but returning here
            // skips the reset below, so the press lasts.
            if (!pressed) return -1;
            playActivateSound();
            pressSource = 3;
            const bool unfocused = state == kUIStateNormal && isFocusable();
            flags2 = unfocused ? flags2 | elUIItemFlag2::unfocusedAtMousePress
                               : flags2 & ~elUIItemFlag2::unfocusedAtMousePress;
            setState(kUIStatePressed, -1);
            return id;
        }
    }
    // Once the button is neither pressed nor held over the item, a press of any source ends and a
    // pressed item falls back to focused.
    if (pressSource != 0) {
        pressSource = 0;
        if (state == kUIStatePressed) setState(kUIStateFocused, -1);
    }
    return -1;
}

void elUIItem::onPointerEnter(int32_t player) {
    if (flags & elUIItemFlag::rumble) {
        if (elInputDevice* device = deviceOf(player)) device->rumblePulse();
    }
    playSound(hoverSound);
}

void elUIItem::onPointerLeave(int32_t) {
    // Without holdsFocus, leaving returns the item to normal even while it is pressed.
    if (!(flags2 & elUIItemFlag2::holdsFocus)) setState(kUIStateNormal, -1);
}
