/*
 * Moves per-layer, per-screen fade values toward their targets at a signed rate and sends each
 * changing value to one of the graphics device's two fade channels, chosen by the entry's mode.
 * startFade sets up a fade on layer 0, update advances running entries once per frame, and
 * isFading reports layer 0 busy until a few updates after it stops. reset snaps layer 0 to -1 and
 * tells the device at once.
 */
#include "engine/graphics/elLayerFader.h"

#include <algorithm>
#include <new>

#include "engine/graphics/elGraphicsDevice.h"

namespace {

constexpr int32_t kSettleUpdates = 4;

}  // namespace

// Null only when allocation fails.
elLayerFader* elLayerFader::ensure() {
    if (elLayerFader* fader = getInstance()) return fader;
    return new (std::nothrow) elLayerFader();
}

// Mode 2 makes push set both channels to 0.
elLayerFader::elLayerFader() {
    std::fill(std::begin(rate_), std::end(rate_), 0.6f);
    std::fill(std::begin(mode_), std::end(mode_), 2);
}

void elLayerFader::push(int32_t layer, int32_t screen) const {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device == nullptr) return;
    const int32_t e = entry(layer, screen);
    // The channel not carrying the value is zeroed before the other is set.
    switch (mode_[e]) {
        case 2:
            device->setLayerFade(0.0f, 0, layer, screen);
            device->setLayerFade(0.0f, 1, layer, screen);
            break;
        case 0:
            device->setLayerFade(0.0f, 1, layer, screen);
            device->setLayerFade(value_[e], 0, layer, screen);
            break;
        default:
            device->setLayerFade(0.0f, 0, layer, screen);
            device->setLayerFade(value_[e], 1, layer, screen);
            break;
    }
}

void elLayerFader::update(uint32_t frames, float seconds) {
    // With rate 2, seconds 1/60 and 3 frames, the value moves by 0.1; more than 4 frames count as
    // 4.
    const float k = static_cast<float>(std::min(frames, 4u));
    for (int32_t layer = 0; layer < kLayers; ++layer) {
        for (int32_t screen = 0; screen < kScreens; ++screen) {
            const int32_t e = entry(layer, screen);
            if (running_[layer][screen] != 0) {
                value_[e] += rate_[e] * seconds * k;
                // The comparison follows the rate's sign, so an overshoot in either direction
                // lands exactly on the target.
                if (rate_[e] > 0.0f ? value_[e] > target_[e] : value_[e] < target_[e]) {
                    value_[e] = target_[e];
                }
                push(layer, screen);
                // This keeps isFading true for four more updates after the value stops moving.
                settle_[layer][screen] = kSettleUpdates;
            } else if (settle_[layer][screen] > 0) {
                --settle_[layer][screen];
            }
            // An entry that reaches its target during this update stops running from the next one.
            running_[layer][screen] = value_[e] != target_[e] ? 1 : 0;
        }
        layerRunning_[layer] = (running_[layer][0] | running_[layer][1]) != 0 ? 1 : 0;
    }
}

void elLayerFader::startFade(int32_t mode, float target, float duration) {
    // The rate is a change of 1 per duration seconds, signed toward the target: going from 0 to 1
    // in 0.5 seconds gives a rate of 2.
    const float r = 1.0f / duration;
    for (int32_t screen = 0; screen < kScreens; ++screen) {
        const int32_t e = entry(0, screen);
        const float signedRate = value_[e] > target ? -r : r;
        target_[e] = target;
        rate_[e] = signedRate;
        // A screen already at the target in the same mode keeps its new target and rate but is not
        // restarted.
        if (value_[e] == target && mode_[e] == mode) continue;
        mode_[e] = mode;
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
    // settle_ is left as it is, so isFading can still answer true for a few updates.
    layerRunning_[0] = 0;
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->setLayerFade(0.0f, 0, 0, 2);
        device->setLayerFade(-1.0f, 1, 0, 2);
    }
}

bool elLayerFader::isFading() const {
    return layerRunning_[0] != 0 || settle_[0][0] > 0 || settle_[0][1] > 0;
}
