#pragma once

#include <cstdint>

#include "platform/kernel/pfResult.h"

// Positional audio maths: for one emitter and one listener, the output-matrix coefficients,
// filter and reverb levels and the Doppler factor. Coordinates are left-handed (x right, y up,
// z forward); callers with right-handed data negate x.

struct pf3dVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A curve of straight segments over normalised distance (distance / curve distance scaler); points
// in rising distance order, the first at 0. Beyond the last point its value holds.
struct pf3dCurvePoint {
    float distance = 0.0f;
    float dspSetting = 0.0f;
};

struct pf3dCurve {
    const pf3dCurvePoint* points = nullptr;
    uint32_t pointCount = 0;
};

// Angles are full cone widths in radians: inside half the inner angle the inner values hold,
// outside half the outer angle the outer values, and in between they are interpolated.
struct pf3dCone {
    float innerAngle = 0.0f;
    float outerAngle = 0.0f;
    float innerVolume = 1.0f;
    float outerVolume = 1.0f;
    float innerLpf = 0.0f;
    float outerLpf = 0.0f;
    float innerReverb = 1.0f;
    float outerReverb = 1.0f;
};

struct pf3dListener {
    pf3dVector orientFront{0.0f, 0.0f, 1.0f};
    pf3dVector orientTop{0.0f, 1.0f, 0.0f};
    pf3dVector position;
    pf3dVector velocity;
    const pf3dCone* cone = nullptr;
};

// Curves left null take the defaults: volume falls as 1 / normalised distance beyond 1, the
// low-frequency channel follows the volume curve, and the filters and reverb are 0.
struct pf3dEmitter {
    const pf3dCone* cone = nullptr;
    pf3dVector orientFront{0.0f, 0.0f, 1.0f};
    pf3dVector orientTop{0.0f, 1.0f, 0.0f};
    pf3dVector position;
    pf3dVector velocity;
    float innerRadius = 0.0f;       // within it the sound spreads over every speaker
    float innerRadiusAngle = 0.0f;  // kept; the spread follows the distance alone
    uint32_t channelCount = 1;
    float channelRadius = 0.0f;
    const float* channelAzimuths = nullptr;  // per channel, radians clockwise from the front
    const pf3dCurve* volumeCurve = nullptr;
    const pf3dCurve* lfeCurve = nullptr;
    const pf3dCurve* lpfDirectCurve = nullptr;
    const pf3dCurve* lpfReverbCurve = nullptr;
    const pf3dCurve* reverbCurve = nullptr;
    float curveDistanceScaler = 1.0f;
    float dopplerScaler = 0.0f;
};

// Results. The matrix is destination-major (matrixCoefficients[d * srcChannelCount + s]); the
// caller provides it with room for srcChannelCount x dstChannelCount values.
struct pf3dDspSettings {
    float* matrixCoefficients = nullptr;
    float* delayTimes = nullptr;
    uint32_t srcChannelCount = 0;
    uint32_t dstChannelCount = 0;
    float lpfDirectCoefficient = 0.0f;
    float lpfReverbCoefficient = 0.0f;
    float reverbLevel = 0.0f;
    float dopplerFactor = 1.0f;
    float emitterToListenerAngle = 0.0f;
    float emitterToListenerDistance = 0.0f;
    float emitterVelocityComponent = 0.0f;
    float listenerVelocityComponent = 0.0f;
};

namespace pf3dFlags {
constexpr uint32_t matrix = 0x1;
constexpr uint32_t lpfDirect = 0x2;
constexpr uint32_t lpfReverb = 0x4;
constexpr uint32_t reverb = 0x8;
constexpr uint32_t doppler = 0x10;
}  // namespace pf3dFlags

// The output's speakers (a pfSpeakers mask) and the speed of sound.
struct pf3dAudioHandle {
    uint32_t speakerMask = 0;
    float speedOfSound = 0.0f;
    uint32_t channels = 0;
    int32_t lfeChannel = -1;
    float azimuths[32] = {};  // per output channel, radians clockwise from the front
};

// Fails for an empty mask or a speed of sound that is not positive.
pfResult pf3dAudioInitialize(uint32_t speakerMask, float speedOfSound, pf3dAudioHandle& handle);

// Fills the results the flags ask for (the angle, distance and velocity components always).
// The matrix needs dstChannelCount equal to the handle's channel count and srcChannelCount
// equal to the emitter's; otherwise it is left alone.
void pf3dAudioCalculate(const pf3dAudioHandle& handle, const pf3dListener& listener,
                        const pf3dEmitter& emitter, uint32_t flags, pf3dDspSettings& settings);
