#pragma once

#include <cstdint>

#include "engine/core/elToken.h"

// Every sound and music name the game uses, interned once as audio-name tokens in a fixed
// order, and the loading of the sound banks that hold them. Made on first use, never destroyed.
class gaSoundTable {
public:
    static constexpr int32_t kCount = 46;
    // Every entry by name, in the order of kNames (the level music of galaxies 2 to 4 follows the
    // first track's entry).
    enum Entry : int32_t {
        kAccept = 0,
        kBack = 1,
        kMove = 2,
        kError = 3,
        kPopup = 4,
        kAchievement = 5,
        kFocus = 6,
        kExplode = 7,
        kOrbit = 8,
        kThrustLoop = 9,
        kShieldWarning = 10,
        kFuelWarning = 11,
        kDecouple = 12,
        kSolarSurf = 13,
        kBurnLoop = 14,
        kFlare = 15,
        kColdFlare = 16,
        kOverheatingWarning = 17,
        kDyingWarning = 18,
        kNova = 19,
        kSuperNova = 20,
        kLaunchPlasma = 21,
        kPlasmaCollect = 22,
        kLevelStart = 23,
        kLevelEnd = 24,
        kGameOver = 25,
        kPause = 26,
        kStationRotateLoop = 27,
        kStationRotateStop = 28,
        kStationRecharge = 29,
        kBlackHoleLoop = 30,
        kBlackHoleSwallow = 31,
        kForceFieldCollide = 32,
        kForceFieldActivate = 33,
        kForceFieldCharge = 34,
        kMeteorLoop = 35,
        kDwarfLoop = 36,
        kMineArm = 37,
        kMineBeep = 38,
        kMineDisarm = 39,
        kEntityBreak = 40,
        kFirstLevelMusic = 41,
        kTargetReduced = 45,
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
