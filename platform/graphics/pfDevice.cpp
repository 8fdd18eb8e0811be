/*
 * Implements the device front end: each call checks its arguments against the caps, the present
 * parameters and the bound state, keeps its own copy of that state in state_, and forwards the
 * work or a stateChanged notice to the backend. Bindings go through bind, which holds an internal
 * reference on each bound object, and the swap-chain surfaces are held by the device rather than
 * the owner. live_ counts resources per pool, and reset refuses while any default-pool resource or
 * owner reference to the swap chain remains. After construction, open must run to build the swap
 * chain and default states; control() supplies loss state and injected failures, and most calls
 * are tallied with count.
 */
#include "platform/graphics/pfDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/pfFormatInfo.h"
#include "platform/graphics/pfGraphics.h"

// Takes ownership of the backend and holds a reference on graphics that the destructor gives back;
// the swap chain and the default states are not built here but by open.
pfDevice::pfDevice(pfGraphics& graphics, std::unique_ptr<pfDeviceBackend> backend,
                   const pfPresentParameters& parameters, const pfCaps& caps,
                   const pfDisplayMode& displayMode)
    : graphics_(&graphics),
      backend_(std::move(backend)),
      parameters_(parameters),
      caps_(caps),
      displayMode_(displayMode) {
    graphics_->addRef();
}

pfDevice::~pfDevice() {
    // The backend is destroyed first, while graphics_ is still held, so it goes before the object
    // that created it can.
    backend_.reset();
    graphics_->release();
}

pfGraphicsControl& pfDevice::control() { return graphics_->control(); }

uint32_t pfDevice::release() {
    // Any owner count other than one means the owner still holds other references, so only the
    // count drops; the teardown below runs just for the owner's last reference.
    if (ownerReferences() != 1) return pfUnknown::release();
    // The owner lets go: drop what the device holds, so that objects the owner no longer
    // holds go now and the last object still held keeps the device until it goes too.
    holdInternal();
    // The internal hold taken just above keeps the device alive while bindings and swap-chain
    // surfaces let go of it. The result of the owner release is read before the matching
    // releaseInternal, which is the last use of this.
    unbindEverything();
    releaseSwapChain();
    uint32_t remaining = pfUnknown::release();
    releaseInternal();
    return remaining;
}

void pfDevice::registerResource(pfResource& resource) {
    // live_ has one counter per pool; reset reads the default-pool counter to decide whether it
    // may rebuild the swap chain.
    ++live_[static_cast<size_t>(resource.pool())];
}

void pfDevice::unregisterResource(pfResource& resource) {
    // Implicit surfaces were already taken off live_ when makeSwapChain adopted them, so skipping
    // them here keeps each counter from being lowered twice.
    if (!resource.implicit_) --live_[static_cast<size_t>(resource.pool())];
}

bool pfDevice::injectedFailure(uint32_t point, pfResult& result) {
    // Converts the number back to a fail point; when control has a failure queued for it, result
    // gets that code, true comes back, and callers return the code without doing the work.
    return control().consumeFailure(static_cast<pfFailPoint>(point), result);
}

// The new object is held before the old one is dropped, and the slot is updated before that
// release, so a release that destroys the old object already sees the new binding. Binding the
// same object again returns early, and a null object just empties the slot.
template <typename T>
void pfDevice::bind(T*& slot, T* object) {
    if (slot == object) return;
    if (object) object->holdInternal();
    T* old = slot;
    slot = object;
    if (old) old->releaseInternal();
}

void pfDevice::unbindEverything() {
    // The casts give the second argument the slot's pointer type, since a bare nullptr cannot
    // deduce T. Stream offset and stride are zeroed too, so a cleared stream reads back as all
    // zero.
    for (auto& texture : state_.textures) bind(texture, static_cast<pfBaseTexture*>(nullptr));
    for (auto& stream : state_.streams) {
        bind(stream.buffer, static_cast<pfVertexBuffer*>(nullptr));
        stream.offset = stream.stride = 0;
    }
    bind(state_.indices, static_cast<pfIndexBuffer*>(nullptr));
    bind(state_.declaration, static_cast<pfVertexDeclaration*>(nullptr));
    bind(state_.vertexProgram, static_cast<pfVertexProgram*>(nullptr));
    bind(state_.pixelProgram, static_cast<pfPixelProgram*>(nullptr));
    for (auto& target : state_.renderTargets) bind(target, static_cast<pfSurface*>(nullptr));
    bind(state_.depthStencil, static_cast<pfSurface*>(nullptr));
}

pfResult pfDevice::makeSwapChain() {
    pfSurfaceDesc desc;
    desc.format = parameters_.backBufferFormat;
    desc.usage = pfUsage::renderTarget;
    desc.multiSampleType = parameters_.multiSampleType;
    desc.width = parameters_.backBufferWidth;
    desc.height = parameters_.backBufferHeight;
    // The decrement undoes the live_ count of the new surface, so the swap chain never blocks
    // reset's default-pool check.
    auto adopt = [this](pfSurface* surface) {
        // The device's own reference replaces the one the owner would hold.
        surface->implicit_ = true;
        --live_[static_cast<size_t>(surface->pool())];
        surface->holdInternal();
        surface->pfUnknown::release();
        return surface;
    };
    backBuffer_ = adopt(new pfSurface(*this, desc, true));
    // desc is reused, so the depth surface gets the back buffer's width, height and multisample
    // type; only format and usage change.
    if (parameters_.enableAutoDepthStencil) {
        desc.format = parameters_.autoDepthStencilFormat;
        desc.usage = pfUsage::depthStencil;
        autoDepth_ = adopt(new pfSurface(*this, desc, false));
    }
    // autoDepth_ is null here when the parameters ask for no depth surface.
    pfResult result = backend_->openSwapChain(parameters_, *backBuffer_, autoDepth_);
    // On failure both surfaces are dropped and the members are null, so present then reports
    // deviceLost and setDefaultStates binds no render target.
    if (pfFailed(result)) releaseSwapChain();
    return result;
}

void pfDevice::releaseSwapChain() {
    // Each member is cleared before its surface is released; when both are already null the call
    // does nothing.
    if (backBuffer_) {
        pfSurface* surface = backBuffer_;
        backBuffer_ = nullptr;
        surface->releaseInternal();
    }
    if (autoDepth_) {
        pfSurface* surface = autoDepth_;
        autoDepth_ = nullptr;
        surface->releaseInternal();
    }
}

void pfDevice::setFullViewport(const pfSurface& target) {
    // The viewport takes the whole surface with depth range 0 to 1, and the scissor rectangle the
    // same area.
    state_.viewport = pfViewport{0, 0, target.desc().width, target.desc().height, 0.0f, 1.0f};
    state_.scissorRect = pfRect{0, 0, int32_t(target.desc().width), int32_t(target.desc().height)};
}

// Rebuilds the whole state: bindings dropped, every render and sampler state set to its default,
// all vertex and pixel constants zeroed, then the swap chain bound. A single stateChanged
// everything notice follows, rather than one per change.
void pfDevice::setDefaultStates() {
    unbindEverything();
    for (uint32_t s = 0; s < pfRenderStateLimit; ++s) {
        state_.renderStates[s] = pfDefaultRenderState(static_cast<pfRenderState>(s));
    }
    for (auto& sampler : state_.samplerStates) {
        for (uint32_t s = 0; s < uint32_t(pfSamplerState::count); ++s) {
            sampler[s] = pfDefaultSamplerState(static_cast<pfSamplerState>(s));
        }
    }
    std::memset(state_.vertexConstants, 0, sizeof(state_.vertexConstants));
    std::memset(state_.pixelConstants, 0, sizeof(state_.pixelConstants));
    // Without a back buffer render target 0 stays empty and the viewport keeps its old value;
    // setViewport then refuses until a reset succeeds.
    if (backBuffer_) {
        bind(state_.renderTargets[0], backBuffer_);
        setFullViewport(*backBuffer_);
    }
    // autoDepth_ may be null, in which case this leaves the depth slot empty.
    bind(state_.depthStencil, autoDepth_);
    backend_->stateChanged(pfStateChange::everything, 0);
}

pfResult pfDevice::open() {
    // A failed swap chain returns before any default state is set.
    pfResult result = makeSwapChain();
    if (pfFailed(result)) return result;
    setDefaultStates();
    return pfResults::ok;
}

pfResult pfDevice::testCooperativeLevel() {
    count(pfDeviceCall::testCooperativeLevel);
    // The loss state from control takes priority; only when there is none does a pending failed
    // reset report deviceNotReset.
    switch (control().lossState()) {
        case pfLossState::lost: return pfResults::deviceLost;
        case pfLossState::notReset: return pfResults::deviceNotReset;
        case pfLossState::none: break;
    }
    return needsReset_ ? pfResults::deviceNotReset : pfResults::ok;
}

pfResult pfDevice::reset(const pfPresentParameters& parameters) {
    count(pfDeviceCall::reset);
    // A lost device rejects reset outright and leaves needsReset_ as it was.
    if (control().lossState() == pfLossState::lost) return pfResults::deviceLost;
    pfResult result;
    if (injectedFailure(uint32_t(pfFailPoint::reset), result)) {
        needsReset_ = true;
        return result;
    }
    // Missing fields are taken from the current parameters: a null window keeps the current
    // window, a windowed request with unknown format keeps the current back-buffer format, and a
    // back-buffer count of 0 becomes 1.
    pfPresentParameters chosen = parameters;
    if (!chosen.deviceWindow) chosen.deviceWindow = parameters_.deviceWindow;
    if (chosen.windowed && chosen.backBufferFormat == pfFormat::unknown) {
        chosen.backBufferFormat = parameters_.backBufferFormat;
    }
    if (chosen.backBufferCount == 0) chosen.backBufferCount = 1;
    pfDisplayMode mode;
    // checkPresentParameters also fills mode, which becomes the display mode on success.
    if (!graphics_->checkPresentParameters(chosen, mode)) {
        // Like every failed reset, this one leaves the device waiting for a good one.
        needsReset_ = true;
        return pfResults::invalidCall;
    }

    // The scene is ended and every binding dropped before the checks below, so even a refused
    // reset leaves the device unbound.
    inScene_ = false;
    unbindEverything();
    backend_->stateChanged(pfStateChange::everything, 0);
    // An owner reference to a swap-chain surface, such as one given out by getBackBuffer and not
    // yet released, blocks the reset just like a live default-pool resource.
    bool ownerHoldsSwapChain = (backBuffer_ && backBuffer_->ownerReferences() > 0) ||
                               (autoDepth_ && autoDepth_->ownerReferences() > 0);
    if (live_[size_t(pfPool::defaultPool)] > 0 || ownerHoldsSwapChain) {
        needsReset_ = true;
        return pfResults::invalidCall;
    }
    // Only now is the old swap chain released and the parameters replaced; a failure in
    // makeSwapChain leaves the new parameters in place with no back buffer and needsReset_ set.
    releaseSwapChain();
    parameters_ = chosen;
    displayMode_ = mode;
    result = makeSwapChain();
    if (pfFailed(result)) {
        needsReset_ = true;
        return result;
    }
    setDefaultStates();
    needsReset_ = false;
    control().onReset();
    // A windowed device reports a default-constructed mode to graphics; a full-screen one reports
    // the mode that checkPresentParameters chose.
    graphics_->setCurrentMode(chosen.windowed ? pfDisplayMode{} : mode);
    return pfResults::ok;
}

pfResult pfDevice::present() {
    count(pfDeviceCall::present);
    // No back buffer here means the last swap-chain build failed, which is reported the same way
    // as a lost device.
    if (control().lossState() != pfLossState::none || needsReset_ || !backBuffer_) {
        return pfResults::deviceLost;
    }
    backend_->present();
    return pfResults::ok;
}

pfResult pfDevice::getGraphics(pfGraphics** graphics) {
    // The reference added here belongs to the caller, who must release it.
    if (!graphics) return pfResults::invalidCall;
    graphics_->addRef();
    *graphics = graphics_;
    return pfResults::ok;
}

pfResult pfDevice::getDeviceCaps(pfCaps& caps) const {
    caps = caps_;
    return pfResults::ok;
}

pfResult pfDevice::getDisplayMode(pfDisplayMode& mode) const {
    mode = displayMode_;
    return pfResults::ok;
}

// ---------------------------------------------------------------------------------------------
// Resources

template <typename T, typename Make>
pfResult pfDevice::makeResource(uint32_t point, T** out, Make make) {
    // out is nulled first, so every failure, including an injected one, leaves the caller's
    // pointer null. make may create the object and still fail in the backend; the release below
    // then drops it, and on success the caller gets the object's first reference.
    if (!out) return pfResults::invalidCall;
    *out = nullptr;
    pfResult result;
    if (injectedFailure(point, result)) return result;
    T* object = nullptr;
    result = make(object);
    if (pfFailed(result)) {
        if (object) object->release();
        return result;
    }
    *out = object;
    return pfResults::ok;
}

pfResult pfDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                 pfFormat format, pfPool pool, pfTexture** texture) {
    return makeResource(uint32_t(pfFailPoint::createTexture), texture, [&](pfTexture*& made) {
        // Each limit is checked before levels is touched, so a zero or oversized side is refused
        // before any mip count is worked out.
        if (width == 0 || height == 0 || width > caps_.maxTextureWidth ||
            height > caps_.maxTextureHeight) {
            return pfResults::invalidCall;
        }
        uint32_t full = pfFullMipCount(width, height);
        // levels of 0 means the full chain; an explicit count above the full chain is refused.
        if (levels == 0) levels = full;
        if (levels > full) return pfResults::invalidCall;
        // Render-target and dynamic usage are refused in the managed pool, and render-target usage
        // outside the default pool.
        if ((usage & (pfUsage::renderTarget | pfUsage::dynamic)) && pool == pfPool::managed) {
            return pfResults::invalidCall;
        }
        if ((usage & pfUsage::renderTarget) && pool != pfPool::defaultPool) {
            return pfResults::invalidCall;
        }
        // Only the render-target and depth-stencil bits of usage reach the format check, which
        // runs against adapter 0 and the desktop format.
        pfResult check = graphics_->checkDeviceFormat(
            0, pfDeviceType::hal, graphics_->adapterInfo().desktop.format,
            usage & (pfUsage::renderTarget | pfUsage::depthStencil), pfResourceType::texture,
            format);
        if (pfFailed(check)) return pfResults::invalidCall;
        // made is set before the backend call so that makeResource can release it if the backend
        // fails.
        made = new pfTexture(*this, width, height, levels, usage, format, pool);
        return backend_->createTexture(*made);
    });
}

pfResult pfDevice::createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                     pfFormat format, pfPool pool, pfCubeTexture** texture) {
    return makeResource(
        uint32_t(pfFailPoint::createCubeTexture), texture, [&](pfCubeTexture*& made) {
            // A cube texture checks its edge only against maxTextureWidth.
            if (edge == 0 || edge > caps_.maxTextureWidth) return pfResults::invalidCall;
            uint32_t full = pfFullMipCount(edge, edge);
            if (levels == 0) levels = full;
            if (levels > full) return pfResults::invalidCall;
            if ((usage & (pfUsage::renderTarget | pfUsage::dynamic)) && pool == pfPool::managed) {
                return pfResults::invalidCall;
            }
            if ((usage & pfUsage::renderTarget) && pool != pfPool::defaultPool) {
                return pfResults::invalidCall;
            }
            pfResult check = graphics_->checkDeviceFormat(
                0, pfDeviceType::hal, graphics_->adapterInfo().desktop.format,
                usage & (pfUsage::renderTarget | pfUsage::depthStencil),
                pfResourceType::cubeTexture, format);
            if (pfFailed(check)) return pfResults::invalidCall;
            made = new pfCubeTexture(*this, edge, levels, usage, format, pool);
            return backend_->createTexture(*made);
        });
}

pfResult pfDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, pfPool pool,
                                      pfVertexBuffer** buffer) {
    (void)fvf;
    return makeResource(
        uint32_t(pfFailPoint::createVertexBuffer), buffer, [&](pfVertexBuffer*& made) {
            // fvf plays no part; the buffer is described with the vertexData format, and only a
            // zero length or dynamic use of the managed pool is refused.
            if (length == 0 || ((usage & pfUsage::dynamic) && pool == pfPool::managed)) {
                return pfResults::invalidCall;
            }
            pfBufferDesc desc{pfFormat::vertexData, pfResourceType::vertexBuffer, usage, pool,
                              length};
            made = new pfVertexBuffer(*this, desc);
            return backend_->createBuffer(*made);
        });
}

pfResult pfDevice::createIndexBuffer(uint32_t length, uint32_t usage, pfFormat format, pfPool pool,
                                     pfIndexBuffer** buffer) {
    return makeResource(
        uint32_t(pfFailPoint::createIndexBuffer), buffer, [&](pfIndexBuffer*& made) {
            // Only 16-bit and 32-bit index formats are taken, and dynamic use of the managed pool
            // is refused as for vertex buffers.
            if (length == 0 || (format != pfFormat::index16 && format != pfFormat::index32) ||
                ((usage & pfUsage::dynamic) && pool == pfPool::managed)) {
                return pfResults::invalidCall;
            }
            pfBufferDesc desc{format, pfResourceType::indexBuffer, usage, pool, length};
            made = new pfIndexBuffer(*this, desc);
            return backend_->createBuffer(*made);
        });
}

pfResult pfDevice::createRenderTarget(uint32_t width, uint32_t height, pfFormat format,
                                      pfMultiSampleType multiSample, uint32_t quality,
                                      bool lockable, pfSurface** surface) {
    (void)lockable;
    return makeResource(uint32_t(pfFailPoint::createRenderTarget), surface, [&](pfSurface*& made) {
        // A non-zero quality is refused; lockable plays no part.
        if (width == 0 || height == 0 || quality != 0) return pfResults::invalidCall;
        const pfAdapterInfo& adapter = graphics_->adapterInfo();
        // The format must pass as a render-target surface and the multisample type must be
        // supported in windowed mode, or the call is refused.
        if (pfFailed(graphics_->checkDeviceFormat(0, pfDeviceType::hal, adapter.desktop.format,
                                                  pfUsage::renderTarget, pfResourceType::surface,
                                                  format)) ||
            pfFailed(graphics_->checkDeviceMultiSampleType(0, pfDeviceType::hal, format, true,
                                                           multiSample, nullptr))) {
            return pfResults::invalidCall;
        }
        pfSurfaceDesc desc;
        desc.format = format;
        desc.usage = pfUsage::renderTarget;
        desc.multiSampleType = multiSample;
        desc.width = width;
        desc.height = height;
        made = new pfSurface(*this, desc, false);
        return backend_->createSurface(*made);
    });
}

pfResult pfDevice::createDepthStencilSurface(uint32_t width, uint32_t height, pfFormat format,
                                             pfMultiSampleType multiSample, uint32_t quality,
                                             bool discard, pfSurface** surface) {
    (void)discard;
    return makeResource(
        uint32_t(pfFailPoint::createDepthStencilSurface), surface, [&](pfSurface*& made) {
            // As for render targets: quality must be 0 and discard plays no part; the format is
            // checked with depth-stencil usage.
            if (width == 0 || height == 0 || quality != 0) return pfResults::invalidCall;
            const pfAdapterInfo& adapter = graphics_->adapterInfo();
            if (pfFailed(graphics_->checkDeviceFormat(0, pfDeviceType::hal, adapter.desktop.format,
                                                      pfUsage::depthStencil,
                                                      pfResourceType::surface, format)) ||
                pfFailed(graphics_->checkDeviceMultiSampleType(0, pfDeviceType::hal, format, true,
                                                               multiSample, nullptr))) {
                return pfResults::invalidCall;
            }
            pfSurfaceDesc desc;
            desc.format = format;
            desc.usage = pfUsage::depthStencil;
            desc.multiSampleType = multiSample;
            desc.width = width;
            desc.height = height;
            made = new pfSurface(*this, desc, false);
            return backend_->createSurface(*made);
        });
}

pfResult pfDevice::createOffscreenPlainSurface(uint32_t width, uint32_t height, pfFormat format,
                                               pfPool pool, pfSurface** surface) {
    return makeResource(
        uint32_t(pfFailPoint::createOffscreenPlainSurface), surface, [&](pfSurface*& made) {
            // Only system memory is allowed, and the format must be in the format table with a
            // non-zero block size and be neither a depth nor an index format.
            if (width == 0 || height == 0 || pool != pfPool::systemMem ||
                uint32_t(format) >= pfFormatCount || pfGetFormatInfo(format).bytesPerBlock == 0 ||
                pfIsDepthFormat(format) || format == pfFormat::index16 ||
                format == pfFormat::index32) {
                return pfResults::invalidCall;
            }
            pfSurfaceDesc desc;
            desc.format = format;
            desc.pool = pool;
            desc.width = width;
            desc.height = height;
            made = new pfSurface(*this, desc, false);
            // The surface's pixels live in storage, zero-filled to one level's size; the backend
            // is not asked to create anything.
            made->storage.assign(pfLevelSize(format, width, height), 0);
            return pfResults::ok;
        });
}

pfResult pfDevice::createVertexDeclaration(const pfVertexElement* elements,
                                           pfVertexDeclaration** declaration) {
    return makeResource(
        uint32_t(pfFailPoint::createVertexDeclaration), declaration,
        [&](pfVertexDeclaration*& made) {
            if (!elements) return pfResults::invalidCall;
            std::vector<pfVertexElement> list;
            // The list ends at the first element whose stream equals pfDeclEnd's stream; that
            // element is not copied.
            for (const pfVertexElement* e = elements; e->stream != pfDeclEnd.stream; ++e) {
                // A 65th element is refused, as are out-of-range streams, types, usages and any
                // method other than the default.
                if (list.size() == 64 || e->stream >= pfMaxVertexStreams ||
                    e->type >= pfDeclType::unused || e->usage > pfDeclUsage::pSize ||
                    e->method != pfDeclMethod::defaultMethod) {
                    return pfResults::invalidCall;
                }
                // Each usage and usage index pair may appear once; two position elements with
                // usage index 0, for example, refuse the whole declaration.
                for (const pfVertexElement& other : list) {
                    if (other.usage == e->usage && other.usageIndex == e->usageIndex) {
                        return pfResults::invalidCall;
                    }
                }
                list.push_back(*e);
            }
            made = new pfVertexDeclaration(*this, std::move(list));
            return pfResults::ok;
        });
}

pfResult pfDevice::createVertexProgram(const void* blob, size_t size, pfVertexProgram** program) {
    return makeResource(
        uint32_t(pfFailPoint::createVertexProgram), program, [&](pfVertexProgram*& made) {
            pfProgramInfo info;
            // A blob that fails to parse or is written for the pixel stage is refused.
            if (!pfReadProgramBlob(blob, size, info) || info.stage != pfProgramStage::vertex) {
                return pfResults::invalidCall;
            }
            made = new pfVertexProgram(*this, std::move(info));
            return backend_->createProgram(*made);
        });
}

pfResult pfDevice::createPixelProgram(const void* blob, size_t size, pfPixelProgram** program) {
    return makeResource(
        uint32_t(pfFailPoint::createPixelProgram), program, [&](pfPixelProgram*& made) {
            pfProgramInfo info;
            // The same check as for vertex programs, requiring the pixel stage instead.
            if (!pfReadProgramBlob(blob, size, info) || info.stage != pfProgramStage::pixel) {
                return pfResults::invalidCall;
            }
            made = new pfPixelProgram(*this, std::move(info));
            return backend_->createProgram(*made);
        });
}

pfResult pfDevice::createQuery(pfQueryType type, pfQuery** query) {
    // An unsupported type is reported as notAvailable even when query is null.
    if (type != pfQueryType::occlusion && type != pfQueryType::timestamp &&
        type != pfQueryType::timestampFreq) {
        return pfResults::notAvailable;
    }
    // A null out pointer with a supported type only asks whether the type is supported: ok comes
    // back and nothing is created.
    if (!query) return pfResults::ok;
    return makeResource(uint32_t(pfFailPoint::createQuery), query, [&](pfQuery*& made) {
        made = new pfQuery(*this, type);
        return backend_->createQuery(*made);
    });
}

// ---------------------------------------------------------------------------------------------
// Targets and copies

pfResult pfDevice::getBackBuffer(uint32_t swapChain, uint32_t index, pfSurface** surface) {
    if (!surface) return pfResults::invalidCall;
    *surface = nullptr;
    // Only swap chain 0, back buffer 0 exists. The owner reference added below blocks reset until
    // the caller releases it.
    if (swapChain != 0 || index != 0 || !backBuffer_) return pfResults::invalidCall;
    backBuffer_->addRef();
    *surface = backBuffer_;
    return pfResults::ok;
}

pfResult pfDevice::setRenderTarget(uint32_t index, pfSurface* surface) {
    count(pfDeviceCall::setRenderTarget);
    // Render target 0 can be replaced but never emptied; other indices may be set to null to
    // unbind them.
    if (index >= pfMaxRenderTargets || (index == 0 && !surface)) return pfResults::invalidCall;
    if (surface && !(surface->desc().usage & pfUsage::renderTarget)) {
        return pfResults::invalidCall;
    }
    bind(state_.renderTargets[index], surface);
    backend_->stateChanged(pfStateChange::renderTargets, index);
    // Setting target 0 also resets the viewport and scissor rectangle to the full new surface.
    if (index == 0) {
        setFullViewport(*surface);
        backend_->stateChanged(pfStateChange::viewport, 0);
        backend_->stateChanged(pfStateChange::scissor, 0);
    }
    return pfResults::ok;
}

pfResult pfDevice::getRenderTarget(uint32_t index, pfSurface** surface) {
    if (!surface || index >= pfMaxRenderTargets) return pfResults::invalidCall;
    *surface = state_.renderTargets[index];
    // An empty slot reports notAvailable with *surface left null.
    if (!*surface) return pfResults::notAvailable;
    (*surface)->addRef();
    return pfResults::ok;
}

pfResult pfDevice::setDepthStencilSurface(pfSurface* surface) {
    count(pfDeviceCall::setDepthStencilSurface);
    if (surface && !(surface->desc().usage & pfUsage::depthStencil)) {
        return pfResults::invalidCall;
    }
    bind(state_.depthStencil, surface);
    // pfMaxRenderTargets as the index tells the backend that the depth slot changed rather than a
    // colour target.
    backend_->stateChanged(pfStateChange::renderTargets, pfMaxRenderTargets);
    return pfResults::ok;
}

pfResult pfDevice::getDepthStencilSurface(pfSurface** surface) {
    if (!surface) return pfResults::invalidCall;
    *surface = state_.depthStencil;
    if (!*surface) return pfResults::notAvailable;
    (*surface)->addRef();
    return pfResults::ok;
}

namespace {

bool rectInside(const pfRect& rect, const pfSurfaceDesc& desc) {
    // The rectangle must be non-empty and lie within the surface; on a 640 by 480 surface, {0, 0,
    // 640, 480} passes and a right edge of 641 fails.
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           uint32_t(rect.right) <= desc.width && uint32_t(rect.bottom) <= desc.height;
}

pfRect wholeRect(const pfSurfaceDesc& desc) {
    return pfRect{0, 0, int32_t(desc.width), int32_t(desc.height)};
}

// The result can be empty or inverted when the rectangles do not overlap; callers drop such
// results.
pfRect intersect(const pfRect& a, const pfRect& b) {
    return pfRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
}

}  // namespace

pfResult pfDevice::stretchRect(pfSurface* source, const pfRect* sourceRect, pfSurface* destination,
                               const pfRect* destinationRect, pfTextureFilter filter) {
    count(pfDeviceCall::stretchRect);
    // Both surfaces must exist, differ, and carry render-target usage; a missing rectangle means
    // the whole surface.
    if (!source || !destination || source == destination) return pfResults::invalidCall;
    const pfSurfaceDesc& from = source->desc();
    const pfSurfaceDesc& to = destination->desc();
    if (!(from.usage & pfUsage::renderTarget) || !(to.usage & pfUsage::renderTarget)) {
        return pfResults::invalidCall;
    }
    pfRect s = sourceRect ? *sourceRect : wholeRect(from);
    pfRect d = destinationRect ? *destinationRect : wholeRect(to);
    if (!rectInside(s, from) || !rectInside(d, to)) return pfResults::invalidCall;
    // The write is counted before the backend runs, whatever the backend returns.
    ++pixelWrites_;
    return backend_->stretchRect(*source, s, *destination, d, filter);
}

pfResult pfDevice::getRenderTargetData(pfSurface* renderTarget, pfSurface* destination) {
    if (!renderTarget || !destination) return pfResults::invalidCall;
    const pfSurfaceDesc& from = renderTarget->desc();
    const pfSurfaceDesc& to = destination->desc();
    // The destination must be in system memory and match the source in width, height and format.
    if (!(from.usage & pfUsage::renderTarget) || to.pool != pfPool::systemMem ||
        from.width != to.width || from.height != to.height || from.format != to.format) {
        return pfResults::invalidCall;
    }
    return backend_->readRenderTarget(*renderTarget, *destination);
}

pfResult pfDevice::beginScene() {
    count(pfDeviceCall::beginScene);
    // Scenes do not nest: a second beginScene before endScene is refused.
    if (inScene_) return pfResults::invalidCall;
    inScene_ = true;
    return pfResults::ok;
}

pfResult pfDevice::endScene() {
    count(pfDeviceCall::endScene);
    // endScene without an open scene is refused.
    if (!inScene_) return pfResults::invalidCall;
    inScene_ = false;
    return pfResults::ok;
}

pfResult pfDevice::clear(uint32_t count, const pfRect* rects, uint32_t flags, pfColour colour,
                         float z, uint32_t stencil) {
    // The parameter count hides the member count here, hence this->.
    this->count(pfDeviceCall::clear);
    // Written as !(z >= 0 && z <= 1), so a NaN depth is refused as well.
    if ((flags & ~(pfClearFlag::target | pfClearFlag::zBuffer | pfClearFlag::stencil)) ||
        !(z >= 0.0f && z <= 1.0f) || (count > 0 && !rects)) {
        return pfResults::invalidCall;
    }
    if (flags & (pfClearFlag::zBuffer | pfClearFlag::stencil)) {
        if (!state_.depthStencil) return pfResults::invalidCall;
        // Clearing stencil also needs a depth format with stencil bits.
        if ((flags & pfClearFlag::stencil) &&
            !pfGetFormatInfo(state_.depthStencil->desc().format).stencil) {
            return pfResults::invalidCall;
        }
    }
    const pfViewport& v = state_.viewport;
    // The clear is confined to the viewport, further cut by the scissor rectangle when scissor
    // testing is on.
    pfRect limit{int32_t(v.x), int32_t(v.y), int32_t(v.x + v.width), int32_t(v.y + v.height)};
    if (state_.renderState(pfRenderState::scissorTestEnable)) {
        limit = intersect(limit, state_.scissorRect);
    }
    std::vector<pfRect> cleared;
    if (count == 0) {
        cleared.push_back(limit);
    } else {
        // Each rectangle is clipped to that limit; with a 640 by 480 viewport, {600, 400, 700,
        // 500} becomes {600, 400, 640, 480}.
        for (uint32_t i = 0; i < count; ++i) cleared.push_back(intersect(rects[i], limit));
    }
    cleared.erase(
        std::remove_if(cleared.begin(), cleared.end(),
                       [](const pfRect& r) { return r.left >= r.right || r.top >= r.bottom; }),
        cleared.end());
    // The clear is recorded even when nothing is left to clear or flags is zero.
    if (record_.recording) {
        record_.clears.push_back(
            pfClearRecord{flags, colour, z, stencil, state_.viewport, state_.renderTargets[0]});
    }
    // The backend is called only when some area remains and at least one flag is set.
    if (!cleared.empty() && flags) {
        ++pixelWrites_;
        backend_->clear(cleared.data(), uint32_t(cleared.size()), flags, colour, z, stencil);
    }
    return pfResults::ok;
}

pfResult pfDevice::setViewport(const pfViewport& viewport) {
    count(pfDeviceCall::setViewport);
    // Without render target 0 (after a refused reset) there is nothing to fit the viewport in.
    if (!state_.renderTargets[0]) return pfResults::invalidCall;
    const pfSurfaceDesc& target = state_.renderTargets[0]->desc();
    // The limits are written as subtractions so they cannot overflow. x and y are checked against
    // the target size first, so those subtractions cannot wrap; on a 640-wide target, x 600 with
    // width 50 fails because 50 > 40. The negated depth comparisons also refuse NaN.
    if (viewport.width == 0 || viewport.height == 0 || viewport.x >= target.width ||
        viewport.y >= target.height || viewport.width > target.width - viewport.x ||
        viewport.height > target.height - viewport.y || !(viewport.minZ >= 0.0f) ||
        !(viewport.maxZ <= 1.0f) || !(viewport.minZ <= viewport.maxZ)) {
        return pfResults::invalidCall;
    }
    state_.viewport = viewport;
    backend_->stateChanged(pfStateChange::viewport, 0);
    return pfResults::ok;
}

pfResult pfDevice::getViewport(pfViewport& viewport) const {
    viewport = state_.viewport;
    return pfResults::ok;
}

pfResult pfDevice::setScissorRect(const pfRect& rect) {
    count(pfDeviceCall::setScissorRect);
    // Empty rectangles, where left equals right or top equals bottom, are accepted, and the
    // rectangle is not checked against the render target's size.
    if (rect.left > rect.right || rect.top > rect.bottom || rect.left < 0 || rect.top < 0) {
        return pfResults::invalidCall;
    }
    state_.scissorRect = rect;
    backend_->stateChanged(pfStateChange::scissor, 0);
    return pfResults::ok;
}

pfResult pfDevice::getScissorRect(pfRect& rect) const {
    rect = state_.scissorRect;
    return pfResults::ok;
}

// ---------------------------------------------------------------------------------------------
// States

pfResult pfDevice::setRenderState(pfRenderState state, uint32_t value) {
    count(pfDeviceCall::setRenderState);
    uint32_t index = static_cast<uint32_t>(state);
    // Index 0 is refused as well as anything from count up.
    if (index == 0 || index >= uint32_t(pfRenderState::count)) return pfResults::invalidCall;
    state_.renderStates[index] = value;
    backend_->stateChanged(pfStateChange::renderState, index);
    return pfResults::ok;
}

pfResult pfDevice::getRenderState(pfRenderState state, uint32_t& value) const {
    uint32_t index = static_cast<uint32_t>(state);
    if (index == 0 || index >= uint32_t(pfRenderState::count)) return pfResults::invalidCall;
    value = state_.renderStates[index];
    return pfResults::ok;
}

pfResult pfDevice::setSamplerState(uint32_t sampler, pfSamplerState state, uint32_t value) {
    count(pfDeviceCall::setSamplerState);
    uint32_t index = static_cast<uint32_t>(state);
    // Both the sampler number and the state index are checked; state index 0 is refused.
    if (sampler >= pfSamplerCount || index == 0 || index >= uint32_t(pfSamplerState::count)) {
        return pfResults::invalidCall;
    }
    state_.samplerStates[sampler][index] = value;
    backend_->stateChanged(pfStateChange::samplerState, sampler);
    return pfResults::ok;
}

pfResult pfDevice::getSamplerState(uint32_t sampler, pfSamplerState state, uint32_t& value) const {
    uint32_t index = static_cast<uint32_t>(state);
    if (sampler >= pfSamplerCount || index == 0 || index >= uint32_t(pfSamplerState::count)) {
        return pfResults::invalidCall;
    }
    value = state_.samplerStates[sampler][index];
    return pfResults::ok;
}

pfResult pfDevice::setTexture(uint32_t stage, pfBaseTexture* texture) {
    count(pfDeviceCall::setTexture);
    // A null texture unbinds the stage.
    if (stage >= pfSamplerCount) return pfResults::invalidCall;
    bind(state_.textures[stage], texture);
    backend_->stateChanged(pfStateChange::texture, stage);
    return pfResults::ok;
}

template <typename T>
static pfResult handOut(T* object, T** out) {
    // A null object yields ok with *out null, unlike getRenderTarget and getDepthStencilSurface,
    // which report notAvailable for an empty slot.
    if (!out) return pfResults::invalidCall;
    *out = object;
    if (object) object->addRef();
    return pfResults::ok;
}

pfResult pfDevice::getTexture(uint32_t stage, pfBaseTexture** texture) {
    if (stage >= pfSamplerCount) return pfResults::invalidCall;
    return handOut(state_.textures[stage], texture);
}

// ---------------------------------------------------------------------------------------------
// Geometry

pfResult pfDevice::setStreamSource(uint32_t stream, pfVertexBuffer* buffer, uint32_t offset,
                                   uint32_t stride) {
    count(pfDeviceCall::setStreamSource);
    // Offset and stride are stored even when buffer is null.
    if (stream >= pfMaxVertexStreams) return pfResults::invalidCall;
    bind(state_.streams[stream].buffer, buffer);
    state_.streams[stream].offset = offset;
    state_.streams[stream].stride = stride;
    backend_->stateChanged(pfStateChange::streams, stream);
    return pfResults::ok;
}

pfResult pfDevice::getStreamSource(uint32_t stream, pfVertexBuffer** buffer, uint32_t& offset,
                                   uint32_t& stride) {
    if (stream >= pfMaxVertexStreams) return pfResults::invalidCall;
    offset = state_.streams[stream].offset;
    stride = state_.streams[stream].stride;
    return handOut(state_.streams[stream].buffer, buffer);
}

pfResult pfDevice::setIndices(pfIndexBuffer* indices) {
    count(pfDeviceCall::setIndices);
    bind(state_.indices, indices);
    backend_->stateChanged(pfStateChange::indices, 0);
    return pfResults::ok;
}

pfResult pfDevice::getIndices(pfIndexBuffer** indices) { return handOut(state_.indices, indices); }

pfResult pfDevice::setVertexDeclaration(pfVertexDeclaration* declaration) {
    count(pfDeviceCall::setVertexDeclaration);
    bind(state_.declaration, declaration);
    backend_->stateChanged(pfStateChange::declaration, 0);
    return pfResults::ok;
}

pfResult pfDevice::getVertexDeclaration(pfVertexDeclaration** declaration) {
    return handOut(state_.declaration, declaration);
}

pfResult pfDevice::checkDraw(pfPrimitiveType type, uint32_t primitiveCount) const {
    // Drawing needs an open scene, a bound declaration, at least one primitive and no more than
    // the caps allow; types past pointList are refused.
    if (!inScene_ || primitiveCount == 0 || !state_.declaration ||
        type > pfPrimitiveType::pointList || primitiveCount > caps_.maxPrimitiveCount) {
        return pfResults::invalidCall;
    }
    return pfResults::ok;
}

void pfDevice::recordDraw(const pfDrawCall& call, uint32_t minVertex) {
    // Every draw is counted; the record below is kept only while recording, and it stores the
    // objects bound at the time of the call.
    count(pfDeviceCall::draw);
    if (!record_.recording) return;
    pfDrawRecord r;
    r.type = call.type;
    r.indexed = call.indexed || call.userIndices;
    r.fromUserMemory = call.userVertices != nullptr;
    r.baseVertex = call.baseVertex;
    r.minVertex = minVertex;
    r.vertexCount = call.vertexCount;
    r.start = call.start;
    r.primitiveCount = call.primitiveCount;
    r.vertexProgram = state_.vertexProgram;
    r.pixelProgram = state_.pixelProgram;
    r.declaration = state_.declaration;
    r.stream0 = state_.streams[0].buffer;
    // User-memory draws record the stride given with the call, since stream 0 is not used for
    // them.
    r.stream0Stride = call.userVertices ? call.userStride : state_.streams[0].stride;
    r.indices = state_.indices;
    r.texture0 = state_.textures[0];
    r.renderTarget0 = state_.renderTargets[0];
    r.viewport = state_.viewport;
    record_.draws.push_back(r);
}

// The vertices that streams must hold for vertices [first, first + count) of a draw.
static bool streamsHold(const pfDeviceState& state, uint64_t first, uint64_t count) {
    // Callers pass at least one vertex. For each element, the byte just past the last vertex must
    // lie inside the buffer: with offset 0, stride 32, first 0, count 3, element offset 12 and a
    // 12-byte type, 0 + 2 × 32 + 12 + 12 = 88 bytes are needed. 64-bit sums keep large inputs from
    // wrapping.
    for (const pfVertexElement& e : state.declaration->elements()) {
        const pfStreamBinding& s = state.streams[e.stream];
        if (!s.buffer) return false;
        uint64_t end =
            s.offset + (first + count - 1) * s.stride + e.offset + pfDeclTypeSize(e.type);
        if (end > s.buffer->desc().size) return false;
    }
    return true;
}

pfResult pfDevice::drawPrimitive(pfPrimitiveType type, uint32_t startVertex,
                                 uint32_t primitiveCount) {
    pfResult check = checkDraw(type, primitiveCount);
    if (pfFailed(check)) return check;
    // pfVertexCountOf turns the primitive count into the number of vertices read from startVertex
    // on.
    uint32_t vertices = pfVertexCountOf(type, primitiveCount);
    if (!streamsHold(state_, startVertex, vertices)) return pfResults::invalidCall;
    pfDrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = vertices;
    call.start = startVertex;
    recordDraw(call, startVertex);
    ++pixelWrites_;
    backend_->draw(call);
    return pfResults::ok;
}

pfResult pfDevice::drawIndexedPrimitive(pfPrimitiveType type, int32_t baseVertexIndex,
                                        uint32_t minVertexIndex, uint32_t numVertices,
                                        uint32_t startIndex, uint32_t primitiveCount) {
    pfResult check = checkDraw(type, primitiveCount);
    if (pfFailed(check)) return check;
    if (!state_.indices || numVertices == 0) return pfResults::invalidCall;
    const pfBufferDesc& indexDesc = state_.indices->desc();
    // Any index format other than 32-bit counts as 2 bytes per index.
    uint32_t indexSize = indexDesc.format == pfFormat::index32 ? 4 : 2;
    uint32_t indices = pfVertexCountOf(type, primitiveCount);
    // The indices read must fit in the buffer: a 600-byte 16-bit buffer holds 300 indices, so
    // starting at 200 and needing 120 more is refused.
    if (uint64_t(startIndex) + indices > indexDesc.size / indexSize) return pfResults::invalidCall;
    // The vertex range starts at base plus minimum index and is checked in 64 bits; a negative
    // start is refused.
    int64_t first = int64_t(baseVertexIndex) + minVertexIndex;
    if (first < 0 || !streamsHold(state_, uint64_t(first), numVertices)) {
        return pfResults::invalidCall;
    }
    pfDrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = indices;
    call.indexed = true;
    call.baseVertex = baseVertexIndex;
    call.start = startIndex;
    recordDraw(call, minVertexIndex);
    ++pixelWrites_;
    backend_->draw(call);
    return pfResults::ok;
}

pfResult pfDevice::drawPrimitiveUP(pfPrimitiveType type, uint32_t primitiveCount,
                                   const void* vertices, uint32_t stride) {
    pfResult check = checkDraw(type, primitiveCount);
    if (pfFailed(check)) return check;
    if (!vertices || stride == 0) return pfResults::invalidCall;
    pfDrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = pfVertexCountOf(type, primitiveCount);
    call.userVertices = vertices;
    // User vertices cover exactly the vertices the primitives read: the vertex count times the
    // stride.
    call.userVertexBytes = call.vertexCount * stride;
    call.userStride = stride;
    recordDraw(call, 0);
    ++pixelWrites_;
    backend_->draw(call);
    // After a user-memory draw, stream 0 and the indices are left unbound; these calls are counted
    // and reported to the backend like any other.
    setStreamSource(0, nullptr, 0, 0);
    setIndices(nullptr);
    return pfResults::ok;
}

pfResult pfDevice::drawIndexedPrimitiveUP(pfPrimitiveType type, uint32_t minVertexIndex,
                                          uint32_t numVertices, uint32_t primitiveCount,
                                          const void* indices, pfFormat indexFormat,
                                          const void* vertices, uint32_t stride) {
    pfResult check = checkDraw(type, primitiveCount);
    if (pfFailed(check)) return check;
    if (!vertices || !indices || stride == 0 || numVertices == 0 ||
        (indexFormat != pfFormat::index16 && indexFormat != pfFormat::index32)) {
        return pfResults::invalidCall;
    }
    pfDrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = pfVertexCountOf(type, primitiveCount);
    call.userVertices = vertices;
    // The user vertices run from 0 to the end of the used range: min 10, count 20 and stride 24
    // give 720 bytes.
    call.userVertexBytes = (minVertexIndex + numVertices) * stride;
    call.userStride = stride;
    call.userIndices = indices;
    call.userIndexFormat = indexFormat;
    recordDraw(call, minVertexIndex);
    ++pixelWrites_;
    backend_->draw(call);
    setStreamSource(0, nullptr, 0, 0);
    setIndices(nullptr);
    return pfResults::ok;
}

// ---------------------------------------------------------------------------------------------
// Programs

pfResult pfDevice::linkPrograms(pfVertexProgram* vertex, pfPixelProgram* pixel) {
    if (!vertex || !pixel) return pfResults::invalidCall;
    // A false result from the backend is reported as invalidCall.
    return backend_->linkPrograms(*vertex, *pixel) ? pfResults::ok : pfResults::invalidCall;
}

pfResult pfDevice::setVertexProgram(pfVertexProgram* program) {
    count(pfDeviceCall::setVertexProgram);
    // Any program, or null, is taken; the backend gets one programs notice for either stage.
    bind(state_.vertexProgram, program);
    backend_->stateChanged(pfStateChange::programs, 0);
    return pfResults::ok;
}

pfResult pfDevice::getVertexProgram(pfVertexProgram** program) {
    return handOut(state_.vertexProgram, program);
}

pfResult pfDevice::setPixelProgram(pfPixelProgram* program) {
    count(pfDeviceCall::setPixelProgram);
    bind(state_.pixelProgram, program);
    backend_->stateChanged(pfStateChange::programs, 0);
    return pfResults::ok;
}

pfResult pfDevice::getPixelProgram(pfPixelProgram** program) {
    return handOut(state_.pixelProgram, program);
}

namespace {

// A range of four-float constants inside a register file of `registers` registers.
bool constantRangeValid(const void* data, uint32_t start, uint32_t count, uint32_t registers) {
    // Written as count <= registers - start so it cannot overflow; start is checked first, so the
    // subtraction cannot wrap. With 8 registers, start 6 and count 3 fails because 3 > 2.
    return data && start < registers && count <= registers - start;
}

}  // namespace

pfResult pfDevice::setVertexProgramConstantF(uint32_t startRegister, const float* data,
                                             uint32_t count) {
    this->count(pfDeviceCall::setVertexProgramConstants);
    // A zero count returns ok before anything is checked, even with null data, and sends no
    // notice.
    if (count == 0) return pfResults::ok;
    if (!constantRangeValid(data, startRegister, count, pfVertexRegisterCount)) {
        return pfResults::invalidCall;
    }
    // Each register holds four floats, 16 bytes; the backend is told only the start register.
    std::memcpy(state_.vertexConstants[startRegister], data, size_t(count) * 16);
    backend_->stateChanged(pfStateChange::vertexConstants, startRegister);
    return pfResults::ok;
}

pfResult pfDevice::getVertexProgramConstantF(uint32_t startRegister, float* data,
                                             uint32_t count) const {
    if (count == 0) return pfResults::ok;
    if (!constantRangeValid(data, startRegister, count, pfVertexRegisterCount)) {
        return pfResults::invalidCall;
    }
    // Reads back the copy kept in state_, which setDefaultStates zeroes; the backend is not asked.
    std::memcpy(data, state_.vertexConstants[startRegister], size_t(count) * 16);
    return pfResults::ok;
}

pfResult pfDevice::setPixelProgramConstantF(uint32_t startRegister, const float* data,
                                            uint32_t count) {
    this->count(pfDeviceCall::setPixelProgramConstants);
    // Pixel constants follow the same rules as vertex constants, checked against the pixel
    // register count.
    if (count == 0) return pfResults::ok;
    if (!constantRangeValid(data, startRegister, count, pfPixelRegisterCount)) {
        return pfResults::invalidCall;
    }
    std::memcpy(state_.pixelConstants[startRegister], data, size_t(count) * 16);
    backend_->stateChanged(pfStateChange::pixelConstants, startRegister);
    return pfResults::ok;
}

pfResult pfDevice::getPixelProgramConstantF(uint32_t startRegister, float* data,
                                            uint32_t count) const {
    if (count == 0) return pfResults::ok;
    if (!constantRangeValid(data, startRegister, count, pfPixelRegisterCount)) {
        return pfResults::invalidCall;
    }
    // As for vertex constants, the values come from state_ alone.
    std::memcpy(data, state_.pixelConstants[startRegister], size_t(count) * 16);
    return pfResults::ok;
}
