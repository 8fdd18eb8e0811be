/*
 * Builds and tears down what a level needs, around the in-level states the constructor registers.
 * loadResources runs once per level and is guarded by resourcesLoaded. It makes the game's views
 * with warp and glow, sets up level rendering and fonts, then the physics world, world, players,
 * tutorials and effects. It loads the states, and only then the lights, sounds and music, which
 * read the world and the current level. releaseResources takes the states down first and the
 * graphics, audio and resource tables last, then clears the flag so a later load runs in full
 * again. prepareViews drops the views whenever nothing is loaded.
 */
#include "game/core/gaBEManager.h"

#include <new>

#include "engine/audio/elAudioManager.h"
#include "engine/core/elToken.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputManager.h"
#include "engine/physics/elPhysWorld.h"
#include "engine/script/elScript.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaStateLevel.h"
#include "game/frontend/gaAchievementPopup.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaPauseMenu.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaResultsScreen.h"
#include "game/frontend/gaTutorialFailedScreen.h"
#include "game/frontend/gaVictoryScreens.h"

namespace {

// Loaded at level start and unloaded at release from this same list, so the two always cover the
// same sets.
const char* const kFontSets[] = {"fonts/32pt", "fonts/18pt", "fonts/22pt"};

}  // namespace

gaBEManager* gaBEManager::ensure() {
    // The constructor also stores itself in s_instance; if allocation fails, s_instance stays null
    // and null is returned.
    if (s_instance == nullptr) s_instance = new (std::nothrow) gaBEManager();
    return s_instance;
}

gaBEManager::gaBEManager() : gaStateManager(gaState::kBackEnd) {
    s_instance = this;
    registerState(gaStateLevel::ensure(), "gaStateLevel");
    registerState(gaPauseMenu::instance(), "gaPauseMenu");
    registerState(gaResultsScreen::instance(), "gaResultsScreen");
    registerState(gaAchievementPopup::instance(), "gaAchievementPopup");
    registerState(gaVictoryScreens::instance(), "gaVictoryScreens");
    registerState(gaTutorialFailedScreen::instance(), "gaTutorialFailedScreen");
}

gaBEManager::~gaBEManager() {
    // Clears the pointer only when it names this object, so destroying some other back end leaves
    // the registered one in place.
    if (s_instance == this) s_instance = nullptr;
}

void gaBEManager::prepareViews() {
    if (resourcesLoaded == 0) gaGame::instance()->releaseViews();
}

void gaBEManager::loadResources() {
    if (resourcesLoaded != 0) return;
    gaGame* game = gaGame::instance();
    game->createViews(true, true);
    if (elInputManager* input = elInputManager::getInstance()) input->setEnabledMask(1);
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device != nullptr) {
        device->setClearColour(elVec4(0.0f, 0.0f, 0.0f, 1.0f), 0);
        for (const char* set : kFontSets) device->loadTextureSet(elTextureResource(set), 0);
        wsLevelRenderingOptions options;
        // The device gets the game's viewsCreated value, which createViews has just set to 1.
        options.postProcessingParameter = static_cast<uint32_t>(game->viewsCreated);
        options.shadowMapCount = 1;
        options.unused[0] = 0.0f;
        options.unused[1] = 75.0f;
        options.unused[2] = 75.0f;
        const uint8_t bytes[6] = {0, 0, 1, 0, 1, 0};
        options.unusedByte = 1;
        for (int i = 0; i < 6; ++i) options.bytes[i] = bytes[i];
        device->setupLevelRendering(options);
    }

    // The physics world is made only when none exists, and its constructor is given a 1/30 s step,
    // the length of the game's full substep.
    if (elPhysWorld::getInstance() == nullptr) new (std::nothrow) elPhysWorld(1.0f / 30.0f);
    gaWorld::ensure();
    gaPlayerList::ensure();
    // Destroyed before ensure, so each level starts with a fresh tutorial manager rather than the
    // one from the previous level.
    gaTutorialManager::destroy();
    gaTutorialManager::ensure();
    gaVisualEffectManager::ensure();

    loadStates();

    if (gaHUDManager* hud = gaHUDManager::ensure()) {
        hud->buildSunIndicators();
        hud->reset();
    }
    resourcesLoaded = 1;

    setUpLights();
    gaSoundTable::instance()->loadLevelSounds();
    gaSoundTable::instance()->loadMenuSounds();
    requestLevelMusic();
}

void gaBEManager::setUpLights() {
    gaWorld* world = gaWorld::get();
    if (world == nullptr) return;
    gaGame* game = gaGame::instance();
    // At most four suns are lit; sun i takes light slot i in every view, and a null sun leaves its
    // slot as it was.
    const int32_t suns = world->getSunCount() < 4 ? world->getSunCount() : 4;
    const elVec4 ambient(30.0f / 255.0f, 30.0f / 255.0f, 30.0f / 255.0f, 1.0f);
    const elVec4 diffuse(1.0f, 120.0f / 255.0f, 0.0f, 1.0f);
    const elVec4 specular(1.0f, 1.0f, 1.0f, 1.0f);
    for (int32_t v = 0; v < game->viewsCreated; ++v) {
        elViewport* view = game->views[v].get();
        if (view == nullptr) continue;
        for (int32_t i = 0; i < suns; ++i) {
            gaObject* sun = world->getSun(i);
            if (sun == nullptr) continue;
            // Each light points from its sun toward (0, 0, -1000). A sun at the origin gives (0,
            // 0, -1000), normalised to (0, 0, -1); a sun within 0.5 of that point would give a
            // near-zero vector, so the light falls back to (0, -1, 0).
            elVec3 d = elVec3(0.0f, 0.0f, -1000.0f) - sun->getPosition();
            d = d.length() < 0.5f ? elVec3(0.0f, -1.0f, 0.0f) : d.normalisedSafe();
            view->setLight(static_cast<uint32_t>(i), d, ambient, diffuse, specular);
        }
    }
}

void gaBEManager::requestLevelMusic() {
    gaJukebox* jukebox = gaJukebox::instance();
    jukebox->clearPlaylist();
    int32_t galaxy = -1;
    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    // Free play looks up no galaxy and asks for the music of galaxy -1; otherwise the galaxy is
    // found through the playlist that holds the level.
    if (level != gaCurrentLevel::kFreePlay) {
        const gaProgression* progression = gaProgression::instance();
        galaxy = progression->findGalaxyOfPlaylist(progression->findPlaylistOfLevel(level));
    }
    jukebox->setLevelTrack(gaSoundTable::instance()->getLevelMusic(galaxy));
    jukebox->requestLevelTrack();
}

void gaBEManager::releaseResources() {
    // A release without a load does nothing.
    if (resourcesLoaded == 0) return;
    releaseStates();

    gaWorld::destroy();
    if (gaHUDManager* hud = gaHUDManager::get()) hud->releaseHeldItem();
    gaHUDManager::destroy();
    gaTutorialManager::destroy();
    // The ship holds references into the visual effects' pools: it goes first.
    gaPlayerList::destroy();
    gaVisualEffectManager::destroy();
    // Deleting a null pointer does nothing, so this holds when no physics world exists.
    delete elPhysWorld::getInstance();

    if (elUIManager* ui = elUIManager::get()) {
        ui->releasePointers();
        ui->releaseViewport();
    }
    gaGame::instance()->releaseViews();
    // The views are named by instances, so the instance table is reset here, once they are gone,
    // and again at the end, once the device and audio have let go of theirs.
    elInstance::getTable().resetIfEmpty();

    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->setOverlayColour(0, 0);
        device->enableLayerDepthOfField(0, 0.0f, 0);
        for (const char* set : kFontSets) device->unloadTextureSet(elTextureResource(set));
        elScriptManager::instance().purgeUnused();
        device->releaseLevelRendering(1, 1, 1);
        device->purgeModels(1);
        device->purgeAnimations();
        device->releaseHeldTextureSets();
    }
    gaJukebox::instance()->clearPlaylist();
    if (elAudioManager* audio = elAudioManager::getInstance()) audio->releaseAll();

    elInstance::getTable().resetIfEmpty();
    elModelResource::getTable().resetIfEmpty();
    elAnimationResource::getTable().resetIfEmpty();
    // Cleared last, so the next loadResources builds everything again.
    resourcesLoaded = 0;
}
