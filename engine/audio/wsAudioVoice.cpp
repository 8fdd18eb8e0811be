/*
 * Wraps a platform source voice together with its own reverb effect, output matrix and positional
 * emitter, and acts as that voice's callback. create builds the voice and the reverb and sets the
 * emitter defaults; reset restores the matrix, volumes and frequency ratio each time the voice is
 * reused. Buffers are tagged through contextFor with a 4-bit generation above a 28-bit index.
 * onBufferEnd, on the mixing thread, records only indices of the current generation. update3d
 * computes one emitter channel's coefficients per listener and averages them over several
 * listeners, and applyMatrix spreads the result over the source channels.
 */
#include "engine/audio/wsAudioVoice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/wsAudioManager.h"
#include "engine/core/elErrorText.h"
#include "engine/core/elMath.h"

namespace {

// Each point pairs a distance with a level over the curve's distance scale, which placeEmitter
// sets in curveDistanceScaler. Volume falls linearly from 1 to 0, LFE is gone by a quarter, and
// reverb rises from 0.5 to full at 0.75 before dropping to 0.
const pf3dCurvePoint kVolumePoints[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
const pf3dCurvePoint kLfePoints[] = {{0.0f, 1.0f}, {0.25f, 0.0f}, {1.0f, 0.0f}};
const pf3dCurvePoint kReverbPoints[] = {{0.0f, 0.5f}, {0.75f, 1.0f}, {1.0f, 0.0f}};
const pf3dCurve kVolumeCurve{kVolumePoints, 2};
const pf3dCurve kLfeCurve{kLfePoints, 3};
const pf3dCurve kReverbCurve{kReverbPoints, 3};

// The index takes the low 28 bits and the generation the top 4. For example, generation 17 with
// index 5 gives (17 & 0xF) << 28 | 5 = 0x10000005.
constexpr uint32_t kIndexBits = 28;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
// A computed speed above this, in position units per second, is replaced by no motion, so a jump
// between frames adds no Doppler shift.
constexpr float kMaxSpeed = 150.0f;
constexpr uint32_t kCalculateFlags =
    pf3dFlags::matrix | pf3dFlags::lpfDirect | pf3dFlags::reverb | pf3dFlags::doppler;

}  // namespace

wsAudioVoice::~wsAudioVoice() {
    if (sourceVoice) sourceVoice->destroyVoice();
    if (reverbEffect) reverbEffect->release();
}

bool wsAudioVoice::create(const pfWaveFormat& voiceFormat, pfAudioEngine* engine) {
    if (pfFailed(engine->createSourceVoice(sourceVoice, voiceFormat, pfAudioFlags::useFilter,
                                           kMaxFrequencyRatio, this, nullptr))) {
        return false;
    }
    format = voiceFormat;
    const pfResult result = pfCreateReverb(reverbEffect);
    if (pfFailed(result)) {
        const std::string text = "XAudio2CreateReverb() failed: " + dxErrorText(result);
        showErrorBox(text.c_str());
        return false;
    }
    wsAudioManager* manager = wsAudioManager::get();
    // Without a manager, the output channel count comes from the voice itself.
    const uint32_t outputs = manager ? manager->outputChannels() : sourceVoice->outputChannels();
    // Every positional calculation writes its single emitter channel's coefficients into
    // monoMatrix through this pointer.
    dsp.matrixCoefficients = monoMatrix;
    dsp.srcChannelCount = 1;
    dsp.dstChannelCount = outputs;
    // For example, stereo into 6 outputs gives 12. reset recovers the output count as 12 / 2 = 6.
    matrixSize = format.channels * outputs;

    emitter = pf3dEmitter{};
    emitter.channelCount = 1;
    emitter.channelRadius = 1.0f;
    emitter.innerRadius = 2.0f;
    emitter.innerRadiusAngle = 0.7853982f;
    emitter.volumeCurve = &kVolumeCurve;
    emitter.lfeCurve = &kLfeCurve;
    emitter.reverbCurve = &kReverbCurve;
    emitter.curveDistanceScaler = manager ? manager->distanceScale() : 1.0f;
    // No Doppler until update3d passes the sound's own scale.
    emitter.dopplerScaler = 0.0f;
    reset();
    return true;
}

void wsAudioVoice::reset() {
    const uint32_t sources = format.channels;
    // A zero channel count yields zero outputs instead of a division by zero.
    const uint32_t outputs = sources ? matrixSize / sources : 0;
    std::fill(std::begin(matrix), std::end(matrix), 0.0f);
    // Mono into six outputs takes this fixed spread, with full level on the first two outputs.
    if (matrixSize == 6 && sources == 1) {
        const float surround[6] = {1.0f, 1.0f, 0.2f, 0.0f, 0.1f, 0.1f};
        std::copy(surround, surround + 6, matrix);
    } else if (sources == 2) {
        // Entries sit at d * sources + s, so stereo sets matrix[0] and matrix[3]: output 0 takes
        // source 0, and output 1 takes source 1.
        for (uint32_t s = 0; s < std::min(outputs, 2u); ++s) matrix[s * sources + s] = 1.0f;
    } else {
        // Any other channel count sends every source at full level to each of the first two
        // outputs, or to one output when only one exists.
        for (uint32_t d = 0; d < std::min(outputs, 2u); ++d) {
            for (uint32_t s = 0; s < sources; ++s) matrix[d * sources + s] = 1.0f;
        }
    }
    // A zero matrixSize means create never sized the matrix, so no matrix is sent.
    if (matrixSize > 0) sourceVoice->setOutputMatrix(nullptr, sources, outputs, matrix);
    sourceVoice->setFrequencyRatio(1.0f);
    // A music stream sets channel volumes and a sound the voice's volume; the next owner may
    // use the other, so both start full.
    float full[pfMaxAudioChannels];
    std::fill(std::begin(full), std::end(full), 1.0f);
    sourceVoice->setChannelVolumes(sources, full);
    sourceVoice->setVolume(1.0f);
    lastPosition.setZero();
    pitch = kNoPitch;
}

void wsAudioVoice::onBufferEnd(void* context) {
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context));
    // Only a buffer queued in the current generation updates lastFinished. A flushed buffer from
    // generation 3 that ends after beginGeneration has moved to 4 is ignored.
    if ((value >> kIndexBits) == (generation.load() & 0xF)) lastFinished.store(value & kIndexMask);
    pfVoiceState state;
    sourceVoice->getState(state);
    // The flag drops once the queue is empty, which is how a finished stream shows as not playing.
    if (state.buffersQueued == 0) playing.store(false);
}

// A voice started with nothing queued would never see a buffer end, so it is not playing.
void wsAudioVoice::start() {
    playing.store(true);
    sourceVoice->start(0);
    pfVoiceState state;
    sourceVoice->getState(state);
    if (state.buffersQueued == 0) playing.store(false);
}

void wsAudioVoice::stop(uint32_t flags) {
    sourceVoice->stop(flags);
    playing.store(false);
}

void wsAudioVoice::beginGeneration() {
    generation.fetch_add(1);
    // lastFinished restarts at 0 only when the flush succeeded.
    if (!pfFailed(sourceVoice->flushSourceBuffers())) lastFinished.store(0);
}

void* wsAudioVoice::contextFor(uint32_t index) const {
    const uint32_t value = ((generation.load() & 0xF) << kIndexBits) | (index & kIndexMask);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

void wsAudioVoice::setPitch(float octaves) {
    if (octaves == pitch) return;
    pitch = octaves;
    // For example, -1 octave gives a ratio of 0.5, and 1 octave gives 2.
    sourceVoice->setFrequencyRatio(std::exp2(octaves));
}

// The emitter is pulled in by the minimum distance, so that the linear volume curve over
// (max - min) gives full volume up to the minimum distance and silence from the maximum on.
void wsAudioVoice::placeEmitter(const pf3dListener& listener, const elVec3& position,
                                float minDistance, float maxDistance) {
    // The listener's x is mirrored into the position's space, and the placed point is mirrored
    // back at the emitter.
    const elVec3 at(-listener.position.x, listener.position.y, listener.position.z);
    const elVec3 offset = position - at;
    const float distance = offset.length();
    const elVec3 direction = distance > 0.0f ? offset * (1.0f / distance) : elVec3();
    // For example, with distance 10 and minimum 4, the emitter sits 6 away. At distance 3, the
    // result is max(-1, 0.1) = 0.1, which is full volume.
    const float pulledIn = std::max(distance - minDistance, 0.1f);
    const elVec3 placed = at + direction * pulledIn;
    emitter.position = {-placed.x, placed.y, placed.z};
    emitter.innerRadius = 0.1f;
    wsAudioManager* manager = wsAudioManager::get();
    // With minimum 4 and maximum 20, the span is 16, so the curve reaches silence at a pulled-in
    // 16, which is a real 20. The floor keeps the scale from being zero.
    const float span = std::max(maxDistance - minDistance, 0.001f);
    emitter.curveDistanceScaler = span * (manager ? manager->distanceScale() : 1.0f);
}

// Every source channel gets the one emitter channel's coefficients, shared between them.
void wsAudioVoice::applyMatrix(const float* mono) {
    const uint32_t sources = format.channels;
    const uint32_t outputs = dsp.dstChannelCount;
    // A stereo source gives each channel half of the coefficient, so the two sum to the mono
    // level.
    const float share = 1.0f / static_cast<float>(sources);
    for (uint32_t d = 0; d < outputs; ++d) {
        for (uint32_t s = 0; s < sources; ++s) matrix[d * sources + s] = mono[d] * share;
    }
    sourceVoice->setOutputMatrix(nullptr, sources, outputs, matrix);
}

void wsAudioVoice::update3d(float step, float gain, float octaves, const elVec3& position,
                            bool teleported, float minDistance, float maxDistance,
                            float dopplerScale) {
    sourceVoice->setVolume(gain);
    const float ratio = std::exp2(octaves);
    elVec3 velocity;
    if (step > 0.0f && !teleported) {
        // For example, 3 units in 0.02 s is 150 and is kept; 4 units is 200 and is zeroed. A zero
        // step or a teleport leaves the velocity zero.
        velocity = (position - lastPosition) * (1.0f / step);
        if (velocity.length() > kMaxSpeed) velocity.setZero();
    }
    emitter.velocity = {-velocity.x, velocity.y, velocity.z};
    emitter.dopplerScaler = dopplerScale;
    lastPosition = position;

    wsAudioManager* manager = wsAudioManager::get();
    const uint32_t listeners = manager ? manager->getListenerCount() : 0;
    if (listeners == 0) {
        // Nobody hears it: silent, unshifted.
        std::fill(std::begin(monoMatrix), std::end(monoMatrix), 0.0f);
        // A factor of 1 leaves the frequency ratio at the pitch alone.
        dsp.dopplerFactor = 1.0f;
    } else if (listeners == 1) {
        placeEmitter(manager->listenerRecord(0), position, minDistance, maxDistance);
        pf3dAudioCalculate(manager->x3dInstance(), manager->listenerRecord(0), emitter,
                           kCalculateFlags, dsp);
    } else {
        // Clearing dsp would also clear the pointer to monoMatrix, so the pointer is kept and
        // restored.
        float* const keep = dsp.matrixCoefficients;
        dsp = pf3dDspSettings{};
        dsp.matrixCoefficients = keep;
        dsp.srcChannelCount = 1;
        dsp.dstChannelCount = manager->outputChannels();
        // The factor starts at 0 because the listeners' factors are summed and then averaged.
        dsp.dopplerFactor = 0.0f;
        std::fill(std::begin(monoMatrix), std::end(monoMatrix), 0.0f);
        for (uint32_t i = 0; i < listeners; ++i) {
            float single[pfMaxAudioChannels] = {};
            pf3dDspSettings one;
            one.matrixCoefficients = single;
            one.srcChannelCount = 1;
            one.dstChannelCount = dsp.dstChannelCount;
            placeEmitter(manager->listenerRecord(i), position, minDistance, maxDistance);
            pf3dAudioCalculate(manager->x3dInstance(), manager->listenerRecord(i), emitter,
                               kCalculateFlags, one);
            for (uint32_t d = 0; d < dsp.dstChannelCount; ++d) monoMatrix[d] += single[d];
            dsp.lpfDirectCoefficient += one.lpfDirectCoefficient;
            dsp.lpfReverbCoefficient += one.lpfReverbCoefficient;
            dsp.reverbLevel += one.reverbLevel;
            dsp.dopplerFactor += one.dopplerFactor;
            dsp.emitterToListenerAngle += one.emitterToListenerAngle;
            dsp.emitterToListenerDistance += one.emitterToListenerDistance;
            dsp.emitterVelocityComponent += one.emitterVelocityComponent;
            dsp.listenerVelocityComponent += one.listenerVelocityComponent;
        }
        // Every field is the listeners' mean. For example, output 0 coefficients of 0.8 and 0.2
        // become 0.5.
        const float share = 1.0f / static_cast<float>(listeners);
        for (uint32_t d = 0; d < dsp.dstChannelCount; ++d) monoMatrix[d] *= share;
        dsp.lpfDirectCoefficient *= share;
        dsp.lpfReverbCoefficient *= share;
        dsp.reverbLevel *= share;
        dsp.dopplerFactor *= share;
        dsp.emitterToListenerAngle *= share;
        dsp.emitterToListenerDistance *= share;
        dsp.emitterVelocityComponent *= share;
        dsp.listenerVelocityComponent *= share;
    }
    applyMatrix(monoMatrix);
    // Doppler and pitch multiply. For example, a Doppler factor of 1.05 at +1 octave gives 2.1.
    sourceVoice->setFrequencyRatio(dsp.dopplerFactor * ratio);
}

void wsAudioVoice::setReverbEnabled(bool on) {
    // Voices with more than two channels never take the reverb, and a repeated request changes
    // nothing.
    if (format.channels > 2 || on == reverbOn) return;
    reverbOn = on;
    if (on) {
        pfEffectDescriptor descriptor{reverbEffect, true, format.channels};
        pfEffectChain chain{1, &descriptor};
        sourceVoice->setEffectChain(&chain);
        wsAudioManager* manager = wsAudioManager::get();
        // The effect in slot 0 takes the manager's current reverb parameters.
        if (manager) sourceVoice->setEffectParameters(0, manager->reverbParameters());
    } else {
        sourceVoice->setEffectChain(nullptr);
    }
}

void wsAudioVoice::setLowPassEnabled(bool on) {
    if (on == lowPassOn) return;
    lowPassOn = on;
    // Switched off, the filter receives frequency 1 and 1/Q 1.
    pfFilterParameters parameters{pfFilterType::lowPass, 1.0f, 1.0f};
    if (on) {
        const auto rate = static_cast<float>(format.samplesPerSec);
        // The 640 Hz cutoff applies only above a 3840 Hz rate. At 48000 Hz it gives 2 sin(pi * 640
        // / 48000), about 0.0838; below that rate the frequency stays 1.
        if (640.0f * 6.0f < rate)
            parameters.frequency = 2.0f * std::sin(elMath::kPi * 640.0f / rate);
        parameters.oneOverQ = 0.5f;
    }
    sourceVoice->setFilterParameters(parameters);
}
