/*
 * Builds, poses and removes the ship's lights and shadow visuals. build releases any earlier set,
 * then creates the lights with a node callback they point to, plus one shadow per sun slot scaled
 * to the ship's radius. follow and placeShadow only change visuals that exist, so they must come
 * after build. release runs from build and from the destructor, and it clears the lights' raw hook
 * pointer before freeing the callback.
 */
#include "game/player/gaShipVisuals.h"

#include "game/world/gaWorldVisuals.h"

void gaShipVisuals::build(float shipRadius) {
    release();
    lights_ = gaWorldVisuals::makeVisual(kLightsModel, false);
    lights_->drawOrder = kLightsDrawOrder;
    lights_->alpha = kLightsAlpha;
    // The cull flag bit is cleared while the other flag bits are kept.
    lights_->flags &= static_cast<uint8_t>(~elVisual3d::kCull);
    // hook_ owns the callback, and the lights keep only a raw pointer to it.
    hook_ = std::make_unique<gaObjectNodeCallback>(&lights_->model);
    lights_->nodeHook = hook_.get();
    // The radius is kept because placeShadow passes it for every slot.
    shadowSize_ = shipRadius;
    for (elSSP<elVisual3d>& shadow : shadows_) {
        shadow = gaWorldVisuals::makeVisual(kShadowModel, false);
        shadow->scale = elVec3(shipRadius, shipRadius, shipRadius);
    }
}

void gaShipVisuals::release() {
    // The raw hook pointer is cleared first so the lights never refer to a freed callback.
    if (lights_) lights_->nodeHook = nullptr;
    gaWorldVisuals::dropVisual(lights_);
    hook_.reset();
    for (elSSP<elVisual3d>& shadow : shadows_) gaWorldVisuals::dropVisual(shadow);
}

void gaShipVisuals::follow(const elMatrix34& pose, float scale, bool shown) {
    if (!lights_) return;
    lights_->transform = pose;
    lights_->scale = elVec3(scale, scale, scale);
    lights_->visible = shown ? 1 : 0;
}

void gaShipVisuals::placeShadow(size_t i, const elVec3& position,
                                const gaBodyVisuals::SunList& suns, float fade, bool shown) {
    // Slots that were never built, or that have no matching sun in the list, are left as they are.
    if (i >= shadows_.size() || !shadows_[i] || i >= suns.size()) return;
    gaBodyVisuals::placeShadow(*shadows_[i], position, shadowSize_, suns, i, kShadowWash, fade,
                               shown);
}

void gaShipVisuals::hideShadow(size_t i) {
    if (i < shadows_.size() && shadows_[i]) shadows_[i]->visible = 0;
}
