#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/pfGraphicsControl.h"
#include "platform/graphics/pfGraphicsTypes.h"
#include "platform/kernel/pfResult.h"
#include "platform/kernel/pfUnknown.h"

class pfDevice;

enum class pfGraphicsBackend {
    gl,    // OpenGL 3.3 core through SDL2
    null,  // records everything, draws nothing, needs no GPU
};

// What an adapter offers one format.
struct pfFormatSupport {
    bool texture = false;  // sampled two-dimensional textures
    bool cubeTexture = false;
    bool renderTarget = false;  // render-target textures and surfaces
    bool depthStencil = false;
    bool display = false;          // display modes and back buffers
    uint32_t multiSampleMask = 0;  // bit t set: t samples can be used
};

constexpr uint32_t pfFormatCount = static_cast<uint32_t>(pfFormat::vertexData) + 1;

// The one adapter: its desktop mode, fullscreen modes, capabilities and formats. The GL
// backend fills it from the system and from what OpenGL 3.3 guarantees; the null backend
// starts from a capable desktop adapter that tests may change before creating a device.
struct pfAdapterInfo {
    pfDisplayMode desktop;
    std::vector<pfDisplayMode> modes;  // in the system's order, one entry per refresh rate
    pfCaps caps;
    std::array<pfFormatSupport, pfFormatCount> formats{};

    pfFormatSupport& format(pfFormat f) { return formats[static_cast<uint32_t>(f)]; }
    const pfFormatSupport& format(pfFormat f) const { return formats[static_cast<uint32_t>(f)]; }
};

// The entry object of the graphics stand-in: adapter queries and device creation.
class pfGraphics : public pfUnknown {
public:
    uint32_t getAdapterCount() const { return 1; }
    // The adapter's current mode: the desktop, or the mode a fullscreen device set.
    pfResult getAdapterDisplayMode(uint32_t adapter, pfDisplayMode& mode) const;
    uint32_t getAdapterModeCount(uint32_t adapter, pfFormat format) const;
    pfResult enumAdapterModes(uint32_t adapter, pfFormat format, uint32_t index,
                              pfDisplayMode& mode) const;
    pfResult checkDeviceFormat(uint32_t adapter, pfDeviceType type, pfFormat adapterFormat,
                               uint32_t usage, pfResourceType resourceType, pfFormat format) const;
    pfResult checkDepthStencilMatch(uint32_t adapter, pfDeviceType type, pfFormat adapterFormat,
                                    pfFormat renderTargetFormat, pfFormat depthFormat) const;
    // qualityLevels (may be null) receives 1 when the type is usable.
    pfResult checkDeviceMultiSampleType(uint32_t adapter, pfDeviceType type, pfFormat format,
                                        bool windowed, pfMultiSampleType multiSample,
                                        uint32_t* qualityLevels) const;
    pfResult getDeviceCaps(uint32_t adapter, pfDeviceType type, pfCaps& caps) const;
    // Zero width or height in windowed mode take the window's client size, an unknown
    // back-buffer format the desktop's; the parameters are updated with what was chosen.
    pfResult createDevice(uint32_t adapter, pfDeviceType type, pfWindow* focusWindow,
                          uint32_t behaviour, pfPresentParameters& parameters, pfDevice** device);

    pfGraphicsBackend backendKind() const { return backend_; }
    pfAdapterInfo& adapterInfo() { return adapter_; }
    pfGraphicsControl& control() { return control_; }

    // Devices report the fullscreen mode they set (a zero mode: back to the desktop).
    void setCurrentMode(const pfDisplayMode& mode) { current_ = mode; }
    // Whether a device can present with the parameters (with the window and back-buffer
    // format already chosen), and the display mode they give.
    bool checkPresentParameters(const pfPresentParameters& parameters, pfDisplayMode& mode) const;

private:
    friend pfGraphics* pfCreateGraphics(pfGraphicsBackend backend);
    explicit pfGraphics(pfGraphicsBackend backend);
    ~pfGraphics() override;

    pfResult checkAdapter(uint32_t adapter, pfDeviceType type) const;

    pfGraphicsBackend backend_;
    pfAdapterInfo adapter_;
    pfDisplayMode current_;
    pfGraphicsControl control_;
    bool videoStarted_ = false;
};

// Null when the backend cannot start (the GL backend without a video system); pfLastError
// then tells why.
pfGraphics* pfCreateGraphics(pfGraphicsBackend backend);
