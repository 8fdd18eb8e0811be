/*
 * Shows the level's three target stars and, beside them, the threshold the player must stay under
 * to keep the current star count. The thresholds come from the current level's progression record,
 * or stay zero when there is none. Each update compares the goal kind's statistic with
 * thresholds[starsLost]. Once the statistic passes it, the count goes up and showThreshold
 * rewrites the label and the stars. placeStars must run before placeLabel, because the label is
 * placed from the position of stars[2].
 */
#include "game/presentation/gaHUDItemTarget.h"

#include <algorithm>
#include <cmath>

#include "engine/core/elWideFormat.h"
#include "engine/graphics/elViewport.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaMainView.h"
#include "game/core/gaShipStatus.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaHUDLevel.h"
#include "game/presentation/gaUIScale.h"

namespace {

constexpr int32_t kDepth = 10;
constexpr int32_t kTextLayer = 11;
constexpr int32_t kShadowLayer = 10;
constexpr int32_t kTextClass = 2;
constexpr int32_t kReducedSound = gaSoundTable::kTargetReduced;
constexpr float kStarSpacing = 64.0f;
constexpr float kLostGlitch = 1.0f;
// What a goal kind without a statistic compares with its thresholds.
constexpr float kNoStatistic = 99999.0f;
// The longest time the two-digit minutes can show.
constexpr float kLongestTime = 5999.99f;

}  // namespace

// The view width is not used; placement comes from the main viewport instead.
gaHUDItemTarget::gaHUDItemTarget(float /*viewWidth*/) : goalKind(gaCurrentGoalKind()) {
    if (const gaProgressionLevel* record = gaCurrentLevelRecord())
        std::copy(record->Targets, record->Targets + 3, thresholds);
    uiScale = gaUIScale::get();
    elViewport* view = gaMainView();
    label.layout(gaUIScale::getFont(kTextClass), u"", elVec2(), elUIFont::kRight,
                 elUIFont::kMiddle);
    label.setLayers(kTextLayer, kShadowLayer);
    label.addTo(view);
    for (elSSP<gaUILayeredItem>& star : stars) {
        star = new gaUILayeredItem("BE/HUD/TargetStars", "TargetStars", true, kDepth);
        star->addToViewport(view);
    }
    placeStars(view != nullptr ? static_cast<float>(view->x1) : 0.0f);
}

gaHUDItemTarget::~gaHUDItemTarget() {
    elViewport* view = gaMainView();
    label.removeFrom(view);
    for (const elSSP<gaUILayeredItem>& star : stars) star->removeFromViewport(view);
}

void gaHUDItemTarget::placeStars(float rightEdge) {
    const elViewport* view = gaMainView();
    const float s = uiScale;
    const float top = view != nullptr ? static_cast<float>(view->y0) : 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
        // Star i sits kStarSpacing scaled reference units left of star i-1, so stars[0] is nearest
        // the right edge and stars[2] is leftmost.
        stars[i]->setPosition(rightEdge - kCornerInset * s - kStarSpacing * s * i,
                              top + kCornerInset * s);
        stars[i]->setScale(1.0f, 1.0f);
    }
    // The anchor is the middle star's position.
    anchor = stars[1]->getMainVisual()->position;
}

void gaHUDItemTarget::layout() {
    uiScale = gaUIScale::get();
    const elViewport* view = gaMainView();
    placeStars(view != nullptr ? static_cast<float>(view->x1) + 1.0f : 0.0f);
    showThreshold();
}

void gaHUDItemTarget::reset() {
    starsLost = 0;
    showThreshold();
}

void gaHUDItemTarget::showThreshold() {
    if (goalKind == gaProgression::kTypeTime) {
        showTimeThreshold();
    } else if (goalKind == gaProgression::kTypeFuel || goalKind == gaProgression::kTypeDamage) {
        showValueThreshold();
    }
}

void gaHUDItemTarget::showTimeThreshold() {
    // With two stars lost, only the leftmost remains and no threshold is left to show, so only the
    // stars are refreshed.
    if (starsLost >= 2) {
        label.setVisible(false);
        updateStars();
        return;
    }
    // A threshold that is no number or lies outside the two-digit minutes shows the nearer end.
    const float v = gaClampFinite(thresholds[starsLost], 0.0f, kLongestTime);
    // For example, v = 125.678 gives m = 2, sec = 5 and hun = 67, which format as "02:05.67". The
    // cap of 99 keeps the clamped maximum at "99:59.99".
    const int32_t m = std::min(static_cast<int32_t>(v / 60.0f), 99);
    const int32_t sec = static_cast<int32_t>(v - 60.0f * static_cast<float>(m));
    const int32_t hun = static_cast<int32_t>((v - std::trunc(v)) * 100.0f);
    char16_t text[32] = {};
    wideFormat(text, sizeof text, u"%i%i:%i%i.%i%i", m / 10, m % 10, sec / 10, sec % 10, hun / 10,
               hun % 10);
    placeLabel(text);
    updateStars();
}

void gaHUDItemTarget::showValueThreshold() {
    if (starsLost >= 2) {
        label.setVisible(false);
        updateStars();
        return;
    }
    char16_t text[32] = {};
    // Fuel shows as a whole number and damage with two decimals.
    wideFormat(text, sizeof text, goalKind == gaProgression::kTypeFuel ? u"%.0f" : u"%.2f",
               thresholds[starsLost]);
    placeLabel(text);
    updateStars();
}

void gaHUDItemTarget::placeLabel(const char16_t* text) {
    const elVec2 p = stars[2]->getMainVisual()->position;
    // The label is right-aligned one star spacing left of the leftmost star.
    label.layout(gaUIScale::getFont(kTextClass), text, elVec2(p.x - kStarSpacing * uiScale, p.y),
                 elUIFont::kRight, elUIFont::kMiddle);
    label.setLayers(kTextLayer, kShadowLayer);
    // A restart after the text went with the second star brings it back.
    label.setVisible(visible);
}

void gaHUDItemTarget::updateStars() {
    // held counts the full stars and never drops below 1. With starsLost 2 or 3, held is 1, so
    // stars[0] and stars[1] lose their main visual while their other layers stay shown.
    const int32_t held = std::max(3 - starsLost, 1);
    for (const elSSP<gaUILayeredItem>& star : stars) star->setVisible(visible);
    for (int32_t i = 0; i < 3 - held; ++i) stars[i]->getMainVisual()->setVisible(false);
}

void gaHUDItemTarget::update() {
    for (const elSSP<gaUILayeredItem>& star : stars) star->update();
    // After three losses there is no threshold left to compare.
    if (starsLost >= 3) return;
    const gaShipStatus* ship = gaShipStatus::get();
    // Kinds other than time, fuel and damage compare against this constant, so any threshold below
    // it counts as passed.
    float current = kNoStatistic;
    if (goalKind == gaProgression::kTypeTime) {
        current = gaCurrentLevelTime();
    } else if (goalKind == gaProgression::kTypeFuel || goalKind == gaProgression::kTypeDamage) {
        if (ship == nullptr) return;
        current =
            goalKind == gaProgression::kTypeFuel ? ship->getFuelUsed() : ship->getDamageTaken();
    }
    // Written as a negated less-than so that a NaN on either side never costs a star. At most one
    // star is lost per update.
    if (!(thresholds[starsLost] < current)) return;
    ++starsLost;
    showThreshold();
    // The third loss only updates the display, with no glitch or sound.
    if (starsLost > 2) return;
    glitch(kLostGlitch);
    if (gaSoundTable* sounds = gaSoundTable::instance())
        playSoundAt(sounds->get(kReducedSound), gaCategory::kMenu, 1.0f, false, elVec3());
}

void gaHUDItemTarget::setVisible(bool shown) {
    // A scripted goal kind keeps the item hidden whatever the caller asks.
    visible = shown && goalKind != gaProgression::kTypeScripted;
    for (const elSSP<gaUILayeredItem>& star : stars) star->setVisible(visible);
    // The label shows only while a threshold is on display, that is with zero or one star lost.
    label.setVisible(visible && starsLost <= 1);
    updateStars();
}

void gaHUDItemTarget::glitch(float seconds) {
    for (const elSSP<gaUILayeredItem>& star : stars) star->startGlitch(seconds);
}
