/*
 * Runs the screen that follows a level's end. enter stores the level's result, records which
 * secret playlist that storing unlocked, builds the title, icon and prompt visuals and calls
 * showNext. Each continue press calls showNext again, which awards the next met achievement of a
 * won level and shows its icon, name and description; when none is left, it sets up the victory
 * screens and goes there. update grows the icon after each page, and exit drops every visual and
 * resets the fader.
 */
#include "game/frontend/gaAchievementPopup.h"

#include <algorithm>

#include "engine/core/elWideText.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaFinishReason.h"
#include "game/frontend/gaLevelResult.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuItem.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaResultsScreen.h"
#include "game/frontend/gaVictoryScreens.h"
#include "game/presentation/gaUIScale.h"

gaAchievementPopup* gaAchievementPopup::instance() {
    // Made on the first call and never deleted, so every visit to the screen uses the same object.
    static gaAchievementPopup* popup = new gaAchievementPopup();
    return popup;
}

gaAchievementPopup::gaAchievementPopup() = default;
gaAchievementPopup::~gaAchievementPopup() = default;

void gaAchievementPopup::loadResources() {
    gaMenuBuild::loadTextureSets({"FE/Achievements"});
    gaMenu::loadResources();
}

void gaAchievementPopup::releaseResources() {
    gaMenuBuild::unloadTextureSets({"FE/Achievements"});
    gaMenu::releaseResources();
}

void gaAchievementPopup::enter() {
    iconTimer_ = 0.5f;
    gaMenu::enter();
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(0, -0.75f, 0.3f);
    elSSP<elViewport> view = gaMainView();
    const float W = viewWidth;
    const float H = viewHeight;
    // Sizes are laid out for a 1536-high view; e.g. a 768-high view gives 0.5, which puts the
    // title at y 50.
    scale_ = H / 1536.0f;
    const float s = scale_;

    char16_t text[256];
    const char16_t* source = gaMenuBuild::text("AchievementAwarded");
    size_t n = 0;
    // Copies at most 255 characters so the terminator always fits; the copy is upper-cased because
    // the source is const.
    for (; n + 1 < 256 && source[n] != u'\0'; ++n) text[n] = source[n];
    text[n] = u'\0';
    wideToUpper(text);
    title_ = gaMenuBuild::make(view.get(), text, 2, W / 2.0f, 100.0f * s, elUIFont::kCentre,
                               elUIFont::kMiddle, 0.0f);
    title_->setVisible(false);

    icon_ = gaMenuBuild::makeImage(view.get(), "FE/Achievements", "AchievementIcons", W / 2.0f,
                                   H / 2.0f - 200.0f * s, 0.0f, 15);
    icon_->setFrameGrid(kIconColumns, kIconRows);
    icon_->setVisible(false);
    namePosition_ = elVec2(W / 2.0f, H / 2.0f + 100.0f * s);
    infoPosition_ = elVec2(W / 2.0f, H / 2.0f + 230.0f * s);
    onInputDeviceChanged(gaInputManager::instance()->padMode != 0);

    bool before[gaProgression::kSecretUnlockSlots] = {};
    bool after[gaProgression::kSecretUnlockSlots] = {};
    // Reads the secret-playlist unlocks before and after the result is stored, so the difference
    // between the two shows which bonus playlist this result opened.
    gaProgression::instance()->getSecretPlaylistUnlocks(before);
    gaResultsScreen* results = gaResultsScreen::instance();
    gaResultsScreen::storeLevelResult(results);
    gaProgression::instance()->getSecretPlaylistUnlocks(after);
    results->bonusPlaylistIndex = gaLevelResult::findBonusPlaylist(before, after);

    addMenuItem(new gaMenuItem(new elVisual2d(), 0.0f, 0.0f, W, H, 0.0f, 0.0f), false);
    menuItems.back()->anchorKind = 0;
    menuItems.back()->computeBounds();
    showNext();
}

void gaAchievementPopup::showNext() {
    iconTimer_ = 0.5f;
    int32_t id = -1;
    // Only a won level awards anything; for any other finish, id stays -1 and the screen hands
    // over at once.
    if (gaResultsScreen::instance()->finishReason == gaFinishReason::kWon) {
        id = gaAchievements::instance()->awardNext();
    }
    if (id < 0) {
        gaVictoryScreens* victory = gaVictoryScreens::instance();
        // The victory screens take their kind from the current level index and are set to go on to
        // the results screen afterwards.
        victory->setKind(gaCurrentLevel::instance()->levelIndex);
        victory->setNextState(gaResultsScreen::instance());
        goToMenu(victory, true, 0.3f);
        return;
    }
    currentId_ = id;
    playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kAchievement), 1.0f);
    elSSP<elViewport> view = gaMainView();
    // The previous page's name and description are dropped before the new ones are made, so pages
    // do not pile up.
    gaMenuBuild::drop(view.get(), name_);
    gaMenuBuild::drop(view.get(), info_);
    title_->setVisible(true);
    // The id picks a cell of the 8 by 4 icon grid; the scale starts at 0 so that update can grow
    // the icon.
    icon_->setFrame(id, true);
    icon_->setScale(0.0f, 0.0f);
    icon_->setVisible(true);
    if (prompt_) prompt_->setVisible(true);
    if (promptGlyphs_) promptGlyphs_->setVisible(true);

    char16_t text[256];
    gaAchievements::instance()->getTitleText(id, text);
    name_ = gaMenuBuild::make(view.get(), text, 2, namePosition_.x, namePosition_.y,
                              elUIFont::kCentre, elUIFont::kMiddle, viewWidth);
    gaAchievements::instance()->getInfoText(id, text);
    wideToUpper(text);
    info_ = gaMenuBuild::make(view.get(), text, 3, infoPosition_.x, infoPosition_.y,
                              elUIFont::kCentre, elUIFont::kMiddle, viewWidth);
}

void gaAchievementPopup::onInputDeviceChanged(bool pad) {
    elSSP<elViewport> view = gaMainView();
    // The prompt's visibility is kept across the rebuild; when there is no prompt yet, it starts
    // visible.
    const bool visible = prompt_ ? prompt_->visible != 0 : true;
    gaMenuBuild::drop(view.get(), prompt_);
    gaMenuBuild::drop(view.get(), promptGlyphs_);
    gaMenuBuild::makePrompt(view.get(), pad, 3, centreX, viewHeight - 200.0f * gaUIScale::get(),
                            0.0f, prompt_, promptGlyphs_);
    prompt_->setVisible(visible);
    promptGlyphs_->setVisible(visible);
}

void gaAchievementPopup::onButton(int32_t id) {
    // Ignored while the menu is leaving, so a press during the transition cannot award another
    // achievement or start a second hand-over.
    if (id == 0 && !isLeaving()) showNext();
}

void gaAchievementPopup::update() {
    if (gaMenuBuild::isContinuePressed()) onButton(0);
    gaMenu::update();
    if (iconTimer_ > 0.0f) {
        // Paced by unscaled step time, so it animates even when the time scale is 0; e.g. with
        // iconTimer 0.25 and UI scale 1, the scale is 2 x 0.75 = 1.5, and it reaches 2 when the
        // timer hits 0.
        iconTimer_ = std::max(0.0f, iconTimer_ - gaGame::stepTime);
        const float size = 2.0f * gaUIScale::get() * (1.0f - iconTimer_);
        if (icon_) icon_->setScale(size, size);
    }
}

void gaAchievementPopup::exit() {
    gaMenu::exit();
    elSSP<elViewport> view = gaMainView();
    for (elSSP<elVisual2d>* visual : {&title_, &icon_, &name_, &info_, &prompt_, &promptGlyphs_}) {
        gaMenuBuild::drop(view.get(), *visual);
    }
    menuItems.clear();
    currentId_ = -1;
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->reset();
}
