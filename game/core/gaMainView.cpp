#include "game/core/gaMainView.h"

#include <cmath>
#include <limits>

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "game/core/gaGame.h"

elViewport* gaMainView() {
    gaGame* game = gaGame::instance();
    return game != nullptr ? game->views[0].get() : nullptr;
}

bool gaProjectToMainView(const elVec3& point, elVec2& screen, bool* inside) {
    elViewport* view = gaMainView();
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (view == nullptr || !view->camera || device == nullptr) return false;
    // The device writes nothing for a point behind the camera: starting from not-a-number tells
    // that apart from any place it can write.
    float x = std::numeric_limits<float>::quiet_NaN();
    float y = x;
    device->projectToScreen(*view->camera, point, x, y, *view);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    screen = elVec2(x, y);
    if (inside != nullptr) {
        *inside = static_cast<float>(view->x0) < x && x < static_cast<float>(view->x1) &&
                  static_cast<float>(view->y0) < y && y < static_cast<float>(view->y1);
    }
    return true;
}
