#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/pfGraphicsTypes.h"

class pfBaseTexture;
class pfIndexBuffer;
class pfPixelProgram;
class pfSurface;
class pfVertexBuffer;
class pfVertexDeclaration;
class pfVertexProgram;

// What a device was asked to do, for tests: how often each state-changing call was made (every
// call, also those that change nothing) and, while recording is on, each draw and clear with
// the state it used. Object pointers identify objects; they may no longer be alive.

enum class pfDeviceCall : uint32_t {
    setRenderState,
    setSamplerState,
    setTexture,
    setStreamSource,
    setIndices,
    setVertexDeclaration,
    setVertexProgram,
    setPixelProgram,
    setVertexProgramConstants,
    setPixelProgramConstants,
    setRenderTarget,
    setDepthStencilSurface,
    setViewport,
    setScissorRect,
    clear,
    draw,
    beginScene,
    endScene,
    present,
    reset,
    testCooperativeLevel,
    stretchRect,
    count
};

struct pfDrawRecord {
    pfPrimitiveType type = pfPrimitiveType::triangleList;
    bool indexed = false;
    bool fromUserMemory = false;
    int32_t baseVertex = 0;
    uint32_t minVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t start = 0;  // first index, or first vertex of a draw without indices
    uint32_t primitiveCount = 0;
    pfVertexProgram* vertexProgram = nullptr;
    pfPixelProgram* pixelProgram = nullptr;
    pfVertexDeclaration* declaration = nullptr;
    pfVertexBuffer* stream0 = nullptr;
    uint32_t stream0Stride = 0;
    pfIndexBuffer* indices = nullptr;
    pfBaseTexture* texture0 = nullptr;
    pfSurface* renderTarget0 = nullptr;
    pfViewport viewport;
};

struct pfClearRecord {
    uint32_t flags = 0;
    pfColour colour = 0;
    float z = 0.0f;
    uint32_t stencil = 0;
    pfViewport viewport;
    pfSurface* renderTarget0 = nullptr;
};

struct pfDeviceRecord {
    std::array<uint32_t, size_t(pfDeviceCall::count)> calls{};
    bool recording = false;
    std::vector<pfDrawRecord> draws;
    std::vector<pfClearRecord> clears;

    uint32_t count(pfDeviceCall call) const { return calls[size_t(call)]; }
    void clear() {
        calls.fill(0);
        draws.clear();
        clears.clear();
    }
};
