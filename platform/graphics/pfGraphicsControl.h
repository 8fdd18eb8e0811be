#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/kernel/pfResult.h"

// Test control of a graphics stand-in: failures injected into its creation calls and locks, and
// a scripted device loss. Every device of the pfGraphics object shares it. Nothing but tests
// uses it; it may be driven from another thread than the device's.

enum class pfFailPoint : uint32_t {
    createDevice,
    createTexture,
    createCubeTexture,
    createVertexBuffer,
    createIndexBuffer,
    createVertexDeclaration,
    createVertexProgram,
    createPixelProgram,
    createQuery,
    createRenderTarget,
    createDepthStencilSurface,
    createOffscreenPlainSurface,
    getSurfaceLevel,
    lock,
    reset,
    count
};

enum class pfLossState : uint32_t {
    none,      // the device works
    lost,      // the device is lost and cannot be reset yet
    notReset,  // the device can be reset
};

class pfGraphicsControl {
public:
    // After `skip` further calls at the point succeed, the next `times` calls fail with result.
    void failCall(pfFailPoint point, uint32_t skip = 0, uint32_t times = 1,
                  pfResult result = pfResults::outOfVideoMemory);
    // Removes every pending failure.
    void clearFailures();
    // Calls made at a point so far, failed or not.
    uint32_t callCount(pfFailPoint point) const;

    // Loses every device of the graphics object: the cooperative level reports deviceLost and
    // Present fails until allowReset, after which it reports deviceNotReset until a successful
    // reset.
    void loseDevice();
    void allowReset();
    pfLossState lossState() const;

    // Samples that occlusion queries of the null backend report.
    void setOcclusionSamples(uint32_t samples);
    uint32_t occlusionSamples() const;

    // Called by the devices.
    bool consumeFailure(pfFailPoint point, pfResult& result);
    void onReset();

private:
    struct Injection {
        uint32_t skip = 0;
        uint32_t times = 0;
        pfResult result = pfResults::ok;
        uint32_t calls = 0;
    };
    mutable std::mutex mutex_;
    std::array<Injection, size_t(pfFailPoint::count)> injections_{};
    pfLossState loss_ = pfLossState::none;
    uint32_t occlusionSamples_ = 0;
};
