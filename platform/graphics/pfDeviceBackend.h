#pragma once

#include <cstdint>

#include "platform/graphics/pfDeviceState.h"
#include "platform/kernel/pfResult.h"

class pfBaseTexture;
class pfBuffer;
class pfProgram;
class pfQuery;
class pfSurface;

// A draw as the device hands it to its backend, already checked.
struct pfDrawCall {
    pfPrimitiveType type = pfPrimitiveType::triangleList;
    uint32_t primitiveCount = 0;
    uint32_t vertexCount = 0;  // vertices the primitives use (indices for indexed draws)
    // Buffer draws.
    bool indexed = false;
    int32_t baseVertex = 0;
    uint32_t start = 0;  // first index, or first vertex
    // Draws from user memory (stream 0 and the indices replaced for this draw only).
    const void* userVertices = nullptr;
    uint32_t userVertexBytes = 0;
    uint32_t userStride = 0;
    const void* userIndices = nullptr;
    pfFormat userIndexFormat = pfFormat::index16;
};

// The part of a device that talks to a GPU (or to nothing). The device checks every call,
// keeps the state, the references and the reset contract; the backend makes, draws and frees.
class pfDeviceBackend {
public:
    virtual ~pfDeviceBackend() = default;

    // Makes the back buffer and, when asked for, the automatic depth surface at the sizes of
    // the parameters (both surfaces exist already as objects). Called at creation and reset.
    virtual pfResult openSwapChain(const pfPresentParameters& parameters, pfSurface& backBuffer,
                                   pfSurface* autoDepth) = 0;
    virtual void stateChanged(pfStateChange change, uint32_t index) = 0;

    virtual pfResult createTexture(pfBaseTexture& texture) = 0;
    // The CPU copy of a level changed within rect.
    virtual void updateTexture(pfBaseTexture& texture, uint32_t face, uint32_t level,
                               const pfRect& rect) = 0;
    virtual void releaseTexture(pfBaseTexture& texture) = 0;
    // Surfaces of their own: render targets, depth surfaces, the back buffer; CPU surfaces
    // are only storage and never come here.
    virtual pfResult createSurface(pfSurface& surface) = 0;
    virtual void releaseSurface(pfSurface& surface) = 0;

    virtual pfResult createBuffer(pfBuffer& buffer) = 0;
    virtual void* lockBuffer(pfBuffer& buffer, uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual void unlockBuffer(pfBuffer& buffer) = 0;
    virtual void releaseBuffer(pfBuffer& buffer) = 0;

    virtual pfResult createProgram(pfProgram& program) = 0;
    virtual void releaseProgram(pfProgram& program) = 0;
    // Links a vertex and a pixel program for later draws; false when they do not link.
    virtual bool linkPrograms(pfProgram& vertex, pfProgram& pixel) = 0;

    virtual pfResult createQuery(pfQuery& query) = 0;
    virtual void issueQuery(pfQuery& query, uint32_t flags) = 0;
    // ok with the value, notReady while the device has none yet.
    virtual pfResult queryData(pfQuery& query, uint64_t& value, bool flush) = 0;
    virtual void releaseQuery(pfQuery& query) = 0;

    // Clears rects (already limited to the viewport) of the bound targets.
    virtual void clear(const pfRect* rects, uint32_t count, uint32_t flags, pfColour colour,
                       float z, uint32_t stencil) = 0;
    virtual void draw(const pfDrawCall& call) = 0;
    virtual void present() = 0;
    virtual pfResult stretchRect(pfSurface& source, const pfRect& sourceRect,
                                 pfSurface& destination, const pfRect& destinationRect,
                                 pfTextureFilter filter) = 0;
    // Copies a render target into the CPU copy of a system-memory surface of its size and
    // format.
    virtual pfResult readRenderTarget(pfSurface& source, pfSurface& destination) = 0;
};
