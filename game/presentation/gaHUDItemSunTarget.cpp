/*
 * Draws a spinning selection ring from a gaMenuSelector over the sun the ship targets, scaled to
 * that sun's radius on screen. The constructor loads the ring's texture set, gives the inner ring
 * its layer and hit size, adds the selector to the main view and hides it. The destructor takes
 * the selector out of the view before unloading that set. Each update asks the ship for its target
 * sun, projects the sun's centre and a point one radius away, then places, shows and scales both
 * rings, or hides them when there is no sun or either projection fails.
 */
#include "game/presentation/gaHUDItemSunTarget.h"

#include <cmath>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaMainView.h"
#include "game/core/gaShipStatus.h"
#include "game/frontend/gaMenuSelector.h"
#include "game/presentation/gaUIScale.h"

namespace {

constexpr const char* kRingSet = "BE/SunSelectionRing";
constexpr int32_t kRingDepth = 14;
constexpr float kHitHalfSize = 384.0f;
// A sun's radius on screen over this many reference units is the ring's scale.
constexpr float kRingRadius = 400.0f;

}  // namespace

gaHUDItemSunTarget::gaHUDItemSunTarget() : selector(new gaMenuSelector()) {
    // The ring's pictures are no part of the HUD's sets; the item holds them while it lives.
    if (wsGraphicsDevice* device = wsGraphicsDevice::get())
        device->loadTextureSet(elTextureResource(kRingSet), 0);
    const float s = gaUIScale::get();
    selector->innerRing->addLayer(kRingSet, "SunSelectionRing", kRingDepth, 0.0f, 0.0f);
    // The inner ring's hit half-size is given in reference units, so it is multiplied by the UI
    // scale.
    selector->innerRing->halfSize = elVec2(kHitHalfSize * s, kHitHalfSize * s);
    selector->innerRing->setScale(1.0f, 1.0f);
    selector->outerRing->setScale(1.0f, 1.0f);
    selector->addToViewport(gaMainView());
    // The ring starts hidden until an update finds a sun to sit on.
    show(false);
}

gaHUDItemSunTarget::~gaHUDItemSunTarget() {
    // The selector leaves the view before it is released, and the set its pictures come from is
    // unloaded last.
    selector->removeFromViewport(gaMainView());
    selector.release();
    if (wsGraphicsDevice* device = wsGraphicsDevice::get())
        device->unloadTextureSet(elTextureResource(kRingSet));
}

void gaHUDItemSunTarget::show(bool on) {
    selector->innerRing->setShown(on);
    selector->outerRing->setShown(on);
    if (selector->scanlineA) selector->scanlineA->setVisible(on);
    if (selector->scanlineB) selector->scanlineB->setVisible(on);
}

void gaHUDItemSunTarget::update() {
    const gaShipStatus* ship = gaShipStatus::get();
    const gaObject* sun = ship != nullptr ? ship->getTargetSun() : nullptr;
    // A sun behind the camera has no place on screen and shows no ring.
    elVec2 centre, edge;
    // Both projections must succeed, because the ring's scale comes from the distance between the
    // two projected points.
    if (sun == nullptr || !gaProjectToMainView(sun->getPosition(), centre) ||
        !gaProjectToMainView(sun->getPosition() + elVec3(sun->getRadius(), 0.0f, 0.0f), edge)) {
        show(false);
        return;
    }
    selector->setPosition(centre.x, centre.y);
    show(true);
    // fabs keeps the scale positive on whichever side the edge point lands. For example, centre x
    // 500, edge x 700 and UI scale 1 give 200 / 400 = 0.5.
    const float k = std::fabs(edge.x - centre.x) / (kRingRadius * gaUIScale::get());
    selector->innerRing->setScale(k, k);
    selector->outerRing->setScale(k, k);
    selector->update();
}

void gaHUDItemSunTarget::reset() { show(false); }

void gaHUDItemSunTarget::setVisible(bool shown) {
    visible = shown;
    show(shown);
}
