/*
 * Runs edge-of-screen indicators that point toward an off-screen target. Four image sprites (icon,
 * arrow and their shadows) and a text item are created hidden at a random spot. Each subclass
 * update decides whether the target counts (active) and refreshes its text. project then sets
 * notNeeded and edgePoint from the target's projection, and place runs a hidden and showing state,
 * fades alpha, aims the arrow from the view centre and lays out icon and text. reset hides
 * everything until an update says otherwise.
 */
#include "game/presentation/gaHUDItemIndicator.h"

#include <cmath>

#include "engine/core/elMath.h"
#include "engine/core/elRandom.h"
#include "engine/core/elStringTable.h"
#include "engine/core/elWideFormat.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"
#include "game/core/gaShipStatus.h"
#include "game/core/gaUtils.h"
#include "game/presentation/gaUIScale.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"

namespace {

using elMath::kPi;
constexpr int32_t kTextFontClass = 6;
constexpr int32_t kImageLayer = 7;
constexpr int32_t kImageShadowLayer = 6;
constexpr int32_t kTextLayer = 9;
constexpr int32_t kTextShadowLayer = 8;
constexpr int32_t kAnchorCentre = 4;
constexpr float kShadowOffset = 2.0f;
// The station indicator shows only when the ship's fuel is at or below this value.
constexpr float kStationFuelLimit = 0.25f;

// With no view the size is zero.
elVec2 viewSizeOf(const elViewport* view) {
    if (view == nullptr) return {};
    return elVec2(static_cast<float>(view->x1 - view->x0), static_cast<float>(view->y1 - view->y0));
}

// A non-negative 31-bit draw of the game's shared random generator.
int32_t randomWord() {
    // The draw advances the shared state and its result is discarded. The low 31 bits of the new
    // state are returned, so the modulo below never sees a negative number.
    randomFloat(gameRandomState(), 0.0f, 1.0f);
    return gameRandomState() & 0x7FFFFFFF;
}

float levelTime() {
    const gaLevelWorld* world = dynamic_cast<const gaLevelWorld*>(gaWorld::get());
    // Reads 0 when the world is not a level world, which in place holds the fade at 0.
    return world != nullptr ? world->levelTime : 0.0f;
}

}  // namespace

gaHUDItemIndicator::gaHUDItemIndicator(int32_t kind) : iconKind(kind) { buildVisuals(); }

gaHUDItemIndicator::~gaHUDItemIndicator() {
    elViewport* view = gaMainView();
    if (view != nullptr) {
        for (const elSSP<elVisual2d>& sprite : sprites) view->removeVisual(sprite.get());
    }
    text.removeFrom(view);
}

void gaHUDItemIndicator::buildVisuals() {
    elViewport* view = gaMainView();
    viewSize = viewSizeOf(view);
    scale = 2.0f * gaUIScale::get();
    font = gaUIScale::getFont(kTextFontClass);

    const elTextureResource set("BE/HUD/Indicators");
    const elTextureResource icons("IndicatorIcons");
    const elTextureResource arrow("IndicatorArrow");
    // The icon texture is split into three columns: 0 for the default icon, 1/3 for a station and
    // 2/3 for a sun.
    const float u =
        iconKind == kSunIcon ? 2.0f / 3.0f : (iconKind == kStationIcon ? 1.0f / 3.0f : 0.0f);
    // The start point is never seen: the first update places every sprite.
    const int32_t spanX = static_cast<int32_t>(viewSize.x) + 1;
    const int32_t spanY = static_cast<int32_t>(viewSize.y) + 1;
    const float left = view != nullptr ? static_cast<float>(view->x0) : 0.0f;
    const float top = view != nullptr ? static_cast<float>(view->y0) : 0.0f;
    const float startX = left + static_cast<float>(spanX > 0 ? randomWord() % spanX : 0);
    const float startY = top + static_cast<float>(spanY > 0 ? randomWord() % spanY : 0);
    for (int32_t i = 0; i < kImageSprites; ++i) {
        const bool isIcon = i == kIcon || i == kIconShadow;
        const bool isShadow = i == kIconShadow || i == kArrowShadow;
        elSSP<elVisual2d> sprite(new elVisual2d(set, isIcon ? icons : arrow));
        sprite->anchor = kAnchorCentre;
        if (isIcon) {
            sprite->setUVMin(u, 0.0f);
            sprite->setUVMax(u + 1.0f / 3.0f, 1.0f);
        }
        if (isShadow) {
            // Shadows are black, and every image starts with alpha 0. place sets the alpha of all
            // four on each step.
            sprite->setColour(0.0f, 0.0f, 0.0f, 0.0f);
        } else {
            sprite->colour.w = 0.0f;
        }
        sprite->drawOrder = isShadow ? kImageShadowLayer : kImageLayer;
        const float offset = isShadow ? kShadowOffset : 0.0f;
        sprite->setPosition(startX + offset, startY + offset);
        sprite->setVisible(false);
        if (view != nullptr) view->addVisual(sprite.get());
        sprites[i] = sprite;
    }
    layout();
    text.layout(font, u"", elVec2(), elUIFont::kCentre, elUIFont::kMiddle);
    text.setLayers(kTextLayer, kTextShadowLayer);
    text.setVisible(false);
    text.addTo(view);
}

void gaHUDItemIndicator::layout() {
    viewSize = viewSizeOf(gaMainView());
    scale = 2.0f * gaUIScale::get();
    sprites[kArrow]->setScale(scale, scale);
    sprites[kArrowShadow]->setScale(scale, scale);
    // The icons get a third of the x scale, matching the third of the texture they show.
    sprites[kIcon]->setScale(scale / 3.0f, scale);
    sprites[kIconShadow]->setScale(scale / 3.0f, scale);
}

void gaHUDItemIndicator::reset() {
    state = kHidden;
    // Marking the indicator as not needed and inactive keeps setVisible(true) from showing
    // anything until an update says otherwise.
    notNeeded = true;
    active = false;
    setVisible(false);
}

void gaHUDItemIndicator::update() { place(); }

void gaHUDItemIndicator::setVisible(bool on) {
    visible = on;
    // Switching on while not needed or inactive only records the flag, and place shows the sprites
    // later. Switching off always hides them.
    if (on && (notNeeded || !active)) return;
    for (const elSSP<elVisual2d>& sprite : sprites) sprite->setVisible(on);
    text.setVisible(on);
}

void gaHUDItemIndicator::project() {
    elViewport* view = gaMainView();
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    // With no target, view, camera or device, nothing is shown.
    if (target == nullptr || view == nullptr || !view->camera || device == nullptr) {
        notNeeded = true;
        return;
    }
    const elVec3 position = target->getPosition();
    const float r = target->getRadius();
    // A target behind the camera has no place on screen: it is off screen at the last edge point.
    elVec2 centre, edge;
    // A point that cannot be projected leaves edgePoint from the last step and marks the indicator
    // needed, so it stays at its old spot.
    if (!gaProjectToMainView(position, centre)) {
        notNeeded = false;
        return;
    }
    // rr is the target's radius on screen, measured to a point r further along world x. It is 0
    // when that point does not project.
    const float rr = gaProjectToMainView(elVec3(position.x + r, position.y, position.z), edge)
                         ? edge.x - centre.x
                         : 0.0f;
    const float x = centre.x, y = centre.y;
    const float left = static_cast<float>(view->x0), top = static_cast<float>(view->y0);
    const float right = static_cast<float>(view->x1), bottom = static_cast<float>(view->y1);
    // The indicator is not needed when the centre lies within the view grown by rr on each side.
    // With left 0 and rr 20, x = -15 still counts as on screen.
    notNeeded = left - rr < x && x < right + rr && top - rr < y && y < bottom + rr;
    edgePoint = elVec2(x, y);
}

void gaHUDItemIndicator::place() {
    const float dt = gaGame::stepTime;
    const float w = viewSize.x, h = viewSize.y;
    if (state == kShowing) {
        // Only a showing indicator's edge point is clamped, to 0..w and 0..h.
        edgePoint.x = std::fmin(std::fmax(edgePoint.x, 0.0f), w);
        edgePoint.y = std::fmin(std::fmax(edgePoint.y, 0.0f), h);
        if (!active || notNeeded) {
            alphaTarget = 0.0f;
            state = kHidden;
        }
    }
    // An indicator that turned hidden above can switch back to showing in the same step if it is
    // needed again.
    if (state == kHidden && !notNeeded) state = kShowing;
    // A showing indicator aims for full alpha every step, not only when it starts showing: one
    // that started while the level clock stood at 0 fades in once the clock runs.
    if (state == kShowing) alphaTarget = 1.0f;
    if (levelTime() == 0.0f) alphaTarget = 0.0f;
    // Alpha moves 4 per second, so a full fade takes a quarter of a second.
    elMath::approach(alpha, alphaTarget, 4.0f * dt);
    for (const elSSP<elVisual2d>& sprite : sprites) sprite->colour.w = alpha;

    const elVec2 d(edgePoint.x - w / 2.0f, edgePoint.y - h / 2.0f);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // When the edge point sits exactly at the centre, the previous direction is kept.
    if (length > 0.0f) direction = elVec2(d.x / length, d.y / length);
    // The quarter turn offsets atan2: a direction of (1, 0) gives an angle of pi/2.
    const float angle = std::atan2(direction.y, direction.x) + kPi / 2.0f;
    sprites[kArrow]->angle = angle;
    sprites[kArrowShadow]->angle = angle;

    // The icon sits 50 times scale back toward the centre. At scale 2 and direction (1, 0), that
    // is 100 pixels left of the edge point.
    const elVec2 icon(edgePoint.x - 50.0f * scale * direction.x,
                      edgePoint.y - 50.0f * scale * direction.y);
    for (int32_t i = 0; i < kImageSprites; ++i) {
        const float offset = (i == kIconShadow || i == kArrowShadow) ? kShadowOffset : 0.0f;
        sprites[i]->setPosition(icon.x + offset, icon.y + offset);
    }
    textPoint = elVec2(icon.x - 40.0f * scale * direction.x, icon.y - 40.0f * scale * direction.y);
    const float margin = 128.0f * scale;
    const bool cornerX = textPoint.x < margin || textPoint.x > w - margin;
    const bool cornerY = textPoint.y < margin || textPoint.y > h - margin;
    // With a margin of 128 times scale, text that falls near a corner on both axes is moved onto
    // the icon's y.
    if (cornerX && cornerY) textPoint.y = icon.y;
    text.moveTo(textPoint);
    // While the HUD is shown the icon and the arrow stay visible and come and go with the
    // fade; the text is not faded, so it stands exactly while the indicator is showing and the
    // level runs.
    if (visible) {
        for (const elSSP<elVisual2d>& sprite : sprites) sprite->setVisible(true);
        text.setVisible(state == kShowing && alphaTarget > 0.0f);
    }
}

void gaHUDItemMeteorIndicator::update() {
    // A meteor counts while it is active and while its velocity points toward the ship.
    active = target != nullptr && target->isActive();
    if (!active) {
        notNeeded = true;
    } else {
        project();
        const gaShipStatus* ship = gaShipStatus::get();
        if (!notNeeded && ship != nullptr) {
            elVec3 toShip = ship->getShipPosition() - target->getPosition();
            elVec3 velocity = target->velocity;
            toShip.normaliseSafe();
            velocity.normaliseSafe();
            // A meteor moving away from the ship (a negative dot product) needs no indicator.
            notNeeded = elVec3::dot(toShip, velocity) < 0.0f;
        }
    }
    place();
}

void gaHUDItemStationIndicator::update() {
    const gaShipStatus* ship = gaShipStatus::get();
    // A station counts only if it has a launch position, the ship exists and the fuel is at or
    // below kStationFuelLimit.
    active = target != nullptr && target->isActive() && target->launchPosition && ship != nullptr &&
             ship->getFuel() <= kStationFuelLimit;
    if (!active) {
        notNeeded = true;
    } else {
        // The distance is laid out at the textPoint from the last place, and this step's place
        // then moves it.
        updateDistance();
        project();
    }
    place();
}

void gaHUDItemStationIndicator::updateDistance() {
    const gaShipStatus* ship = gaShipStatus::get();
    if (ship == nullptr || target == nullptr) return;
    const float distance = (ship->getShipPosition() - target->getPosition()).length();
    char16_t buffer[32];
    // Two decimals are used, so a distance of 3.14159 reads "3.14Km".
    wideFormat(buffer, sizeof buffer, u"%.2fKm", static_cast<double>(distance));
    text.layout(font, buffer, textPoint, elUIFont::kCentre, elUIFont::kMiddle);
    text.setLayers(kTextLayer, kTextShadowLayer);
}

void gaHUDItemSunIndicator::reset() {
    gaHUDItemIndicator::reset();
    // -1 makes the next updatePercent lay the text out again for any sun energy in its usual
    // range.
    shownPercent = -1;
}

void gaHUDItemSunIndicator::update() {
    const gaObjectSun* sun = dynamic_cast<const gaObjectSun*>(target);
    // Balanced suns get no indicator, while ended ones still do.
    active = sun != nullptr && sun->isActive() && sun->energyState != gaObjectSun::kBalanced;
    if (!active) {
        notNeeded = true;
    } else {
        updatePercent();
        project();
    }
    place();
}

void gaHUDItemSunIndicator::updatePercent() {
    const float energy = target != nullptr ? target->getEnergy() : 0.0f;
    // A sun's energy stays within 0-200; a value out of the integer range shows as 0.
    const float rounded = std::ceil(energy);
    const int32_t percent =
        std::isfinite(rounded) && std::fabs(rounded) < 1e9f ? static_cast<int32_t>(rounded) : 0;
    // The text is laid out again only when the shown number changes.
    if (percent == shownPercent) return;
    shownPercent = percent;
    const elStringTable* strings = elStringTable::getInstance();
    // When there is no string table, a single space is used as the format.
    const char16_t* format = strings != nullptr ? strings->getText("ScoringXPercentage") : u" ";
    char16_t buffer[24];
    wideFormat(buffer, sizeof buffer, format, percent);
    // The text is placed 32 pixels toward the centre from the icon's position as set by the last
    // place.
    const elVec2 at(sprites[kIcon]->position.x - 32.0f * direction.x,
                    sprites[kIcon]->position.y - 32.0f * direction.y);
    text.layout(font, buffer, at, elUIFont::kCentre, elUIFont::kMiddle);
    text.setLayers(kTextLayer, kTextShadowLayer);
}
