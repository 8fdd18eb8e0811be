#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/pfBuffer.h"
#include "platform/graphics/pfDeviceBackend.h"
#include "platform/graphics/pfDeviceRecord.h"
#include "platform/graphics/pfDeviceState.h"
#include "platform/graphics/pfGraphicsTypes.h"
#include "platform/graphics/pfProgram.h"
#include "platform/graphics/pfQuery.h"
#include "platform/graphics/pfTexture.h"
#include "platform/graphics/pfVertexDeclaration.h"
#include "platform/kernel/pfResult.h"
#include "platform/kernel/pfUnknown.h"

class pfGraphics;
class pfGraphicsControl;

// The graphics device: resources, states, programs and their constant registers, draws,
// clears, copies, queries, presentation and device loss, with the semantics the engine's
// renderer was written for:
// - Objects bound to the device (textures, streams, indices, declaration, programs, render
//   targets, depth surface) stay alive while bound, even when their owner releases them.
// - Setting render target 0 sets the viewport to the whole target; clears are limited to the
//   viewport (and the scissor rectangle while the scissor test is on) and clear every bound
//   render target.
// - Reset refuses (invalidCall) while any default-pool object other than the back buffer and
//   automatic depth surface exists, or while the owner holds one of those two; a failed reset
//   leaves the device needing one. After a reset every state is back to its default, render
//   target 0 is the back buffer and the depth surface the automatic one.
// - A lost device fails Present and reports itself through testCooperativeLevel; other calls
//   carry on.
// Only one thread may use a device.
class pfDevice : public pfUnknown {
public:
    uint32_t release() override;

    pfResult testCooperativeLevel();
    pfResult reset(const pfPresentParameters& parameters);
    pfResult present();
    pfResult getGraphics(pfGraphics** graphics);
    pfResult getDeviceCaps(pfCaps& caps) const;
    pfResult getDisplayMode(pfDisplayMode& mode) const;
    const pfPresentParameters& presentParameters() const { return parameters_; }

    // Resources.
    pfResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                           pfFormat format, pfPool pool, pfTexture** texture);
    pfResult createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, pfFormat format,
                               pfPool pool, pfCubeTexture** texture);
    pfResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, pfPool pool,
                                pfVertexBuffer** buffer);
    pfResult createIndexBuffer(uint32_t length, uint32_t usage, pfFormat format, pfPool pool,
                               pfIndexBuffer** buffer);
    pfResult createRenderTarget(uint32_t width, uint32_t height, pfFormat format,
                                pfMultiSampleType multiSample, uint32_t quality, bool lockable,
                                pfSurface** surface);
    pfResult createDepthStencilSurface(uint32_t width, uint32_t height, pfFormat format,
                                       pfMultiSampleType multiSample, uint32_t quality,
                                       bool discard, pfSurface** surface);
    pfResult createOffscreenPlainSurface(uint32_t width, uint32_t height, pfFormat format,
                                         pfPool pool, pfSurface** surface);
    pfResult createVertexDeclaration(const pfVertexElement* elements,
                                     pfVertexDeclaration** declaration);
    // Programs from stored programs (pfProgramBlob.h) of the matching stage.
    pfResult createVertexProgram(const void* blob, size_t size, pfVertexProgram** program);
    pfResult createPixelProgram(const void* blob, size_t size, pfPixelProgram** program);
    // Links a pair ahead of its first draw, so that the draw does not stall on it; fails when
    // the two do not link.
    pfResult linkPrograms(pfVertexProgram* vertex, pfPixelProgram* pixel);
    // query null only asks whether the type is supported.
    pfResult createQuery(pfQueryType type, pfQuery** query);

    // Targets and copies.
    pfResult getBackBuffer(uint32_t swapChain, uint32_t index, pfSurface** surface);
    pfResult setRenderTarget(uint32_t index, pfSurface* surface);
    pfResult getRenderTarget(uint32_t index, pfSurface** surface);
    pfResult setDepthStencilSurface(pfSurface* surface);
    pfResult getDepthStencilSurface(pfSurface** surface);
    // Rectangles may be null for the whole surface. Between render targets (also levels of
    // render-target textures) of colour formats.
    pfResult stretchRect(pfSurface* source, const pfRect* sourceRect, pfSurface* destination,
                         const pfRect* destinationRect, pfTextureFilter filter);
    // Into a system-memory surface of the same size and format.
    pfResult getRenderTargetData(pfSurface* renderTarget, pfSurface* destination);

    pfResult beginScene();
    pfResult endScene();
    pfResult clear(uint32_t count, const pfRect* rects, uint32_t flags, pfColour colour, float z,
                   uint32_t stencil);
    pfResult setViewport(const pfViewport& viewport);
    pfResult getViewport(pfViewport& viewport) const;
    // Counts the calls that may have written pixels of some surface (draws, clears, copies):
    // two equal readings mean nothing was drawn in between.
    uint64_t pixelWrites() const { return pixelWrites_; }
    pfResult setScissorRect(const pfRect& rect);
    pfResult getScissorRect(pfRect& rect) const;

    // States.
    pfResult setRenderState(pfRenderState state, uint32_t value);
    pfResult getRenderState(pfRenderState state, uint32_t& value) const;
    pfResult setSamplerState(uint32_t sampler, pfSamplerState state, uint32_t value);
    pfResult getSamplerState(uint32_t sampler, pfSamplerState state, uint32_t& value) const;
    pfResult setTexture(uint32_t stage, pfBaseTexture* texture);
    // With a reference added; null when none is bound.
    pfResult getTexture(uint32_t stage, pfBaseTexture** texture);

    // Geometry.
    pfResult setStreamSource(uint32_t stream, pfVertexBuffer* buffer, uint32_t offset,
                             uint32_t stride);
    pfResult getStreamSource(uint32_t stream, pfVertexBuffer** buffer, uint32_t& offset,
                             uint32_t& stride);
    pfResult setIndices(pfIndexBuffer* indices);
    pfResult getIndices(pfIndexBuffer** indices);
    pfResult setVertexDeclaration(pfVertexDeclaration* declaration);
    pfResult getVertexDeclaration(pfVertexDeclaration** declaration);
    pfResult drawPrimitive(pfPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    pfResult drawIndexedPrimitive(pfPrimitiveType type, int32_t baseVertexIndex,
                                  uint32_t minVertexIndex, uint32_t numVertices,
                                  uint32_t startIndex, uint32_t primitiveCount);
    // From the caller's memory; afterwards stream 0 and the indices are unbound.
    pfResult drawPrimitiveUP(pfPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                             uint32_t stride);
    pfResult drawIndexedPrimitiveUP(pfPrimitiveType type, uint32_t minVertexIndex,
                                    uint32_t numVertices, uint32_t primitiveCount,
                                    const void* indices, pfFormat indexFormat, const void* vertices,
                                    uint32_t stride);

    // Programs and their constant registers (four floats each).
    pfResult setVertexProgram(pfVertexProgram* program);
    pfResult getVertexProgram(pfVertexProgram** program);
    pfResult setPixelProgram(pfPixelProgram* program);
    pfResult getPixelProgram(pfPixelProgram** program);
    pfResult setVertexProgramConstantF(uint32_t startRegister, const float* data, uint32_t count);
    pfResult getVertexProgramConstantF(uint32_t startRegister, float* data, uint32_t count) const;
    pfResult setPixelProgramConstantF(uint32_t startRegister, const float* data, uint32_t count);
    pfResult getPixelProgramConstantF(uint32_t startRegister, float* data, uint32_t count) const;

    // For tests and backends.
    const pfDeviceState& state() const { return state_; }
    pfDeviceRecord& record() { return record_; }
    pfDeviceBackend& backend() { return *backend_; }
    pfGraphicsControl& control();
    // Objects alive in a pool, not counting the back buffer and the automatic depth surface.
    uint32_t liveObjects(pfPool pool) const { return live_[static_cast<size_t>(pool)]; }
    pfSurface* backBuffer() const { return backBuffer_; }
    pfSurface* autoDepthSurface() const { return autoDepth_; }

private:
    uint64_t pixelWrites_ = 0;
    friend class pfGraphics;
    friend class pfResource;

    pfDevice(pfGraphics& graphics, std::unique_ptr<pfDeviceBackend> backend,
             const pfPresentParameters& parameters, const pfCaps& caps,
             const pfDisplayMode& displayMode);
    ~pfDevice() override;
    // The back buffer, the automatic depth surface and the default states.
    pfResult open();

    void registerResource(pfResource& resource);
    void unregisterResource(pfResource& resource);
    bool injectedFailure(uint32_t point, pfResult& result);
    void count(pfDeviceCall call) { ++record_.calls[static_cast<size_t>(call)]; }

    // Binding with the device's references.
    template <typename T>
    void bind(T*& slot, T* object);
    void unbindEverything();
    void setDefaultStates();
    void setFullViewport(const pfSurface& target);
    pfResult makeSwapChain();
    void releaseSwapChain();
    pfResult checkDraw(pfPrimitiveType type, uint32_t primitiveCount) const;
    void recordDraw(const pfDrawCall& call, uint32_t minVertex);
    template <typename T, typename Make>
    pfResult makeResource(uint32_t point, T** out, Make make);

    pfGraphics* graphics_;
    std::unique_ptr<pfDeviceBackend> backend_;
    pfPresentParameters parameters_;
    pfCaps caps_;
    pfDisplayMode displayMode_;
    pfDeviceState state_;
    pfDeviceRecord record_;
    pfSurface* backBuffer_ = nullptr;
    pfSurface* autoDepth_ = nullptr;
    uint32_t live_[3] = {};
    bool inScene_ = false;
    bool needsReset_ = false;
};
