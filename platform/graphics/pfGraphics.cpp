/*
 * Implements the graphics object, which answers adapter queries from a description filled once at
 * creation and makes devices. pfCreateGraphics picks the backend. The null one needs no video
 * system; the GL one starts SDL's video subsystem and describes the adapter, and a failure there
 * sets errno to ENODEV. The checks accept only adapter 0 of type hal and look formats up in that
 * description. createDevice fills defaults into the parameters, validates them through those
 * checks, builds the device with the matching backend and records the display mode.
 */
#include "platform/graphics/pfGraphics.h"

#include <SDL2/SDL.h>
#include <errno.h>
#include <stdio.h>

#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGlBackend.h"
#include "platform/graphics/pfNullBackend.h"
#include "platform/window/pfWindow.h"
#include "platform/window/pfWindowSdl.h"

pfGraphics* pfCreateGraphics(pfGraphicsBackend backend) {
    pfGraphics* graphics = new pfGraphics(backend);
    if (backend == pfGraphicsBackend::null) {
        pfDescribeNullAdapter(graphics->adapter_);
        return graphics;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "graphics: no video system: %s\n", SDL_GetError());
        graphics->release();
        errno = ENODEV;
        return nullptr;
    }
    // Set right after the subsystem starts, so the destructor shuts it down even when the driver
    // or adapter step below fails.
    graphics->videoStarted_ = true;
    if (!pfKeepGlDriverLoaded() || !pfDescribeGlAdapter(graphics->adapter_)) {
        graphics->release();
        errno = ENODEV;
        return nullptr;
    }
    return graphics;
}

pfGraphics::pfGraphics(pfGraphicsBackend backend) : backend_(backend) {}

pfGraphics::~pfGraphics() {
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

pfResult pfGraphics::checkAdapter(uint32_t adapter, pfDeviceType type) const {
    return adapter == 0 && type == pfDeviceType::hal ? pfResults::ok : pfResults::invalidCall;
}

pfResult pfGraphics::getAdapterDisplayMode(uint32_t adapter, pfDisplayMode& mode) const {
    if (adapter != 0) return pfResults::invalidCall;
    // A non-zero width means createDevice recorded a full-screen mode. Windowed devices record an
    // empty mode, so the desktop is reported.
    mode = current_.width != 0 ? current_ : adapter_.desktop;
    return pfResults::ok;
}

uint32_t pfGraphics::getAdapterModeCount(uint32_t adapter, pfFormat format) const {
    if (adapter != 0) return 0;
    uint32_t count = 0;
    for (const pfDisplayMode& m : adapter_.modes) count += m.format == format;
    return count;
}

pfResult pfGraphics::enumAdapterModes(uint32_t adapter, pfFormat format, uint32_t index,
                                      pfDisplayMode& mode) const {
    if (adapter != 0) return pfResults::invalidCall;
    for (const pfDisplayMode& m : adapter_.modes) {
        if (m.format != format) continue;
        // Counts down through modes of the requested format only, so index 1 skips the first match
        // and returns the second. The filter is the same as in getAdapterModeCount, so every index
        // below that count succeeds.
        if (index-- == 0) {
            mode = m;
            return pfResults::ok;
        }
    }
    return pfResults::invalidCall;
}

pfResult pfGraphics::checkDeviceFormat(uint32_t adapter, pfDeviceType type, pfFormat adapterFormat,
                                       uint32_t usage, pfResourceType resourceType,
                                       pfFormat format) const {
    if (pfFailed(checkAdapter(adapter, type))) return pfResults::invalidCall;
    // Both formats are range-checked before adapter_.format indexes with them.
    if (uint32_t(adapterFormat) >= pfFormatCount || uint32_t(format) >= pfFormatCount) {
        return pfResults::invalidCall;
    }
    if (!adapter_.format(adapterFormat).display) return pfResults::notAvailable;
    const pfFormatSupport& s = adapter_.format(format);
    bool ok = false;
    // Depth-stencil usage is tested first and wins over render-target usage, and it is offered
    // only on plain surfaces.
    if (usage & pfUsage::depthStencil) {
        ok = s.depthStencil && resourceType == pfResourceType::surface;
    } else if (usage & pfUsage::renderTarget) {
        switch (resourceType) {
            case pfResourceType::surface: ok = s.renderTarget || s.display; break;
            case pfResourceType::texture: ok = s.renderTarget && s.texture; break;
            case pfResourceType::cubeTexture: ok = s.renderTarget && s.cubeTexture; break;
            default: ok = false;
        }
    } else {
        switch (resourceType) {
            case pfResourceType::surface: ok = s.texture || s.renderTarget || s.display; break;
            case pfResourceType::texture: ok = s.texture; break;
            case pfResourceType::cubeTexture: ok = s.cubeTexture; break;
            // Buffers ignore the format tables and accept only their own pseudo-formats.
            case pfResourceType::vertexBuffer: ok = format == pfFormat::vertexData; break;
            case pfResourceType::indexBuffer:
                ok = format == pfFormat::index16 || format == pfFormat::index32;
                break;
            default: ok = false;
        }
    }
    return ok ? pfResults::ok : pfResults::notAvailable;
}

pfResult pfGraphics::checkDepthStencilMatch(uint32_t adapter, pfDeviceType type,
                                            pfFormat adapterFormat, pfFormat renderTargetFormat,
                                            pfFormat depthFormat) const {
    if (pfFailed(checkAdapter(adapter, type))) return pfResults::invalidCall;
    if (uint32_t(adapterFormat) >= pfFormatCount || uint32_t(renderTargetFormat) >= pfFormatCount ||
        uint32_t(depthFormat) >= pfFormatCount) {
        return pfResults::invalidCall;
    }
    const pfFormatSupport& target = adapter_.format(renderTargetFormat);
    bool ok = adapter_.format(adapterFormat).display && adapter_.format(depthFormat).depthStencil &&
              (target.renderTarget || target.display);
    return ok ? pfResults::ok : pfResults::notAvailable;
}

pfResult pfGraphics::checkDeviceMultiSampleType(uint32_t adapter, pfDeviceType type,
                                                pfFormat format, bool windowed,
                                                pfMultiSampleType multiSample,
                                                uint32_t* qualityLevels) const {
    (void)windowed;
    if (pfFailed(checkAdapter(adapter, type))) return pfResults::invalidCall;
    if (uint32_t(format) >= pfFormatCount || multiSample > 16) return pfResults::invalidCall;
    // Counts 0 and 1 always pass. For other counts, bit n of the format's mask tells whether n
    // samples work, so 4 tests bit 4; the range check above keeps n at 16 or below.
    bool ok = multiSample <= 1 || (adapter_.format(format).multiSampleMask >> multiSample & 1);
    if (qualityLevels) *qualityLevels = ok ? 1 : 0;
    return ok ? pfResults::ok : pfResults::notAvailable;
}

pfResult pfGraphics::getDeviceCaps(uint32_t adapter, pfDeviceType type, pfCaps& caps) const {
    if (pfFailed(checkAdapter(adapter, type))) return pfResults::invalidCall;
    caps = adapter_.caps;
    return pfResults::ok;
}

bool pfGraphics::checkPresentParameters(const pfPresentParameters& parameters,
                                        pfDisplayMode& mode) const {
    const pfPresentParameters& p = parameters;
    // Refuses zero sizes, more than one back buffer and formats that cannot be displayed.
    // createDevice fills in zero sizes and a zero count before calling this.
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0 || p.backBufferCount > 1 ||
        uint32_t(p.backBufferFormat) >= pfFormatCount ||
        !adapter_.format(p.backBufferFormat).display) {
        return false;
    }
    // The depth format is matched with the desktop's format standing as the adapter format.
    if (p.enableAutoDepthStencil &&
        pfFailed(checkDepthStencilMatch(0, pfDeviceType::hal, adapter_.desktop.format,
                                        p.backBufferFormat, p.autoDepthStencilFormat))) {
        return false;
    }
    if (pfFailed(checkDeviceMultiSampleType(0, pfDeviceType::hal, p.backBufferFormat, p.windowed,
                                            p.multiSampleType, nullptr))) {
        return false;
    }
    if (p.windowed) {
        mode = adapter_.desktop;
        return true;
    }
    // Full screen needs a listed mode of exactly the back-buffer size. With a refresh rate of 0
    // the first size match is taken; any other rate must match exactly.
    for (const pfDisplayMode& m : adapter_.modes) {
        if (m.width == p.backBufferWidth && m.height == p.backBufferHeight &&
            (p.fullScreenRefreshRateInHz == 0 || m.refreshRate == p.fullScreenRefreshRateInHz)) {
            mode = m;
            return true;
        }
    }
    return false;
}

pfResult pfGraphics::createDevice(uint32_t adapter, pfDeviceType type, pfWindow* focusWindow,
                                  uint32_t behaviour, pfPresentParameters& parameters,
                                  pfDevice** device) {
    if (!device) return pfResults::invalidCall;
    *device = nullptr;
    pfResult injected;
    // An injected failure is consumed and returned before any argument check, so it fires on the
    // next call whatever its arguments.
    if (control_.consumeFailure(pfFailPoint::createDevice, injected)) return injected;
    if (pfFailed(checkAdapter(adapter, type))) return pfResults::invalidCall;
    bool hardware = behaviour & pfCreate::hardwareVertexProcessing;
    bool software = behaviour & pfCreate::softwareVertexProcessing;
    // Exactly one vertex-processing flag must be set; both or neither is refused.
    if (hardware == software) return pfResults::invalidCall;

    pfPresentParameters chosen = parameters;
    // The device window falls back to the focus window, and that choice is written into the
    // parameters that the device and the caller get.
    pfWindow* window = chosen.deviceWindow ? chosen.deviceWindow : focusWindow;
    chosen.deviceWindow = window;
    if (chosen.backBufferCount == 0) chosen.backBufferCount = 1;
    if (chosen.windowed) {
        if (chosen.backBufferFormat == pfFormat::unknown) {
            chosen.backBufferFormat = adapter_.desktop.format;
        }
        // Only windowed devices take missing sizes from the window's client area. Full screen with
        // a zero size fails the check below.
        if ((chosen.backBufferWidth == 0 || chosen.backBufferHeight == 0) && window) {
            uint32_t width, height;
            pfGetWindowClientSize(window, width, height);
            if (chosen.backBufferWidth == 0) chosen.backBufferWidth = width;
            if (chosen.backBufferHeight == 0) chosen.backBufferHeight = height;
        }
    }
    pfDisplayMode mode;
    if (!checkPresentParameters(chosen, mode)) return pfResults::invalidCall;

    pfDevice* made = new pfDevice(*this, nullptr, chosen, adapter_.caps, mode);
    pfResult result = pfResults::ok;
    if (backend_ == pfGraphicsBackend::null) {
        made->backend_ = pfCreateNullBackend(*made);
    } else {
        // The GL backend reports its own failure through result, and open runs only when a backend
        // was made.
        made->backend_ = pfCreateGlBackend(*made, result);
    }
    if (made->backend_) result = made->open();
    if (pfFailed(result)) {
        // On failure the device is released, and the caller's parameters and the recorded mode are
        // left as they were.
        made->release();
        return result;
    }
    // Recorded only on success; getAdapterDisplayMode reads it.
    setCurrentMode(chosen.windowed ? pfDisplayMode{} : mode);
    // The caller gets back the filled-in defaults, such as the back-buffer format from the desktop
    // and the size from the window.
    parameters = chosen;
    *device = made;
    return pfResults::ok;
}
