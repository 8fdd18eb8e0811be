/*
 * Installs one factory lambda for each of the five presentation services; each lambda builds a new
 * instance with new, so the game core gets a fresh object each time it asks for one.
 */
#include "game/presentation/gaPresentation.h"

#include "game/presentation/gaLevelBanner.h"
#include "game/presentation/gaLevelCamera.h"
#include "game/presentation/gaLevelEffects.h"
#include "game/presentation/gaLevelHUD.h"
#include "game/presentation/gaLevelTutorials.h"

void gaRegisterPresentation() {
    gaGameCamera::setFactory([]() -> gaGameCamera* { return new gaLevelCamera(); });
    gaHUDManager::setFactory([]() -> gaHUDManager* { return new gaLevelHUD(); });
    gaLevelIntro::setFactory([]() -> gaLevelIntro* { return new gaLevelBanner(); });
    gaTutorialManager::setFactory([]() -> gaTutorialManager* { return new gaLevelTutorials(); });
    gaVisualEffectManager::setFactory(
        []() -> gaVisualEffectManager* { return new gaLevelEffects(); });
}
