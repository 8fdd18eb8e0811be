/*
 * Interns every name of kNames once as an audio-name token when the table is first used, then
 * hands those tokens to the audio manager. Level and menu loading walk fixed index lists and
 * request each entry's bank, and the music lookup counts on from the first level track. The index
 * lists here and the Entry values in the header depend on the order of kNames, so moving one
 * string shifts every index after it. Loading and playing do nothing while no audio manager
 * exists.
 */
#include "game/core/gaSoundTable.h"

#include "engine/audio/elAudioManager.h"
#include "game/core/gaLevelSounds.h"

// Each string's position is its Entry value. Entries 41 to 44 are the four in-level tracks,
// starting at kFirstLevelMusic, and kTargetReduced at 45 follows them.
const char* const gaSoundTable::kNames[kCount] = {
    "UI/MenuNav/Accept",
    "UI/MenuNav/Back",
    "UI/MenuNav/Move",
    "UI/MenuNav/Error",
    "UI/MenuNav/popup",
    "UI/MenuNav/achievement",
    "UI/MenuNav/Focus",
    "sfx/player/Explode",
    "sfx/player/Orbit",
    "sfx/player/Thrustloop",
    "sfx/player/Warning",
    "sfx/player/FuelWarning",
    "sfx/player/decouple",
    "sfx/player/solar_surf",
    "sfx/player/burnloop",
    "sfx/sun/Flare",
    "sfx/sun/coldFlare",
    "sfx/sun/OverheatingWarning",
    "sfx/sun/DyingWarning",
    "sfx/sun/nova",
    "sfx/sun/superNova",
    "sfx/plasma/Launch_plasma",
    "sfx/plasma/Plasmacollect",
    "sfx/level/Level_start",
    "sfx/level/Level_end",
    "sfx/level/gameover",
    "sfx/level/pause",
    "sfx/Station/rotate_loop",
    "sfx/Station/rotate_stop",
    "sfx/Station/recharge",
    "sfx/blackhole/blackhole_loop",
    "sfx/blackhole/blackhole_swallow",
    "sfx/forcefield/collide",
    "sfx/forcefield/activate",
    "sfx/forcefield/charge",
    "sfx/meteor/meteorLoop",
    "sfx/dwarf/dwarfLoop",
    "sfx/mine/mine_arm",
    "sfx/mine/beep/beep_1",
    "sfx/mine/mine_disarm",
    "sfx/entity/entity_break",
    "music/ingame/1_helios",
    "music/ingame/2_oceanus",
    "music/ingame/3_hyperion",
    "music/ingame/4_cerberus",
    "sfx/target/target_reduced",
};

namespace {

// Level sounds in loading order: 5, 7 to 40 and 45, with 16 after 20 and 36 before 35.
const int32_t kLevelSoundOrder[] = {5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 18,
                                    19, 20, 16, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                    30, 31, 32, 33, 34, 36, 35, 37, 38, 39, 40, 45};
// The interface sounds 0 to 6, except the achievement sound (5), which is loaded with the level
// set instead.
const int32_t kMenuSounds[] = {0, 1, 2, 3, 4, 6};

}  // namespace

// Built on the first call and never freed, so the tokens stay valid for the whole run.
gaSoundTable* gaSoundTable::instance() {
    static gaSoundTable table;
    return &table;
}

// All interning happens here, so later lookups only index names_.
gaSoundTable::gaSoundTable() {
    for (int32_t i = 0; i < kCount; ++i) names_[i] = elAudioName(kNames[i]);
}

void gaSoundTable::loadLevelSounds() const {
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    for (int32_t index : kLevelSoundOrder) audio->loadSoundBatch(names_[index]);
}

void gaSoundTable::loadMenuSounds() const {
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    for (int32_t index : kMenuSounds) audio->loadSoundBatch(names_[index]);
}

// Galaxy 2 gives track 2 and entry 43. Galaxy 0, 4 or a negative value gives track 0 and entry 41.
elAudioName gaSoundTable::getLevelMusic(int32_t galaxy) const {
    const int32_t track = galaxy >= 1 && galaxy <= 3 ? galaxy : 0;
    return names_[kFirstLevelMusic + track];
}

// The handle is a local that is dropped, so the sound cannot be stopped or changed once started.
void playMenuSound(const elAudioName& name, float volume) {
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    elSSP<elAudio> sound;
    audio->playSound(sound, name, 0, volume, 0.0f, nullptr, gaCategory::kMenu);
}
