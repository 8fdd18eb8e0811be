/*
 * Runs the audio manager over the platform mixing engine. init reserves bank slots, touches each
 * object pool, creates the engine and a mastering voice, warms the engine up, reads the output
 * layout for the 3D instance, allocates decode buffers and starts the ADPCM decode worker;
 * shutdown undoes this, closing registered objects before the engine goes. Each frame, update
 * rebuilds the listener records, pauses or resumes all objects when focus changes, advances
 * category fades, updates every registered object and drops finished one-shots. Idle source voices
 * are kept for reuse and matched by exact format. A category mask of 0 selects every object.
 */
#include "engine/audio/wsAudioManager.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>
#include <new>
#include <string>

#include "engine/audio/wsAudio.h"
#include "engine/audio/wsAudioVoice.h"
#include "engine/audio/wsMusic.h"
#include "engine/core/elErrorText.h"
#include "engine/core/elHeap.h"
#include "platform/kernel/pfError.h"

namespace {

constexpr uint32_t kReservedBatches = 128;
constexpr uint32_t kReservedObjects = 576;
constexpr uint32_t kReservedOneShots = 128;
constexpr uint32_t kReservedFreeVoices = 512;
constexpr uint32_t kWaveBatchSlots = 768;
constexpr uint32_t kWarmUpPasses = 256;
// update clamps the frame count to this, so after a long stall fades and listener velocities
// advance by at most four frames.
constexpr int32_t kMaxFrames = 4;
// A listener whose position change implies a speed above this, in units per second, is treated as
// having jumped and gets zero velocity.
constexpr float kMaxListenerSpeed = 150.0f;

// A zero mask selects everything; otherwise one shared bit is enough. Example: mask 0b0110 selects
// categories 0b0100 but not 0b1001.
bool selects(uint32_t mask, uint32_t categories) { return mask == 0 || (mask & categories) != 0; }

// Only x is negated. Every listener position, velocity and orientation written into the 3D records
// passes through here.
pf3dVector leftHanded(const elVec3& v) { return {-v.x, v.y, v.z}; }

// The reverb's settings at start-up.
pfReverbParameters defaultReverb() {
    pfReverbParameters p;
    p.wetDryMix = 100.0f;
    p.reflectionsDelay = 5;
    p.reverbDelay = 5;
    p.rearDelay = 5;
    p.positionLeft = 6;
    p.positionRight = 6;
    p.positionMatrixLeft = 27;
    p.positionMatrixRight = 27;
    p.earlyDiffusion = 8;
    p.lateDiffusion = 8;
    p.lowEQGain = 8;
    p.lowEQCutoff = 4;
    p.highEQGain = 8;
    p.highEQCutoff = 4;
    p.roomFilterFreq = 5000.0f;
    p.roomFilterMain = 0.0f;
    p.roomFilterHF = 0.0f;
    p.reflectionsGain = 0.0f;
    p.reverbGain = 0.0f;
    p.decayTime = 1.0f;
    p.density = 100.0f;
    p.roomSize = 100.0f;
    return p;
}

// Example: 44100 Hz, 16 bits and 2 channels give a 4-byte block align and 176400 average bytes per
// second. The channel mask is left at zero.
pfWaveFormat pcmFormat(uint32_t rate, uint32_t bits, uint32_t channels) {
    pfWaveFormat format;
    format.formatTag = pfWaveFormatTag::extensiblePcm;
    format.channels = static_cast<uint16_t>(channels);
    format.samplesPerSec = rate;
    format.bitsPerSample = static_cast<uint16_t>(bits);
    format.blockAlign = static_cast<uint16_t>(bits * channels / 8);
    format.avgBytesPerSec = rate * format.blockAlign;
    format.validBitsPerSample = static_cast<uint16_t>(bits);
    format.channelMask = 0;
    return format;
}

}  // namespace

wsAudioManager* wsAudioManager::create() {
    // The pointer from new is not kept here. The caller gets whatever get returns afterwards,
    // which stays null if allocation failed.
    if (!get()) new (std::nothrow) wsAudioManager;
    return get();
}

wsAudioManager::wsAudioManager() {
    // Every category starts at full volume.
    for (std::atomic<float>& volume : categoryVolume_) volume.store(1.0f);
    heldBatches_.reserve(kReservedBatches);
    registered_.reserve(kReservedObjects);
    oneShots_.reserve(kReservedOneShots);
    freeVoices_.reserve(kReservedFreeVoices);
    listenerCone_ = {2.617994f, 5.759587f, 1.0f, 0.75f, 0.0f, 0.25f, 0.708f, 1.0f};
    // All listener records point at the one shared cone; rebuildListeners sets this again every
    // frame.
    for (pf3dListener& record : listenerRecords_) record.cone = &listenerCone_;
}

wsAudioManager::~wsAudioManager() {
    shutdown();
    heldBatches_.clear();
}

void wsAudioManager::fail(const char* what, pfResult result) {
    // The message is the name of the failed call followed by the engine's text for the result
    // code.
    const std::string text = std::string(what) + dxErrorText(result);
    showErrorBox(text.c_str());
}

bool wsAudioManager::init() {
    wsWaveBatchTable::get().reserve(kWaveBatchSlots);
    // Each pool gets one allocate and free pair before any sound or voice exists, so the first
    // real object of each kind is not the first use of its pool.
    wsAudio::pool().free(wsAudio::pool().allocate(sizeof(wsAudio), sizeof(wsAudio)),
                         sizeof(wsAudio), sizeof(wsAudio));
    wsMusic::pool().free(wsMusic::pool().allocate(sizeof(wsMusic), sizeof(wsMusic)),
                         sizeof(wsMusic), sizeof(wsMusic));
    wsAudioVoice::pool().free(
        wsAudioVoice::pool().allocate(sizeof(wsAudioVoice), sizeof(wsAudioVoice)),
        sizeof(wsAudioVoice), sizeof(wsAudioVoice));

    pfResult result = pfAudioEngine::create(engine_);
    if (pfFailed(result)) {
        engine_ = nullptr;
        fail("XAudio2Create() failed: ", result);
        return false;
    }
    // The first attempt passes zero for channels and rate. Stereo at 48000 Hz and then at 44100 Hz
    // are the fallbacks.
    result = engine_->createMasteringVoice(masteringVoice_, 0, 0, 0, 0, nullptr);
    if (pfFailed(result)) result = engine_->createMasteringVoice(masteringVoice_, 2, 48000, 0, 0, nullptr);
    if (pfFailed(result)) result = engine_->createMasteringVoice(masteringVoice_, 2, 44100, 0, 0, nullptr);
    if (pfFailed(result)) {
        // The engine is released and both pointers are nulled, so later calls find no engine and
        // the game stays silent.
        engine_->release();
        engine_ = nullptr;
        masteringVoice_ = nullptr;
        fail("Audio disabled - createMasteringVoice() failed: ", result);
        return false;
    }
    {
        // The reverb parameters are locked because the streaming threads copy them out.
        std::lock_guard<elSpinLock> lock(reverbLock_);
        reverbParameters_ = defaultReverb();
    }
    warmUpEngine();

    pfDeviceDetails details;
    result = engine_->getDeviceDetails(0, details);
    if (pfFailed(result)) {
        masteringVoice_->destroyVoice();
        masteringVoice_ = nullptr;
        engine_->release();
        engine_ = nullptr;
        fail("GetDeviceDetails() failed: ", result);
        return false;
    }
    outputChannels_ = details.outputFormat.channels;
    uint32_t channelMask = details.outputFormat.channelMask;
    // More than eight output channels are capped at eight, with all eight mask bits set, before
    // the 3D instance is initialised.
    if (outputChannels_ > 8) {
        outputChannels_ = 8;
        channelMask = 0xFF;
    }
    pf3dAudioInitialize(channelMask, 343.5f, x3dInstance_);

    // Buffers whose allocation failed are removed. The pool can therefore hold fewer than
    // kDecodeBuffers, and popDecodeBuffer simply runs out sooner.
    decodeBuffers_.resize(kDecodeBuffers);
    for (int16_t*& buffer : decodeBuffers_) {
        buffer = static_cast<int16_t*>(heapAlloc(kDecodeBufferBytes));
    }
    decodeBuffers_.erase(std::remove(decodeBuffers_.begin(), decodeBuffers_.end(), nullptr),
                         decodeBuffers_.end());

    // If the worker cannot open, shutdown releases the engine, the mastering voice and the buffers
    // already made.
    if (!decodeWorker_.open()) {
        const std::string text = "CreateEvent() failed: " + systemErrorText(pfLastError());
        showErrorBox(text.c_str());
        shutdown();
        return false;
    }
    decodeWorker_.start(false);
    return true;
}

// Makes the engine allocate its voice and effect memory before play.
void wsAudioManager::warmUpEngine() {
    vectorfast<pfSourceVoice*> voices;
    vectorfast<pfReverbEffect*> effects;
    voices.reserve(kWarmUpPasses);
    effects.reserve(kWarmUpPasses);
    const pfWaveFormat format = pcmFormat(44100, 16, 2);
    // All voices and effects are kept until the loop ends, so up to 256 exist at once before any
    // is destroyed. A voice the engine refuses is skipped, along with its effect.
    for (uint32_t i = 0; i < kWarmUpPasses; ++i) {
        pfSourceVoice* voice = nullptr;
        if (pfFailed(engine_->createSourceVoice(voice, format, 0, wsAudioVoice::kMaxFrequencyRatio,
                                                nullptr, nullptr))) {
            continue;
        }
        voices.push_back(voice);
        pfReverbEffect* effect = nullptr;
        if (!pfFailed(pfCreateReverb(effect))) effects.push_back(effect);
        voice->setVolume(1.0f);
        voice->setFrequencyRatio(4.0f);
    }
    for (pfSourceVoice* voice : voices) voice->destroyVoice();
    for (pfReverbEffect* effect : effects) effect->release();
}

void wsAudioManager::shutdown() {
    // Every voice goes before the engine: a voice left on an object would keep the released
    // engine alive, out of everyone's reach.
    for (wsAudioObject* object : registered_) object->close();
    releaseAll();
    if (masteringVoice_) masteringVoice_->destroyVoice();
    masteringVoice_ = nullptr;
    if (engine_) engine_->release();
    engine_ = nullptr;
    // The worker is stopped before the decode buffers are freed.
    decodeWorker_.stop();
    for (int16_t* buffer : decodeBuffers_) heapFree(buffer);
    decodeBuffers_.clear();
}

void wsAudioManager::rebuildListeners(float step) {
    // Front comes from the third row and up from the second, and the two are made orthonormal.
    // Example: a 3-unit move in a 0.05 s step gives 60 units per second; a 10-unit move would give
    // 200 and be zeroed. With a zero step the velocity keeps its default value.
    for (uint32_t i = 0; i < listenerCount_; ++i) {
        const elMatrix34& transform = listenerTransforms_[i];
        elVec3 front = transform.rows[2];
        front.normaliseSafe();
        elVec3 up = transform.rows[1];
        elVec3::orthonormalise(front, up);
        const elVec3& position = transform.translation();
        elVec3 velocity;
        if (step > 0.0f) {
            velocity = (position - lastListenerPositions_[i]) * (1.0f / step);
            if (velocity.length() > kMaxListenerSpeed) velocity.setZero();
        }
        pf3dListener& record = listenerRecords_[i];
        record.orientFront = leftHanded(front);
        record.orientTop = leftHanded(up);
        record.position = leftHanded(position);
        record.velocity = leftHanded(velocity);
        record.cone = &listenerCone_;
        // The last position is stored every frame. update calls this even while out of focus, so
        // when focus returns the velocity reflects only one step's movement.
        lastListenerPositions_[i] = position;
    }
}

void wsAudioManager::advanceFades(float step) {
    for (uint32_t i = 0; i < kCategories; ++i) {
        // A duration of zero or less means no fade is running in that category.
        if (fadeDuration_[i] <= 0.0f) continue;
        fadeElapsed_[i] += step;
        if (fadeElapsed_[i] >= fadeDuration_[i]) {
            // At the end the volume snaps exactly to the target and the category's fade state is
            // cleared.
            categoryVolume_[i].store(fadeTarget_[i]);
            fadeDuration_[i] = 0.0f;
            fadeElapsed_[i] = 0.0f;
        } else {
            // The fade is linear. Example: start 1.0, target 0.0, duration 2 s and 0.5 s elapsed
            // give 1 + (0 - 1) * 0.5 / 2 = 0.75.
            categoryVolume_[i].store(fadeStart_[i] + (fadeTarget_[i] - fadeStart_[i]) *
                                                         fadeElapsed_[i] / fadeDuration_[i]);
        }
    }
}

void wsAudioManager::update(int32_t frames, float frameTime) {
    // Example: 10 frames at 1/60 s clamp to 4 frames, a step of about 0.067 s.
    const float step = static_cast<float>(std::min(frames, kMaxFrames)) * frameTime;
    rebuildListeners(step);
    const bool inFront = !foregroundTest_ || foregroundTest_();
    // Focus loss is passed to the objects once. While the game is out of focus, fades, object
    // updates and reaping all stop.
    if (!inFront) {
        if (!pausedByFocus_) {
            pausedByFocus_ = true;
            for (wsAudioObject* object : registered_) object->setPausedByFocus(true);
        }
        return;
    }
    if (pausedByFocus_) {
        pausedByFocus_ = false;
        for (wsAudioObject* object : registered_) object->setPausedByFocus(false);
    }
    advanceFades(step);
    // An object's update may release another (a one-shot finishing), so walk by index.
    for (size_t i = 0; i < registered_.size(); ++i) registered_[i]->update(step);
    reapSounds();
}

void wsAudioManager::reapSounds() {
    // This is a stable compaction: playing one-shots move down into the kept prefix in their
    // original order, then the tail is popped. Popping drops the manager's references to the
    // finished ones.
    size_t kept = 0;
    for (size_t i = 0; i < oneShots_.size(); ++i) {
        if (oneShots_[i]->isPlaying()) {
            if (kept != i) oneShots_[kept] = std::move(oneShots_[i]);
            ++kept;
        }
    }
    while (oneShots_.size() > kept) oneShots_.pop_back();
}

// Registration always succeeds and does not check for duplicates.
bool wsAudioManager::registerObject(wsAudioObject* object) {
    registered_.push_back(object);
    return true;
}

void wsAudioManager::unregisterObject(wsAudioObject* object) {
    auto found = std::find(registered_.begin(), registered_.end(), object);
    // Only the first occurrence is removed; an object that is not registered is ignored.
    if (found != registered_.end()) registered_.erase(found);
}

elSSP<elAudio>& wsAudioManager::createSound(elSSP<elAudio>& out, const elAudioName& name,
                                            int32_t positional, uint32_t mask) {
    // If allocation fails, the null pointer passes through to out.
    wsAudio* sound = new (std::nothrow) wsAudio(positional, name);
    if (sound) sound->categories = mask;
    out = sound;
    return out;
}

elSSP<elMusic>& wsAudioManager::createMusic(elSSP<elMusic>& out, const elAudioName& name,
                                            bool streamed, int32_t positional, uint32_t mask) {
    wsMusic* music = new (std::nothrow) wsMusic(positional, name, streamed);
    if (music) music->categories.store(mask);
    out = music;
    return out;
}

elSSP<elAudio>& wsAudioManager::playSound(elSSP<elAudio>& out, const elAudioName& name,
                                          int32_t positional, float volume, float pitch,
                                          const elVec3* position, uint32_t mask) {
    createSound(out, name, positional, mask);
    if (!out) return out;
    // Every channel gets the same single volume.
    std::fill(std::begin(out->channelVolumes), std::end(out->channelVolumes), volume);
    out->pitch = pitch;
    if (position) out->position = *position;
    out->play();
    // The one-shot list keeps a reference, so the sound lives until reapSounds finds it no longer
    // playing.
    oneShots_.push_back(out);
    return out;
}

void wsAudioManager::setListenerCount(uint32_t count) {
    // Counts above four are clamped to four.
    listenerCount_ = std::min(count, kMaxListeners);
}

void wsAudioManager::setListenerTransform(uint32_t index, const elMatrix34& transform) {
    // An index out of range is ignored.
    if (index < kMaxListeners) listenerTransforms_[index] = transform;
}

float wsAudioManager::findNearestListener(const elVec3& position, uint32_t* index) {
    // The result is a squared distance. With no listeners the function returns FLT_MAX and index
    // 0.
    float nearest = FLT_MAX;
    uint32_t which = 0;
    for (uint32_t i = 0; i < listenerCount_; ++i) {
        const float d = elVec3::distanceSquared(position, listenerTransforms_[i].translation());
        if (d < nearest) {
            nearest = d;
            which = i;
        }
    }
    if (index) *index = which;
    return nearest;
}

void wsAudioManager::prepareAll() {
    // The walk is by index for the same reason as in update.
    for (size_t i = 0; i < registered_.size(); ++i) registered_[i]->prepare(false);
}

void wsAudioManager::preloadSound(elAudioName name) {
    // The bank is acquired only when its table slot has no bank loaded yet.
    const elAudioName path = waveBatchNameOf(name);
    const wsWaveBatchTable::Slot* slot = wsWaveBatchTable::get().slotOf(path);
    if (slot && slot->batch) return;
    wsWaveBatchHandle use = acquireWaveBatch(path);
}

void wsAudioManager::loadWaveBatch(const elAudioName& batch) {
    // Example: the batch "weapons" gives "audio/weapons/audio.wavebatch". A bank that is already
    // held is skipped, so repeated calls keep a single handle.
    const std::string text = std::string("audio/") + batch.getString() + "/audio.wavebatch";
    const elAudioName path(text.c_str());
    for (const wsWaveBatchHandle& held : heldBatches_) {
        if (held->path() == path) return;
    }
    wsWaveBatchHandle use = acquireWaveBatch(path);
    // The handle stays in heldBatches_ until the destructor clears the list; shutdown does not
    // clear it.
    if (use) heldBatches_.push_back(std::move(use));
}

void wsAudioManager::deleteFreeVoices() {
    for (wsAudioVoice* voice : freeVoices_) delete voice;
    freeVoices_.clear();
}

void wsAudioManager::releaseAll() {
    // The one-shots go first, then the idle voices, then every bank in the table.
    oneShots_.clear();
    deleteFreeVoices();
    purgeWaveBatches();
}

void wsAudioManager::unloadSound(elAudioName name) {
    reapSounds();
    wsWaveBatchTable::get().purge(waveBatchNameOf(name));
}

void wsAudioManager::setCategoryVolume(uint32_t index, float volume) {
    // An index out of range is ignored.
    if (index < kCategories) categoryVolume_[index].store(volume);
}

void wsAudioManager::setCategoryVolumes(uint32_t mask, float volume) {
    for (uint32_t i = 0; i < kCategories; ++i) {
        if (mask & (1u << i)) categoryVolume_[i].store(volume);
    }
}

float wsAudioManager::getCategoryVolume(uint32_t index) {
    // An index out of range reads as full volume.
    return index < kCategories ? categoryVolume_[index].load() : 1.0f;
}

float wsAudioManager::categoryProduct(uint32_t mask) const {
    // Unlike selects, a zero mask here gives 1.0. Example: mask 0b101 with volumes 0.5 and 0.8 in
    // categories 0 and 2 gives 0.4.
    float product = 1.0f;
    for (uint32_t i = 0; i < kCategories; ++i) {
        if (mask & (1u << i)) product *= categoryVolume_[i].load();
    }
    return product;
}

void wsAudioManager::setCategoryPitch(uint32_t mask, float octaves) {
    for (wsAudioObject* object : registered_) {
        if (!selects(mask, object->getCategoryMask())) continue;
        // The cast follows the kind field, and any object that is not a sound is treated as music.
        if (object->kind == wsAudioObject::kindSound) {
            static_cast<wsAudio*>(object)->pitchOffset = octaves;
        } else {
            static_cast<wsMusic*>(object)->pitchOffset = octaves;
        }
    }
}

void wsAudioManager::fadeCategoryVolume(uint32_t mask, float target, float seconds) {
    for (uint32_t i = 0; i < kCategories; ++i) {
        // As elsewhere, mask 0 means every category.
        if (mask != 0 && !(mask & (1u << i))) continue;
        // A duration of zero or less applies the target at once and cancels any running fade.
        if (seconds <= 0.0f) {
            categoryVolume_[i].store(target);
            fadeDuration_[i] = 0.0f;
            fadeElapsed_[i] = 0.0f;
        } else {
            // The fade starts from the current volume, so a fade that replaces another continues
            // from where the first one got to.
            fadeStart_[i] = categoryVolume_[i].load();
            fadeTarget_[i] = target;
            fadeDuration_[i] = seconds;
            fadeElapsed_[i] = 0.0f;
        }
    }
}

void wsAudioManager::playCategories(uint32_t mask) {
    for (wsAudioObject* object : registered_) {
        if (selects(mask, object->getCategoryMask())) object->play();
    }
}

void wsAudioManager::pauseCategories(uint32_t mask) {
    for (wsAudioObject* object : registered_) {
        if (selects(mask, object->getCategoryMask())) object->pause();
    }
}

void wsAudioManager::stopCategories(uint32_t mask) {
    for (wsAudioObject* object : registered_) {
        if (selects(mask, object->getCategoryMask())) object->stop();
    }
}

void wsAudioManager::setReverb(bool enabled, float wetLevel, uint32_t mask) {
    reverbOn_.store(enabled);
    reverbCategories_.store(mask);
    std::lock_guard<elSpinLock> lock(reverbLock_);
    // Example: a wetLevel of 0.35 sets a mix of 35. When reverb is disabled the mix is set to 0.
    reverbParameters_.wetDryMix = enabled ? wetLevel * 100.0f : 0.0f;
}

void wsAudioManager::setLowPass(int32_t mode, uint32_t mask) {
    // Only mode 1 turns low-pass on; every other mode turns it off.
    lowPassOn_.store(mode == 1);
    lowPassCategories_.store(mask);
}

bool wsAudioManager::reverbWanted(uint32_t categories) const {
    // Reverb needs the switch, the master enable and a category match, and a zero category mask
    // matches everything.
    return reverbOn_.load() && reverbMaster_.load() &&
           selects(reverbCategories_.load(), categories);
}

bool wsAudioManager::lowPassWanted(uint32_t categories) const {
    return lowPassOn_.load() && selects(lowPassCategories_.load(), categories);
}

pfReverbParameters wsAudioManager::reverbParameters() const {
    // The parameters are copied under the lock, so a reader never sees a half-written set.
    std::lock_guard<elSpinLock> lock(reverbLock_);
    return reverbParameters_;
}

void wsAudioManager::teleportSounds() {
    for (wsAudioObject* object : registered_) {
        // Sounds only get a flag here; they act on it in their own update.
        if (object->kind == wsAudioObject::kindSound) static_cast<wsAudio*>(object)->teleported = true;
    }
}

wsAudioVoice* wsAudioManager::acquireSourceVoice(uint32_t sampleRate, uint32_t bitsPerSample,
                                                 uint32_t channels) {
    // A bank's channel count beyond what the voices' matrices hold is refused before the
    // format record's 16-bit field could wrap it into a small one.
    if (!engine_ || channels == 0 || channels > pfMaxAudioChannels) return nullptr;
    // The search is linear, and the first idle voice with the same rate, bits and channels is
    // reset and taken off the list.
    for (auto it = freeVoices_.begin(); it != freeVoices_.end(); ++it) {
        const pfWaveFormat& f = (*it)->format;
        if (f.samplesPerSec == sampleRate && f.bitsPerSample == bitsPerSample &&
            f.channels == channels) {
            wsAudioVoice* voice = *it;
            voice->reset();
            freeVoices_.erase(it);
            return voice;
        }
    }
    // With no idle match, a new voice is made for exactly this format. It is deleted again if the
    // engine refuses the format.
    wsAudioVoice* voice = new (std::nothrow) wsAudioVoice;
    if (!voice) return nullptr;
    if (!voice->create(pcmFormat(sampleRate, bitsPerSample, channels), engine_)) {
        delete voice;
        return nullptr;
    }
    return voice;
}

void wsAudioManager::releaseSourceVoice(wsAudioVoice* voice) {
    // The voice is stopped and its generation advanced before it joins the idle list.
    voice->stop(0);
    voice->beginGeneration();
    freeVoices_.push_back(voice);
}

elAudioName wsAudioManager::waveBatchNameOf(const elAudioName& name) {
    // An invalid name gives an empty name.
    if (!name.isValid()) return {};
    const char* text = name.getString();
    const char* slash = strrchr(text, '/');
    if (!slash) return elAudioName("audio/audio.wavebatch");
    // Example: "music/theme" gives "audio/music/audio.wavebatch". Only the last '/' splits the
    // name, so "a/b/c" gives "audio/a/b/audio.wavebatch".
    const std::string path =
        "audio/" + std::string(text, static_cast<size_t>(slash - text)) + "/audio.wavebatch";
    return elAudioName(path.c_str());
}

elAudioName wsAudioManager::soundNameOf(const elAudioName& name) {
    if (!name.isValid()) return {};
    const char* text = name.getString();
    const char* slash = strrchr(text, '/');
    // Example: "music/theme" gives "theme", and a name without '/' is returned whole.
    return elAudioName(slash ? slash + 1 : text);
}

wsWaveBatchHandle wsAudioManager::acquireWaveBatch(const elAudioName& path) {
    return wsWaveBatchTable::get().acquire(path);
}

void wsAudioManager::purgeWaveBatches() { wsWaveBatchTable::get().purge(); }

int16_t* wsAudioManager::popDecodeBuffer(uint32_t& capacity) {
    // The buffers are handed out last in, first out.
    if (decodeBuffers_.empty()) return nullptr;
    int16_t* buffer = decodeBuffers_.back();
    decodeBuffers_.pop_back();
    // capacity is written only when a buffer is returned.
    capacity = kDecodeBufferSamples;
    return buffer;
}

void wsAudioManager::pushDecodeBuffer(int16_t* buffer) { decodeBuffers_.push_back(buffer); }

void wsAudioManager::adpcmDecodeProc(WorkItem& job, wsWorkerThreadResponse&) {
    // atomic_ref lets another thread set the job's plain cancelled flag while decoding runs. The
    // flag is checked before starting and after each block, so a cancel takes effect at a block
    // boundary.
    std::atomic_ref<bool> cancelled(job.cancelled);
    if (cancelled.load() || !job.layout) return;
    const uint8_t* source = job.source;
    int16_t* destination = job.destination;
    for (uint32_t i = 0; i < job.blockCount; ++i) {
        // Each block advances the source by the layout's block bytes and the destination by its
        // samples per block.
        adpcmDecodeBlock(source, destination, *job.layout);
        source += job.layout->blockBytes;
        destination += job.layout->samplesPerBlock;
        if (cancelled.load()) break;
    }
}
