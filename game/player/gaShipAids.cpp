// The ship's on-screen aids: the pad's direction arrow, the line to the target sun and the aim
// reticle of pad firing.
#include <cmath>

#include "engine/core/elMath.h"
#include "engine/graphics/elDrawPrim.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"
#include "game/player/gaShip.h"
#include "game/presentation/gaUIScale.h"

namespace {

using elMath::kTwoPi;
// Screen units per repeat of the target line's texture.
constexpr float kLineRepeat = 32.0f;

elSSP<elVisual2d> makeAid(const char* set, const char* texture, int32_t anchor, bool shown) {
    elSSP<elVisual2d> visual(new elVisual2d(elTextureResource(set), elTextureResource(texture)));
    visual->visible = shown ? 1 : 0;
    visual->colour.w = 0.0f;
    visual->anchor = anchor;
    if (elViewport* view = gaMainView()) view->addVisual(visual.get());
    return visual;
}

}  // namespace

void gaShip::createAids() {
    // Releasing first means a second call does not leave the earlier visuals registered in the
    // view.
    releaseAids();
    arrowVisual = makeAid("BE/HUD/DirectionalArrow", "DirectionalArrow", 4, aidsShown);
    targetLineVisual = makeAid("BE/LaunchGuide/Textures", "Line", 3, aidsShown);
    // The texture repeats along the line's length, with the count set by setUVMax in
    // stepTargetLine, but not across its width.
    targetLineVisual->wrapU = 1;
    targetLineVisual->wrapV = 0;
    // The arrow starts with a target alpha of zero and points along +x until thrust input gives it
    // a direction.
    arrowTargetAlpha = 0.0f;
    arrowDirection = elVec2{1.0f, 0.0f};
}

void gaShip::releaseAids() {
    elViewport* view = gaMainView();
    for (elSSP<elVisual2d>* aid : {&arrowVisual, &targetLineVisual}) {
        // The view holds a raw pointer, so each aid leaves the view before its handle is dropped.
        // Empty handles and a missing view are skipped.
        if (*aid && view) view->removeVisual(aid->get());
        aid->release();
    }
}

void gaShip::setVisible(bool visible) {
    // The flag is kept so that aids made later by createAids start with the same visibility.
    aidsShown = visible;
    for (elVisual2d* aid : {arrowVisual.get(), targetLineVisual.get()})
        if (aid != nullptr) aid->visible = visible ? 1 : 0;
}

void gaShip::stepArrow() {
    if (!arrowVisual) return;
    elVisual2d& arrow = *arrowVisual;
    // Alpha is written before the early return, so an alpha of zero hides the arrow even when the
    // ship cannot be projected.
    arrow.colour.w = arrowAlpha;
    elVec2 ship, side;
    if (arrowAlpha == 0.0f || !gaProjectToMainView(position, ship) ||
        !gaProjectToMainView(position + elVec3(radius, 0.0f, 0.0f), side)) {
        return;
    }
    // Sized by how large the ship looks, so the arrow keeps its place beside it at any zoom.
    const float k = std::fabs(side.x - ship.x) / 20.0f;
    const elVec2 d = arrowDirection;
    // k is the projected radius divided by 20. A radius 40 screen units wide gives k = 2, so the
    // arrow sits 120 units from the ship's centre and draws at twice its size. The y term is
    // negated here and in the angle alike, so the position and the rotation agree.
    arrow.setPosition(ship.x + d.x * 60.0f * k, ship.y - d.y * 60.0f * k);
    arrow.angle = std::atan2(-d.y, d.x);
    arrow.setScale(k, k);
}

void gaShip::stepTargetLine() {
    const float t = targetLineTime;
    float a = 0.0f;
    // Alpha follows targetLineTime. It rises from 0 to 1 over the first 0.2 s, holds until 0.6 s,
    // then falls, so t = 0.1 and t = 0.7 both give 0.5. From 0.8 on the value is zero or below,
    // which the check below treats as hidden.
    if (t > 0.0f) {
        a = 1.0f;
        if (t < 0.2f) a = t / 0.2f;
        if (t > 0.6f) a = 1.0f - (t - 0.6f) / 0.2f;
    }
    // The alpha is stored before the visual check, so it is known even when there is no visual.
    targetLineAlpha = a;
    if (!targetLineVisual) return;
    elVisual2d& line = *targetLineVisual;
    line.colour.w = a;
    if (targetSun == nullptr || a <= 0.0f) return;
    const elVec3 n = (targetSun->position - position).normalisedSafe();
    // The line starts 0.5 outside the ship's radius and ends 1.0 outside the sun's, along the
    // straight line between their centres.
    const elVec3 from = position + n * (getRadius() + 0.5f);
    const elVec3 to = targetSun->position - n * (targetSun->getRadius() + 1.0f);
    elVec2 start, end;
    if (!gaProjectToMainView(from, start) || !gaProjectToMainView(to, end)) return;
    const float length = std::hypot(end.x - start.x, end.y - start.y);
    line.setPosition(start.x, start.y);
    line.angle = std::atan2(-n.y, n.x);
    // Width and texture span use the same count, so the texture repeats once per kLineRepeat
    // screen units. A 160-unit line gets scale 5 and five repeats.
    line.setScale(length / kLineRepeat, 0.5f);
    line.setUVMax(length / kLineRepeat, 1.0f);
}

void gaShip::drawReticle(const elVec3& aim) {
    elDrawPrim* prims = elDrawPrim::getInstance();
    elVec2 c;
    if (prims == nullptr || !gaProjectToMainView(position, c)) return;
    const float s = 30.0f * gaUIScale::get();
    // The centre moves from the ship by five radii along the aim. At UI scale 1 with aim (1, 0),
    // the centre is 150 units to the right, the ring has radius 30 and each cross arm reaches 39
    // units.
    c = elVec2(c.x + aim.x * s * 5.0f, c.y - aim.y * s * 5.0f);
    prims->setColour(elVec4(1.0f, 0.0f, 0.0f, 1.0f));
    elVec2 previous(c.x + s, c.y);
    for (int32_t i = 1; i <= 10; ++i) {
        // The tenth point uses angle 0 exactly, the same as the starting point, so the ten-segment
        // ring closes with no rounding gap.
        const float angle = i == 10 ? 0.0f : kTwoPi * static_cast<float>(i) / 10.0f;
        const elVec2 next(c.x + s * std::cos(angle), c.y + s * std::sin(angle));
        prims->drawLine2d(previous, next);
        previous = next;
    }
    const float h = 1.3f * s;
    prims->drawLine2d(elVec2(c.x - h, c.y), elVec2(c.x + h, c.y));
    prims->drawLine2d(elVec2(c.x, c.y - h), elVec2(c.x, c.y + h));
}
