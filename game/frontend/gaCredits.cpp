/*
 * Builds, scrolls and tears down the credits screen. enter makes the background, back button and
 * logo, then lays every entry out downwards from the bottom edge. Each createEntry call returns
 * the next row's position and grows contentEnd by that row's height. update counts down the start
 * delay, moves scrollOffset by getScrollStep, and placeEntries draws the logo and each entry at
 * its base position minus that offset. Once scrollOffset passes contentEnd, a one-second exit
 * delay runs before the main menu returns, which the back button also does at once; exit drops
 * everything enter made.
 */
#include "game/frontend/gaCredits.h"

#include <cmath>
#include <cstring>

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDeviceX360.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace {

// Rounds both coordinates up so each row starts on a whole unit.
elVec2 ceilVec2(const elVec2& v) { return elVec2(std::ceil(v.x), std::ceil(v.y)); }

// Vertical axis of stick 0 on device 0's pad, 0 when any link in the chain is missing.
float stickY() {
    elInputManager* input = elInputManager::getInstance();
    elInputDevice* device = input != nullptr ? input->getDevice(0) : nullptr;
    elInputDeviceX360* pad = device != nullptr ? device->getPadDevice() : nullptr;
    return pad != nullptr ? pad->getStick(0).y : 0.0f;
}

}  // namespace

gaCredits::gaCredits() = default;
gaCredits::~gaCredits() = default;

// Base speed is scale times 80 per second; stick values within 0.1 of zero are ignored. With scale
// 1 and t 0.5, v is 40: d = -0.5 multiplies it by 3.5 to 140, d = 0.25 stops it, and d = 0.5 gives
// -40, scrolling back.
float gaCredits::getScrollStep(float scale, float t, float d) {
    float v = scale * kSpeed * t;
    if (std::fabs(d) > 0.1f) v *= d < 0.0f ? 1.0f - 5.0f * d : 1.0f - 4.0f * d;
    return v;
}

void gaCredits::enter() {
    const gaState* previous = gaStateManager::previousState();
    gaMenu::enter();
    createStarField();
    elSSP<elViewport> view = gaMainView();
    const float W = viewWidth;
    const float H = viewHeight;
    const float s = gaUIScale::get();
    // Width over 1024 is the scroll scale, so wider views scroll proportionally faster.
    const float A = W / 1024.0f;
    splashScale = elVec2(A, A);
    // One second of stillness before scrolling starts.
    startDelay = 1.0f;
    exitDelay = 0.0f;
    background_ = gaMenuBuild::makeImage(view.get(), "FE/MainMenu/MainMenuBG", "MainMenuBG",
                                         std::trunc(W / 2.0f), std::trunc(H / 2.0f),
                                         gaUIScale::getLarger(), 0);
    backButton_ = gaMenuBuild::makeItem(view.get(), "Common/BackButton", "BackButton", 128.0f * s,
                                        128.0f * s, 0);
    addItem(backButton_.get());
    backItem = backButton_;
    logoBase_ = elVec2(W / 2.0f, std::trunc(H / 2.0f));
    contentEnd = logoBase_.y;
    entryCount_ = gaCreditsEntry::kCount;
    scrollOffset = 0.0f;
    createLogo();
    const float bottom = H;
    elVec2 p = ceilVec2(elVec2(W / 2.0f, bottom));
    // contentEnd starts at the bottom edge and grows by each row's advance, so scrollOffset passes
    // it only once the last row's lower edge has gone above y = 0.
    contentEnd = bottom;
    for (int32_t i = 0; i < entryCount_; ++i) {
        p = ceilVec2(createEntry(i, p.x, p.y));
        // Entries are built without a view and added here only when both entry and view exist.
        if (entries[i] && view) view->addVisual(entries[i].get());
    }
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
    // Only arriving from the loading screen starts the next jukebox track.
    if (previous != nullptr && std::strcmp(previous->getName(), "gaLoadingScreen") == 0) {
        gaJukebox::instance()->playNextTrack(true);
    }
}

void gaCredits::createLogo() {
    logo_ = new gaUILayeredItem(true);
    logo_->addLayer("FE/MainMenu/Logo", "BlueRedScan", 9, 0.0f, 0.0f);
    logo_->setJitterLayer();
    logo_->addLayer("FE/MainMenu/Logo", "TextCrest", 10, 0.0f, 0.0f);
    logo_->addLayer("FE/MainMenu/Logo", "Front_Glow", 11, 0.0f, 0.0f);
    logo_->setFlickerLayer();
    elSSP<elViewport> view = gaMainView();
    logo_->addToViewport(view.get());
    // Temporary position; the first placeEntries moves the logo to logoBase_ minus the offset.
    logo_->setPosition(std::floor(centreX), std::floor(centreY / 3.0f));
}

elVec2 gaCredits::createEntry(int32_t index, float x, float y) {
    const gaCreditsEntry& entry = gaCreditsEntry::kEntries[index];
    const float s = gaUIScale::get();
    // Kept so placeEntries can subtract the offset from the unscrolled position each update.
    basePositions[index] = elVec2(x, y);
    float advance = 0.0f;
    if (entry.style == gaCreditsEntry::kLogo) {
        entries[index] = gaMenuBuild::makeImage(nullptr, "FE/Credits", entry.key, x, y, s, 10);
        float height = 0.0f;
        if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
            float width = 0.0f;
            if (!device->getTextureSize(elTextureResource("FE/Credits"), entry.key, width,
                                        height)) {
                height = 0.0f;
            }
        }
        // Half the scaled texture height plus scaled spacing; with s 2, height 100 and spacing 20
        // that is 140. If the size lookup fails, only the spacing remains.
        advance = 0.5f * s * height + s * entry.extraSpacing;
    } else {
        // isKey picks the string-table text over the literal one.
        const char16_t* text = entry.isKey ? gaMenuBuild::text(entry.key) : entry.text;
        elVec2 size;
        entries[index] = gaMenuBuild::make(nullptr, text, entry.style, x, y, elUIFont::kCentre,
                                           elUIFont::kTop, 0.0f, &size);
        advance = size.y;
        if (entry.extraSpacing != 0.0f) advance += s * entry.extraSpacing;
    }
    contentEnd += advance;
    return elVec2(x, y + advance);
}

void gaCredits::update() {
    gaMenu::update();
    // Uses the unscaled step time, so the credits ignore the game's time scale.
    const float t = gaGame::stepTime;
    if (startDelay > 0.0f) {
        startDelay -= t;
    } else {
        // Clamped at zero, so reversing cannot push the list below its starting place.
        scrollOffset = std::max(0.0f, scrollOffset + getScrollStep(splashScale.x, t, stickY()));
        // Armed only while no exit delay is running, so it is set once rather than reset each
        // update.
        if (exitDelay <= 0.0f && scrollOffset > contentEnd) exitDelay = 1.0f;
    }
    if (exitDelay > 0.0f) {
        exitDelay -= t;
        if (exitDelay <= 0.0f) {
            gaStateManager* front = gaStateManager::ensureFrontEnd();
            goToMenu(front != nullptr ? front->findState("gaMainMenu") : nullptr, true, 0.3f);
        }
    }
    // Runs during the start delay too, so entries sit at their base positions until scrolling
    // begins.
    placeEntries();
    if (logo_) logo_->update();
}

void gaCredits::placeEntries() {
    if (logo_) logo_->setPosition(logoBase_.x, logoBase_.y - scrollOffset);
    for (int32_t i = 0; i < entryCount_; ++i) {
        if (!entries[i]) continue;
        entries[i]->setPosition(std::ceil(basePositions[i].x),
                                std::ceil(basePositions[i].y - scrollOffset));
    }
}

// Only id 0 acts: it plays the back sound and leaves with the same arguments as the timed exit.
void gaCredits::onButton(int32_t id) {
    if (id != 0) return;
    playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kBack), 1.0f);
    gaStateManager* front = gaStateManager::ensureFrontEnd();
    goToMenu(front != nullptr ? front->findState("gaMainMenu") : nullptr, true, 0.3f);
}

void gaCredits::onPulse(float intensity) {
    if (logo_) logo_->startGlitch(intensity);
}

void gaCredits::exit() {
    gaMenu::exit();
    elSSP<elViewport> view = gaMainView();
    gaMenuBuild::drop(view.get(), background_);
    gaMenuBuild::drop(view.get(), logo_);
    for (elSSP<elVisual2d>& entry : entries) gaMenuBuild::drop(view.get(), entry);
    removeTwinkles(view.get());
    gaMenuBuild::drop(view.get(), backButton_);
    // Cleared after the drops so the menu keeps no references to items exit has removed.
    backItem.release();
    items.clear();
}
