/*
 * Drives the selection marker: two layered rings spinning in opposite directions plus two scanline
 * sprites, all moved, pressed and faded together. The constructor centres the rings on the main
 * view. The scanlines exist only after createScanlines, and every other method skips whatever is
 * missing. update spins the rings each frame and eases their shared alpha towards targetAlpha.
 */
#include "game/frontend/gaMenuSelector.h"

#include "engine/core/elMath.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace {

// The middle of game view 0 (its right and bottom halved); the origin without a view.
elVec2 viewMiddle() {
    const elViewport* view = gaMainView();
    if (!view) return {};
    return {static_cast<float>(view->x1) / 2.0f, static_cast<float>(view->y1) / 2.0f};
}

}  // namespace

gaMenuSelector::gaMenuSelector() {
    innerRing = new gaUILayeredItem(false);
    outerRing = new gaUILayeredItem(false);
    const elVec2 middle = viewMiddle();
    innerRing->setPosition(middle.x, middle.y);
    outerRing->setPosition(middle.x, middle.y);
}

gaMenuSelector::~gaMenuSelector() {
    innerRing.release();
    outerRing.release();
    scanlineA.release();
    scanlineB.release();
}

void gaMenuSelector::createScanlines(float /*unusedA*/, float /*unusedB*/) {
    const float s = gaUIScale::get();
    const elVec2 middle = viewMiddle();
    elSSP<elVisual2d>* sprites[2] = {&scanlineA, &scanlineB};
    for (int32_t i = 0; i < 2; ++i) {
        auto* sprite = new elVisual2d(elTextureResource("Common/RingButton"),
                                      elTextureResource("Ring_Scanlines"));
        sprite->anchor = 7;
        sprite->drawOrder = 12;
        sprite->setPosition(middle.x, middle.y);
        // The second copy has a negative vertical scale, so it mirrors the first about the shared
        // anchor point.
        sprite->setScale(s, i == 0 ? s : -s);
        *sprites[i] = sprite;
    }
}

void gaMenuSelector::addToViewport(elViewport* view) {
    if (view == nullptr) return;
    if (innerRing) innerRing->addToViewport(view);
    if (outerRing) outerRing->addToViewport(view);
    if (scanlineA) view->addVisual(scanlineA.get());
    if (scanlineB) view->addVisual(scanlineB.get());
}

void gaMenuSelector::removeFromViewport(elViewport* view) {
    if (view == nullptr) return;
    // Removal runs in the reverse order of addToViewport.
    if (scanlineB) view->removeVisual(scanlineB.get());
    if (scanlineA) view->removeVisual(scanlineA.get());
    if (outerRing) outerRing->removeFromViewport(view);
    if (innerRing) innerRing->removeFromViewport(view);
}

void gaMenuSelector::setPosition(float x, float y) {
    if (innerRing) innerRing->setPosition(x, y);
    if (outerRing) outerRing->setPosition(x, y);
    if (scanlineA) scanlineA->setPosition(x, y);
    if (scanlineB) scanlineB->setPosition(x, y);
}

void gaMenuSelector::press(float time, float squash) {
    if (innerRing) innerRing->press(time, squash);
    if (outerRing) outerRing->press(time, squash);
}

void gaMenuSelector::update() {
    // spinAngle grows without bound; the outer ring is set to its negative.
    spinAngle += gaGame::stepTime * kSpinRate;
    if (innerRing) {
        innerRing->setRotation(spinAngle);
        innerRing->update();
    }
    if (outerRing) {
        outerRing->setRotation(-spinAngle);
        outerRing->update();
    }
    if (!innerRing) return;
    elSSP<elVisual2d> main = innerRing->getMainVisual();
    // The alpha is read back from the inner ring's main visual, so a fade continues from what is
    // shown; without that visual it starts at targetAlpha.
    float alpha = main ? main->colour.w : targetAlpha;
    elMath::approach(alpha, targetAlpha, kAlphaRate * gaGame::stepTime);
    innerRing->setAlpha(alpha);
    if (outerRing) outerRing->setAlpha(alpha);
    // The scanlines take the same alpha as the rings, so the whole marker fades as one.
    if (scanlineA) scanlineA->colour.w = alpha;
    if (scanlineB) scanlineB->colour.w = alpha;
}
