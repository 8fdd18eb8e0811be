/*
 * Runs a mine that the ship sets off by coming near. Each update compares the ship's distance with
 * outerRadius and moves the mine between kIdle, kArming, kDisarming and kExploded. The count falls
 * while arming and rises again while disarming. At zero the mine destroys itself and kills the
 * ship. countLeft drives the beep's pitch and the light's blinkRate. The beep is one shared sound
 * channel, so any paused step or finished count turns it off. reset restores the full count and
 * kIdle.
 */
#include "game/world/gaObjectMine.h"

#include <algorithm>

#include "game/core/gaGame.h"
#include "game/core/gaLevelSounds.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaWorldShip.h"

namespace {

// Sound numbers played at the mine's position when it arms and when it starts disarming.
constexpr int32_t kArmSound = 37;
constexpr int32_t kDisarmSound = 39;

// Switches the one shared mine-beep channel; with no sound manager nothing happens.
void setBeep(bool on) {
    if (gaLevelSounds* sounds = gaLevelSounds::get()) {
        sounds->setChannel(gaLevelSounds::kMineBeep, on, 0.0f);
    }
}

}  // namespace

gaObjectMine::gaObjectMine(const elScriptValue& entry, gaLevelReader& reader, float itemAngle,
                           int32_t itemNumber, int32_t index) {
    type = kMine;
    // The third argument is true only when an item angle of 0 or more is given.
    readParameters(entry, reader, itemAngle >= 0.0f, itemAngle, itemNumber, index);
    planet = false;
    if (model.empty()) model = "BE/Mines/mines";
    // TriggerTime defaults to 3 seconds and is held between 0 and the reader's limit; it fills
    // both the full count and the running one.
    triggerTime = countdown =
        reader.number(entry, "TriggerTime", 3.0f, 0.0f, gaLevelReader::kLimit);
    // A model path that contains "hd" once lower-cased, such as ".../mines_hd", picks the
    // high-detail light.
    highDetailLight = lowerModel().find("hd") != std::string::npos;
}

void gaObjectMine::reset() {
    gaLevelObject::reset();
    countdown = triggerTime;
    state = kIdle;
}

void gaObjectMine::updatePaused() { setBeep(false); }

float gaObjectMine::countLeft() const {
    // A mine without a trigger time has no count to run: it is spent at once.
    return triggerTime > 0.0f ? std::clamp(countdown / triggerTime, 0.0f, 1.0f) : 0.0f;
}

void gaObjectMine::update() {
    if (!active) return;
    const float dt = gaGame::scaledStepTime;
    // A zero scaled step means the game is paused: the beep is silenced and neither state nor
    // count changes.
    if (dt == 0.0f) {
        updatePaused();
        return;
    }
    gaLevelObject::update();
    gaWorldShip* ship = gaWorldShip::get();
    // Squared distances avoid a square root; with outerRadius 4 the ship counts as near inside
    // distance 4, that is a squared distance under 16.
    const bool near = ship != nullptr && elVec3::distanceSquared(ship->getPosition(), position) <
                                             outerRadius * outerRadius;
    // A mine that arms in this step starts counting in the next.
    if ((state == kIdle || state == kDisarming) && near) {
        gaLevelWorld::playSound(kArmSound, gaCategory::kMine, true, position);
        setBeep(true);
        state = kArming;
    } else if (state == kArming && !near) {
        state = kDisarming;
        gaLevelWorld::playSound(kDisarmSound, gaCategory::kMine, true, position);
    } else if (state == kArming) {
        countdown -= dt;
        if (countdown <= 0.0f) {
            state = kExploded;
            destroy(true);
            const gaGame* game = gaGame::instance();
            // With script hooks on, die gets false as its second argument.
            const bool hooks = game != nullptr && game->scriptHooksOn != 0;
            ship->die(false, !hooks, true);
            setBeep(false);
        }
    } else if (state == kDisarming) {
        // Disarming refills five times as fast as arming drains: a 3 s count that reached 0 is
        // full again after 0.6 s.
        countdown += 5.0f * dt;
        if (countdown >= triggerTime) {
            countdown = triggerTime;
            state = kIdle;
            setBeep(false);
        }
    }
    if (state == kArming || state == kDisarming) {
        // The beep rises by up to an octave as the count runs down.
        if (gaLevelSounds* sounds = gaLevelSounds::get()) {
            if (const elSSP<elAudio>& beep = sounds->channel(gaLevelSounds::kMineBeep).sound)
                beep->pitch = 1.0f - countLeft();
        }
        // At half the count left the light blinks at 7.5; it runs from 5 at a full count to 10 at
        // zero.
        blinkRate = 5.0f + 5.0f * (1.0f - countLeft());
    } else {
        // Otherwise the rate eases back toward 1: at dt 0.1 each step closes half the gap, so 9
        // becomes 5.
        blinkRate += (1.0f - blinkRate) * std::clamp(5.0f * dt, 0.0f, 1.0f);
    }
}
