#pragma once

#include <cstdint>

#include "platform/graphics/pfGraphicsTypes.h"
#include "platform/graphics/pfProgramBlob.h"
#include "platform/graphics/pfRenderState.h"
#include "platform/graphics/pfVertexDeclaration.h"

class pfBaseTexture;
class pfIndexBuffer;
class pfPixelProgram;
class pfSurface;
class pfVertexBuffer;
class pfVertexProgram;

constexpr uint32_t pfMaxRenderTargets = 4;

struct pfStreamBinding {
    pfVertexBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

// Everything a draw depends on. The device owns it; backends read it. Every object pointer
// here holds one of the device's own references.
struct pfDeviceState {
    uint32_t renderStates[pfRenderStateLimit] = {};
    uint32_t samplerStates[pfSamplerCount][uint32_t(pfSamplerState::count)] = {};
    pfBaseTexture* textures[pfSamplerCount] = {};
    pfStreamBinding streams[pfMaxVertexStreams] = {};
    pfIndexBuffer* indices = nullptr;
    pfVertexDeclaration* declaration = nullptr;
    pfVertexProgram* vertexProgram = nullptr;
    pfPixelProgram* pixelProgram = nullptr;
    float vertexConstants[pfVertexRegisterCount][4] = {};
    float pixelConstants[pfPixelRegisterCount][4] = {};
    pfSurface* renderTargets[pfMaxRenderTargets] = {};
    pfSurface* depthStencil = nullptr;
    pfViewport viewport;
    pfRect scissorRect;

    uint32_t renderState(pfRenderState state) const {
        return renderStates[static_cast<uint32_t>(state)];
    }
    uint32_t samplerState(uint32_t sampler, pfSamplerState state) const {
        return samplerStates[sampler][static_cast<uint32_t>(state)];
    }
};

// What changed, as the device tells its backend.
enum class pfStateChange : uint32_t {
    renderState,   // index: the state
    samplerState,  // index: the sampler
    texture,       // index: the stage
    streams,
    indices,
    declaration,
    programs,
    vertexConstants,  // index: first register
    pixelConstants,
    renderTargets,
    viewport,
    scissor,
    everything,  // after a reset
};
