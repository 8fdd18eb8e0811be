#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual.h"

// Drawing switches of a viewport (its flags).
namespace elViewportFlag {
constexpr uint32_t opaque = 0x1;       // 3D contexts draw opaque items
constexpr uint32_t transparent = 0x2;  // 3D contexts draw blended and alpha-tested items
constexpr uint32_t particles = 0x8;    // with customGeometry: those kinds are updated
constexpr uint32_t customGeometry = 0x10;
constexpr uint32_t tyreTracks = 0x20;
constexpr uint32_t shadows = 0x40;         // shadow contexts are prepared and queued
constexpr uint32_t fog = 0x100;            // the fog sets reach the renderer
constexpr uint32_t layerSettings = 0x200;  // the layer's post-effect settings are copied
constexpr uint32_t debugPrimitives = 0x400;
constexpr uint32_t asynchronous = 0x1000;  // built only by the asynchronous loading render
constexpr uint32_t fades = 0x2000;         // the layer fades are drawn over it
constexpr uint32_t flatShading = 0x4000;   // drawn with the flat shader table
constexpr uint32_t notBuiltA = 0x20000000;
constexpr uint32_t notBuiltB = 0x40000000;
constexpr uint32_t defaults = 0x26FF;
}  // namespace elViewportFlag

// One view of the scene: a camera, a rectangle on one screen, a render layer (0-11), a priority,
// four directional lights, two fog sets, drawing switches and the visuals it draws. Every
// viewport registers itself in the viewport list, which the graphics device walks in priority
// order to build each frame. Game thread only; while the loading render runs, viewports must not
// be removed or destroyed (new ones wait in the deferred list).
class elViewport : public elSSPBase {
public:
    // The off-screen capture screen: its viewports have the fixed rectangle (0, 0)-(1, 1).
    static constexpr int32_t kCaptureScreen = 3;

    struct Light {
        elVec3 direction{0.0f, -1.0f, 0.0f};
        // Ambient, diffuse and specular to the lit shaders.
        elVec4 colours[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    };
    struct Fog {
        elVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
        float start = 100.0f;
        float end = 1000.0f;
        float height = 0.0f;
        // Further values the renderer does not read.
        float spare = FLT_MAX;
        int32_t extra = 0;
        uint8_t enabled = 0;
    };
    // Whatever the viewport's owner attaches; deleted with the viewport.
    class Attachment {
    public:
        virtual ~Attachment() = default;
    };

    elViewport(const elInstance& name, int32_t priority, uint32_t visualCapacity, int32_t layer,
               int32_t screen);
    ~elViewport() override;
    elViewport(const elViewport&) = delete;
    elViewport& operator=(const elViewport&) = delete;

    // Once per visual: a visual already in the list changes nothing. A null visual is kept as
    // an empty entry.
    void addVisual(elVisual* visual);
    // Drops the visual's entry and its reference; nothing for a visual not in the list.
    void removeVisual(elVisual* visual);
    // The direction is normalised; a zero direction becomes (0, 0, 1).
    void setLight(uint32_t slot, const elVec3& direction, const elVec4& ambient,
                  const elVec4& diffuse, const elVec4& specular);
    const Light& getLight(uint32_t slot) const { return lights[slot & 3]; }
    elInstance getName() const { return name; }
    // The list of the topmost viewport of the parent chain (this one's without a parent).
    vectorfast<elSSP<elVisual>>& visualListRoot();

    Light lights[4];
    Fog fogs[2];
    int32_t layer;
    int32_t screen;
    elInstance name;
    float width = 0.0f;
    float height = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    uint32_t flags = elViewportFlag::defaults;
    float viewportFade = 0.0f;
    int32_t priority;
    // Inclusive pixel rectangle on the screen.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t secondRect[4] = {};
    elSSP<elCamera> camera;
    vectorfast<elSSP<elVisual>> visuals;
    std::unique_ptr<Attachment> attachment;
    // A child shares the visual list of the topmost viewport of its parent chain and is never
    // built on its own.
    elSSP<elViewport> parent;
    uint8_t active = 1;
    uint8_t viewportFadeEnabled = 0;
};
