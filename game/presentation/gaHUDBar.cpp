/*
 * Drives the HUD's fuel and shield bars. The constructor creates the value sprite (an infinity
 * icon in a tutorial mission, otherwise text), plus the icon, fill and base layers, and adds them
 * all to the main view. The destructor removes them again. Each update reads the value through the
 * subclass's readValue. When the value changes it refills the dial and rewrites the text; a drop
 * or an active warning starts a one-second flash, and the steady glitch eases toward the warning
 * state. place and layout recompute the corner anchor when the view or UI scale changes.
 */
#include "game/presentation/gaHUDBar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/elMath.h"
#include "engine/core/elWideFormat.h"
#include "engine/graphics/elViewport.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"
#include "game/core/gaShipStatus.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaHUDLevel.h"
#include "game/presentation/gaUIScale.h"

namespace {

using elMath::kPi;
constexpr int32_t kDepth = 10;
constexpr int32_t kTextLayer = 11;
constexpr int32_t kTextClass = 6;
constexpr int32_t kAnchorTopCentre = 1;
constexpr float kFlashTime = 1.0f;
// steadyGlitch moves 2 per second, so going from 0 to 1 takes half a second.
constexpr float kGlitchRate = 2.0f;

// Scaling by 255.99 maps 1.0 to 255 and 0.5 to 127 after truncation.
uint8_t channel(float c) { return static_cast<uint8_t>(gaClampFinite(c, 0.0f, 1.0f) * 255.99f); }

}  // namespace

// For example, packColour(1, 0.5, 0.5, 1) gives 0xFF7F7FFF.
uint32_t packColour(float r, float g, float b, float a) {
    return static_cast<uint32_t>(channel(r)) << 24 | static_cast<uint32_t>(channel(g)) << 16 |
           static_cast<uint32_t>(channel(b)) << 8 | channel(a);
}

gaHUDBar::gaHUDBar(const Style& barStyle) : style(barStyle) {
    const gaProgressionLevel* record = gaCurrentLevelRecord();
    // Without a record for the current level, the bar is treated as a normal one.
    tutorialMission = record != nullptr && record->tutorialMission;
    uiScale = gaUIScale::get();
    elViewport* view = gaMainView();
    if (tutorialMission) {
        valueSprite = new elVisual2d(elTextureResource("BE/HUD/InfinityIcon"),
                                     elTextureResource("InfinityIcon"));
        valueSprite->setScale(uiScale, uiScale);
        valueSprite->anchor = kAnchorTopCentre;
    } else {
        valueSprite = new elVisual2d();
        // Laying out an empty string sets the sprite up as text. This step is skipped when the
        // font class has no font.
        if (const elUIFont* font = gaUIScale::getFont(kTextClass)) {
            elVec2 size;
            font->layoutText(size, u"", valueSprite.get(), nullptr, elVec2(), elUIFont::kLeft,
                             elUIFont::kTop, 0.0f, -1.0f, 0.0f, 0.0f);
        }
        valueSprite->scale = gaUIScale::getVec2();
    }
    valueSprite->drawOrder = kTextLayer;
    if (view != nullptr) view->addVisual(valueSprite.get());
    icon = new gaUILayeredItem(style.iconSet, style.icon, true, kDepth);
    fill = new gaUILayeredItem("BE/HUD/FillBar", "FillBar", true, kDepth);
    fillBase = new gaUILayeredItem("BE/HUD/FillBar", "FillBarBase", true, kDepth);
    for (gaUILayeredItem* item : {icon.get(), fill.get(), fillBase.get()})
        item->addToViewport(view);
    place();
}

gaHUDBar::~gaHUDBar() {
    elViewport* view = gaMainView();
    if (view != nullptr) view->removeVisual(valueSprite.get());
    for (gaUILayeredItem* item : {icon.get(), fill.get(), fillBase.get()})
        item->removeFromViewport(view);
}

// The anchor from the view's corner, and the three images moved and scaled to it.
void gaHUDBar::place() {
    const elViewport* view = gaMainView();
    const float s = uiScale;
    if (view != nullptr) {
        // The anchor is inset from the right or left edge and from y1. With a view from 0 to 2048
        // at scale 1, the right anchor x is 1920. With no view the old anchor is kept.
        anchor.x = style.rightCorner ? static_cast<float>(view->x1) - kCornerInset * s
                                     : static_cast<float>(view->x0) + kCornerInset * s;
        anchor.y = static_cast<float>(view->y1) - kCornerInset * s;
    }
    const float dialX = style.rightCorner ? -1.0f : 1.0f;
    for (gaUILayeredItem* item : {icon.get(), fill.get(), fillBase.get()}) {
        item->setPosition(anchor.x, anchor.y);
        // On the right the dial layers get an x scale of -1 to mirror them, while the icon is
        // never mirrored.
        item->setScale(item == icon.get() ? 1.0f : dialX, 1.0f);
    }
}

void gaHUDBar::reset() {
    // Every value read is at least 0 (or NaN), so -1 forces the next update to refresh the bar
    // without counting as a drop.
    shownValue = -1.0f;
    steadyGlitch = 0.0f;
    flashTimer = 0.0f;
    for (gaUILayeredItem* item : {fill.get(), fillBase.get(), icon.get()}) item->resetJitter();
}

void gaHUDBar::layout() {
    uiScale = gaUIScale::get();
    if (tutorialMission) valueSprite->setScale(uiScale, uiScale);
    place();
    // The stored value is re-applied at the new scale without being read again.
    fill->setGaugeFill(gaClampFinite(shownValue, 0.0f, 1.0f));
    updateText(shownValue);
}

void gaHUDBar::update() {
    for (gaUILayeredItem* item : {icon.get(), fill.get(), fillBase.get()}) item->update();
    const gaShipStatus* ship = gaShipStatus::get();
    if (ship == nullptr) return;
    const float value = readValue(*ship);
    // A NaN value never equals shownValue, so it is re-applied every step. It is never less, so it
    // never flashes.
    if (value != shownValue) {
        // A running flash is not restarted by further drops.
        if (value < shownValue && flashTimer == 0.0f) flashTimer = kFlashTime;
        shownValue = value;
        fill->setGaugeFill(gaClampFinite(value, 0.0f, 1.0f));
        updateText(value);
    }
    float target = 0.0f;
    if (readWarning(*ship)) {
        target = 1.0f;
        // While the warning holds, a new flash starts as soon as the last one ends, so the dial
        // keeps flashing.
        if (flashTimer == 0.0f) flashTimer = kFlashTime;
    }
    // steadyGlitch moves toward 1 while warned and 0 otherwise, by kGlitchRate times the step.
    elMath::approach(steadyGlitch, target, kGlitchRate * gaGame::stepTime);
    updateFlash();
    setSteadyGlitch(steadyGlitch);
}

void gaHUDBar::updateFlash() {
    if (flashTimer == 0.0f) return;
    flashTimer = std::max(flashTimer - gaGame::stepTime, 0.0f);
    // At flashTimer 1, f is 1 (white). At 0.5, f is 0 (red). At 0, f is back to 1. So each flash
    // is one red pulse that ends white.
    const float f = (std::cos(2.0f * kPi * flashTimer) + 1.0f) / 2.0f;
    const uint32_t colour = packColour(1.0f, f, f, 1.0f);
    for (const elSSP<elVisual2d>& sprite :
         {fill->getMainVisual(), fill->getJitterLayer(), fill->getFlickerLayer()}) {
        if (!sprite) continue;
        // Vertex colours are overwritten on every step of a flash, and the final step leaves them
        // white.
        for (elVisual2dVertex& vertex : sprite->vertices) vertex.colour = colour;
    }
}

void gaHUDBar::setSteadyGlitch(float level) {
    for (gaUILayeredItem* item : {icon.get(), fill.get(), fillBase.get()})
        item->steadyGlitch = level;
}

void gaHUDBar::updateText(float value) {
    const elVec2 p = icon->getPosition();
    const float s = uiScale;
    if (tutorialMission) {
        // In a tutorial only the infinity icon moves, 5 units toward the bar's own side and 64
        // units off the icon on y.
        const float side = style.rightCorner ? 5.0f : -5.0f;
        valueSprite->setPosition(p.x + side * s, p.y + 64.0f * s);
        return;
    }
    const elUIFont* font = gaUIScale::getFont(kTextClass);
    if (font == nullptr) return;
    // A value that is no number, or lies outside the dial, reads as the nearer end of it.
    const int32_t percent = static_cast<int32_t>(gaClampFinite(value, 0.0f, 1.0f) * 100.0f);
    char16_t text[32] = {};
    wideFormat(text, sizeof text, u"%i", percent);
    elVec2 size;
    // The text is centred on the icon's x, offset on y by a third of the corner inset.
    font->layoutText(size, text, valueSprite.get(), nullptr,
                     elVec2(p.x, p.y + kCornerInset * s / 3.0f), elUIFont::kCentre, elUIFont::kTop,
                     0.0f, -1.0f, 0.0f, 0.0f);
    valueSprite->scale = gaUIScale::getVec2();
    valueSprite->drawOrder = kTextLayer;
}

void gaHUDBar::setVisible(bool shown) {
    visible = shown;
    for (gaUILayeredItem* item : {icon.get(), fill.get(), fillBase.get()}) item->setVisible(shown);
    valueSprite->setVisible(shown);
}

void gaHUDBar::glitch(float seconds) {
    for (gaUILayeredItem* item : {icon.get(), fill.get(), fillBase.get()})
        item->startGlitch(seconds);
}

// The view width is not used.
gaHUDItemFuel::gaHUDItemFuel(float /*viewWidth*/)
    : gaHUDBar({"BE/HUD/FuelIcon", "FuelIcon", false}) {}

float gaHUDItemFuel::readValue(const gaShipStatus& ship) const {
    const float fuel = ship.getFuel();
    // Negative fuel reads 0. Values above 1 pass through, and the dial and text clamp them when
    // shown.
    return fuel < 0.0f ? 0.0f : fuel;
}

bool gaHUDItemFuel::readWarning(const gaShipStatus& ship) const { return ship.isFuelLow(); }

gaHUDItemShieldBar::gaHUDItemShieldBar(float /*viewWidth*/)
    : gaHUDBar({"BE/HUD/ShieldIcon", "ShieldIcon", true}) {}

float gaHUDItemShieldBar::readValue(const gaShipStatus& ship) const {
    const float shield = ship.getShield();
    // NaN is passed through rather than clamped.
    if (std::isnan(shield)) return shield;
    // With the shield's 0 to 100 scale mapped to 0 to 1, 50 gives 0.5 and 150 gives 1.
    return std::clamp(shield, 0.0f, 100.0f) / 100.0f;
}

bool gaHUDItemShieldBar::readWarning(const gaShipStatus& ship) const { return ship.isShieldLow(); }
