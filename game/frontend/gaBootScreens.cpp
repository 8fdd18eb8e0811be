/*
 * Runs the opening logo sequence and the first-boot prompt that follows it. gaLogos::enter copies
 * the sequence table, shows its first logo, starts a fade and puts a width-scaled background
 * behind it. update then moves each logo through fading in, showing and fading out. nextLogo
 * advances the index, and finish hands over to the save game screen once the table is used up.
 * showLogo and exit both go through removeLogo, so at most one logo sprite or layered item is on
 * the main view at a time. gaDRFirstBootPrompt::enter syncs invert-thrust from the save and picks
 * the splash screen or the main menu.
 */
#include "game/frontend/gaBootScreens.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/elToken.h"
#include "engine/core/elVec4.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaMainView.h"
#include "game/frontend/gaMainMenu.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaSaveGameScreen.h"
#include "game/presentation/gaUILayeredItem.h"

namespace {

// The sequence enter copies. Its one entry is kind 3, so showLogo builds the layered item for it;
// it shows for 3.5 seconds and can be skipped.
const gaLogoEntry kLogoSequence[] = {
    {"FE/Logos", "FE/Logos", "DuskerryLogo", 0.5f, 3.5f, 3, true},
};

// Set on both enter and exit, so the frame behind the logos clears to opaque black either way.
void setBlackClearColour() {
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->setClearColour(elVec4(0.0f, 0.0f, 0.0f, 1.0f), 0);
    }
}

elLayerFader* fader() { return elLayerFader::getInstance(); }

// False when there is no fader, so update's fade steps pass straight on instead of waiting on a
// fade that cannot run.
bool fading() { return fader() != nullptr && fader()->isFading(); }

// Only device 0's A button counts; a missing manager or device reads as not pressed.
bool padAPressed() {
    elInputManager* inputs = elInputManager::getInstance();
    elInputDevice* device = inputs != nullptr ? inputs->getDevice(0) : nullptr;
    return device != nullptr && device->isPressed(elInputButton::a);
}

}  // namespace

// Both step times take the display period, so each update adds one display period to the logo
// timer.
gaLogos::gaLogos() {
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        gaGame::stepTime = gaGame::scaledStepTime = device->getDisplayPeriod();
        device->loadTextureSet(elTextureResource("FE/Logos"), 0);
    }
}

// Only drops the references; taking the visuals off the viewport is done by exit and removeLogo.
gaLogos::~gaLogos() {
    background.release();
    logoSprite.release();
    logoItem.release();
}

void gaLogos::enter() {
    timer = 0.0f;
    duration = 3.5f;
    index = 0;
    step = kFadingIn;
    // A fresh copy on each entry, with index, step and timer reset above, so the sequence replays
    // from its start.
    logos.assign(std::begin(kLogoSequence), std::end(kLogoSequence));
    if (!logos.empty()) showLogo(logos[0]);
    // This is the fade that kFadingIn waits on before the first logo's timer starts.
    if (elLayerFader* f = fader()) f->startFade(1, 0.0f, 0.3f);
    if (elViewport* view = gaMainView()) {
        const float width = static_cast<float>(view->x1 - view->x0);
        const float height = static_cast<float>(view->y1 - view->y0);
        auto* sprite = new elVisual2d(elTextureResource("FE/Logos"), elTextureResource("LogosBG"));
        sprite->drawOrder = 5;
        sprite->anchor = 4;
        sprite->setPosition(width / 2.0f, height / 2.0f);
        // Uniform scale from the width alone, so a 2048-wide view draws the background at twice
        // its size in both directions.
        sprite->setScale(width / 1024.0f, width / 1024.0f);
        background = sprite;
        view->addVisual(sprite);
    }
    setBlackClearColour();
}

// Each reference is released even without a view, so a later showLogo never finds a stale logo.
void gaLogos::removeLogo() {
    elViewport* view = gaMainView();
    if (logoSprite) {
        if (view) view->removeVisual(logoSprite.get());
        logoSprite.release();
    }
    if (logoItem) {
        if (view) logoItem->removeFromViewport(view);
        logoItem.release();
    }
}

void gaLogos::showLogo(const gaLogoEntry& entry) {
    removeLogo();
    elUIManager* ui = elUIManager::get();
    // Without a UI manager the logo is centred on the origin.
    const elVec2 centre = ui != nullptr ? ui->getScreenSize() * 0.5f : elVec2();
    elViewport* view = gaMainView();
    if (entry.kind == 0) {
        elGraphicsDevice* device = elGraphicsDevice::getInstance();
        // Narrow screens take narrowTextureSet, any other case wideTextureSet.
        const bool narrow = device != nullptr && device->isNarrowScreen(0);
        auto* sprite = new elVisual2d(
            elTextureResource(narrow ? entry.narrowTextureSet : entry.wideTextureSet),
            elTextureResource(entry.image));
        sprite->drawOrder = 35;
        sprite->anchor = 4;
        sprite->setPosition(centre.x, centre.y);
        logoSprite = sprite;
        if (view) view->addVisual(sprite);
    } else if (entry.kind == 3) {
        auto* item = new gaUILayeredItem(true);
        item->addLayer("FE/Logos", "LogoText", 10, 0.0f, 0.0f);
        item->addLayer("FE/Logos", "Front_glow", 11, 0.0f, 0.0f);
        item->setFlickerLayer();
        item->addLayer("FE/Logos", "RedBlueScan", 9, 0.0f, 0.0f);
        item->setJitterLayer();
        item->setPosition(centre.x, centre.y);
        logoItem = item;
        if (view) item->addToViewport(view);
        // A 0.5 glitch as the logo appears; update starts a 1.0 glitch as it leaves.
        item->startGlitch(0.5f);
    }
    // Taken for every kind, including one that builds nothing, so such an entry still waits its
    // full duration.
    duration = entry.duration;
}

void gaLogos::update() {
    switch (step) {
        case kFadingIn:
            if (!fading()) step = kShowing;
            break;
        case kShowing: {
            timer += gaGame::scaledStepTime;
            // The index test keeps an empty sequence from reading logos; only skippable entries
            // react to pad A or a tap.
            const bool skipped = index < static_cast<int32_t>(logos.size()) &&
                                 logos[index].skippable &&
                                 (padAPressed() || gaInputManager::instance()->tapped);
            // With a 3.5-second duration and a 1/60-second period, the fade-out starts after about
            // 210 updates unless skipped.
            if (skipped || timer >= duration) {
                if (elLayerFader* f = fader()) f->fadeOut(0.3f);
                if (logoItem) logoItem->startGlitch(1.0f);
                step = kFadingOut;
            }
            break;
        }
        case kFadingOut:
            if (!fading()) nextLogo();
            break;
        default: break;
    }
    // Runs in every step, so the glitches keep animating through the fades.
    if (logoItem) logoItem->update();
}

// The timer is reset before the next logo so its duration counts from zero.
void gaLogos::nextLogo() {
    timer = 0.0f;
    ++index;
    if (index < static_cast<int32_t>(logos.size())) {
        showLogo(logos[index]);
        // Later logos use fadeIn; only enter uses startFade.
        if (elLayerFader* f = fader()) f->fadeIn(0.3f);
        step = kFadingIn;
        return;
    }
    finish();
}

// After the last logo, the save screen loads in kLoad mode and continues to the first-boot prompt.
void gaLogos::finish() {
    gaStateManager* front = gaStateManager::frontEnd();
    gaState* prompt = front != nullptr ? front->findState("gaDRFirstBootPrompt") : nullptr;
    startSaveScreen(prompt, gaSaveGameScreen::kLoad, false);
    if (auto* menu = dynamic_cast<gaMainMenu*>(front != nullptr ? front->findState("gaMainMenu")
                                                                : nullptr)) {
        // Asks the main menu to restart its music; the prompt clears this again when it goes to
        // the splash screen instead.
        menu->musicRestartPending = true;
    }
}

// Takes the background and the current logo off the view and empties the copied sequence.
void gaLogos::exit() {
    elViewport* view = gaMainView();
    if (background) {
        if (view) view->removeVisual(background.get());
        background.release();
    }
    removeLogo();
    logos.clear();
    setBlackClearColour();
}

void gaDRFirstBootPrompt::enter() {
    gaMenu::enter();
    gaInputManager* input = gaInputManager::instance();
    // Compared as booleans, so setInvertThrust is called only when the saved and current settings
    // differ.
    const bool saved = gaSaveGameManager::instance()->getSettings().invertThrust != 0;
    if (saved != (input->invertThrust != 0)) input->setInvertThrust(saved);
    gaStateManager* front = gaStateManager::frontEnd();
    // Without a front-end manager the state does not change.
    if (front == nullptr) return;
    gaState* next = isSplashRequested() ? front->findState("gaSplashScreen") : nullptr;
    if (next != nullptr) {
        // The title screen starts the music; the main menu after it keeps it playing.
        if (auto* menu = dynamic_cast<gaMainMenu*>(front->findState("gaMainMenu"))) {
            menu->musicRestartPending = false;
        }
    } else {
        // Also reached when the splash screen is asked for but no state of that name exists.
        next = front->findState("gaMainMenu");
    }
    if (next != nullptr) front->setState(next);
}

// Unset, empty and exactly "0" mean no; any other value, "00" included, means yes.
bool gaDRFirstBootPrompt::isSplashRequested() {
    const char* value = std::getenv(kSplashVariable);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}
