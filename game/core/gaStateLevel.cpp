/*
 * The in-level game state. Loading prepares the world from the level's script and builds the
 * level's services. Entering either starts a fresh attempt or, when coming back from the pause
 * menu or the tutorial-failed screen, only shows the scene again. Each update steps the ship, the
 * world, the presentation and the script. Once the world's end sequence is over, it copies the
 * attempt's results and asks for the back end's achievement popup. Switches go through the active
 * manager to back-end states found by name, so they happen at the manager's next update. Two
 * countdowns in scaled step time delay the tutorial-failed screen and the start sound.
 */
#include "game/core/gaStateLevel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "game/core/gaGame.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaShipStatus.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaLevelResult.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaResultsScreen.h"
#include "game/frontend/gaSaveGameManager.h"

gaStateLevel* gaStateLevel::ensure() {
    if (s_instance == nullptr) s_instance = new (std::nothrow) gaStateLevel();
    return s_instance;
}

gaStateLevel::~gaStateLevel() {
    if (s_instance == this) s_instance = nullptr;
}

// One request object for the whole program, made on the first call.
gaStateLevel::TutorialFailedRequest& gaStateLevel::tutorialFailed() {
    static TutorialFailedRequest request;
    return request;
}

// Free play, or an index the progression does not know, uses the fixed path "levels/cma/level".
// Otherwise the level's own script path is used, cut to 128 characters by snprintf.
void gaStateLevel::levelScriptPath(char (&path)[129]) {
    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    const gaProgression* progression = gaProgression::instance();
    if (level == gaCurrentLevel::kFreePlay || !progression->isLevel(level)) {
        std::snprintf(path, sizeof(path), "levels/%s/level", "cma");
    } else {
        std::snprintf(path, sizeof(path), "%s", progression->getLevel(level).script);
    }
}

// The intro and camera are ensured before the level loads. The outcome is kept in loadFailed for
// enter() to act on, and the rest of the setup runs even after a failed load.
void gaStateLevel::loadResources() {
    gaLevelIntro::ensure();
    gaGameCamera::ensure();
    char path[129];
    levelScriptPath(path);
    gaWorld* world = gaWorld::get();
    loadFailed = 0;
    if (world == nullptr || !world->loadLevel(path)) {
        loadFailed = 1;
        std::fprintf(stderr, "level script: %s: the level cannot be played\n", path);
        // Nothing of the script runs in the emptied world: a hook that ends the level (won)
        // would otherwise outrank the failure.
        gaLevelScriptHost::instance()->release();
    }
    if (world != nullptr) world->createVisuals();
    if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) effects->stopAll();
    if (gaLevelSounds* sounds = gaLevelSounds::create()) sounds->setup();
    if (gaPlayerList* players = gaPlayerList::get()) {
        players->createPlayer();
        players->createVisuals();
    }
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->setOverlayColour(0, 0xFFFFFFFFu);
        device->enableLayerDepthOfField(0, 0.0f, 0);
    }
    if (gaLevelIntro* intro = gaLevelIntro::get()) {
        const int32_t level = gaCurrentLevel::instance()->levelIndex;
        const gaProgression* progression = gaProgression::instance();
        // Free play and unknown indices pass kTypeNone.
        intro->preloadIcon(progression->isLevel(level) ? progression->getLevel(level).levelType
                                                       : gaProgression::kTypeNone);
    }
}

// The camera and the level sounds are destroyed here and made again by the next loadResources. The
// intro and world are only cleared.
void gaStateLevel::releaseResources() {
    if (gaWorld* world = gaWorld::get()) world->releaseVisuals();
    if (gaLevelIntro* intro = gaLevelIntro::get()) intro->clear();
    gaLevelScriptHost::instance()->release();
    if (gaLevelSounds* sounds = gaLevelSounds::get()) sounds->stopAll();
    gaLevelSounds::destroy();
    gaGameCamera::destroy();
    if (gaLevelIntro* intro = gaLevelIntro::get()) intro->releaseIcons();
}

// A return from a pause is recognised only by the name of the state switchStates just left. Any
// other previous state, or none (empty name), starts a fresh attempt, so these names must match
// the registered ones.
void gaStateLevel::enter() {
    const gaState* previous = gaStateManager::previousState();
    const char* from = previous != nullptr ? previous->getName() : "";
    const bool fromPause =
        std::strcmp(from, "gaPauseMenu") == 0 || std::strcmp(from, "gaTutorialFailedScreen") == 0;
    gaWorld* world = gaWorld::get();
    if (!fromPause) {
        if (world != nullptr) world->reset(true);
        // A level that cannot be played ends as failed at once, on every attempt: its emptied
        // world would otherwise count as balanced, and won.
        if (loadFailed != 0 && world != nullptr) world->finishLevel(kFinishFailed);
        // The banner fades the scene in from the loading screen's black; without one nothing
        // else would, and the level would play unseen.
        if (gaLevelIntro* intro = gaLevelIntro::get()) {
            intro->show();
        } else if (elLayerFader* fader = elLayerFader::getInstance()) {
            fader->startFade(1, 0.0f, 0.3f);
        }
        if (gaTutorialManager* tutorials = gaTutorialManager::get()) tutorials->clear();
        // The start sound plays 0.5 s of scaled time after the attempt begins.
        tutorialFailedDelay = 0.0f;
        startSoundDelay = 0.5f;
        if (gaGameCamera* camera = gaGameCamera::get()) camera->reset();
        gaPlayerList* players = gaPlayerList::get();
        if (gaPlayerLocal* ship = players != nullptr ? players->firstPlayer() : nullptr) {
            // The saved count of destroyed ships, converted to float, becomes the ship's
            // statistics base.
            ship->setStatisticsBase(
                static_cast<float>(gaSaveGameManager::instance()->getStats().shipsDestroyed));
        }
        return;
    }
    // Resuming undoes what exit() hid and fades the scene back in.
    if (world != nullptr) world->setObjectsVisible(true);
    if (gaHUDManager* hud = gaHUDManager::get()) hud->setVisible(true);
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
    // Last: a banner still running dims the scene again and hides what it hides.
    if (gaLevelIntro* intro = gaLevelIntro::get()) intro->setVisible(true);
}

void gaStateLevel::exit() {
    if (gaWorld* world = gaWorld::get()) world->setObjectsVisible(false);
    if (gaHUDManager* hud = gaHUDManager::get()) hud->setVisible(false);
    // A banner still running would otherwise stand over the menu that takes the screen.
    if (gaLevelIntro* intro = gaLevelIntro::get()) intro->setVisible(false);
}

// At 0.5 s with 0.2 s scaled steps the countdown reads 0.3, then 0.1, then -0.1, so the switch
// comes on the third update. That update skips the rest of the step.
void gaStateLevel::update() {
    if (tutorialFailedDelay > 0.0f) {
        tutorialFailedDelay -= gaGame::scaledStepTime;
        if (tutorialFailedDelay <= 0.0f) {
            tutorialFailedDelay = 0.0f;
            switchTo("gaTutorialFailedScreen");
            return;
        }
    }
    gaLevelIntro* intro = gaLevelIntro::get();
    // An idle intro is not updated.
    if (intro != nullptr && intro->getState() != gaLevelIntro::kIdle) intro->update();
    gaWorld* world = gaWorld::get();
    // The ship grants a pause request in its update: it refuses one while it explodes, while a
    // respawn or the tutorial-failed screen is pending and while the level ends.
    gaPlayerList* players = gaPlayerList::get();
    // The ship steps before the world and finishes its step after it. The end check follows, and
    // once the end is over the attempt's results are taken and the rest of the step is skipped.
    if (players != nullptr) players->update();
    if (world != nullptr) world->update();
    if (players != nullptr) players->postStep();
    if (world != nullptr && world->isEndOver()) {
        finishAttempt(*world);
        return;
    }
    if (gaTutorialManager* tutorials = gaTutorialManager::get()) tutorials->update();
    if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) effects->update();
    if (gaGameCamera* camera = gaGameCamera::get()) camera->update();
    if (gaHUDManager* hud = gaHUDManager::get()) hud->update();
    if (gaLevelSounds* sounds = gaLevelSounds::get()) sounds->update();
    gaJukebox::instance()->update();
    // The sound fires once: after crossing zero the delay stays at or below zero and the check
    // fails. With a scaled step of zero the countdown does not advance.
    if (startSoundDelay > 0.0f) {
        startSoundDelay -= gaGame::scaledStepTime;
        if (startSoundDelay <= 0.0f) {
            playSoundAt(gaSoundTable::instance()->get(gaSoundTable::kLevelStart),
                        gaCategory::kLevelStart, 1.0f, false, elVec3(0.0f, 0.0f, 0.0f));
        }
    }
    gaLevelScriptHost* host = gaLevelScriptHost::instance();
    // levelTick receives the scaled step first, then the unscaled step. Its result is not read.
    if (host->getContext() != nullptr && host->isInitialised()) {
        gaScriptArgs args;
        args.addFloat(gaGame::scaledStepTime).addFloat(gaGame::stepTime);
        callScriptFunction(*host, "levelTick", &args, nullptr);
    }
}

// Only back-end states are reachable. With no active manager or no state of that name it returns
// false and nothing switches. The active manager forwards the state to the back end if the active
// manager is the other side.
bool gaStateLevel::switchTo(const char* name) {
    gaStateManager* active = gaStateManager::active();
    gaStateManager* back = gaStateManager::owner(kBackEnd);
    gaState* state = back != nullptr ? back->findState(name) : nullptr;
    if (active == nullptr || state == nullptr) return false;
    active->setState(state);
    return true;
}

// finishReason keeps the larger of the stored value and the world's, so a lower reason never
// replaces a higher one. Without a ship status, only the level time is filled after the clear.
void gaStateLevel::finishAttempt(const gaWorld& world) {
    gaResultsScreen* results = gaResultsScreen::instance();
    results->finishReason = std::max(results->finishReason, world.getFinishReason());
    gaLevelResult& result = gaLevelResult::instance();
    result.clear();
    result.levelTime = world.getLevelTime();
    // The ship added its results as the end sequence finished, so its points are settled.
    if (const gaShipStatus* ship = gaShipStatus::get()) {
        result.fuelUsed = result.trackedFuelUsed = ship->getFuelUsed();
        result.damageTaken = ship->getDamageTaken();
        result.shield = ship->getShield();
        result.fuel = ship->getFuel();
        const elVec3 position = ship->getShipPosition();
        result.positionX = position.x;
        result.positionY = position.y;
        // Negative points are clamped before the unsigned cast, so -5 is stored as 0.
        result.points = static_cast<uint32_t>(std::max(ship->getPoints(), 0));
    }
    switchTo("gaAchievementPopup");
}

// A negative value selects the 0.5 s default, and 0 leaves the countdown off. A request is ignored
// while the ship's respawn timer runs or another countdown is pending, so the first pending
// request wins.
void gaStateLevel::showTutorialFailed(float seconds) {
    const float t = seconds < 0.0f ? 0.5f : seconds;
    gaPlayerList* players = gaPlayerList::get();
    gaPlayerLocal* ship = players != nullptr ? players->firstPlayer() : nullptr;
    if ((ship != nullptr && ship->getRespawnTimer() > 0.0f) || tutorialFailedDelay > 0.0f) return;
    tutorialFailedDelay = t;
}
