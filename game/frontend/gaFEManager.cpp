/*
 * Owns the front end's menu states and the resources they share. The constructor records itself as
 * the instance and registers each state under the name other states look up. loadResources and
 * releaseResources are guarded by resourcesLoaded, so a repeated call does nothing. loadResources
 * brings in fonts, menu sounds, the states' resources and the shared sets, and resets the time
 * scale. releaseResources undoes these, then purges engine caches and resource tables.
 * gaRegisterFrontEnd installs ensure as the core's factory for the front-end manager.
 */
#include "game/frontend/gaFEManager.h"

#include <new>

#include "engine/audio/elAudioManager.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec4.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/script/elScript.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaLoadingScreen.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/frontend/gaAchievementsMenu.h"
#include "game/frontend/gaBootScreens.h"
#include "game/frontend/gaCredits.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaGalaxySelectSwipe.h"
#include "game/frontend/gaMainMenu.h"
#include "game/frontend/gaPlaylistLevelSelect.h"
#include "game/frontend/gaSaveGameScreen.h"
#include "game/frontend/gaSplashScreen.h"
#include "game/frontend/gaStats.h"

namespace {

// Fonts load before the states and unload after everything else the front end holds.
const char* const kFontSets[] = {"fonts/32pt", "fonts/18pt"};
const char* const kSharedSets[] = {"FE/MainMenu/MainMenuBG/StarFieldB", "Common/RingButton"};
// The splash screen loads nothing itself: the front end holds its sets when it is asked for.
const char* const kSplashSets[] = {"FE/Splash", "Common/Animations"};

// With no graphics device nothing is loaded; unloadSets below behaves the same way.
void loadSets(const char* const* names, size_t count) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    for (size_t i = 0; device != nullptr && i < count; ++i) {
        device->loadTextureSet(elTextureResource(names[i]), 0);
    }
}

void unloadSets(const char* const* names, size_t count) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    for (size_t i = 0; device != nullptr && i < count; ++i) {
        device->unloadTextureSet(elTextureResource(names[i]));
    }
}

}  // namespace

// Creates the manager once; nothrow allocation leaves the result null on failure.
gaFEManager* gaFEManager::ensure() {
    if (s_instance == nullptr) s_instance = new (std::nothrow) gaFEManager();
    return s_instance;
}

gaFEManager::gaFEManager() : gaStateManager(gaState::kFrontEnd) {
    // Set before the states are built, so get already returns this manager while they are created.
    s_instance = this;
    createFrontEndStates();
}

// The manager owns its states and deletes them; the instance is cleared only if it still points
// here.
gaFEManager::~gaFEManager() {
    for (gaState* state : states) delete state;
    states.clear();
    if (s_instance == this) s_instance = nullptr;
}

// These names are what findState matches, for example "gaMainMenu" from the credits and boot
// screens.
void gaFEManager::createFrontEndStates() {
    registerState(new gaLogos(), "gaLogos");
    registerState(new gaSplashScreen(), "gaSplashScreen");
    registerState(new gaMainMenu(), "gaMainMenu");
    registerState(new gaGalaxySelectSwipe(), "gaGalaxySelectSwipe");
    registerState(new gaPlaylistLevelSelect(), "gaPlaylistLevelSelect");
    registerState(new gaStats(), "gaStats");
    registerState(new gaAchievementsMenu(), "gaAchievementsMenu");
    registerState(new gaCredits(), "gaCredits");
    registerState(new gaDRFirstBootPrompt(), "gaDRFirstBootPrompt");
}

void gaFEManager::prepareViews() {
    // Skipped while resources are loaded, so views are rebuilt only on the way into the front end.
    if (resourcesLoaded != 0) return;
    gaGame* game = gaGame::instance();
    game->releaseViews();
    game->createViews(false, false);
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        wsLevelRenderingOptions options;
        options.postProcessingParameter = 1;
        options.unused[1] = 75.0f;
        options.unused[2] = 75.0f;
        options.unusedByte = 1;
        device->setupLevelRendering(options);
        device->setClearColour(elVec4(0.0f, 0.0f, 0.0f, 1.0f), 0);
    }
}

void gaFEManager::loadResources() {
    if (resourcesLoaded != 0) return;
    // Each load starts the front end on level 0.
    gaCurrentLevel::instance()->levelIndex = 0;
    loadSets(kFontSets, std::size(kFontSets));
    gaSoundTable::instance()->loadMenuSounds();
    gaJukebox* jukebox = gaJukebox::instance();
    jukebox->stop();
    jukebox->clearPlaylist();
    // The jukebox restarts with an empty playlist.
    jukebox->start();
    // Coming back from the front end's own loading screen keeps the volumes as they are.
    const gaState* previous = gaStateManager::previousState();
    // True only when the loading screen is current and the previous state was itself a front-end
    // state.
    const bool frontToFront = gaStateManager::currentState() == gaLoadingScreen::get() &&
                              previous != nullptr && previous->kind == gaState::kFrontEnd;
    if (!frontToFront) applyVolumeSettings(nullptr);
    loadStates();
    loadSets(kSharedSets, std::size(kSharedSets));
    // Splash sets are loaded only when the splash variable is set; releaseResources checks the
    // same variable.
    if (gaDRFirstBootPrompt::isSplashRequested()) loadSets(kSplashSets, std::size(kSplashSets));
    resourcesLoaded = 1;
    gaGame* game = gaGame::instance();
    gaTimeScaleBlend& blend = gaTimeScaleBlend::instance();
    // Stops the blend and restores normal speed if either is still in effect from a level.
    if (game->timeScale != 1.0f || blend.active) {
        blend.stop();
        game->timeScale = 1.0f;
    }
}

void gaFEManager::releaseResources() {
    if (resourcesLoaded == 0) return;
    // States release first, then the shared sets, with fonts near the end, the reverse of loading.
    releaseStates();
    unloadSets(kSharedSets, std::size(kSharedSets));
    if (gaDRFirstBootPrompt::isSplashRequested()) unloadSets(kSplashSets, std::size(kSplashSets));
    if (elUIManager* ui = elUIManager::get()) ui->releasePointers();
    gaGame* game = gaGame::instance();
    game->releaseViews();
    elScriptManager::instance().purgeUnused();
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->releaseLevelRendering(1, 1, 1);
        device->purgeModels(1);
        device->purgeAnimations();
    }
    gaJukebox* jukebox = gaJukebox::instance();
    jukebox->stop();
    jukebox->clearPlaylist();
    if (elAudioManager* audio = elAudioManager::getInstance()) audio->releaseAll();
    unloadSets(kFontSets, std::size(kFontSets));
    // Each resource table is reset only if it is empty.
    elAudioName::getTable().resetIfEmpty();
    elInstance::getTable().resetIfEmpty();
    elModelResource::getTable().resetIfEmpty();
    elAnimationResource::getTable().resetIfEmpty();
    game->releaseViews();
    resourcesLoaded = 0;
}

void gaRegisterFrontEnd() {
    // The core calls this factory to get its front-end manager, which ensure creates on the first
    // call.
    gaStateManager::frontEndFactory = []() -> gaStateManager* { return gaFEManager::ensure(); };
    gaSaveGameScreen::ensure();
}
