/*
 * Computes positional sound for one emitter heard by one listener. pf3dAudioInitialize turns a
 * speaker mask into output channels, numbered one per set bit from the lowest, each with an
 * azimuth, and notes the low-frequency channel. pf3dAudioCalculate reads the distance through the
 * emitter's curves and scales the results by both cones. It fills the filter, reverb and Doppler
 * values the flags ask for, and builds the output matrix by panning each source channel between
 * the two speakers around its direction. Calculate reads the handle that initialize filled,
 * including its channel count and speed of sound.
 */
#include "platform/audio/pf3dAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/pfAudioTypes.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float dot(const pf3dVector& a, const pf3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

pf3dVector sub(const pf3dVector& a, const pf3dVector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

pf3dVector scale(const pf3dVector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

pf3dVector cross(const pf3dVector& a, const pf3dVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const pf3dVector& a) { return std::sqrt(dot(a, a)); }

pf3dVector normalised(const pf3dVector& a) {
    const float l = length(a);
    // A zero vector stays zero instead of being divided by 0.
    return l > 0.0f ? scale(a, 1.0f / l) : pf3dVector{};
}

// Rounding can push a dot product of unit vectors just past ±1, where acos has no value.
float acosClamped(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

float evaluate(const pf3dCurve& curve, float distance) {
    if (!curve.points || curve.pointCount == 0) return 0.0f;
    const pf3dCurvePoint* p = curve.points;
    // Before the first point that point's value holds. Between points the value is interpolated:
    // points (0, 1) and (2, 0.5) give 0.75 at distance 1.
    if (distance <= p[0].distance) return p[0].dspSetting;
    for (uint32_t i = 1; i < curve.pointCount; ++i) {
        if (distance <= p[i].distance) {
            const float span = p[i].distance - p[i - 1].distance;
            // Two points at the same distance give span 0, and the later point's value is taken.
            const float t = span > 0.0f ? (distance - p[i - 1].distance) / span : 1.0f;
            return p[i - 1].dspSetting + (p[i].dspSetting - p[i - 1].dspSetting) * t;
        }
    }
    // Beyond the last point its value holds; a missing or empty curve gives 0.
    return p[curve.pointCount - 1].dspSetting;
}

// 0 inside the inner cone, 1 outside the outer one, linear in between.
float coneBlend(const pf3dCone& cone, float angle) {
    // Cone angles are full widths, so half of each is compared: with inner 60° and outer 120° (in
    // radians), an angle of 45° lies halfway and gives 0.5.
    const float inner = cone.innerAngle * 0.5f;
    const float outer = cone.outerAngle * 0.5f;
    if (angle <= inner) return 0.0f;
    // An outer width not above the inner one leaves no band, so past the inner half-angle the
    // outer values hold.
    if (angle >= outer || outer <= inner) return 1.0f;
    return (angle - inner) / (outer - inner);
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Brings an angle into -π to π, the range the speaker azimuths use.
float wrapAngle(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

// Constant-power gains over the handle's speakers (the low-frequency one excluded) for a sound
// from azimuth theta. Speakers that all face forward get the sound's mirror image from behind.
void panGains(const pf3dAudioHandle& handle, float theta, float* gains) {
    // There are at most 32 channels, one per bit of the mask.
    int order[32];
    int count = 0;
    for (uint32_t c = 0; c < handle.channels; ++c) {
        // Every channel starts at 0, including the low-frequency one, which is left out of the
        // panning order.
        gains[c] = 0.0f;
        if (static_cast<int32_t>(c) != handle.lfeChannel) order[count++] = static_cast<int>(c);
    }
    if (count == 0) return;
    if (count == 1) {
        // A lone speaker takes the whole sound.
        gains[order[0]] = 1.0f;
        return;
    }
    // Sorting by azimuth makes neighbours in the order neighbours in space.
    std::sort(order, order + count,
              [&](int a, int b) { return handle.azimuths[a] < handle.azimuths[b]; });
    const float first = handle.azimuths[order[0]];
    const float last = handle.azimuths[order[count - 1]];
    // When every speaker lies within 90° of the front, none stands behind. A sound from behind is
    // then mirrored across the side axis, so 2.5 radians becomes π − 2.5 ≈ 0.64, and it is then
    // clamped into the speakers' range.
    const bool frontOnly = first >= -kPi * 0.5f && last <= kPi * 0.5f;
    theta = wrapAngle(theta);
    if (frontOnly) {
        if (theta > kPi * 0.5f) theta = kPi - theta;
        if (theta < -kPi * 0.5f) theta = -kPi - theta;
        theta = std::clamp(theta, first, last);
    }
    for (int i = 0; i < count; ++i) {
        // The last pair joins the highest azimuth to the lowest across the back; front-only
        // layouts have no such pair.
        const bool wraps = i == count - 1;
        if (wraps && frontOnly) break;
        const int a = order[i];
        const int b = order[wraps ? 0 : i + 1];
        const float from = handle.azimuths[a];
        // The wrapping span adds a full turn: back speakers at 150° and −150° give −150 + 360 −
        // 150 = 60°.
        const float span = wraps ? handle.azimuths[b] + 2.0f * kPi - from : handle.azimuths[b] - from;
        float offset = theta - from;
        if (wraps && offset < 0.0f) offset += 2.0f * kPi;
        if (offset < 0.0f || offset > span) continue;
        const float t = span > 0.0f ? offset / span : 0.0f;
        // The cosine and sine of the same quarter-turn fraction keep the squared gains summing to
        // 1: speakers at −30° and 30° with the sound at 0 get t = 0.5 and 0.707 each.
        gains[a] = std::cos(t * kPi * 0.5f);
        gains[b] = std::sin(t * kPi * 0.5f);
        return;
    }
    // If no pair takes theta, the speaker with the highest azimuth gets all of it.
    gains[order[count - 1]] = 1.0f;
}

}  // namespace

pfResult pf3dAudioInitialize(uint32_t speakerMask, float speedOfSound, pf3dAudioHandle& handle) {
    // The speed test is written as a negation, so a NaN speed is refused as well.
    if (speakerMask == 0 || !(speedOfSound > 0.0f)) return pfResults::invalidArgument;
    handle = pf3dAudioHandle{};
    handle.speakerMask = speakerMask;
    handle.speedOfSound = speedOfSound;
    const bool sides = (speakerMask & (pfSpeakers::sideLeft | pfSpeakers::sideRight)) != 0;
    const bool centre = (speakerMask & pfSpeakers::frontCenter) != 0;
    // The back pair's angle depends on the layout: 150° with side speakers, otherwise 110° with a
    // centre, otherwise 135°.
    const float back = sides ? 150.0f : (centre ? 110.0f : 135.0f);
    const float degrees[8] = {-30.0f, 30.0f, 0.0f, 0.0f, -back, back, -90.0f, 90.0f};
    // Channels are numbered in bit order from the lowest set bit, and the degree table is read by
    // bit position, so a mask with bits 0 to 3 set gives channels 0 to 3.
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (!(speakerMask & (1u << bit))) continue;
        const uint32_t channel = handle.channels++;
        if ((1u << bit) == pfSpeakers::lowFrequency) handle.lfeChannel = static_cast<int32_t>(channel);
        // Speakers without a place of their own stand in front.
        handle.azimuths[channel] = bit < 8 ? degrees[bit] * kPi / 180.0f : 0.0f;
    }
    return pfResults::ok;
}

void pf3dAudioCalculate(const pf3dAudioHandle& handle, const pf3dListener& listener,
                        const pf3dEmitter& emitter, uint32_t flags, pf3dDspSettings& settings) {
    const pf3dVector front = normalised(listener.orientFront);
    // right is top × front, which points right in the left-handed axes the header states.
    const pf3dVector right = normalised(cross(listener.orientTop, front));
    const pf3dVector offset = sub(emitter.position, listener.position);
    const float distance = length(offset);
    const pf3dVector toEmitter = normalised(offset);
    const pf3dVector toListener = scale(toEmitter, -1.0f);
    // A scaler not above 0 counts as 1, so the distance is never divided by 0 or by a negative
    // number.
    const float scaler = emitter.curveDistanceScaler > 0.0f ? emitter.curveDistanceScaler : 1.0f;
    const float normalisedDistance = distance / scaler;

    // Without a volume curve, a normalised distance of 4 gives 0.25, and anything within 1 gives
    // full volume.
    float volume = emitter.volumeCurve
                       ? evaluate(*emitter.volumeCurve, normalisedDistance)
                       : (normalisedDistance <= 1.0f ? 1.0f : 1.0f / normalisedDistance);
    float lpfDirect =
        emitter.lpfDirectCurve ? evaluate(*emitter.lpfDirectCurve, normalisedDistance) : 0.0f;
    float lpfReverb =
        emitter.lpfReverbCurve ? evaluate(*emitter.lpfReverbCurve, normalisedDistance) : 0.0f;
    float reverb = emitter.reverbCurve ? evaluate(*emitter.reverbCurve, normalisedDistance) : 0.0f;
    // The low-frequency level is taken before the cones scale volume, so the cones never change
    // it.
    const float lfe =
        emitter.lfeCurve ? evaluate(*emitter.lfeCurve, normalisedDistance) : volume;

    // At distance 0 there is no direction to the emitter, so the listener cone is skipped. The
    // emitter cone still applies there, with angle 0, which takes its inner values.
    if (listener.cone && distance > 0.0f) {
        const float t = coneBlend(*listener.cone, acosClamped(dot(front, toEmitter)));
        const pf3dCone& c = *listener.cone;
        // Cone effects stack: volume and reverb are multiplied by each cone's factor, while the
        // filter values add.
        volume *= lerp(c.innerVolume, c.outerVolume, t);
        lpfDirect += lerp(c.innerLpf, c.outerLpf, t);
        reverb *= lerp(c.innerReverb, c.outerReverb, t);
    }
    const pf3dVector emitterFront = normalised(emitter.orientFront);
    const float emitterAngle = distance > 0.0f ? acosClamped(dot(emitterFront, toListener)) : 0.0f;
    if (emitter.cone) {
        const float t = coneBlend(*emitter.cone, emitterAngle);
        const pf3dCone& c = *emitter.cone;
        volume *= lerp(c.innerVolume, c.outerVolume, t);
        lpfDirect += lerp(c.innerLpf, c.outerLpf, t);
        reverb *= lerp(c.innerReverb, c.outerReverb, t);
    }

    settings.emitterToListenerAngle = emitterAngle;
    settings.emitterToListenerDistance = distance;
    settings.emitterVelocityComponent = dot(emitter.velocity, toListener);
    settings.listenerVelocityComponent = dot(listener.velocity, toListener);
    // Filters are kept within 0 to 1 and reverb within 0 to 2, and each is written only when its
    // flag asks for it.
    if (flags & pf3dFlags::lpfDirect) settings.lpfDirectCoefficient = std::clamp(lpfDirect, 0.0f, 1.0f);
    if (flags & pf3dFlags::lpfReverb) settings.lpfReverbCoefficient = std::clamp(lpfReverb, 0.0f, 1.0f);
    if (flags & pf3dFlags::reverb) settings.reverbLevel = std::clamp(reverb, 0.0f, 2.0f);

    if (flags & pf3dFlags::doppler) {
        // Positive components close the distance; each is kept below half the speed of sound.
        const float c = handle.speedOfSound;
        const float limit = c * 0.5f;
        const float s = emitter.dopplerScaler;
        const float listenerPart = std::clamp(s * settings.listenerVelocityComponent, -limit, limit);
        const float emitterPart = std::clamp(s * settings.emitterVelocityComponent, -limit, limit);
        // Each part is kept within half the speed of sound, so the denominator stays at least c /
        // 2 and never reaches 0. With c = 340, scaler 1 and an emitter component of 34, the factor
        // is 340 / 306 ≈ 1.11.
        settings.dopplerFactor = (c - listenerPart) / (c - emitterPart);
    }

    if ((flags & pf3dFlags::matrix) && settings.matrixCoefficients &&
        settings.dstChannelCount == handle.channels &&
        settings.srcChannelCount == emitter.channelCount && handle.channels <= 32) {
        // theta is 0 straight ahead and grows toward the right, matching the speaker azimuths.
        const float theta = std::atan2(dot(toEmitter, right), dot(toEmitter, front));
        float spread = distance > 0.0f ? 0.0f : 1.0f;
        if (emitter.innerRadius > 0.0f && distance < emitter.innerRadius) {
            // Close in, the sound spreads over the speakers: with inner radius 2 at distance 0.5
            // the spread is 0.75, and at distance 0 it is full even without an inner radius.
            spread = 1.0f - distance / emitter.innerRadius;
        }
        const uint32_t speakers = handle.channels - (handle.lfeChannel >= 0 ? 1 : 0);
        // even is the equal gain that keeps constant power over the speakers: 0.5 for four.
        const float even = speakers ? 1.0f / std::sqrt(static_cast<float>(speakers)) : 0.0f;
        const uint32_t sources = settings.srcChannelCount;
        for (uint32_t s = 0; s < sources; ++s) {
            float azimuth = theta;
            // The per-channel azimuth offsets are used only when there is more than one source
            // channel.
            if (sources > 1 && emitter.channelAzimuths) azimuth += emitter.channelAzimuths[s];
            float gains[32];
            panGains(handle, azimuth, gains);
            for (uint32_t d = 0; d < handle.channels; ++d) {
                float g;
                if (static_cast<int32_t>(d) == handle.lfeChannel) {
                    // The low-frequency channel gets the distance-curve level for every source,
                    // untouched by panning, spread or cones.
                    g = lfe;
                } else {
                    g = volume * ((1.0f - spread) * gains[d] + spread * even);
                }
                // Destination-major: for 2 sources, destination 1 and source 0 land at index 2.
                settings.matrixCoefficients[d * sources + s] = g;
            }
        }
    }
}
