#pragma once

#include <cstdint>

// Values and records of the graphics device stand-in. The numbering is this layer's own except
// where the engine's code or a file format fixes a value (the dynamic, write-only, no-clipping
// and points usage bits, the discard and no-overwrite lock bits, the colour write bits, the
// filter numbers none and anisotropic, the device type, cube face order).

class pfWindow;

enum class pfFormat : uint32_t {
    unknown = 0,
    // Colour formats, named from the most significant bit down as the engine names them: in
    // a8r8g8b8 the bytes in memory are blue, green, red, alpha.
    a8r8g8b8,
    x8r8g8b8,
    a8b8g8r8,
    x8b8g8r8,
    r5g6b5,
    x1r5g5b5,
    a1r5g5b5,
    a4r4g4b4,
    a2b10g10r10,
    a2r10g10b10,
    g16r16,
    a16b16g16r16,
    l8,
    a8,
    a8l8,
    a4l4,
    l16,
    r16f,
    g16r16f,
    a16b16g16r16f,
    r32f,
    g32r32f,
    a32b32g32r32f,
    // Block-compressed, 4x4 texels a block.
    dxt1,
    dxt3,
    dxt5,
    // Depth-stencil formats.
    d16,
    d15s1,
    d24s8,
    d24x8,
    d24x4s4,
    d32,
    // Index buffer formats.
    index16,
    index32,
    // Contents of a vertex buffer.
    vertexData,
};

enum class pfDeviceType : uint32_t { hal = 1 };

enum class pfResourceType : uint32_t {
    surface = 1,
    texture,
    cubeTexture,
    vertexBuffer,
    indexBuffer,
    // Device objects that are not memory resources.
    vertexDeclaration,
    vertexProgram,
    pixelProgram,
    query,
};

enum class pfPool : uint32_t {
    managed,      // kept by the stand-in across resets
    defaultPool,  // device memory; released before a reset and created again after it
    systemMem,    // CPU memory only; read-back target
};

namespace pfUsage {
constexpr uint32_t renderTarget = 0x4;
constexpr uint32_t depthStencil = 0x10;
constexpr uint32_t writeOnly = 0x8;
constexpr uint32_t doNotClip = 0x20;
constexpr uint32_t points = 0x40;
constexpr uint32_t dynamic = 0x200;
}  // namespace pfUsage

namespace pfLock {
constexpr uint32_t readOnly = 0x1;
constexpr uint32_t noDirtyUpdate = 0x2;
constexpr uint32_t noOverwrite = 0x1000;
constexpr uint32_t discard = 0x2000;
}  // namespace pfLock

namespace pfCreate {
constexpr uint32_t softwareVertexProcessing = 0x1;
constexpr uint32_t hardwareVertexProcessing = 0x2;
constexpr uint32_t pureDevice = 0x4;
constexpr uint32_t multithreaded = 0x8;
}  // namespace pfCreate

enum class pfSwapEffect : uint32_t { discard, flip, copy };

namespace pfPresentFlag {
constexpr uint32_t discardDepthStencil = 0x1;
constexpr uint32_t lockableBackBuffer = 0x2;
}  // namespace pfPresentFlag

enum class pfPresentInterval : uint32_t {
    defaultInterval,  // wait for one vertical blank
    one,
    immediate,
};

// Multisample types are sample counts: 0 none, 2 to 16 samples.
using pfMultiSampleType = uint32_t;

struct pfDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    pfFormat format = pfFormat::unknown;
};

struct pfPresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    pfFormat backBufferFormat = pfFormat::unknown;
    uint32_t backBufferCount = 0;
    pfMultiSampleType multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    pfSwapEffect swapEffect = pfSwapEffect::discard;
    // The window presented into; null draws into a hidden window of the stand-in's own.
    pfWindow* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    pfFormat autoDepthStencilFormat = pfFormat::unknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRateInHz = 0;
    pfPresentInterval presentationInterval = pfPresentInterval::defaultInterval;
};

// Program versions as major << 8 | minor.
constexpr uint32_t pfProgramVersion(uint32_t major, uint32_t minor) { return major << 8 | minor; }

namespace pfCapsBits {
constexpr uint32_t readScanline = 0x1;  // caps
}
namespace pfDevCaps {
constexpr uint32_t hwTransformAndLight = 0x1;
constexpr uint32_t pureDevice = 0x2;
}  // namespace pfDevCaps
namespace pfTextureCaps {
constexpr uint32_t pow2 = 0x1;
constexpr uint32_t nonPow2Conditional = 0x2;
constexpr uint32_t squareOnly = 0x4;
constexpr uint32_t mipMap = 0x8;
constexpr uint32_t cubeMap = 0x10;
}  // namespace pfTextureCaps
// Filters that samplers of textures offer beyond point and linear.
namespace pfFilterCaps {
constexpr uint32_t minAnisotropic = 0x1;
constexpr uint32_t magAnisotropic = 0x2;
}  // namespace pfFilterCaps

struct pfCaps {
    pfDeviceType deviceType = pfDeviceType::hal;
    uint32_t adapterOrdinal = 0;
    uint32_t caps = 0;
    uint32_t devCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t maxAnisotropy = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t numSimultaneousRenderTargets = 0;
    uint32_t vertexProgramVersion = 0;
    uint32_t pixelProgramVersion = 0;
    uint32_t maxVertexProgramConstants = 0;
    uint32_t maxPrimitiveCount = 0;
    uint32_t maxVertexIndex = 0;
};

struct pfRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct pfViewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct pfLockedRect {
    int32_t pitch = 0;  // bytes from one row (of blocks, for compressed formats) to the next
    void* bits = nullptr;
};

struct pfSurfaceDesc {
    pfFormat format = pfFormat::unknown;
    pfResourceType type = pfResourceType::surface;
    uint32_t usage = 0;
    pfPool pool = pfPool::defaultPool;
    pfMultiSampleType multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct pfBufferDesc {
    pfFormat format = pfFormat::unknown;  // vertexData, index16 or index32
    pfResourceType type = pfResourceType::vertexBuffer;
    uint32_t usage = 0;
    pfPool pool = pfPool::defaultPool;
    uint32_t size = 0;
};

enum class pfCubeFace : uint32_t {
    positiveX = 0,
    negativeX,
    positiveY,
    negativeY,
    positiveZ,
    negativeZ,
};

namespace pfClearFlag {
constexpr uint32_t zBuffer = 0x1;
constexpr uint32_t stencil = 0x2;
constexpr uint32_t target = 0x4;
}  // namespace pfClearFlag

// A packed colour as the engine stores it: 0xAARRGGBB.
using pfColour = uint32_t;

constexpr pfColour pfColourArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

enum class pfPrimitiveType : uint32_t {
    triangleList,
    triangleStrip,
    triangleFan,
    lineList,
    lineStrip,
    pointList,  // the last
};

// Vertex count of primCount primitives of a type.
uint32_t pfVertexCountOf(pfPrimitiveType type, uint32_t primCount);

enum class pfTextureFilter : uint32_t { none = 0, point, linear, anisotropic };

enum class pfQueryType : uint32_t { occlusion = 1, timestamp, timestampFreq };

namespace pfIssue {
constexpr uint32_t begin = 0x1;
constexpr uint32_t end = 0x2;
}  // namespace pfIssue

namespace pfGetData {
constexpr uint32_t flush = 0x1;
}
