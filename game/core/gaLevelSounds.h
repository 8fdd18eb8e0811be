#pragma once

#include <cstdint>

#include "engine/audio/elAudio.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"

// The audio categories the game mixes by, and how the two volume settings (music M, effects E)
// reach them.
namespace gaCategory {
constexpr uint32_t kFixed = 16;        // 1.0, never changed
constexpr uint32_t kMenu = 32;         // menu and level-script sounds: 0.6 E
constexpr uint32_t kPlaylist = 64;     // playlist music: 0.3 M
constexpr uint32_t kLevelMusic = 128;  // level music: 0.24 M
constexpr uint32_t kLevelStart = 256;  // M
constexpr uint32_t kShip = 512;        // E, as every category below
constexpr uint32_t kExplosion = 1024;
constexpr uint32_t kSun = 2048;
constexpr uint32_t kPlasma = 4096;
constexpr uint32_t kStation = 8192;
constexpr uint32_t kForceField = 0x4000;
constexpr uint32_t kBlackHole = 0x8000;
constexpr uint32_t kMine = 0x10000;

struct Volume {
    uint32_t mask;
    float music;    // share of M
    float effects;  // share of E
};
// Every category but the fixed one.
extern const Volume kVolumes[12];
}  // namespace gaCategory

// The looping sounds of a level: eight channels switched and faded (in scaled time) by the
// objects that own them. Lives from a level's load to its release.
class gaLevelSounds {
public:
    static constexpr int32_t kChannels = 8;
    enum Channel : int32_t {
        kThrust = 0,
        kStationRotate = 1,
        kBurn = 2,
        kRecharge = 3,
        kDwarf = 4,
        kMeteor = 5,
        kMineBeep = 6,
        kBlackHole = 7,
    };
    struct ChannelState {
        elSSP<elAudio> sound;
        float level = 1.0f;
        float fadeFrom = 0.0f;
        float fadeTo = 0.0f;
        float fadeDuration = 0.0f;
        float fadeTime = 0.0f;
    };

    static gaLevelSounds* get() { return s_instance; }
    static gaLevelSounds* create();
    static void destroy();

    gaLevelSounds();
    ~gaLevelSounds();
    gaLevelSounds(const gaLevelSounds&) = delete;
    gaLevelSounds& operator=(const gaLevelSounds&) = delete;

    // Silences every category and fades them to the settings over a second, sets the
    // listeners, and makes the eight looping sounds, silent.
    void setup();
    // On or off at once (seconds <= 0), or faded over seconds.
    void setChannel(int32_t index, bool on, float seconds);
    // The channel's level from the distance to the ship; returns it.
    float setChannelLevel(int32_t index, float distance);
    void stopAll();
    void update();
    const ChannelState& channel(int32_t index) const { return channels_[index]; }

private:
    static void setVolume(elAudio& sound, float volume);

    ChannelState channels_[kChannels];
    static inline gaLevelSounds* s_instance = nullptr;
};

// A one-shot sound, at a volume that falls off with its distance to the ship when positional.
void playSoundAt(const elAudioName& name, uint32_t category, float volume, bool positional,
                 const elVec3& position);
void playPlasmaCollectSound(const elVec3& position);
// 1 up to 5, falling linearly to 0.2 at 30, 0.2 beyond.
float distanceAttenuation(float distance);
// Each category's volume at once from the settings, or with both settings at *override.
void applyVolumeSettings(const float* override);
void fadeVolumesToSettings(float seconds);
void fadeOutSounds(float seconds);
