/*
 * Builds and tears down a viewport. The constructor registers it with the viewport list, which is
 * made on demand, and sizes its rectangle from the device's screen. The destructor leaves the list
 * before dropping its references. The visual list holds each visual once.
 */
#include "engine/graphics/elViewport.h"

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewportList.h"

elViewport::elViewport(const elInstance& name, int32_t priority, uint32_t visualCapacity,
                       int32_t layer, int32_t screen)
    : layer(layer), screen(screen), name(name), priority(priority) {
    visuals.reserve(visualCapacity);
    if (elViewportList* list = elViewportList::instance()) list->add(this);
    // A capture-screen viewport gets (0, 0)-(1, 1), so its width and height are 2. Other viewports
    // span the whole screen: 1280 x 720 gives x1 1279, y1 719 and width 1280. Without a device the
    // size stays 0, so x1 and y1 become -1.
    if (screen == kCaptureScreen) {
        x1 = 1;
        y1 = 1;
    } else {
        float size[2] = {0.0f, 0.0f};
        if (elGraphicsDevice* device = elGraphicsDevice::getInstance())
            device->getScreenSize(size, screen);
        x1 = static_cast<int32_t>(size[0]) - 1;
        y1 = static_cast<int32_t>(size[1]) - 1;
    }
    width = static_cast<float>(x1 - x0 + 1);
    height = static_cast<float>(y1 - y0 + 1);
    x = static_cast<float>(x0);
    y = static_cast<float>(y0);
    // secondRect takes the same far corner, and its first two values stay 0.
    secondRect[2] = x1;
    secondRect[3] = y1;
}

elViewport::~elViewport() {
    if (elViewportList* list = elViewportList::getInstance()) list->remove(this);
    attachment.reset();
    parent.release();
    visuals.clear();
    camera.release();
    name.release();
}

void elViewport::addVisual(elVisual* visual) {
    for (const elSSP<elVisual>& held : visuals) {
        if (held.get() == visual) return;
    }
    visuals.emplace_back(visual);
}

void elViewport::removeVisual(elVisual* visual) {
    for (size_t i = 0; i < visuals.size(); ++i) {
        if (visuals[i].get() != visual) continue;
        visuals.erase(visuals.begin() + static_cast<ptrdiff_t>(i));
        return;
    }
}

void elViewport::setLight(uint32_t slot, const elVec3& direction, const elVec4& ambient,
                          const elVec4& diffuse, const elVec4& specular) {
    // The slot wraps onto the four lights, so slot 5 writes light 1.
    Light& light = lights[slot & 3];
    light.direction = direction;
    light.direction.normaliseSafe();
    light.colours[0] = ambient;
    light.colours[1] = diffuse;
    light.colours[2] = specular;
}

vectorfast<elSSP<elVisual>>& elViewport::visualListRoot() {
    elViewport* root = this;
    // A parent chain that loops back on itself ends where it would repeat.
    for (uint32_t depth = 0; root->parent && depth < 64; ++depth) root = root->parent.get();
    return root->visuals;
}
