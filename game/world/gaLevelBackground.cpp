#include "game/world/gaLevelBackground.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "game/core/gaGame.h"

namespace {

elSSP<elViewport> mainView() {
    gaGame* game = gaGame::instance();
    return game != nullptr ? game->getView(0) : elSSP<elViewport>();
}

}  // namespace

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
    visual_ = new elVisual3d();
    visual_->model = resource;
    visual_->drawOrder = kLoadDrawOrder;
    visual_->transform = elMatrix34();
    visual_->scale = elVec3(1.0f, 1.0f, 1.0f);
    if (elSSP<elViewport> view = mainView()) view->addVisual(visual_.get());
}

void gaLevelBackground::update(float alpha) {
    if (!visual_) return;
    visual_->transform = elMatrix34();
    visual_->drawOrder = kDrawOrder;
    const float opacity = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    visual_->alpha = static_cast<uint8_t>(std::lround(opacity * 255.0f));
}

void gaLevelBackground::release() {
    if (!visual_) return;
    if (elSSP<elViewport> view = mainView()) view->removeVisual(visual_.get());
    visual_.release();
}
