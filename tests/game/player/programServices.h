#pragma once

// Header only: the tests that run the game's services as the program registers them share it.
#include "game/core/gaState.h"
#include "game/frontend/gaFEManager.h"
#include "game/player/gaObjectPlasma.h"
#include "game/player/gaPlayer.h"
#include "game/presentation/gaPresentation.h"
#include "game/world/gaLevelWorld.h"

// The presentation, the player and the front end, registered as the program registers them.
inline void registerProgramServices() {
    gaRegisterPresentation();
    gaRegisterPlayer();
    gaRegisterFrontEnd();
}

// Every factory and maker those registrations set, cleared for the next test, and the plasma
// waiting to come back forgotten.
inline void clearProgramServices() {
    gaWorld::setFactory(nullptr);
    gaPlayerLocal::factory = nullptr;
    for (int32_t type : {gaLevelObject::kPlasma, gaLevelObject::kStation, gaLevelObject::kBelt})
        gaLevelWorld::setMaker(type, nullptr);
    gaGameCamera::setFactory(nullptr);
    gaHUDManager::setFactory(nullptr);
    gaLevelIntro::setFactory(nullptr);
    gaTutorialManager::setFactory(nullptr);
    gaVisualEffectManager::setFactory(nullptr);
    gaStateManager::frontEndFactory = nullptr;
    gaObjectPlasma::clearRespawnQueue();
}
