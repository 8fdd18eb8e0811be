#pragma once

#include "game/core/gaState.h"

// The back end: the in-level state and the in-level menus. Its load builds what a level needs
// (views, level rendering, physics world, world, players, presentation, lights, sounds, music);
// its release takes all of it down again.
class gaBEManager : public gaStateManager {
public:
    static gaBEManager* ensure();
    static gaBEManager* get() { return s_instance; }

    // Registers the in-level state; the menus register theirs after it.
    gaBEManager();
    ~gaBEManager() override;

    void loadResources() override;
    void releaseResources() override;
    // Without the back end's resources the game's views are released.
    void prepareViews() override;

private:
    void setUpLights();
    void requestLevelMusic();

    static inline gaBEManager* s_instance = nullptr;
};
