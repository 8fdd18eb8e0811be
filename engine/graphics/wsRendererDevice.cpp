// Device creation: formats, requirements, display modes, the device and the renderer's own
// device objects; the display period; releasing it all.
#include <span>
#include <string>

#include "engine/core/elErrorText.h"
#include "engine/graphics/wsDebugImages.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsWindow.h"
#include "engine/shaders/wsShaderManager.h"
#include "platform/graphics/pfTextureLoader.h"
#include "platform/kernel/pfError.h"

namespace {

// A 1 x 1 uncompressed true-colour TGA of one white pixel.
constexpr uint8_t kBlankImage[21] = {
    0,    0,    2,          // no image id, no colour map, uncompressed true colour
    0,    0,    0,   0, 0,  // colour map
    0,    0,    0,   0,     // origin
    1,    0,    1,   0,     // width, height
    24,   0,                // bits per pixel, rows from the bottom
    0xFF, 0xFF, 0xFF};      // the pixel

// Builds an error message by appending the renderer's text for the result code to the given
// prefix.
std::string failure(const char* text, pfResult result) { return text + dxErrorText(result); }

bool succeeded(pfResult result) { return !pfFailed(result); }

}  // namespace

bool wsRenderer::createDevice() {
    // Takes the message by value, so giveUp(lastError) copies it before moving it back into
    // lastError. Before the device exists it releases only d3d.
    auto giveUp = [this](std::string message) {
        lastError = std::move(message);
        pfSafeRelease(d3d);
        return false;
    };

    // Reuses an existing graphics object and creates one only when there is none. Adapter 0 is
    // used throughout.
    if (!d3d) {
        d3d = pfCreateGraphics(backend);
        if (!d3d) {
            lastError = "Direct3DCreate9() failed. Error: " + systemErrorText(pfLastError());
            return false;
        }
    }
    deviceType = pfDeviceType::hal;
    pfDisplayMode desktop;
    pfResult result = d3d->getAdapterDisplayMode(0, desktop);
    if (pfFailed(result)) return giveUp(failure("GetAdapterDisplayMode() failed. Error: ", result));

    // By default the desktop's own format is tried first, then 32-bit, then 16-bit formats. With
    // sixteenBit set, the 16-bit formats come first and the desktop format last. The first format
    // that can be a render-target surface over the desktop format becomes the back buffer.
    const pfFormat colourCandidates[] = {desktop.format, pfFormat::x8r8g8b8, pfFormat::r5g6b5,
                                         pfFormat::x1r5g5b5};
    const pfFormat sixteenBitColourCandidates[] = {pfFormat::r5g6b5, pfFormat::x1r5g5b5,
                                                   desktop.format};
    pfFormat backBuffer = pfFormat::unknown;
    std::span<const pfFormat> colourOrder =
        sixteenBit ? std::span<const pfFormat>(sixteenBitColourCandidates) : colourCandidates;
    for (pfFormat candidate : colourOrder) {
        if (succeeded(d3d->checkDeviceFormat(0, deviceType, desktop.format, pfUsage::renderTarget,
                                             pfResourceType::surface, candidate))) {
            backBuffer = candidate;
            break;
        }
    }
    if (backBuffer == pfFormat::unknown) return giveUp("Unable to choose a display format!");

    // A target format must suit both the desktop and the back buffer.
    auto pickTarget = [&](std::initializer_list<pfFormat> candidates) {
        for (pfFormat candidate : candidates) {
            bool ok = succeeded(d3d->checkDeviceFormat(0, deviceType, desktop.format,
                                                       pfUsage::renderTarget,
                                                       pfResourceType::texture, candidate));
            // The second check runs only when the back buffer's format differs from the desktop's;
            // otherwise it would repeat the first. The first candidate passing both checks wins.
            if (ok && desktop.format != backBuffer)
                ok = succeeded(d3d->checkDeviceFormat(0, deviceType, backBuffer,
                                                      pfUsage::renderTarget,
                                                      pfResourceType::texture, candidate));
            if (ok) return candidate;
        }
        return pfFormat::unknown;
    };
    // Each of the three target kinds must find some format, or device creation stops. Intensity,
    // for example, falls back from l8 through to a8r8g8b8.
    intensityFormat =
        pickTarget({pfFormat::l8, pfFormat::a8, pfFormat::l16, pfFormat::r16f, pfFormat::a8r8g8b8});
    if (intensityFormat == pfFormat::unknown)
        return giveUp("Unable to choose a suitable intensity format!");
    intensityAlphaFormat = pickTarget({pfFormat::a8l8, pfFormat::g16r16, pfFormat::a4l4});
    if (intensityAlphaFormat == pfFormat::unknown)
        return giveUp("Unable to choose a suitable intensity+alpha format!");
    argbFormat = pickTarget({pfFormat::a8r8g8b8, pfFormat::a16b16g16r16, pfFormat::a4r4g4b4,
                             pfFormat::a2b10g10r10, pfFormat::a2r10g10b10});
    if (argbFormat == pfFormat::unknown) return giveUp("Unable to choose a suitable ARGB format!");

    result = d3d->getDeviceCaps(0, deviceType, caps);
    if (pfFailed(result)) return giveUp(failure("GetDeviceCaps() failed. Error: ", result));
    maxAnisotropy = static_cast<int32_t>(caps.maxAnisotropy);

    bool softwareVertexProcessing = false;
    // Besides checking the capabilities, checkRequirements decides whether vertex processing must
    // be done in software.
    if (!checkRequirements(softwareVertexProcessing)) return giveUp(lastError);

    const pfFormat depthCandidates[] = {pfFormat::d24s8, pfFormat::d24x4s4, pfFormat::d15s1,
                                        pfFormat::d32,   pfFormat::d24x8,   pfFormat::d16};
    const pfFormat sixteenBitDepthCandidates[] = {pfFormat::d16,   pfFormat::d15s1,
                                                  pfFormat::d24s8, pfFormat::d24x4s4,
                                                  pfFormat::d24x8, pfFormat::d32};
    // A depth format must be usable as depth-stencil under both adapter formats and must match the
    // back buffer under both. When the desktop and back buffer share a format, the repeated checks
    // are skipped.
    auto depthSuits = [&](pfFormat candidate) {
        auto usable = [&](pfFormat adapterFormat) {
            return succeeded(d3d->checkDeviceFormat(0, deviceType, adapterFormat,
                                                    pfUsage::depthStencil, pfResourceType::surface,
                                                    candidate));
        };
        bool differ = desktop.format != backBuffer;
        return usable(desktop.format) && (!differ || usable(backBuffer)) &&
               succeeded(d3d->checkDepthStencilMatch(0, deviceType, desktop.format, backBuffer,
                                                     candidate)) &&
               (!differ || succeeded(d3d->checkDepthStencilMatch(0, deviceType, backBuffer,
                                                                 backBuffer, candidate)));
    };
    pfFormat depth = pfFormat::unknown;
    std::span<const pfFormat> depthOrder =
        sixteenBit ? std::span<const pfFormat>(sixteenBitDepthCandidates) : depthCandidates;
    for (pfFormat candidate : depthOrder) {
        if (depthSuits(candidate)) {
            depth = candidate;
            break;
        }
    }
    if (depth == pfFormat::unknown)
        return giveUp("Could not find an appropriate depth buffer format");
    // Only the three formats carrying stencil bits set stencil.
    stencil = depth == pfFormat::d15s1 || depth == pfFormat::d24s8 || depth == pfFormat::d24x4s4;

    // Fills displayModes and multiSampleMask. It fails when no display mode is listed, which also
    // guarantees that displayModes[0] exists below.
    if (!enumerateDisplayModes(desktop.format, backBuffer, depth)) return giveUp(lastError);

    // The same four checks enumerateDisplayModes uses are run here. If any one fails, the request
    // drops to no multisampling rather than stopping creation.
    if (multiSampleRequest) {
        struct Check {
            pfFormat format;
            bool windowed;
        };
        const Check checks[] = {
            {desktop.format, true}, {depth, true}, {backBuffer, false}, {depth, false}};
        for (const Check& check : checks) {
            if (pfFailed(d3d->checkDeviceMultiSampleType(
                    0, deviceType, check.format, check.windowed, multiSampleRequest, nullptr))) {
                multiSampleRequest = 0;
                break;
            }
        }
    }
    // depthTargetFormat is set only when a depth target is wanted; otherwise it keeps its earlier
    // value.
    if (depthTargetWanted) depthTargetFormat = pfFormat::r32f;

    uint32_t width = getWindowWidth();
    uint32_t height = getWindowHeight();
    uint32_t refreshRate = desktop.refreshRate;
    // In fullscreen, a window larger than the widest mode in either dimension takes that mode's
    // size and refresh rate; among equally wide modes the first is kept. For example, a 2560 x
    // 1440 window with a widest mode of 1920 x 1080 becomes 1920 x 1080, and screens[0] is updated
    // to match.
    if (fullscreen) {
        const DisplayMode* widest = &displayModes[0];
        for (const DisplayMode& mode : displayModes)
            if (mode.width > widest->width) widest = &mode;
        if (width > widest->width || height > widest->height) {
            width = widest->width;
            height = widest->height;
            refreshRate = widest->refreshRate;
            screens[0] = ScreenSize{width, height};
        }
    }

    wsWindow* window = wsWindow::get();
    pfPresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = backBuffer;
    parameters.backBufferCount = 1;
    parameters.multiSampleType = multiSampleRequest;
    parameters.multiSampleQuality = 0;
    parameters.swapEffect = pfSwapEffect::discard;
    // With no window, a null device window is passed.
    parameters.deviceWindow = window ? window->window.load() : nullptr;
    parameters.windowed = !fullscreen;
    parameters.enableAutoDepthStencil = true;
    parameters.autoDepthStencilFormat = depth;
    parameters.flags = pfPresentFlag::discardDepthStencil;
    parameters.fullScreenRefreshRateInHz = 0;
    parameters.presentationInterval = pfPresentInterval::defaultInterval;
    // The chosen size and rate are recorded here, while the present parameters themselves ask for
    // refresh rate 0.
    displayWidth = width;
    displayHeight = height;
    displayRefreshRate = refreshRate;

    // The device's buffers are about to be made on the memory the warm-up readies.
    heapWarmup_.reset();

    // Hardware vertex processing is used only when the caps report hardware transform and lighting
    // and the vertex program version is at least 2.0. A pure device is added when the caps offer
    // one.
    uint32_t behaviour = pfCreate::softwareVertexProcessing;
    if ((caps.devCaps & pfDevCaps::hwTransformAndLight) && !softwareVertexProcessing) {
        behaviour = pfCreate::hardwareVertexProcessing;
        if (caps.devCaps & pfDevCaps::pureDevice) behaviour |= pfCreate::pureDevice;
    }
    result =
        d3d->createDevice(0, deviceType, parameters.deviceWindow, behaviour, parameters, &device);
    {
        // The parameters are stored under displayLock whether or not creation succeeded.
        std::lock_guard<std::mutex> lock(displayLock);
        presentParameters = parameters;
    }
    if (pfFailed(result)) {
        lastError = failure("CreateDevice() failed. Error: ", result);
        // releaseDevice also releases d3d, so the next createDevice call starts from a new
        // graphics object.
        releaseDevice();
        return false;
    }

    // Short-circuit evaluation means later targets are not attempted once one fails.
    if (!createColourTargets() || !createDepthTarget() || !createNormalTarget()) {
        releaseDevice();
        return false;
    }
    if (!createRing()) {
        releaseDevice();
        return false;
    }
    if (!createVertexDeclarations()) return false;

    // Makes a one-level texture from kBlankImage, sized from the file itself, in the managed pool.
    result = pfCreateTextureFromFileInMemoryEx(device, kBlankImage, sizeof(kBlankImage), pfFileSize,
                                               pfFileSize, 1, 0, pfFormat::unknown, pfPool::managed,
                                               0, 0, 0, nullptr, &blankTexture);
    if (pfFailed(result)) {
        lastError = failure("D3DXCreateTextureFromFileInMemoryEx(blank) failed Error: ", result);
        releaseDevice();
        return false;
    }

    // The debug images are made here rather than stored: a font table reads better than bytes.
    const struct {
        std::vector<uint8_t> image;
        pfTexture** texture;
        const char* failure;
    } debugImages[] = {
        {makeDebugFontImage(), &debugFontTexture,
         "D3DXCreateTextureFromFileInMemoryEx(debug font) failed Error: "},
        {makeDebugBackingImage(), &debugBackingTexture,
         "D3DXCreateTextureFromFileInMemoryEx(debug backing) failed Error: "},
    };
    // Textures are made in table order. A failure reports that entry's own message and releases
    // everything, including textures already made.
    for (const auto& debugImage : debugImages) {
        result = pfCreateTextureFromFileInMemoryEx(
            device, debugImage.image.data(), debugImage.image.size(), pfFileSize, pfFileSize, 1, 0,
            pfFormat::unknown, pfPool::managed, 0, 0, 0, nullptr, debugImage.texture);
        if (pfFailed(result)) {
            lastError = failure(debugImage.failure, result);
            releaseDevice();
            return false;
        }
    }

    // Query creation failures are not fatal; a set that fails is simply left without its queries.
    createTimingQueries();
    resetStateCache();
    // Records adapter 0, the one every call above used, for measureRefreshRate.
    adapter = 0;
    return true;
}

void wsRenderer::warmHeapForDevice() {
    // The null device keeps no pixels.
    if (backend != pfGraphicsBackend::gl) return;
    // The back buffer and its depth buffer, the two colour targets, the depth and normal
    // targets and the ring, and a quarter more for what the first frames make beside them.
    const size_t screenBytes = size_t(getWindowWidth()) * getWindowHeight() * 4;
    // Counts 4 bytes per screen pixel and per ring index. For example, a 1280 x 720 window gives
    // screenBytes 3,686,400 and 22,118,400 for the six screens, before the ring. The pfHeapWarmup
    // is then sized at that total plus a quarter.
    const size_t bytes = 6 * screenBytes + kRingVertexBytes + size_t(kRingIndexCount) * 4;
    heapWarmup_ = std::make_unique<pfHeapWarmup>(bytes + bytes / 4, 2);
}

bool wsRenderer::createRing() {
    // Tells the ring whether hardware transform and lighting exists, with fixed vertex and index
    // sizes.
    pfResult result = ring.create(device, (caps.devCaps & pfDevCaps::hwTransformAndLight) != 0,
                                  kRingVertexBytes, kRingIndexCount);
    if (pfFailed(result)) {
        lastError = failure("Failed to create scratch buffer. Error: ", result);
        return false;
    }
    return true;
}

bool wsRenderer::checkRequirements(bool& softwareVertexProcessing) {
    // Software vertex processing is decided before skipRequirements is tested, so it is set even
    // when the checks are skipped. The checks then run in order, and the first failure sets
    // lastError.
    softwareVertexProcessing = caps.vertexProgramVersion < pfProgramVersion(2, 0);
    if (skipRequirements) return true;
    if (caps.pixelProgramVersion < pfProgramVersion(2, 0)) {
        lastError = "Requires Pixel Shader version 2.0";
        return false;
    }
    // This bit means only power-of-two sizes work. The message tells apart conditional
    // non-power-of-two support from none at all.
    if (caps.textureCaps & pfTextureCaps::pow2) {
        lastError = (caps.textureCaps & pfTextureCaps::nonPow2Conditional)
                        ? "Requires unconditional NP2 texture support!"
                        : "Requires NP2 texture support!";
        return false;
    }
    if (caps.textureCaps & pfTextureCaps::squareOnly) {
        lastError = "Requires non-square texture support!";
        return false;
    }
    if (!(caps.caps & pfCapsBits::readScanline)) {
        lastError = "D3DCAPS_READ_SCANLINE capability";
        return false;
    }
    return true;
}

bool wsRenderer::enumerateDisplayModes(pfFormat desktopFormat, pfFormat backBufferFormat,
                                       pfFormat depthFormat) {
    multiSampleMask = 0;
    // Bit n of the mask is set for each type n from 2 to 16 that passes all four checks. For
    // example, types 2 and 4 give 0x14. 1u << 16 still fits in 32 bits.
    for (pfMultiSampleType type = 2; type <= 16; ++type) {
        auto usable = [&](pfFormat format, bool windowed) {
            return succeeded(
                d3d->checkDeviceMultiSampleType(0, deviceType, format, windowed, type, nullptr));
        };
        if (usable(desktopFormat, true) && usable(depthFormat, true) &&
            usable(backBufferFormat, false) && usable(depthFormat, false))
            multiSampleMask |= 1u << type;
    }

    displayModes.clear();
    // Modes are listed for x8r8g8b8 whatever the chosen formats are; the format arguments serve
    // only the multisample checks. The last field of each mode starts at 0.
    uint32_t count = d3d->getAdapterModeCount(0, pfFormat::x8r8g8b8);
    for (uint32_t i = 0; i < count; ++i) {
        pfDisplayMode mode;
        if (succeeded(d3d->enumAdapterModes(0, pfFormat::x8r8g8b8, i, mode)))
            displayModes.push_back(DisplayMode{mode.width, mode.height, mode.refreshRate, 0});
    }
    if (displayModes.empty()) {
        lastError = "Failed to find any suitable display modes!";
        return false;
    }
    return true;
}

void wsRenderer::measureRefreshRate() {
    pfDisplayMode mode;
    // The period in milliseconds comes from the mode's refresh rate: 60 Hz gives 16.67. The
    // fallback presents three frames to settle, then times ten and averages them; ten presents
    // over 166 ms give 16.6.
    if (succeeded(d3d->getAdapterDisplayMode(adapter, mode)) && mode.refreshRate > 0) {
        displayPeriod_.store(1000.0f / static_cast<float>(mode.refreshRate));
        return;
    }
    wsFrameClock& clock = pacer_.clock();
    for (int i = 0; i < 3; ++i) device->present();
    uint32_t start = clock.counter();
    for (int i = 0; i < 10; ++i) device->present();
    displayPeriod_.store(wsFrameClock::elapsedMs(start, clock.counter()) / 10.0f);
}

// Each set holds two timestamp queries and a frequency query. When a later query fails, the
// earlier ones of that set are released.
void wsRenderer::createTimingQueries() {
    for (pfQuery** queries : timingQueries) {
        if (pfFailed(device->createQuery(pfQueryType::timestamp, &queries[0]))) continue;
        if (pfFailed(device->createQuery(pfQueryType::timestamp, &queries[1]))) {
            pfSafeRelease(queries[0]);
            continue;
        }
        if (pfFailed(device->createQuery(pfQueryType::timestampFreq, &queries[2]))) {
            pfSafeRelease(queries[1]);
            pfSafeRelease(queries[0]);
        }
    }
}

void wsRenderer::releaseTimingQueries() {
    for (pfQuery** queries : timingQueries) {
        // Releases the queries in the reverse of their creation order.
        pfSafeRelease(queries[2]);
        pfSafeRelease(queries[1]);
        pfSafeRelease(queries[0]);
    }
}

void wsRenderer::releaseDevice() {
    // The shader objects' programs belong to the device.
    wsShaderManager::destroyFor(device);
    // Shader programs go first and the device and d3d last, after every object made from them.
    // Timing queries are touched only when a device exists.
    if (device) releaseTimingQueries();
    passTimes.release();
    pfSafeRelease(blankTexture);
    pfSafeRelease(debugFontTexture);
    pfSafeRelease(debugBackingTexture);
    for (pfVertexDeclaration*& declaration : vertexDeclarations) pfSafeRelease(declaration);
    ring.release();
    releaseTargets();
    pfSafeRelease(device);
    pfSafeRelease(d3d);
}
