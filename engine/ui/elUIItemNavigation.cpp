// Moving the focus between sibling UI items on a direction press.
#include <cmath>
#include <vector>

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/ui/elUIItem.h"

namespace {

// This equals navigationCost's reject cost and is compared with a strict less-than, so rejected
// candidates are never chosen.
constexpr float kNoCost = 9999.0f;
// Wrapping up or left starts from 92.5% of the screen: with a screen 720 high, moving up starts
// the search at y = 666.
constexpr float kWrapShare = 0.925f;

enum Direction : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kNone = -1 };

// Only one direction is used, tried as up, down, left, right: a mask of 0x240 (up and right) moves
// up.
Direction firstDirection(uint32_t mask) {
    if (mask & 0x40) return kUp;
    if (mask & 0x80) return kDown;
    if (mask & 0x100) return kLeft;
    if (mask & 0x200) return kRight;
    return kNone;
}

// Without a graphics device the size stays 0 × 0.
elVec2 screenSize() {
    float size[2] = {0.0f, 0.0f};
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) device->getScreenSize(size, 0);
    return elVec2(size[0], size[1]);
}

}  // namespace

void elUIItem::navigate(uint32_t directionMask, int32_t player) {
    // Candidates are the parent's children, so an item with no parent never moves the focus.
    if (!parent) return;
    Direction direction = firstDirection(directionMask);
    if (direction == kNone) return;
    // Mode 3 turns right into up and left into down, then searches as mode 0 does.
    if (navigationMode == 3) {
        if (direction == kRight)
            direction = kUp;
        else if (direction == kLeft)
            direction = kDown;
    }
    // y grows downward, so up is (0, −1).
    static const elVec2 kVectors[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    switch (navigationMode) {
        case 0:
        case 3: navigateNearest(kVectors[direction], player); break;
        case 1: navigateExplicit(direction, player); break;
        case 2:
            navigateGrid(direction == kUp || direction == kDown,
                         direction == kUp || direction == kLeft ? -1.0f : 1.0f, player);
            break;
        default: break;
    }
}

void elUIItem::navigateExplicit(int32_t direction, int32_t player) {
    const int32_t target = neighbourIds[direction];
    if (target == -1) return;
    elSSP<elUIItem> found = parent->findById(target);
    // The target must be found under the parent, must not be this item and must be navigable for
    // the player.
    if (found && found.get() != this && isNavigable(*found, player)) found->takeFocus();
}

void elUIItem::navigateNearest(const elVec2& v, int32_t player) {
    const elVec2 own = localPosition;
    auto candidate = [&](const elUIItem& c) { return &c != this && isNavigable(c, player); };
    auto choose = [&](const elVec2& from, bool aheadOnly) {
        elUIItem* best = nullptr;
        float bestCost = kNoCost;
        for (const elSSP<elUIItem>& sibling : parent->children) {
            const elUIItem& c = *sibling;
            if (!candidate(c)) continue;
            const elVec2 p = c.localPosition;
            // The first pass takes only siblings strictly ahead on the axis of the move, measured
            // from this item's local position.
            if (aheadOnly && !((v.y < 0 && p.y < own.y) || (v.y > 0 && p.y > own.y) ||
                               (v.x < 0 && p.x < own.x) || (v.x > 0 && p.x > own.x)))
                continue;
            const float cost = navigationCost(p, from, v);
            if (cost < bestCost) {
                bestCost = cost;
                best = sibling.get();
            }
        }
        return best;
    };
    elUIItem* chosen = choose(own, true);
    // With wraps set and nothing ahead, a second pass starts just off the far side (y −1 for down)
    // and keeps the other coordinate; the cost still drops anything behind that start.
    if (!chosen && (flags & elUIItemFlag::wraps)) {
        const elVec2 screen = screenSize();
        elVec2 from = own;
        if (v.y < 0) from.y = kWrapShare * screen.y;
        if (v.y > 0) from.y = -1.0f;
        if (v.x < 0) from.x = kWrapShare * screen.x;
        if (v.x > 0) from.x = -1.0f;
        chosen = choose(from, false);
    }
    if (!chosen) return;
    // A sibling level with this item on the axis of the move does not take the focus.
    const bool moves =
        v.y != 0.0f ? chosen->localPosition.y != own.y : chosen->localPosition.x != own.x;
    if (moves) chosen->takeFocus();
}

// The nearest row beyond this item in the step direction is found first, then the sibling in that
// row closest on the other axis. Example: rows at y 100, 200 and 300 with this item at 300, moving
// down: none lies beyond, so with wraps the row is 100.
void elUIItem::navigateGrid(bool vertical, float step, int32_t player) {
    // Along: the axis of the move; across: the other one.
    auto along = [vertical](const elUIItem& c) {
        return vertical ? c.localPosition.y : c.localPosition.x;
    };
    auto across = [vertical](const elUIItem& c) {
        return vertical ? c.localPosition.x : c.localPosition.y;
    };
    std::vector<elUIItem*> candidates;
    for (const elSSP<elUIItem>& sibling : parent->children) {
        if (sibling.get() != this && isNavigable(*sibling, player))
            candidates.push_back(sibling.get());
    }
    const float own = along(*this);
    bool found = false;
    float row = own;
    for (const elUIItem* c : candidates) {
        const float a = along(*c);
        if (step > 0 ? a > own && (!found || a < row) : a < own && (!found || a > row)) {
            row = a;
            found = true;
        }
    }
    if (!found && (flags & elUIItemFlag::wraps)) {
        for (const elUIItem* c : candidates) {
            const float a = along(*c);
            if (step > 0 ? a < own && (!found || a < row) : a > own && (!found || a > row)) {
                row = a;
                found = true;
            }
        }
    }
    if (!found) row = own;
    elUIItem* chosen = nullptr;
    float nearest = kNoCost;
    for (elUIItem* c : candidates) {
        // Items within 1 unit of the row's coordinate count as in that row.
        if (std::fabs(along(*c) - row) > 1.0f) continue;
        const float d = std::fabs(across(*c) - across(*this));
        if (d < nearest) {
            nearest = d;
            chosen = c;
        }
    }
    // With no row found the search runs on this item's own row, and this check skips anything
    // within 0.000001 of its coordinate, so the focus stays.
    if (chosen && std::fabs(along(*chosen) - own) > 0.000001f) chosen->takeFocus();
}
