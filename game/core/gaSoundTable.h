#pragma once

#include <cstdint>

#include "engine/core/elToken.h"

// Every sound and music name the game uses, interned once as audio-name tokens in a fixed
// order, and the loading of the sound banks that hold them. Made on first use, never destroyed.
class gaSoundTable {
public:
    static constexpr int32_t kCount = 46;
    // Entries other code plays by index.
    enum Entry : int32_t {
        kAccept = 0,
        kBack = 1,
        kMove = 2,
        kError = 3,
        kPopup = 4,
        kAchievement = 5,
        kFocus = 6,
        kPlasmaCollect = 22,
        kLevelStart = 23,
        kFirstLevelMusic = 41,
    };
    static const char* const kNames[kCount];

    static gaSoundTable* instance();

    const elAudioName& get(int32_t index) const { return names_[index]; }
    // Asks the audio manager for the bank of every level sound, in the fixed order.
    void loadLevelSounds() const;
    // The same for the menu sounds.
    void loadMenuSounds() const;
    // The in-level track of a galaxy: 1 to 3 have their own, every other value the first.
    elAudioName getLevelMusic(int32_t galaxy) const;

private:
    gaSoundTable();
    elAudioName names_[kCount];
};

// A one-shot menu sound at that volume, in the menu category.
void playMenuSound(const elAudioName& name, float volume);
