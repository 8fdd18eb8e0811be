/*
 * Checks the 3D calculation against worked gains for panning, distance curves, a listener cone, an
 * inner radius, surround layouts and Doppler. Scene sets up one handle for a speaker count and
 * points its DSP record's matrix at its own array. Each call to at moves the emitter and
 * recomputes, so a listener or emitter field a test changes carries into every later call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/pf3dAudio.h"
#include "platform/audio/pfAudioTypes.h"

namespace {

struct Scene {
    explicit Scene(uint32_t channels) {
        EXPECT_EQ(pf3dAudioInitialize(pfSpeakers::layoutFor(channels), 343.5f, handle),
                  pfResults::ok);
        // The calculation writes its gains through this pointer, so tests read them from matrix
        // after each call to at.
        dsp.matrixCoefficients = matrix;
        dsp.srcChannelCount = 1;
        dsp.dstChannelCount = channels;
        emitter.curveDistanceScaler = 10.0f;  // full volume within 10 units
    }
    void at(float x, float y, float z, uint32_t flags = pf3dFlags::matrix) {
        emitter.position = {x, y, z};
        pf3dAudioCalculate(handle, listener, emitter, flags, dsp);
    }

    pf3dAudioHandle handle;
    pf3dListener listener;
    pf3dEmitter emitter;
    pf3dDspSettings dsp;
    // One coefficient per output channel of the single mono source, room for up to eight.
    float matrix[8] = {};
};

// Equal-power gain: a centred sound gives each of two speakers sqrt(0.5) ≈ 0.7071, whose squares
// sum to 1.
const float kHalfPower = std::sqrt(0.5f);

}  // namespace

TEST(pf3dAudio, StereoPanningFollowsTheDirection) {
    Scene s(2);
    // The listener is at the origin; a source behind is expected to pan like its mirror in front,
    // so (3, -3) lands fully right like (1, 0).
    struct Case {
        float x, z, left, right;
    } cases[] = {
        {0, 5, kHalfPower, kHalfPower},  // ahead
        {0, -5, kHalfPower, kHalfPower}, // behind: mirrored to the front
        {1, 0, 0, 1},                    // right
        {-1, 0, 1, 0},                   // left
        {3, -3, 0, 1},                   // behind right
    };
    for (const Case& c : cases) {
        s.at(c.x, 0, c.z);
        EXPECT_NEAR(s.matrix[0], c.left, 1e-5) << c.x << "," << c.z;
        EXPECT_NEAR(s.matrix[1], c.right, 1e-5) << c.x << "," << c.z;
    }
    s.listener.orientFront = {1, 0, 0};  // turned right: the sound at +x is now ahead
    s.at(4, 0, 0);
    EXPECT_NEAR(s.matrix[0], kHalfPower, 1e-5);
}

TEST(pf3dAudio, VolumeCurveConesAndInnerRadius) {
    Scene s(2);
    const pf3dCurvePoint linear[2] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    const pf3dCurve curve{linear, 2};
    s.emitter.volumeCurve = &curve;
    // The curve runs over distance divided by the scaler: 2.5 / 10 = 0.25 gives volume 0.75, times
    // the centred gain. At 40 the ratio 4 lies past the curve's last point, which is 0.
    s.at(0, 0, 2.5f);
    EXPECT_NEAR(s.matrix[0], 0.75f * kHalfPower, 1e-5);
    s.at(0, 0, 40.0f);
    EXPECT_EQ(s.matrix[0], 0.0f);

    s.emitter.volumeCurve = nullptr;  // default: 1 / distance past the scaler
    s.at(0, 0, 40.0f);
    // Past the scaler the default gives 10 / 40 = 0.25.
    EXPECT_NEAR(s.matrix[0], 0.25f * kHalfPower, 1e-5);

    // A source straight behind is expected outside the cone: the pair sums to the cone's 0.75 on
    // the centred gains, and the direct low-pass coefficient becomes 0.25.
    const pf3dCone cone{2.617994f, 5.759587f, 1.0f, 0.75f, 0.0f, 0.25f, 0.708f, 1.0f};
    s.listener.cone = &cone;
    s.at(0, 0, -5.0f, pf3dFlags::matrix | pf3dFlags::lpfDirect);
    EXPECT_NEAR(s.matrix[0] + s.matrix[1], 0.75f * 2 * kHalfPower, 1e-5) << "behind: outer";
    EXPECT_NEAR(s.dsp.lpfDirectCoefficient, 0.25f, 1e-6);

    s.listener.cone = nullptr;
    s.emitter.innerRadius = 2.0f;
    // At x = 1 the gains are expected halfway between centred (0.7071, 0.7071) and fully right (0,
    // 1).
    s.at(1.0f, 0, 0);  // half-way into the inner radius: half spread
    EXPECT_NEAR(s.matrix[0], 0.5f * kHalfPower, 1e-5);
    EXPECT_NEAR(s.matrix[1], 0.5f + 0.5f * kHalfPower, 1e-5);
}

TEST(pf3dAudio, SurroundLayoutsUseTheirSpeakers) {
    Scene s(6);  // FL FR C LFE BL BR
    // Ahead goes to the centre alone and behind splits equally over the back pair; at 3 units,
    // inside the scaler, the volume is 1.
    s.at(0, 0, 3);
    EXPECT_NEAR(s.matrix[2], 1.0f, 1e-5) << "straight ahead is the centre";
    EXPECT_NEAR(s.matrix[0] + s.matrix[1] + s.matrix[4] + s.matrix[5], 0.0f, 1e-5);
    EXPECT_NEAR(s.matrix[3], 1.0f, 1e-5) << "the low-frequency channel follows the volume";
    s.at(0, 0, -3);
    EXPECT_NEAR(s.matrix[4], kHalfPower, 1e-5);
    EXPECT_NEAR(s.matrix[5], kHalfPower, 1e-5);
    pf3dAudioHandle h;
    EXPECT_EQ(pf3dAudioInitialize(0, 343.5f, h), pfResults::invalidArgument);
}

// With sound at 343.5, an emitter closing at a tenth of it gives 343.5 / 309.15 ≈ 1.111, a
// listener receding as fast brings it back to 1, a zero scaler gives exactly 1, and closing at
// 5000 is expected to stop at 2.
TEST(pf3dAudio, DopplerFactorFromApproachSpeeds) {
    Scene s(2);
    s.emitter.dopplerScaler = 1.0f;
    s.emitter.velocity = {0, 0, -34.35f};  // toward the listener at the origin
    s.at(0, 0, 10, pf3dFlags::doppler);
    EXPECT_NEAR(s.dsp.dopplerFactor, 343.5f / (343.5f - 34.35f), 1e-5);
    EXPECT_NEAR(s.dsp.emitterVelocityComponent, 34.35f, 1e-4);
    s.listener.velocity = {0, 0, -34.35f};  // listener running away as fast
    s.at(0, 0, 10, pf3dFlags::doppler);
    EXPECT_NEAR(s.dsp.dopplerFactor, 1.0f, 1e-6);
    s.emitter.dopplerScaler = 0.0f;
    s.listener.velocity = {};
    s.at(0, 0, 10, pf3dFlags::doppler);
    EXPECT_EQ(s.dsp.dopplerFactor, 1.0f);
    s.emitter.dopplerScaler = 1.0f;
    s.emitter.velocity = {0, 0, -5000.0f};
    s.at(0, 0, 10, pf3dFlags::doppler);
    EXPECT_NEAR(s.dsp.dopplerFactor, 2.0f, 1e-5) << "an approach faster than sound is limited";
    EXPECT_NEAR(s.dsp.emitterToListenerDistance, 10.0f, 1e-6);
}
