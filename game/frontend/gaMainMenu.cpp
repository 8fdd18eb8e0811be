/*
 * Builds, animates and removes the title scene, sends its buttons to other front-end states, and
 * handles quitting in two steps. enter creates the pieces in a fixed order: background and star
 * field, logo, then either the normal buttons or the quit prompt. The rings and sun are added only
 * in the normal layout. Quit and No both re-enter this same state, and enter copies quitRequested
 * into quitLayoutShown to choose the layout. update drives the sun pulse and the overlay's turn,
 * finishes a pending online sign-in and, once Yes has started a fade-out, asks the PC system to
 * quit when the fade ends.
 */
#include "game/frontend/gaMainMenu.h"

#include <cmath>
#include <cstring>

#include "engine/core/elMath.h"
#include "engine/core/elSystem.h"
#include "engine/core/elToken.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/tools/elGameService.h"
#include "engine/tools/elNetwork.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuSelector.h"
#include "game/frontend/gaOptions.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaText.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace {

// releaseTextures unloads only these sets and leaves the background set loaded; releaseResources
// unloads the background separately.
const char* const kMenuSets[] = {"FE/MainMenu/Logo", "FE/MainMenu/Rings", "FE/MainMenu/Sun",
                                 "FE/MainMenu/Buttons"};
constexpr const char* kBackgroundSet = "FE/MainMenu/MainMenuBG";

// Null when there is no network object, and the network may also return no service, so every
// caller checks the result.
elGameService* gameService() {
    elNetwork* network = elNetwork::getInstance();
    return network != nullptr ? network->getGameService() : nullptr;
}

void play(int32_t entry) { playMenuSound(gaSoundTable::instance()->get(entry), 1.0f); }

}  // namespace

// Indexed by button id, so the order must follow the Id enum. Rows 1, 9 and 10 are empty, disabled
// placeholders; Yes and No are built by createQuitButtons instead. The tutorial and leaderboard
// slots are disabled, so createButtons never makes them. The quit slot (8) uses the NoButton
// graphic.
const gaMainMenu::Slot gaMainMenu::kSlotTable[kSlots] = {
    {"Play_Button", "FE/MainMenu/Buttons", true, true},
    {"", "", false, true},
    {"Tutorial_Button", "FE/MainMenu/Buttons", false, true},
    {"Achievements_Button", "FE/MainMenu/Buttons", true, true},
    {"Stats_Button", "FE/MainMenu/Buttons", true, true},
    {"GameCenterButton", "FE/MainMenu/Buttons", false, true},
    {"Options_Button", "Common/OptionsButton", true, true},
    {"Credits_Button", "FE/MainMenu/Buttons", true, true},
    {"NoButton", "Common/NoButton", true, true},
    {"", "", false, true},
    {"", "", false, true},
};

// Only drops the held references; taking the visuals off the view is done in exit.
gaMainMenu::~gaMainMenu() {
    background.release();
    sun.release();
    sunOverlay.release();
    sunGlow.release();
    lensFlare.release();
    scanLineGlow.release();
    signInRequest.release();
    for (elSSP<gaUILayeredItem>& button : buttons) button.release();
    logo.release();
    yesItem.release();
    noItem.release();
    quitText.release();
}

void gaMainMenu::releaseResources() {
    releaseTextures(-1);
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->unloadTextureSet(elTextureResource(kBackgroundSet));
    }
}

// The part argument is ignored, so every menu set and the background load together.
void gaMainMenu::loadTextures(int32_t /*part*/) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device == nullptr) return;
    for (const char* set : kMenuSets) device->loadTextureSet(elTextureResource(set), 0);
    device->loadTextureSet(elTextureResource(kBackgroundSet), 0);
}

void gaMainMenu::releaseTextures(int32_t /*part*/) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device == nullptr) return;
    for (const char* set : kMenuSets) device->unloadTextureSet(elTextureResource(set));
}

void gaMainMenu::enter() {
    gaMenu::enter();
    // The layout is fixed at entry. Resetting quitting means that re-entering after No cannot
    // carry over a pending quit.
    quitLayoutShown = quitRequested;
    quitting = false;
    // The flag is cleared once it has been used, so a new track starts only on the first entry
    // after the flag is set.
    if (musicRestartPending) {
        gaJukebox::instance()->playNextTrack(true);
        musicRestartPending = false;
    }
    createBackground();
    createLogo();
    ringPhase = 0.0f;
    pulseClock = 0.0f;
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
    gaProgression::instance()->applySaveData();
    elGameService* service = gameService();
    // Any earlier request is dropped before a new one may start, so at most one sign-in is
    // tracked.
    signInRequest.release();
    // Sign-in and the achievement sync are skipped in the quit layout and when the service is
    // missing or not ready. When the player is already signed in, only the sync runs.
    if (!quitLayoutShown && service != nullptr && !service->isNotReady()) {
        if (!service->isSignedIn()) service->startSignIn(signInRequest);
        gaAchievements::instance()->syncFromOnline();
    }
    createButtons();
    if (!quitLayoutShown) {
        createRings();
        createSun();
        // The leaderboard slot is disabled in the table, so this entry stays null and the check
        // skips it.
        if (buttons[kLeaderboards]) buttons[kLeaderboards]->setAlpha(1.0f);
    }
    // Runs the focus handler once by hand so the rings' highlight matches the starting focus; with
    // no selector it does nothing.
    onFocusChanged(focused.get(), false);
}

void gaMainMenu::createBackground() {
    background = gaMenuBuild::makeImage(nullptr, kBackgroundSet, "MainMenuBG", centreX, centreY,
                                        gaUIScale::getLarger(), 0);
    if (elViewport* view = gaMainView()) view->addVisual(background.get());
    createStarField();
}

void gaMainMenu::createLogo() {
    auto* item = new gaUILayeredItem(true);
    item->addLayer("FE/MainMenu/Logo", "BlueRedScan", 9, 0.0f, 0.0f);
    item->setJitterLayer();
    item->addLayer("FE/MainMenu/Logo", "TextCrest", 10, 0.0f, 0.0f);
    item->addLayer("FE/MainMenu/Logo", "Front_Glow", 11, 0.0f, 0.0f);
    item->setFlickerLayer();
    logo = item;
    if (elViewport* view = gaMainView()) item->addToViewport(view);
    // The y position is a third of centreY, which puts the logo above the sun and the Play button
    // at the centre.
    item->setPosition(centreX, centreY / 3.0f);
}

void gaMainMenu::createRings() {
    // Both rings come from the shared selector and get the same hover, breathing and highlight
    // settings before their own layers are added.
    ensureSelector(-1);
    elSSP<gaUILayeredItem> inner = selector->getInnerRing();
    elSSP<gaUILayeredItem> outer = selector->getOuterRing();
    for (gaUILayeredItem* ring : {inner.get(), outer.get()}) {
        ring->hoverScale = 1.1f;
        ring->breathing = true;
        ring->setHighlighted(true);
    }
    inner->addLayer("FE/MainMenu/Rings", "OuterRing", 14, 0.0f, 0.0f);
    inner->addLayer("FE/MainMenu/Rings", "RedBlueRings", 13, 10.0f, 2.0f);
    inner->addLayer("FE/MainMenu/Rings", "FrontGlow", 15, -30.0f, -30.0f);
    inner->setFlickerLayer();
    outer->addLayer("FE/MainMenu/Rings", "InnerRing", 10, 0.0f, 0.0f);
    elViewport* view = gaMainView();
    if (view) selector->addToViewport(view);
    const float s = gaUIScale::get();
    auto* glow =
        new elVisual2d(elTextureResource("FE/MainMenu/Rings"), elTextureResource("ScanLineGlow"));
    glow->anchor = 4;
    glow->setScale(s, s);
    glow->setPosition(centreX, centreY);
    scanLineGlow = glow;
    if (view) view->addVisual(glow);
}

void gaMainMenu::createSun() {
    const float s = gaUIScale::get();
    const float l = gaUIScale::getLarger();
    const char* set = "FE/MainMenu/Sun";
    // Every sun sprite scales off the UI scale except the lens flare, which uses the larger scale.
    // update rescales sunGlow and lensFlare from the same bases (8 times s and 4 times l), so a
    // change here must be matched there.
    sun = gaMenuBuild::makeImage(nullptr, set, "Sun", centreX, centreY, s, 16);
    sunOverlay = gaMenuBuild::makeImage(nullptr, set, "SunOverlay", centreX, centreY, 2.0f * s, 17);
    sunOverlay->colour.w = 0.25f;
    lensFlare = gaMenuBuild::makeImage(nullptr, set, "Lens_Flare", centreX, centreY, 4.0f * l, 11);
    lensFlare->additive = 1;
    sunGlow = gaMenuBuild::makeImage(nullptr, set, "Sun_Glow2", centreX, centreY, 8.0f * s, 10);
    sunGlow->additive = 1;
    if (elViewport* view = gaMainView()) {
        for (elVisual2d* sprite : {sun.get(), sunOverlay.get(), lensFlare.get(), sunGlow.get()}) {
            view->addVisual(sprite);
        }
    }
}

void gaMainMenu::createButtons() {
    if (quitLayoutShown) {
        createQuitButtons();
        return;
    }
    const float s = gaUIScale::get();
    int32_t n = 0;
    for (int32_t i = 1; i < kSlots; ++i) {
        if (kSlotTable[i].enabled && kSlotTable[i].shown) ++n;
    }
    // Shown buttons sit from c to viewWidth minus c at even steps of d. Example: five shown slots
    // (3, 4, 6, 7, 8) and viewWidth 1000 give c = 200 and d = 150, so x = 200, 350, 500, 650, 800.
    // A single shown button gets d = 0.
    const float c = n > 0 ? viewWidth / static_cast<float>(n) : 0.0f;
    const float d = n > 1 ? (viewWidth - 2.0f * c) / static_cast<float>(n - 1) : 0.0f;
    // The row sits 192 UI-scaled units above the bottom of the view.
    const float rowY = viewHeight - 192.0f * s;
    float x = c;
    elViewport* view = gaMainView();

    // Play is added before any row button, which makes it items.front(); onFocusChanged relies on
    // that to light the rings.
    auto* play = new gaUILayeredItem(false);
    play->addLayer(kSlotTable[kPlay].textureSet, kSlotTable[kPlay].texture, 20, 0.0f, 0.0f);
    play->setPosition(centreX + 16.0f * s, centreY);
    if (view) play->addToViewport(view);
    play->id = kPlay;
    play->halfSize = elVec2(256.0f * s, 256.0f * s);
    play->breathing = true;
    play->menuFlag = true;
    play->hoverScale = 1.15f;
    buttons[kPlay] = play;
    addItem(play);

    std::vector<gaUILayeredItem*> row;
    for (int32_t i = 1; i < kSlots; ++i) {
        const Slot& slot = kSlotTable[i];
        if (!slot.enabled) continue;
        auto* button = new gaUILayeredItem(slot.textureSet, slot.texture, true, 10);
        // A button that is enabled but not shown is still made and linked into the row. It takes
        // no x step, so the shown buttons stay evenly spaced.
        if (slot.shown) {
            if (view) button->addToViewport(view);
        } else {
            button->setShown(false);
        }
        button->setPosition(x, rowY);
        button->id = i;
        button->breathing = true;
        button->menuFlag = true;
        buttons[i] = button;
        addItem(button);
        if (i == kQuit) backItem = button;
        if (slot.shown) x += d;
        row.push_back(button);
    }
    setFocus(play);
    const size_t k = row.size();
    // Left and right wrap around the row through modular indices, and up or down from any row
    // button goes back to Play. Example with k = 5: left from index 0 goes to index 4, and right
    // from index 4 goes to index 0.
    for (size_t j = 0; j < k; ++j) {
        link(row[j], kUp, play);
        link(row[j], kDown, play);
        link(row[j], kLeft, row[(j + k - 1) % k]);
        link(row[j], kRight, row[(j + 1) % k]);
    }
    // Play reaches the first row button by up, down or right and the last by left. The guard keeps
    // an empty row from being indexed.
    if (k > 0) {
        link(play, kUp, row[0]);
        link(play, kDown, row[0]);
        link(play, kRight, row[0]);
        link(play, kLeft, row[k - 1]);
    }
}

void gaMainMenu::createQuitButtons() {
    const float s = gaUIScale::get();
    elViewport* view = gaMainView();
    auto* text = new elVisual2d();
    // The prompt text is laid out only when font 2 exists; without it the visual is still added to
    // the view, empty.
    if (elUIFont* font = gaUIScale::getFont(2)) {
        elVec2 size;
        font->layoutText(size, gaKeyText("QuitConfirm"), text, nullptr, elVec2(centreX, centreY),
                         elUIFont::kCentre, elUIFont::kMiddle, viewWidth, -1.0f, 0.0f, 0.0f);
    }
    const elVec2 scale = gaUIScale::getVec2();
    text->setScale(scale.x, scale.y);
    quitText = text;
    if (view) view->addVisual(text);

    auto* no = new gaUILayeredItem("Common/NoButton", "NoButton", true, 10);
    // No sits on the left and Yes on the right, 384 UI-scaled units apart. Focus starts on No, so
    // a single accept press answers No.
    no->setPosition(centreX - 192.0f * s, viewHeight - 256.0f * s);
    auto* yes = new gaUILayeredItem("Common/YesIcon", "YesIcon", true, 10);
    yes->setPosition(centreX + 192.0f * s, viewHeight - 256.0f * s);
    no->id = kNo;
    yes->id = kYes;
    for (gaUILayeredItem* item : {no, yes}) {
        item->breathing = true;
        item->menuFlag = true;
        if (view) item->addToViewport(view);
        addItem(item);
    }
    noItem = no;
    yesItem = yes;
    link(no, kLeft, yes);
    link(no, kRight, yes);
    link(yes, kLeft, no);
    link(yes, kRight, no);
    setFocus(no);
    backItem = no;
}

void gaMainMenu::exit() {
    gaMenu::exit();
    elViewport* view = gaMainView();
    clearTitle(view);
    removeTwinkles(view);
    // Members of both layouts are dropped, whichever of the two was built.
    gaMenuBuild::drop(view, background);
    gaMenuBuild::drop(view, logo);
    for (elSSP<gaUILayeredItem>& button : buttons) gaMenuBuild::drop(view, button);
    gaMenuBuild::drop(view, lensFlare);
    gaMenuBuild::drop(view, sunGlow);
    gaMenuBuild::drop(view, sun);
    gaMenuBuild::drop(view, sunOverlay);
    gaMenuBuild::drop(view, scanLineGlow);
    gaMenuBuild::drop(view, noItem);
    gaMenuBuild::drop(view, yesItem);
    gaMenuBuild::drop(view, quitText);
}

void gaMainMenu::update() {
    gaMenu::update();
    if (quitting) {
        elLayerFader* fader = elLayerFader::getInstance();
        // The quit is requested only once no fade is running, which means after the fade-out that
        // Yes starts; with no fader it is requested at once. While quitting stays set, the request
        // repeats on every update, and it is made only through the PC system.
        if (fader == nullptr || !fader->isFading()) {
            elSystem* system = elSystem::getInstance();
            if (elSystemPC* pc = system != nullptr ? system->getPCSystem() : nullptr) {
                pc->requestQuit();
            }
        }
    }
    if (logo) logo->update();
    const float dt = gaGame::scaledStepTime;
    // After 2 s of scaled time, ringPhase has grown by about 1.571 and the overlay's angle by
    // about 0.262.
    ringPhase += dt * 0.7853982f;
    if (sunOverlay) sunOverlay->angle = ringPhase / 6.0f;
    pulseClock += dt;
    // p runs from 1 down to 0 and back over 5 seconds: it is 1 at pulseClock 0 and 0 at 2.5.
    const float p = (1.0f + std::cos(pulseClock / 5.0f * elMath::kTwoPi)) / 2.0f;
    if (!quitLayoutShown) {
        // At p = 1 the glow and flare are fully opaque and 1.2 times their base size; at p = 0
        // they have alpha 0.7 and their base size.
        const float a = 0.3f * p + 0.7f;
        const float m = 1.0f + 0.20000005f * p;
        const float s = gaUIScale::get();
        const float l = gaUIScale::getLarger();
        if (sunGlow) {
            sunGlow->setScale(8.0f * s * m, 8.0f * s * m);
            sunGlow->colour.w = a;
        }
        if (lensFlare) {
            lensFlare->setScale(4.0f * l * m, 4.0f * l * m);
            lensFlare->colour.w = a;
        }
    }
    // The finished request is completed and dropped, and achievements are then synced again now
    // that sign-in has ended.
    if (signInRequest && signInRequest->isDone()) {
        signInRequest->finish();
        signInRequest.release();
        gaAchievements::instance()->syncFromOnline();
    }
}

void gaMainMenu::goToState(const char* name) {
    gaStateManager* front = gaStateManager::frontEnd();
    // The options belong to neither state manager.
    gaState* target = std::strcmp(name, "gaOptions") == 0 ? gaOptions::instance()
                      : front != nullptr                  ? front->findState(name)
                                                          : nullptr;
    // An unknown state name plays the error sound and keeps this menu open.
    if (target == nullptr) {
        play(gaSoundTable::kError);
        return;
    }
    play(gaSoundTable::kAccept);
    goToMenu(target, true, 0.3f);
}

void gaMainMenu::onButton(int32_t id) {
    switch (id) {
        case kPlay:
            // When a ring selector exists, Play also starts its press animation before the switch.
            if (selector) selector->press(0.3f, 0.85f);
            goToState("gaGalaxySelectSwipe");
            break;
        case kAchievements: goToState("gaAchievementsMenu"); break;
        case kStats: goToState("gaStats"); break;
        case kOptions: goToState("gaOptions"); break;
        case kCredits: goToState("gaCredits"); break;
        case kLeaderboards: {
            // Without an online game service there are no leaderboards to show.
            elGameService* service = gameService();
            if (service != nullptr && !service->isNotReady() && service->isSignedIn()) {
                goToState("gaLeaderboard");
            } else {
                play(gaSoundTable::kError);
                // The sign-in prompt is offered only when a service exists but is not ready or not
                // signed in.
                if (service != nullptr) service->showSignInPrompt();
            }
            break;
        }
        case kQuit:
            // Quit and No only flip quitRequested and re-enter this menu; enter then rebuilds it
            // in the other layout.
            quitRequested = true;
            goToMenu(this, true, 0.3f);
            break;
        case kYes:
            // Yes only starts the fade. update requests the quit once the fade ends, and isLeaving
            // reports true in the meantime.
            quitting = true;
            if (elLayerFader* fader = elLayerFader::getInstance()) fader->fadeOut(0.3f);
            break;
        case kNo:
            quitRequested = false;
            goToMenu(this, true, 0.3f);
            break;
        // Ids with no case of their own, such as the tutorial's, play the error sound.
        default: play(gaSoundTable::kError); break;
    }
}

void gaMainMenu::onPulse(float intensity) {
    // Pulses only make the logo glitch, and they do nothing before the logo exists.
    if (logo) logo->startGlitch(intensity);
}

void gaMainMenu::onFocusChanged(gaUILayeredItem* item, bool /*byNavigation*/) {
    if (!selector) return;
    // Play is the first item createButtons adds, so comparing the focus with items.front() lights
    // the rings only while Play has focus.
    const bool onPlay = item != nullptr && !items.empty() && items.front().get() == item;
    if (elSSP<gaUILayeredItem> inner = selector->getInnerRing()) inner->setHighlighted(onPlay);
    if (elSSP<gaUILayeredItem> outer = selector->getOuterRing()) outer->setHighlighted(onPlay);
}
