/*
 * Keeps one energy readout per sun in the main view and drives it each step. build makes a Readout
 * for every sun in the world. Each has a HUD text, plus arrows when the sun drifts at build time.
 * All start hidden, and build ends with one update. update decides whether each readout shows,
 * steps its blink and calls draw, which draws the arc and brackets and places the text and arrows.
 * release takes everything out of the view. Readouts find their sun by its index in the world's
 * list.
 */
#include "game/world/gaSunReadout.h"

#include <cmath>

#include "engine/core/elStringTable.h"
#include "engine/core/elWideFormat.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsDrawPrim.h"
#include "engine/scene/elCamera.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaMainView.h"
#include "game/presentation/gaHUDText.h"
#include "game/presentation/gaUIScale.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "game/world/gaWorldShip.h"

namespace {

constexpr int32_t kFontClass = 6;
constexpr int32_t kArcSegments = 20;
// The arc spans this much either side of the readout's direction, in radians.
constexpr float kArcHalfSpan = 0.9f;
constexpr float kArcOut = 1.0f;
constexpr float kBracketOut = 1.5f;
constexpr float kTextOut = 2.1f;
constexpr int32_t kTextLayer = 4;
constexpr int32_t kShadowLayer = 3;
constexpr int32_t kArrowsLayer = 4;
constexpr int32_t kAnchorCentre = 4;
// The arrows stand this far beyond the text's edge, and a little below its middle.
constexpr float kArrowsGap = 15.0f;
constexpr float kArrowsDrop = 3.0f;

// The left half of the arrows' texture points up; a sun below its target shows it mirrored.
void pointArrows(elVisual2d& arrows, const gaObjectSun& sun) {
    // A y scale of -1 mirrors the texture vertically, so the same up-pointing half reads as down.
    arrows.setScale(0.5f, sun.energyState == gaObjectSun::kBelow ? -1.0f : 1.0f);
}

bool objectsShownByHUD() {
    const gaHUDManager* hud = gaHUDManager::get();
    // With no HUD manager the objects count as shown.
    return hud == nullptr || hud->getObjectDisplay();
}

}  // namespace

gaSunReadout::gaSunReadout() = default;
gaSunReadout::~gaSunReadout() { release(); }

bool gaSunReadout::wanted(const gaObjectSun& sun) {
    return sun.isActive() && !sun.miniSun && sun.readoutShown &&
           (sun.energyState == gaObjectSun::kBelow || sun.energyState == gaObjectSun::kAbove);
}

bool gaSunReadout::arrowsWanted(const gaObjectSun& sun) {
    return sun.expendRate != 0.0f &&
           (sun.energyState == gaObjectSun::kBelow || sun.energyState == gaObjectSun::kAbove);
}

void gaSunReadout::stepBlink(float energy, float step, float& alpha, int32_t& direction) {
    const bool danger = energy < 25.0f || energy > 175.0f;
    // Direction 0 means steady at full opacity. Outside the danger band a blink already under way
    // runs on until it reaches 1, so the text never stops half faded.
    if (!danger && direction == 0) return;
    if (danger && direction == 0) direction = -1;
    alpha += static_cast<float>(direction) * step;
    // At a step of 0.1 from an opacity of 1, a sun at energy 20 falls 0.9, 0.8, …, 0, then rises
    // back to 1 and falls again while it stays in danger.
    if (alpha <= 0.0f) {
        alpha = 0.0f;
        direction = 1;
    } else if (alpha >= 1.0f) {
        alpha = 1.0f;
        direction = danger ? -1 : 0;
    }
}

elVec3 gaSunReadout::facing(const gaLevelWorld& world, const gaObjectSun& sun) {
    elVec3 target = world.spawnLocation;
    if (world.singleScreen) {
        if (world.launchObject != nullptr) target = world.launchObject->position;
    } else if (const gaWorldShip* ship = gaWorldShip::get()) {
        target = ship->getPosition();
    }
    elVec3 d = target - sun.position;
    d.z = 0.0f;
    // A target at the sun's centre or a non-finite position yields +y instead of a zero or
    // undefined direction.
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || d.isZero()) return elVec3(0.0f, 1.0f, 0.0f);
    return d.normalisedSafe();
}

void gaSunReadout::build(const gaLevelWorld& world) {
    release();
    elViewport* view = gaMainView();
    for (size_t i = 0; i < world.suns.size(); ++i) {
        Readout readout;
        // The sun is kept as an index, so the readout holds no pointer into the world's list.
        readout.sun = static_cast<int32_t>(i);
        readout.text = std::make_unique<gaHUDText>();
        readout.text->setLayers(kTextLayer, kShadowLayer);
        readout.text->setVisible(false);
        readout.text->addTo(view);
        const gaObjectSun& sun = *world.suns[i];
        if (arrowsWanted(sun)) {
            readout.arrows =
                new elVisual2d(elTextureResource("BE/HUD"), elTextureResource("UpDownArrows"));
            readout.arrows->anchor = kAnchorCentre;
            // A u limit of 0.5 shows only the left half of the arrows' texture.
            readout.arrows->setUVMax(0.5f, 1.0f);
            pointArrows(*readout.arrows, sun);
            readout.arrows->drawOrder = kArrowsLayer;
            readout.arrows->setVisible(false);
            if (view != nullptr) view->addVisual(readout.arrows.get());
        }
        readouts_.push_back(std::move(readout));
    }
    update(world);
}

void gaSunReadout::update(const gaLevelWorld& world) {
    for (Readout& readout : readouts_) {
        // A readout whose index is past the current list is left untouched.
        if (readout.sun >= static_cast<int32_t>(world.suns.size())) continue;
        const gaObjectSun& sun = *world.suns[size_t(readout.sun)];
        readout.shown = wanted(sun) && objectsShownByHUD();
        if (!readout.shown) {
            hide(readout);
            continue;
        }
        readout.text->setVisible(true);
        // The blink uses stepTime, not the scaled step, so its pace is the same under slow motion.
        stepBlink(sun.getEnergy(), gaGame::stepTime, readout.blinkAlpha, readout.blinkDirection);
        readout.text->setAlpha(readout.blinkAlpha);
        if (readout.arrows) {
            // Arrows made at build are hidden again while the sun no longer drifts.
            readout.arrows->setVisible(arrowsWanted(sun));
            readout.arrows->colour.w = readout.blinkAlpha;
            pointArrows(*readout.arrows, sun);
        }
        draw(sun, facing(world, sun), readout);
    }
}

void gaSunReadout::hide(Readout& readout) {
    readout.text->setVisible(false);
    if (readout.arrows) readout.arrows->setVisible(false);
}

void gaSunReadout::draw(const gaObjectSun& sun, const elVec3& d, Readout& readout) {
    const float r = sun.getRadius();
    if (wsDrawPrim* prim = wsDrawPrim::get()) {
        prim->setColour(elVec4(1.0f, 1.0f, 1.0f, 1.0f));
        // The arc spans the facing angle ± 0.9 rad in 20 segments of 0.09 rad, one unit beyond the
        // radius. A bracket runs out from 1 to 1.5 units at each end.
        const float centre = std::atan2(d.y, d.x);
        auto at = [&](float angle, float out) {
            return sun.position + elVec3(std::cos(angle), std::sin(angle), 0.0f) * (r + out);
        };
        const float first = centre - kArcHalfSpan;
        const float stepAngle = 2.0f * kArcHalfSpan / static_cast<float>(kArcSegments);
        for (int32_t s = 0; s < kArcSegments; ++s) {
            const float a = first + stepAngle * static_cast<float>(s);
            prim->drawLine(at(a, kArcOut), at(a + stepAngle, kArcOut));
        }
        prim->drawLine(at(first, kArcOut), at(first, kBracketOut));
        prim->drawLine(at(centre + kArcHalfSpan, kArcOut), at(centre + kArcHalfSpan, kBracketOut));
    }
    // Only a point behind the camera has no place for the text; one just off the view's edge
    // still puts the text there, so that the part of it on screen shows.
    elVec2 p;
    // The text's anchor stands 2.1 units beyond the sun's radius along the facing direction.
    if (!gaProjectToMainView(sun.position + d * (r + kTextOut), p)) {
        hide(readout);
        return;
    }
    const float x = p.x, y = p.y;
    const int32_t value = gaObjectSun::readoutValue(sun.getEnergy());
    // The text is laid out again only when the whole-number readout changes; between changes it is
    // only moved. textSide is therefore fixed at the side chosen at that layout.
    if (value != readout.shownEnergy) {
        const elStringTable* strings = elStringTable::getInstance();
        const char16_t* format =
            strings != nullptr ? strings->getText("ScoringXPercentage") : nullptr;
        char16_t buffer[24];
        // Without a string table or that entry, the bare number is shown.
        wideFormat(buffer, sizeof buffer, format != nullptr ? format : u"%d", value);
        readout.text->layout(gaUIScale::getFont(kFontClass), buffer, elVec2(x, y),
                             elUIFont::kCentre, elUIFont::kMiddle);
        readout.shownEnergy = value;
        // The arrows go on the text's far side from the sun.
        readout.textSide = d.x < 0.0f ? -1 : 1;
    }
    readout.text->moveTo(elVec2(x, y));
    if (readout.arrows) {
        // The arrows stand half the text's scaled width plus 15 units from its centre on textSide,
        // and 3 units lower.
        const float textWidth = readout.text->size.x * readout.text->text->scale.x;
        readout.arrows->setPosition(
            x + (textWidth * 0.5f + kArrowsGap) * static_cast<float>(readout.textSide),
            y + kArrowsDrop);
    }
}

void gaSunReadout::release() {
    elViewport* view = gaMainView();
    for (Readout& readout : readouts_) {
        readout.text->removeFrom(view);
        if (readout.arrows && view != nullptr) view->removeVisual(readout.arrows.get());
    }
    readouts_.clear();
}
