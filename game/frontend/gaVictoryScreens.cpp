/*
 * A single screen shown after a level. On entry it shows a page only when kind_ names a level, the
 * results say won and gaVictoryPage finds a picture; otherwise it goes straight to nextState_.
 * Each texture set is loaded once and kept in loadedSets_ until releaseResources unloads it. A
 * page shows the picture, the level's victory text if it has one, and an input prompt over a
 * screen-sized tap item. A press goes to nextState_ or the main menu. exit resets kind_ to -1, so
 * kind_ must be set again before each entry.
 */
#include "game/frontend/gaVictoryScreens.h"

#include <algorithm>

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaFinishReason.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuItem.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaResultsScreen.h"
#include "game/presentation/gaUIScale.h"

gaVictoryScreens* gaVictoryScreens::instance() {
    static gaVictoryScreens* screen = new gaVictoryScreens();
    return screen;
}

gaVictoryScreens::gaVictoryScreens() = default;
gaVictoryScreens::~gaVictoryScreens() = default;

void gaVictoryScreens::enter() {
    gaMenu::enter();
    if (gaHUDManager* hud = gaHUDManager::get()) hud->setVisible(false);
    hasPage_ = false;
    char texture[32] = {};
    if (kind_ != -1 && gaResultsScreen::instance()->finishReason == gaFinishReason::kWon &&
        gaVictoryPage::find(kind_, textureSet_, texture)) {
        // Compares by string contents, so a set already loaded is not loaded again.
        if (std::find(loadedSets_.begin(), loadedSets_.end(), textureSet_) == loadedSets_.end()) {
            if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
                device->loadTextureSet(elTextureResource(textureSet_), 0);
            }
            loadedSets_.emplace_back(textureSet_);
        }
        hasPage_ = true;
    }
    // With no page nothing is built, and onInputDeviceChanged and update do nothing.
    if (!hasPage_) {
        textureSet_[0] = '\0';
        goToMenu(nextState_, true, 0.3f);
        return;
    }
    elSSP<elViewport> view = gaMainView();
    const float w = viewWidth;
    const float h = viewHeight;
    // Layout unit for a 1024-wide design, used for the text and prompt heights.
    const float u = w / 1024.0f;
    image_ = gaMenuBuild::makeImage(view.get(), textureSet_, texture, w / 2.0f, h / 2.0f,
                                    gaUIScale::getLarger(), 0);
    const gaProgressionLevel& level = gaProgression::instance()->getLevel(kind_);
    if (level.victoryText[0] != '\0') {
        text_ = gaMenuBuild::make(view.get(), gaMenuBuild::text(level.victoryText), 4, w / 2.0f,
                                  50.0f * u, elUIFont::kCentre, elUIFont::kMiddle, 0.0f);
        // Draw order 2 for the text and the prompt.
        text_->drawOrder = 2;
    }
    onInputDeviceChanged(gaInputManager::instance()->padMode != 0);
    addMenuItem(new gaMenuItem(new elVisual2d(), 0.0f, 0.0f, w, h, 0.0f, 0.0f), false);
    menuItems.back()->anchorKind = 0;
    menuItems.back()->computeBounds();
    gaJukebox::instance()->playNextTrack(true);
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
}

void gaVictoryScreens::onInputDeviceChanged(bool pad) {
    // Without a page there is no prompt to rebuild.
    if (!hasPage_) return;
    elSSP<elViewport> view = gaMainView();
    gaMenuBuild::drop(view.get(), prompt_);
    gaMenuBuild::drop(view.get(), promptGlyphs_);
    const float u = viewWidth / 1024.0f;
    gaMenuBuild::makePrompt(view.get(), pad, 4, viewWidth / 2.0f, viewHeight - 50.0f * u,
                            500.0f * u, prompt_, promptGlyphs_);
    prompt_->drawOrder = 2;
    promptGlyphs_->drawOrder = 2;
}

void gaVictoryScreens::onButton(int32_t /*id*/) {
    // Ignores presses once a transition has started.
    if (isLeaving()) return;
    playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kAccept), 1.0f);
    gaState* next = nextState_;
    if (next == nullptr) {
        gaStateManager* front = gaStateManager::ensureFrontEnd();
        next = front != nullptr ? front->findState("gaMainMenu") : nullptr;
    }
    goToMenu(next, true, 0.3f);
    // Cleared, so the next entry uses the main menu unless a new state is set.
    nextState_ = nullptr;
}

void gaVictoryScreens::update() {
    // Continue is checked only while a page is shown.
    if (hasPage_ && gaMenuBuild::isContinuePressed()) onButton(0);
    gaMenu::update();
}

void gaVictoryScreens::exit() {
    gaMenu::exit();
    elSSP<elViewport> view = gaMainView();
    gaMenuBuild::drop(view.get(), image_);
    gaMenuBuild::drop(view.get(), text_);
    gaMenuBuild::drop(view.get(), prompt_);
    gaMenuBuild::drop(view.get(), promptGlyphs_);
    menuItems.clear();
    // Cleared so a later entry without a new kind goes straight on.
    kind_ = -1;
}

void gaVictoryScreens::releaseResources() {
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        // Unloads every set this screen loaded, then forgets them, so the next page loads its set
        // again.
        for (const std::string& set : loadedSets_) {
            device->unloadTextureSet(elTextureResource(set.c_str()));
        }
    }
    loadedSets_.clear();
    gaMenu::releaseResources();
}
