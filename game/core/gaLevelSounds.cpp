/*
 * Drives the level's audio. Category volumes come from the saved music and effects settings,
 * scaled by per-category shares. Eight looping channel sounds are made once by setup and then
 * switched, faded and levelled by their owners. The instance registers itself in its constructor,
 * and create, get and destroy all go through that pointer. A channel without a sound is skipped
 * everywhere, so setup must run first. update, called each step, moves the listeners to the view
 * cameras and advances the fades.
 */
#include "game/core/gaLevelSounds.h"

#include <new>

#include "engine/audio/elAudioManager.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaSaveGameManager.h"

namespace gaCategory {
// Each category's volume is music × M + effects × E; with M = 1 and E = 0.5, kMenu gets 0.3 and
// kLevelMusic 0.24.
const Volume kVolumes[12] = {
    {kMenu, 0.0f, 0.6f},       {kPlaylist, 0.3f, 0.0f},  {kLevelMusic, 0.24f, 0.0f},
    {kLevelStart, 1.0f, 0.0f}, {kShip, 0.0f, 1.0f},      {kExplosion, 0.0f, 1.0f},
    {kSun, 0.0f, 1.0f},        {kPlasma, 0.0f, 1.0f},    {kStation, 0.0f, 1.0f},
    {kForceField, 0.0f, 1.0f}, {kBlackHole, 0.0f, 1.0f}, {kMine, 0.0f, 1.0f},
};
}  // namespace gaCategory

namespace {

struct ChannelSound {
    int32_t entry;
    uint32_t category;
};
// Indexed by gaLevelSounds::Channel, so this order must stay in step with that enum; the category
// decides which volume setting scales the loop.
const ChannelSound kChannelSounds[gaLevelSounds::kChannels] = {
    {gaSoundTable::kThrustLoop, gaCategory::kShip},
    {gaSoundTable::kStationRotateLoop, gaCategory::kStation},
    {gaSoundTable::kBurnLoop, gaCategory::kShip},
    {gaSoundTable::kStationRecharge, gaCategory::kShip},
    {gaSoundTable::kDwarfLoop, gaCategory::kShip},
    {gaSoundTable::kMeteorLoop, gaCategory::kShip},
    {gaSoundTable::kMineBeep, gaCategory::kMine},
    {gaSoundTable::kBlackHoleLoop, gaCategory::kBlackHole},
};

float categoryVolume(const gaCategory::Volume& v, float music, float effects) {
    return v.music * music + v.effects * effects;
}

void settings(float& music, float& effects) {
    // The settings are read afresh on each call, so a changed setting takes effect at the next
    // apply or fade.
    const gaSaveGameChunkSettings& chunk = gaSaveGameManager::instance()->getSettings();
    music = chunk.musicVolume;
    effects = chunk.effectsVolume;
}

}  // namespace

gaLevelSounds* gaLevelSounds::create() {
    // The constructor stores itself in s_instance, so a failed allocation leaves it null and null
    // is returned.
    if (s_instance == nullptr) new (std::nothrow) gaLevelSounds();
    return s_instance;
}

void gaLevelSounds::destroy() { delete s_instance; }

gaLevelSounds::gaLevelSounds() { s_instance = this; }

gaLevelSounds::~gaLevelSounds() {
    for (ChannelState& c : channels_) c.sound.release();
    // s_instance is cleared only if it still points at this instance.
    if (s_instance == this) s_instance = nullptr;
}

void gaLevelSounds::setVolume(elAudio& sound, float volume) {
    for (float& v : sound.channelVolumes) v = volume;
}

void gaLevelSounds::setup() {
    const float silent = 0.0f;
    // Every category starts at 0 and then fades to the settings over one second, so the level
    // opens without a jump in loudness.
    applyVolumeSettings(&silent);
    fadeVolumesToSettings(1.0f);
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    // One listener per created view; update then places each at its view's camera.
    audio->setListenerCount(static_cast<uint32_t>(gaGame::instance()->viewsCreated));
    const gaSoundTable* table = gaSoundTable::instance();
    for (int32_t i = 0; i < kChannels; ++i) {
        elSSP<elAudio>& sound = channels_[i].sound;
        // Entry i gets the sound and category of kChannelSounds[i]; a sound that cannot be made
        // leaves the channel empty.
        audio->createSound(sound, table->get(kChannelSounds[i].entry), 0,
                           kChannelSounds[i].category);
        if (!sound) continue;
        sound->looping = true;
        // Loops are made silent and not started; setChannel, or a volume above 0 seen by update,
        // starts them.
        setVolume(*sound, 0.0f);
    }
}

void gaLevelSounds::setChannel(int32_t index, bool on, float seconds) {
    if (index < 0 || index >= kChannels) return;
    ChannelState& c = channels_[index];
    if (!c.sound) return;
    // With no fade time the change is immediate, and any running fade is cancelled by zeroing its
    // duration.
    if (seconds <= 0.0f) {
        if (on) {
            c.sound->play();
            setVolume(*c.sound, c.level);
        } else {
            c.sound->stop();
            setVolume(*c.sound, 0.0f);
        }
        c.fadeTo = 0.0f;
        c.fadeDuration = 0.0f;
        return;
    }
    // A fade plays the sound even when fading to off, so it stays audible until update finishes
    // the fade and stops it.
    c.sound->play();
    // The fade starts from the sound's current volume and aims at the level stored at this call; a
    // later setChannelLevel does not move fadeTo.
    c.fadeFrom = c.sound->channelVolumes[0];
    c.fadeTime = 0.0f;
    c.fadeDuration = seconds;
    c.fadeTo = on ? c.level : 0.0f;
}

float gaLevelSounds::setChannelLevel(int32_t index, float distance) {
    if (index < 0 || index >= kChannels) return 0.0f;
    ChannelState& c = channels_[index];
    // The level is stored even while the sound is silent and is used by the next setChannel on; a
    // distance of 17.5 gives 0.6.
    c.level = distanceAttenuation(distance);
    if (c.sound && c.sound->isPlaying()) setVolume(*c.sound, c.level);
    return c.level;
}

void gaLevelSounds::stopAll() {
    for (ChannelState& c : channels_) {
        if (!c.sound) continue;
        c.sound->stop();
        setVolume(*c.sound, 0.0f);
        // Fades are cancelled as well, so update cannot raise the volume again afterwards.
        c.fadeTo = 0.0f;
        c.fadeDuration = 0.0f;
        c.sound->stop();
    }
}

void gaLevelSounds::update() {
    gaGame* game = gaGame::instance();
    if (elAudioManager* audio = elAudioManager::getInstance()) {
        // Bounded by both the views created and kViewCount, so listener v always refers to an
        // existing view slot.
        for (int32_t v = 0; v < game->viewsCreated && v < gaGame::kViewCount; ++v) {
            elViewport* view = game->views[v].get();
            if (view != nullptr && view->camera) {
                audio->setListenerTransform(static_cast<uint32_t>(v), view->camera->transform);
            }
        }
    }
    for (ChannelState& c : channels_) {
        if (!c.sound) continue;
        // A loop with a volume above 0 that is not playing is restarted here on each update.
        if (c.sound->channelVolumes[0] > 0.0f && !c.sound->isPlaying()) c.sound->play();
        if (c.fadeDuration <= 0.0f) continue;
        // Fades advance by gaGame::scaledStepTime per update.
        c.fadeTime += gaGame::scaledStepTime;
        // At the end the volume snaps exactly to fadeTo, and a finished fade to 0 also stops the
        // sound.
        if (c.fadeDuration <= c.fadeTime) {
            c.fadeDuration = 0.0f;
            setVolume(*c.sound, c.fadeTo);
            if (c.fadeTo == 0.0f && c.sound->isPlaying()) c.sound->stop();
        } else {
            // Linear blend: fading from 0 to 0.6 over 2 s, the volume at fadeTime 0.5 is 0.15.
            setVolume(*c.sound, c.fadeFrom + (c.fadeTo - c.fadeFrom) * c.fadeTime / c.fadeDuration);
        }
    }
}

float distanceAttenuation(float distance) {
    if (distance < 5.0f) return 1.0f;
    if (distance >= 30.0f) return 0.2f;
    // For example, 17.5 gives 1 − 0.8 × 12.5 / 25 = 0.6; the curve meets 1.0 at 5 and 0.2 at 30.
    return 1.0f - 0.8f * (distance - 5.0f) / 25.0f;
}

void playSoundAt(const elAudioName& name, uint32_t category, float volume, bool positional,
                 const elVec3& position) {
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    float factor = 1.0f;
    // Without a ship (a level script's load runs before it exists) the sound is not attenuated.
    gaPlayerList* players = gaPlayerList::get();
    gaPlayerLocal* ship = players != nullptr ? players->firstPlayer() : nullptr;
    if (positional && ship != nullptr) {
        // The distance runs from the ship's translation row to position.
        factor = distanceAttenuation((ship->getTransform().rows[3] - position).length());
    }
    elSSP<elAudio> sound;
    // No position reaches the engine here; distance only scales the volume.
    audio->playSound(sound, name, 0, volume * factor, 0.0f, nullptr, category);
}

void playPlasmaCollectSound(const elVec3& position) {
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    elSSP<elAudio> sound;
    // Unlike playSoundAt, the position is handed to the engine and the volume is not attenuated
    // here.
    audio->playSound(sound, gaSoundTable::instance()->get(gaSoundTable::kPlasmaCollect), 1, 1.0f,
                     0.0f, &position, gaCategory::kPlasma);
}

void applyVolumeSettings(const float* override) {
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    float music = 0.0f;
    float effects = 0.0f;
    settings(music, effects);
    // With an override both settings take the same value, so 0 silences every category listed in
    // kVolumes.
    if (override != nullptr) music = effects = *override;
    for (const gaCategory::Volume& v : gaCategory::kVolumes) {
        audio->setCategoryVolumes(v.mask, categoryVolume(v, music, effects));
    }
}

void fadeVolumesToSettings(float seconds) {
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    float music = 0.0f;
    float effects = 0.0f;
    settings(music, effects);
    for (const gaCategory::Volume& v : gaCategory::kVolumes) {
        // Uses the same shares as applyVolumeSettings, but the engine moves each category to its
        // volume over seconds.
        audio->fadeCategoryVolume(v.mask, categoryVolume(v, music, effects), seconds);
    }
}

void fadeOutSounds(float seconds) {
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    for (const gaCategory::Volume& v : gaCategory::kVolumes) {
        // kFixed is not in kVolumes, so this leaves it untouched.
        audio->fadeCategoryVolume(v.mask, 0.0f, seconds);
    }
}
