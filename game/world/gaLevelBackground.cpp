#include "game/world/gaLevelBackground.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/elGraphicsDevice.h"
#include "game/world/gaWorldVisuals.h"

void gaLevelBackground::load(const char* model) {
    release();
    if (model == nullptr || model[0] == 0) return;
    const elModelResource resource(model);
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->loadModel(resource, 0);
        // A name the data does not hold leaves the level without a backdrop rather than with
        // a visual that can never draw.
        if (!device->isModelLoaded(resource)) return;
    }
    visual_ = gaWorldVisuals::makeVisual(model, true);
    visual_->drawOrder = kLoadDrawOrder;
    visual_->transform = elMatrix34();
    visual_->scale = elVec3(1.0f, 1.0f, 1.0f);
}

void gaLevelBackground::update(float alpha) {
    if (!visual_) return;
    visual_->transform = elMatrix34();
    visual_->drawOrder = kDrawOrder;
    const float opacity = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    visual_->alpha = static_cast<uint8_t>(std::lround(opacity * 255.0f));
}

void gaLevelBackground::release() { gaWorldVisuals::dropVisual(visual_); }
