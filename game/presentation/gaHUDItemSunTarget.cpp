#include "game/presentation/gaHUDItemSunTarget.h"

#include <cmath>
#include <limits>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaShipStatus.h"
#include "game/frontend/gaMenuSelector.h"
#include "game/presentation/gaHUDText.h"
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
    selector->innerRing->halfSize = elVec2(kHitHalfSize * s, kHitHalfSize * s);
    selector->innerRing->setScale(1.0f, 1.0f);
    selector->outerRing->setScale(1.0f, 1.0f);
    selector->addToViewport(gaMainView());
    show(false);
}

gaHUDItemSunTarget::~gaHUDItemSunTarget() {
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
    elViewport* view = gaMainView();
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    if (sun == nullptr || view == nullptr || !view->camera || device == nullptr) {
        show(false);
        return;
    }
    // A point behind the camera gets no screen position: the outputs start as not-a-number
    // and such a sun shows no ring.
    const float unset = std::numeric_limits<float>::quiet_NaN();
    float x = unset, y = unset, edgeX = unset, edgeY = unset;
    const elVec3 centre = sun->getPosition();
    device->projectToScreen(*view->camera, centre, x, y, *view);
    device->projectToScreen(*view->camera, elVec3(centre.x + sun->getRadius(), centre.y, centre.z),
                            edgeX, edgeY, *view);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(edgeX)) {
        show(false);
        return;
    }
    selector->setPosition(x, y);
    show(true);
    const float k = std::fabs(edgeX - x) / (kRingRadius * gaUIScale::get());
    selector->innerRing->setScale(k, k);
    selector->outerRing->setScale(k, k);
    selector->update();
}

void gaHUDItemSunTarget::reset() { show(false); }

void gaHUDItemSunTarget::setVisible(bool shown) {
    visible = shown;
    show(shown);
}
