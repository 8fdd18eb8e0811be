/*
 * Shows the running fuel used or damage taken at the top left, as a goal icon with the value to
 * its right. With the none kind the constructor makes neither icon nor label. Other kinds without
 * an icon of their own get a label that setValue never fills. update reads the statistic from the
 * ship each step and relays the text only when the value changes. layout recomputes the corner
 * anchor from the current UI scale, moves the icon and relays the shown value.
 */
#include "game/presentation/gaHUDItemTotalValueTracker.h"

#include "engine/core/elWideFormat.h"
#include "engine/graphics/elViewport.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaMainView.h"
#include "game/core/gaShipStatus.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaUIScale.h"

namespace {

constexpr int32_t kDepth = 10;
constexpr int32_t kTextLayer = 11;
constexpr int32_t kShadowLayer = 10;
constexpr int32_t kTextClass = 2;
constexpr float kTextGap = 64.0f;

}  // namespace

gaHUDItemTotalValueTracker::gaHUDItemTotalValueTracker(int32_t kind, float /*viewWidth*/)
    : goalKind(kind) {
    uiScale = gaUIScale::get();
    elViewport* view = gaMainView();
    if (const elViewport* main = view) {
        anchor = elVec2(static_cast<float>(main->x0) + kCornerInset * uiScale,
                        static_cast<float>(main->y0) + kCornerInset * uiScale);
    }
    // From here on, every method checks icon and label before use.
    if (goalKind == gaProgression::kTypeNone) return;
    if (goalKind == gaProgression::kTypeFuel) {
        icon = new gaUILayeredItem("BE/HUD/FuelGoal", "FuelGoal", true, kDepth);
    } else if (goalKind == gaProgression::kTypeDamage) {
        icon = new gaUILayeredItem("BE/HUD/HeatDamageIcon", "HeatDamageIcon", true, kDepth);
    }
    if (icon) {
        placeIcon();
        icon->addToViewport(view);
    }
    label = std::make_unique<gaHUDText>();
    label->layout(gaUIScale::getFont(kTextClass), u"", elVec2(), elUIFont::kLeft,
                  elUIFont::kMiddle);
    label->setLayers(kTextLayer, kShadowLayer);
    label->addTo(view);
    setValue(0.0f);
}

gaHUDItemTotalValueTracker::~gaHUDItemTotalValueTracker() {
    elViewport* view = gaMainView();
    if (label) label->removeFrom(view);
    if (icon) icon->removeFromViewport(view);
}

void gaHUDItemTotalValueTracker::placeIcon() {
    icon->setPosition(anchor.x, anchor.y);
    icon->setScale(1.0f, 1.0f);
}

void gaHUDItemTotalValueTracker::setValue(float value) {
    // The label is placed from the icon's position, so nothing is written without both.
    if (!icon || !label) return;
    char16_t text[128] = {};
    // Fuel shows as a whole number and damage with two decimals, so 3.7 reads "4" as fuel and
    // "3.70" as damage.
    wideFormat(text, sizeof text, goalKind == gaProgression::kTypeFuel ? u"%.0f" : u"%.2f", value);
    const elVec2 p = icon->getMainVisual()->position;
    label->layout(gaUIScale::getFont(kTextClass), text, elVec2(p.x + kTextGap * uiScale, p.y),
                  elUIFont::kLeft, elUIFont::kMiddle);
    label->setLayers(kTextLayer, kShadowLayer);
}

void gaHUDItemTotalValueTracker::update() {
    if (icon) icon->update();
    const gaShipStatus* ship = gaShipStatus::get();
    if (ship == nullptr) return;
    // Any kind other than fuel reads damage taken.
    const float value =
        goalKind == gaProgression::kTypeFuel ? ship->getFuelUsed() : ship->getDamageTaken();
    // Exact comparison; unchanged values skip the relayout.
    if (value == shownValue) return;
    setValue(value);
    shownValue = value;
}

void gaHUDItemTotalValueTracker::reset() {
    // Matches the "0" that setValue draws, so update redraws once the statistic moves.
    shownValue = 0.0f;
    setValue(0.0f);
}

void gaHUDItemTotalValueTracker::layout() {
    uiScale = gaUIScale::get();
    if (const elViewport* view = gaMainView()) {
        anchor = elVec2(static_cast<float>(view->x0) + kCornerInset * uiScale,
                        static_cast<float>(view->y0) + kCornerInset * uiScale);
    }
    if (icon) placeIcon();
    // Relays the last value at the new anchor and scale.
    setValue(shownValue);
}

void gaHUDItemTotalValueTracker::setVisible(bool shown) {
    // A scripted goal kind keeps the tracker hidden.
    visible = shown && goalKind != gaProgression::kTypeScripted;
    if (label) label->setVisible(visible);
    if (icon) icon->setVisible(visible);
}

void gaHUDItemTotalValueTracker::glitch(float seconds) {
    if (icon) icon->startGlitch(seconds);
}
