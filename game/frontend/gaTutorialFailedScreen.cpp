/*
 * A single screen that interrupts a level. On entry it stops the level's sounds, starts the
 * dimming fade and shows a grid, the reason key from gaStateLevel's tutorial-failed request and an
 * input prompt, with a screen-sized item for taps. update waits out a delay and fades the prompt
 * in, and accepts input only once the prompt is partly visible. After a press it waits for the
 * fade to end, restores the time scale, makes the level the active state and clears every sun's
 * waves. exit respawns the first player at the request's object and empties the request.
 */
#include "game/frontend/gaTutorialFailedScreen.h"

#include <algorithm>

#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaStateLevel.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuItem.h"
#include "game/presentation/gaUIScale.h"

gaTutorialFailedScreen* gaTutorialFailedScreen::instance() {
    // Created on the first call; every later call returns the same screen.
    static gaTutorialFailedScreen* screen = new gaTutorialFailedScreen();
    return screen;
}

gaTutorialFailedScreen::gaTutorialFailedScreen() = default;
gaTutorialFailedScreen::~gaTutorialFailedScreen() = default;

void gaTutorialFailedScreen::enter() {
    gaMenu::enter();
    if (gaLevelSounds* sounds = gaLevelSounds::get()) sounds->stopAll();
    leaving = false;
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(0, -0.5f, 0.3f);
    elSSP<elViewport> view = gaMenuBuild::view();
    const float s = gaUIScale::get();
    grid_ = gaMenuBuild::makeImage(view.get(), "BE/HUD/GridOverlay", "GridOverlay", centreX,
                                   centreY, s, 0);
    const gaStateLevel::TutorialFailedRequest& request = gaStateLevel::tutorialFailed();
    const char* key = request.reason.getString();
    // A request with no reason key shows the text for the empty key.
    reason_ = gaMenuBuild::make(view.get(), gaMenuBuild::text(key != nullptr ? key : ""), 2,
                                centreX, centreY, elUIFont::kCentre, elUIFont::kMiddle, 0.0f);
    // Released first so onInputDeviceChanged finds no old prompt and rebuilds it at alpha 0.
    prompt_.release();
    onInputDeviceChanged(gaInputManager::instance()->padMode != 0);
    addMenuItem(new gaMenuItem(new elVisual2d(), 0.0f, 0.0f, viewWidth, viewHeight, 0.0f, 0.0f),
                false);
    menuItems.back()->anchorKind = 0;
    menuItems.back()->computeBounds();
    // With the prompt rising at 2 per second, it reaches 0.3 after 0.15 s, so input is first
    // accepted about 0.85 s after entry.
    delay = 0.7f;
    // The request's level and stage are reset to -1 on each entry.
    gaStateLevel::tutorialFailed().level = -1;
    gaStateLevel::tutorialFailed().stage = -1;
    promptAlpha = 0.0f;
    prompt_->colour.w = 0.0f;
    promptGlyphs_->colour.w = 0.0f;
}

void gaTutorialFailedScreen::onInputDeviceChanged(bool pad) {
    elSSP<elViewport> view = gaMenuBuild::view();
    // Keeps the current alpha across the rebuild, so changing device mid-fade does not make the
    // prompt jump.
    const float alpha = prompt_ ? prompt_->colour.w : 0.0f;
    gaMenuBuild::drop(view.get(), prompt_);
    gaMenuBuild::drop(view.get(), promptGlyphs_);
    gaMenuBuild::makePrompt(view.get(), pad, 3, centreX, 0.8f * viewHeight, 0.0f, prompt_,
                            promptGlyphs_);
    prompt_->colour.w = alpha;
    promptGlyphs_->colour.w = alpha;
}

void gaTutorialFailedScreen::onButton(int32_t id) {
    // The leaving flag makes a second press before the fade ends do nothing.
    if (leaving || id != 0) return;
    leaving = true;
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, -1.0f, 0.3f);
}

void gaTutorialFailedScreen::update() {
    const float dt = gaGame::stepTime;
    delay = std::max(0.0f, delay - dt);
    if (delay > 0.0f) return;
    promptAlpha = std::min(1.0f, promptAlpha + 2.0f * dt);
    if (prompt_) prompt_->colour.w = promptAlpha;
    if (promptGlyphs_) promptGlyphs_->colour.w = promptAlpha;
    // Below 0.3 alpha the base menu update does not run, so taps and buttons are ignored.
    if (promptAlpha < 0.3f) return;
    gaMenu::update();
    if (gaMenuBuild::isContinuePressed()) onButton(0);
    const elLayerFader* fader = elLayerFader::getInstance();
    // Waits for the fade started by onButton to finish; with no fader it goes on at once.
    if (!leaving || (fader != nullptr && fader->isFading())) return;
    leaving = false;
    // Brings the time scale back to 1.
    gaTimeScaleBlend::instance().blendTo(1.0f, 0.0f, false);
    if (gaStateManager* active = gaStateManager::active()) active->setState(gaStateLevel::get());
    // A wave still running would strike the ship that comes back.
    if (gaWorld* world = gaWorld::get()) {
        for (int32_t i = 0; i < world->getSunCount(); ++i) {
            if (gaObject* sun = world->getSun(i)) sun->clearWaves();
        }
    }
}

void gaTutorialFailedScreen::exit() {
    gaMenu::exit();
    gaStateLevel::TutorialFailedRequest& request = gaStateLevel::tutorialFailed();
    gaPlayerList* players = gaPlayerList::get();
    if (gaPlayerLocal* ship = players != nullptr ? players->firstPlayer() : nullptr) {
        // The ship respawns after 0.1 at the object the request names.
        ship->setDelayedRespawn(true, request.respawnObject, 0.1f);
    }
    // Cleared so the next request starts with no object and no reason.
    request.respawnObject = nullptr;
    request.reason = elToken();
    elSSP<elViewport> view = gaMenuBuild::view();
    for (elSSP<elVisual2d>* visual : {&grid_, &reason_, &prompt_, &promptGlyphs_}) {
        gaMenuBuild::drop(view.get(), *visual);
    }
    menuItems.clear();
}
