/*
 * Runs one shared yes/no question about display settings: discard the changes, or keep the new
 * ones before a countdown runs out. The configuration (questionKind, targets, displayMode,
 * countdown) is set before entering. enter builds a background for the current side, the question
 * and two buttons that lead to each other left and right. update counts down, and onButton either
 * restores or applies the display mode and then switches at once, goes to a menu with a fade, or
 * fades out and opens the save screen. exit drops the sprites and resets the configuration unless
 * resetOnExit was cleared.
 */
#include "game/frontend/gaMenuConfirm.h"

#include "engine/core/elWideFormat.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaMainView.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaOptions.h"
#include "game/frontend/gaSaveGameScreen.h"
#include "game/frontend/gaText.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace {

elLayerFader* fader() { return elLayerFader::getInstance(); }

gaState* mainMenu() {
    gaStateManager* front = gaStateManager::frontEnd();
    // Looks the main menu up by name in the front-end manager; null without one.
    return front != nullptr ? front->findState("gaMainMenu") : nullptr;
}

void switchNow(gaState* state) {
    if (gaStateManager* manager = gaStateManager::active()) manager->setState(state);
}

void layoutHUD() {
    if (gaHUDManager* hud = gaHUDManager::get()) hud->layout();
}

}  // namespace

gaMenuConfirm* gaMenuConfirm::instance() {
    // Created on first call and kept for the rest of the run.
    static gaMenuConfirm* confirm = new gaMenuConfirm();
    return confirm;
}

gaMenuConfirm::gaMenuConfirm() = default;

gaMenuConfirm::~gaMenuConfirm() {
    text.release();
    background.release();
    noButton.release();
    yesButton.release();
}

void gaMenuConfirm::configure(int32_t /*variant*/, int32_t countdownFlag) {
    noTarget = yesTarget = gaOptions::instance();
    defaultToYes = true;
    // The variant is ignored; both answers lead to the options, and the countdown runs only when
    // the flag is 1.
    timeLeft = countdownFlag == 1 ? kCountdownSeconds : 0.0f;
}

void gaMenuConfirm::clearConfiguration() {
    timeLeft = 0.0f;
    noTarget = yesTarget = nullptr;
    defaultToYes = true;
    questionKind = kNoQuestion;
    spareWord = 0;
    displayMode = -1;
    displayFullscreen = false;
}

void gaMenuConfirm::enter() {
    gaMenu::enter();
    leaving = false;
    spareWord = 0;
    resetOnExit = true;
    elSSP<elViewport> view = gaMainView();
    const gaStateManager* active = gaStateManager::active();
    if (active != nullptr && active->kind == kFrontEnd) {
        createStarField();
        background = gaMenuBuild::makeImage(view.get(), "FE/Options", "OptionsBG", centreX, centreY,
                                            gaUIScale::getLarger(), 1);
        if (elLayerFader* f = fader()) f->startFade(1, 0.0f, 0.3f);
    } else {
        // Over a level the question dims the game behind a grid.
        background = gaMenuBuild::makeImage(view.get(), "BE/HUD/GridOverlay", "GridOverlay",
                                            centreX, centreY, gaUIScale::getLarger(), 1);
        if (elLayerFader* f = fader()) f->startFade(0, -0.5f, 0.3f);
    }
    buildText();

    const float s = gaUIScale::get();
    // The buttons sit 192 * s each side of centre and 256 * s above the bottom; at 1920 by 1080
    // with s = 1, No is at (768, 824) and Yes at (1152, 824).
    noButton = gaMenuBuild::makeItem(view.get(), "Common/NoButton", "NoButton",
                                     centreX - 192.0f * s, viewHeight - 256.0f * s, kNo);
    yesButton = gaMenuBuild::makeItem(view.get(), "Common/YesIcon", "YesIcon", centreX + 192.0f * s,
                                      viewHeight - 256.0f * s, kYes);
    addItem(noButton.get());
    addItem(yesButton.get());
    // Left and right both lead to the other button, so either direction toggles between them.
    for (Direction d : {kLeft, kRight}) {
        link(noButton.get(), d, yesButton.get());
        link(yesButton.get(), d, noButton.get());
    }
    // setFocus focuses only in pad mode; the anchor is set either way.
    setFocus(defaultToYes ? yesButton.get() : noButton.get());
    // Back answers No.
    backItem = noButton;
}

void gaMenuConfirm::buildText() {
    elSSP<elViewport> view = gaMainView();
    // Rebuilding replaces the old question sprite, so it is taken out of the view first.
    if (text && view) view->removeVisual(text.get());
    char16_t question[1024];
    if (questionKind == kKeepSettings) {
        // The keep-settings question shows the remaining seconds, so it is rebuilt while the
        // countdown runs.
        wideFormat(question, sizeof(question), gaKeyText("OptionsSettingsChanged"),
                   {elWideArg(getShownSeconds())});
    } else {
        wideFormat(question, sizeof(question), u"%s",
                   {elWideArg(gaKeyText("OptionsDiscardChanges"))});
    }
    auto* sprite = new elVisual2d();
    if (elUIFont* font = gaUIScale::getFont(2)) {
        elVec2 size;
        font->layoutText(size, question, sprite, nullptr, elVec2(centreX, centreY),
                         elUIFont::kCentre, elUIFont::kMiddle, viewWidth, -1.0f, 0.0f, 0.0f);
    }
    const elVec2 scale = gaUIScale::getVec2();
    sprite->setScale(scale.x, scale.y);
    text = sprite;
    if (view) view->addVisual(sprite);
}

void gaMenuConfirm::update() {
    gaMenu::update();
    // After a fade-out answer, waits for the fader to go idle, then opens the save screen leading
    // to the options' return state.
    if (leaving) {
        const elLayerFader* f = fader();
        if (f != nullptr && f->isFading()) return;
        leaving = false;
        startSaveScreen(gaOptions::instance()->returnState, gaSaveGameScreen::kSave, false);
        return;
    }
    // Uses the base test, so only a pending goToMenu target stops the countdown.
    if (gaMenu::isLeaving()) return;
    if (timeLeft > 0.0f) {
        timeLeft -= gaGame::stepTime;
        // A step of 0.016 from 0.01 left goes to -0.006: No is answered once, then the value
        // clamps to 0, so the countdown stops.
        if (timeLeft <= 0.0f) onButton(kNo);
        if (timeLeft < 0.0f) timeLeft = 0.0f;
        if (questionKind == kKeepSettings) buildText();
    }
}

void gaMenuConfirm::onButton(int32_t id) {
    gaGame* game = gaGame::instance();
    // Keep-settings: No restores the saved mode and returns to the options at once. Yes refreshes
    // the tutorial texts for the current pad and thrust settings, then either fades to the options
    // or fades out to the save screen.
    if (questionKind == kKeepSettings) {
        if (id == kNo) {
            // A failed restore still returns to the options.
            if (game != nullptr) game->setDisplayMode(displayMode, &displayFullscreen);
            layoutHUD();
            switchNow(gaOptions::instance());
        } else if (id == kYes) {
            if (gaTutorialManager* tutorials = gaTutorialManager::get()) {
                const gaInputManager* input = gaInputManager::instance();
                tutorials->refreshTexts(input->padMode != 0, input->invertThrust != 0);
            }
            if (yesTarget == gaOptions::instance()) {
                goToMenu(gaOptions::instance(), true, 0.3f);
            } else {
                if (elLayerFader* f = fader()) f->fadeOut(0.3f);
                leaving = true;
            }
        }
        return;
    }
    // Any other question kind ignores buttons.
    if (questionKind != kDiscardChanges) return;
    if (id == kYes && game != nullptr) {
        const int32_t previous = game->getCurrentDisplayMode();
        const bool previousFullscreen = game->isFullscreen();
        // On success the old mode is saved for a later restore and the question becomes
        // keep-settings with a countdown, leading to the main menu. A failed apply, like No, falls
        // through to the fade-out and the save screen.
        if (game->setDisplayMode(displayMode, &displayFullscreen)) {
            layoutHUD();
            displayMode = previous;
            displayFullscreen = previousFullscreen;
            questionKind = kKeepSettings;
            configure(0, 1);
            noTarget = yesTarget = mainMenu();
            // Asked again as the keep-settings question: the exit of this switch keeps it.
            switchNow(this);
            resetOnExit = false;
        }
    } else if (id != kNo) {
        return;
    }
    if (elLayerFader* f = fader()) f->fadeOut(0.3f);
    leaving = true;
}

void gaMenuConfirm::exit() {
    gaMenu::exit();
    elSSP<elViewport> view = gaMainView();
    // Let go of the question too: a sprite kept until the next enter would hold its texture set
    // and drawing context past the release of the side that showed it.
    gaMenuBuild::drop(view.get(), text);
    gaMenuBuild::drop(view.get(), noButton);
    gaMenuBuild::drop(view.get(), yesButton);
    gaMenuBuild::drop(view.get(), background);
    removeTwinkles(view.get());
    leaving = false;
    // resetOnExit holds for one exit only and is set again afterwards.
    if (resetOnExit) clearConfiguration();
    resetOnExit = true;
}
