#include "engine/graphics/elLayerFader.h"

#include <new>

#include "engine/graphics/elGraphicsDevice.h"

namespace {

constexpr float kDefaultRate = 0.6f;
constexpr int32_t kDefaultMode = 2;
constexpr uint32_t kMostFrames = 4;
// The device keeps the fades of screen 0; this screen number reaches them from every screen.
constexpr int32_t kEveryScreen = 2;

}  // namespace

void elLayerFader::create() {
    if (!getInstance()) new (std::nothrow) elLayerFader();
}

elLayerFader::elLayerFader() {
    for (float& rate : rate_) rate = kDefaultRate;
    for (int32_t& mode : mode_) mode = kDefaultMode;
}

void elLayerFader::push(int32_t layer, int32_t screen, int32_t mode, float value) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (!device) return;
    if (mode == 2) {
        device->setLayerFade(0.0f, 0, layer, screen);
        device->setLayerFade(0.0f, 1, layer, screen);
    } else if (mode == 0) {
        device->setLayerFade(0.0f, 1, layer, screen);
        device->setLayerFade(value, 0, layer, screen);
    } else {
        device->setLayerFade(0.0f, 0, layer, screen);
        device->setLayerFade(value, 1, layer, screen);
    }
}

void elLayerFader::update(uint32_t frames, float period) {
    const float k = static_cast<float>(frames > kMostFrames ? kMostFrames : frames);
    for (int32_t layer = 0; layer < kLayers; ++layer) {
        for (int32_t screen = 0; screen < kScreens; ++screen) {
            const int32_t e = entry(layer, screen);
            if (running_[layer][screen]) {
                value_[e] += rate_[e] * period * k;
                if (rate_[e] > 0.0f ? value_[e] > target_[e] : value_[e] < target_[e])
                    value_[e] = target_[e];
                push(layer, screen, mode_[e], value_[e]);
                settle_[layer][screen] = kSettleUpdates;
            } else if (settle_[layer][screen] > 0) {
                --settle_[layer][screen];
            }
            running_[layer][screen] = value_[e] != target_[e] ? 1 : 0;
        }
        layerRunning_[layer] = running_[layer][0] | running_[layer][1];
    }
}

void elLayerFader::startFade(int32_t mode, float target, float duration) {
    const float rate = 1.0f / duration;
    for (int32_t screen = 0; screen < kScreens; ++screen) {
        const int32_t e = entry(0, screen);
        const float signedRate = value_[e] > target ? -rate : rate;
        if (value_[e] == target && mode_[e] == mode) {
            target_[e] = target;
            rate_[e] = signedRate;
            continue;
        }
        mode_[e] = mode;
        target_[e] = target;
        rate_[e] = signedRate;
        running_[0][screen] = 1;
        layerRunning_[0] = 1;
    }
}

void elLayerFader::reset() {
    for (int32_t screen = 0; screen < kScreens; ++screen) {
        const int32_t e = entry(0, screen);
        target_[e] = value_[e] = -1.0f;
        mode_[e] = 1;
        running_[0][screen] = 0;
    }
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->setLayerFade(0.0f, 0, 0, kEveryScreen);
        device->setLayerFade(-1.0f, 1, 0, kEveryScreen);
    }
}

bool elLayerFader::isFading() const {
    return layerRunning_[0] || settle_[0][0] > 0 || settle_[0][1] > 0;
}
