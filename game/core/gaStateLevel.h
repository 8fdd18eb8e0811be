#pragma once

#include <cstdint>

#include "engine/core/elToken.h"
#include "game/core/gaState.h"

class gaObject;
class gaWorld;

// The back-end state in which a level is played: its load builds the level (script, world,
// sounds, ship), its enter starts or resumes play, its update is the level's per-substep
// heartbeat in a fixed order ending with the script's "levelTick", its release takes the level
// down.
class gaStateLevel : public gaState {
public:
    // What the tutorial-failed screen shows and where the ship comes back.
    struct TutorialFailedRequest {
        gaObject* respawnObject = nullptr;
        elToken reason;
        int32_t level = 0;
        int32_t stage = 0;
    };

    // The finish reason of a level that cannot be played: the attempt failed.
    static constexpr int32_t kFinishFailed = 6;

    static gaStateLevel* ensure();
    static gaStateLevel* get() { return s_instance; }
    static TutorialFailedRequest& tutorialFailed();
    // The level script of the current level: "levels/cma/level" for free play, else the
    // campaign's entry.
    static void levelScriptPath(char (&path)[129]);

    ~gaStateLevel() override;

    void loadResources() override;
    void releaseResources() override;
    void enter() override;
    void exit() override;
    void update() override;
    // Schedules the tutorial-failed screen after seconds (0.5 when negative), unless a respawn
    // or another such request is pending.
    void showTutorialFailed(float seconds);

    float tutorialFailedDelay = 0.0f;
    float startSoundDelay = 0.0f;
    // The level script could not make a playable level: every attempt at it ends as failed as
    // it starts, until a load makes a playable one.
    uint8_t loadFailed = 0;

private:
    // Switches the back end to its state of that name; false when there is none.
    bool switchTo(const char* name);
    // The end sequence is over: the attempt's reason and values go to the end-of-level screens,
    // which start with the achievements.
    void finishAttempt(const gaWorld& world);

    static inline gaStateLevel* s_instance = nullptr;
};
