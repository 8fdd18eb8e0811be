/*
 * Runs the options screen as a menu state. `enter` records where to return, has `build` make every
 * sprite, button and slider in the main view, loads the saved settings into them and links pad
 * navigation from a fixed table. `onButton` handles each id, `update` carries slider moves into
 * the saved settings and live volumes, and once leaving it waits for the fade before starting the
 * save screen. Resolution and fullscreen choices stay in `selectedMode` and `fullscreenChoice`
 * until Apply hands them to the game, with the previous mode passed to the confirmation screen.
 * Deleting data is a mode of this screen, kept in `confirming`; `exit` drops everything `build`
 * made.
 */
#include "game/frontend/gaOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/elWideFormat.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDeviceX360.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuConfirm.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaSaveGameScreen.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"
#include "game/presentation/gaUIScrollBar.h"

namespace {

constexpr const char* kYes = "Common/YesIcon";
constexpr const char* kNo = "Common/NoButton";
constexpr const char* kArrows = "Common/LRButtons/LRButtons_Sm";
// Alpha of the unchosen button of a Yes/No pair; the chosen one stays at 1.
constexpr float kDim = 0.25f;
// From a label's near edge to the centre of the button it names, in UI-scale units: clear of
// the button's ring.
constexpr float kLabelGap = 120.0f;
// Between the centres of a Yes and No pair, in UI-scale units.
constexpr float kPairGap = 200.0f;
// The buttons stand beside their labels and each other, so a focused one grows by a tenth
// only: at the one-sprite item's default half again it would reach over its label and its
// neighbour.
constexpr float kHoverScale = 1.1f;

// The pad navigation: up, down, left, right (-1 none).
struct NavEntry {
    int32_t id;
    // Indexed by the loop counter in `enter`, which is cast to Direction, so the order here must
    // match that enum.
    int32_t to[4];
};
// Only these ten ids take part; the online, social and delete Yes/No buttons have no entries.
// Entries whose item was not built, such as the delete button inside a level, are skipped at
// enter.
const NavEntry kNavigation[] = {
    {gaOptions::kMusic, {gaOptions::kApply, gaOptions::kEffects, -1, -1}},
    {gaOptions::kEffects, {gaOptions::kMusic, gaOptions::kInvertYes, -1, -1}},
    {gaOptions::kInvertYes,
     {gaOptions::kEffects, gaOptions::kResolutionLeft, gaOptions::kInvertNo, gaOptions::kInvertNo}},
    {gaOptions::kInvertNo,
     {gaOptions::kEffects, gaOptions::kResolutionRight, gaOptions::kInvertYes,
      gaOptions::kInvertYes}},
    {gaOptions::kResolutionLeft,
     {gaOptions::kInvertYes, gaOptions::kApply, gaOptions::kFullscreenNo,
      gaOptions::kResolutionRight}},
    {gaOptions::kResolutionRight,
     {gaOptions::kInvertNo, gaOptions::kApply, gaOptions::kResolutionLeft,
      gaOptions::kFullscreenYes}},
    {gaOptions::kFullscreenYes,
     {gaOptions::kInvertNo, gaOptions::kApply, gaOptions::kResolutionRight,
      gaOptions::kFullscreenNo}},
    {gaOptions::kFullscreenNo,
     {gaOptions::kInvertNo, gaOptions::kApply, gaOptions::kFullscreenYes,
      gaOptions::kResolutionLeft}},
    {gaOptions::kApply,
     {gaOptions::kResolutionLeft, gaOptions::kMusic, gaOptions::kDeleteData,
      gaOptions::kDeleteData}},
    {gaOptions::kDeleteData,
     {gaOptions::kFullscreenNo, gaOptions::kMusic, gaOptions::kApply, gaOptions::kApply}},
};

// Full-volume accept sound, used by the delete buttons and by the effects test.
void playAccept() { playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kAccept), 1.0f); }

}  // namespace

gaOptions* gaOptions::instance() {
    // Made on first call and kept for the program's life, so its fields persist between visits.
    static gaOptions* options = new gaOptions();
    return options;
}

gaOptions::gaOptions() = default;
gaOptions::~gaOptions() = default;

void gaOptions::loadResources() {
    // The same four sets must be listed in `releaseResources`, or a set stays loaded.
    gaMenuBuild::loadTextureSets({"FE/Options/Buttons", "Common/BackButton", kYes, kNo});
    gaMenu::loadResources();
}

void gaOptions::releaseResources() {
    gaMenuBuild::unloadTextureSets({"FE/Options/Buttons", "Common/BackButton", kYes, kNo});
    gaMenu::releaseResources();
}

// Linear search returning the first match; null for ids not built on this visit, such as
// `kDeleteData` inside a level.
gaUILayeredItem* gaOptions::findItem(int32_t id) const {
    for (const elSSP<gaUILayeredItem>& item : items) {
        if (item && item->id == id) return item.get();
    }
    return nullptr;
}

void gaOptions::addButton(int32_t id, const char* textureSet, const char* texture, float x,
                          float y) {
    elSSP<elViewport> view = gaMainView();
    // Held in `buttons_` so that `exit` can drop them; `addItem` makes them take focus and taps.
    buttons_.push_back(gaMenuBuild::makeItem(view.get(), textureSet, texture, x, y, id));
    // The back button stands alone in its corner and grows as every screen's does.
    if (id != kBack) buttons_.back()->hoverScale = kHoverScale;
    addItem(buttons_.back().get());
}

void gaOptions::addLabel(const char* key, float x, float y, int32_t hAlign) {
    elSSP<elViewport> view = gaMainView();
    // Labels are not added as items, so they take no focus.
    labels_.push_back(gaMenuBuild::make(view.get(), gaMenuBuild::text(key), 3, x, y, hAlign,
                                        elUIFont::kMiddle, 0.0f));
}

void gaOptions::enter() {
    const gaState* previous = gaStateManager::previousState();
    // Not updated when coming back from the confirmation or save screens, or when re-entering
    // itself after a delete, so leaving still returns to the screen the options were opened from.
    if (previous != this && !gaIsState(previous, "gaMenuConfirm") &&
        !gaIsState(previous, "gaSaveGameScreen")) {
        returnState = const_cast<gaState*>(previous);
    }
    // Reset on every entry because the single instance keeps them from the last visit.
    leaving = false;
    confirming = false;
    gaMenu::enter();
    const gaStateManager* active = gaStateManager::active();
    // Decides the background, star field, fade and whether the delete button exists.
    frontEnd = active != nullptr && active->kind == gaState::kFrontEnd;
    if (frontEnd) createStarField();
    // Must come before the settings below, which write into the sliders it creates.
    build();
    setTitle(gaMainView(), "OptionsTitle", 0.0f, 2);
    if (frontEnd) {
        if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
    }

    const gaSaveGameChunkSettings& settings = gaSaveGameManager::instance()->getSettings();
    musicValue = settings.musicVolume;
    effectsValue = settings.effectsVolume;
    music_->setValue(musicValue);
    effects_->setValue(effectsValue);
    // No effects test sound during the first second on the screen.
    testSoundCooldown = 1.0f;
    // These switches start at the same values on every entry and are written to the settings on
    // Back.
    onlineSwitch = true;
    facebookSwitch = false;

    const gaGame* game = gaGame::instance();
    // Without a game the screen shows mode 0, windowed.
    selectedMode = game != nullptr ? game->getCurrentDisplayMode() : 0;
    fullscreenChoice = game != nullptr && game->isFullscreen();
    showMode();
    highlightPair(kFullscreenYes, kFullscreenNo, fullscreenChoice);
    highlightPair(kInvertYes, kInvertNo, gaInputManager::instance()->invertThrust != 0);
    refreshSwitches();

    // Links from an earlier visit would point at items `exit` has dropped.
    clearNavigation();
    for (const NavEntry& entry : kNavigation) {
        gaUILayeredItem* from = findItem(entry.id);
        if (from == nullptr) continue;
        for (int32_t d = 0; d < 4; ++d) {
            gaUILayeredItem* to = entry.to[d] >= 0 ? findItem(entry.to[d]) : nullptr;
            // Without the delete button (inside a level) Apply leads to itself sideways.
            if (to == nullptr && entry.id == kApply && (d == kLeft || d == kRight)) to = from;
            if (to != nullptr) link(from, static_cast<Direction>(d), to);
        }
    }
    // Focus starts on the music slider.
    setFocus(findItem(kMusic));
}

void gaOptions::build() {
    elSSP<elViewport> view = gaMainView();
    const float w = viewWidth;
    const float h = viewHeight;
    const float cx = w / 2.0f;
    const float s = gaUIScale::get();
    if (frontEnd) {
        background_ = gaMenuBuild::makeImage(view.get(), "FE/MainMenu/MainMenuBG", "MainMenuBG", cx,
                                             h / 2.0f, gaUIScale::getLarger(), 0);
    } else {
        background_ = gaMenuBuild::makeImage(view.get(), "BE/HUD/GridOverlay", "GridOverlay", cx,
                                             h / 2.0f, s, 0);
        // Inside a level the fader is started here rather than in `enter`.
        if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(0, -0.5f, 0.3f);
    }
    addButton(kBack, "Common/BackButton", "BackButton", 128.0f * s, 128.0f * s);
    backItem = findItem(kBack);

    // Rows step down by h/10 from 0.1875h; with h = 720 the music label, music slider, effects
    // label and effects slider sit at 135, 207, 279 and 351.
    float y = 0.1875f * h;
    addLabel("OptionsMusicVol", cx, y, elUIFont::kCentre);
    y += h / 10.0f;
    music_ = new gaUIScrollBar(true, 300.0f * s, 0.0f);
    music_->setPosition(cx, y);
    music_->id = kMusic;
    music_->breathing = true;
    music_->menuFlag = true;
    music_->addToViewport(view.get());
    addItem(music_.get());
    y += h / 10.0f;
    addLabel("OptionsSFXVol", cx, y, elUIFont::kCentre);
    y += h / 10.0f;
    effects_ = new gaUIScrollBar(true, 300.0f * s, 0.0f);
    effects_->setPosition(cx, y);
    effects_->id = kEffects;
    effects_->breathing = true;
    effects_->menuFlag = true;
    effects_->addToViewport(view.get());
    addItem(effects_.get());

    // The online and social rows exist but never show on this platform.
    const float rowY = 0.5f * h;
    // Built at one and two thirds of the width but kept hidden by `refreshSwitches`.
    hiddenTexts_[0] =
        gaMenuBuild::make(view.get(), gaMenuBuild::text("OptionsOnline"), 3, 2.0f * cx / 3.0f, rowY,
                          elUIFont::kCentre, elUIFont::kMiddle, 0.0f);
    hiddenTexts_[1] =
        gaMenuBuild::make(view.get(), gaMenuBuild::text("OptionsFacebook"), 3, 4.0f * cx / 3.0f,
                          rowY, elUIFont::kCentre, elUIFont::kMiddle, 0.0f);
    // Each Yes/No pair sits 100 x s either side of its label's x and 100 x s below it.
    addButton(kOnlineYes, kYes, "YesIcon", 2.0f * cx / 3.0f - 100.0f * s, rowY + 100.0f * s);
    addButton(kOnlineNo, kNo, "NoButton", 2.0f * cx / 3.0f + 100.0f * s, rowY + 100.0f * s);
    addButton(kFacebookYes, kYes, "YesIcon", 4.0f * cx / 3.0f - 100.0f * s, rowY + 100.0f * s);
    addButton(kFacebookNo, kNo, "NoButton", 4.0f * cx / 3.0f + 100.0f * s, rowY + 100.0f * s);

    // Built on every visit, inside a level as well, but shown only while `confirming`.
    deleteTexts_[0] = gaMenuBuild::make(view.get(), gaMenuBuild::text("OptionsAreYouSure"), 2, cx,
                                        0.4f * h, elUIFont::kCentre, elUIFont::kMiddle, 0.0f);
    deleteTexts_[1] = gaMenuBuild::make(view.get(), gaMenuBuild::text("OptionsDeleteWarning"), 3,
                                        cx, 0.5f * h, elUIFont::kCentre, elUIFont::kMiddle, 0.0f);
    addButton(kDeleteYes, kYes, "YesIcon", cx - 150.0f * s, 0.65f * h);
    addButton(kDeleteNo, kNo, "NoButton", cx + 150.0f * s, 0.65f * h);

    if (frontEnd) {
        // Bottom-right corner, with its right-aligned label ending `kLabelGap` short of the
        // button's centre.
        addButton(kDeleteData, "FE/Options/Buttons", "DeleteDataButton", w - 128.0f * s,
                  h - 128.0f * s);
        addLabel("OptionsDeleteData", w - (128.0f + kLabelGap) * s, h - 128.0f * s,
                 elUIFont::kRight);
    }

    // Resolution: label, left arrow, one text per mode in the same place, right arrow after
    // the widest, then the fullscreen switch.
    const float resolutionY = 0.77f * h;
    float x = cx - 650.0f * s;
    elVec2 size;
    labels_.push_back(gaMenuBuild::make(view.get(), gaMenuBuild::text("OptionsResolution"), 3, x,
                                        resolutionY, elUIFont::kLeft, elUIFont::kMiddle, 0.0f,
                                        &size));
    // Each step adds the width just laid out plus a gap; e.g. at s = 1 a label 200 wide puts the
    // left arrow 260 past the row start and the mode texts 320 past it.
    x += size.x + 60.0f * s;
    addButton(kResolutionLeft, kArrows, "LRButtons_Sm", x, resolutionY);
    x += 60.0f * s;
    float widest = 0.0f;
    if (const gaGame* game = gaGame::instance()) {
        // All mode texts share one x and `showMode` shows one at a time; a text's index is its
        // mode number, so `selectedMode` indexes both.
        for (const gaDisplayMode& mode : game->getDisplayModes()) {
            char16_t text[64];
            wideFormat(text, sizeof(text), u"%i x %i", mode.width, mode.height);
            modeTexts_.push_back(gaMenuBuild::make(view.get(), text, 3, x, resolutionY,
                                                   elUIFont::kLeft, elUIFont::kMiddle, 0.0f,
                                                   &size));
            widest = std::max(widest, size.x);
        }
    }
    // The right arrow clears the widest mode text; with no modes `widest` stays 0 and it sits 120
    // x s past the left arrow.
    x += widest + 60.0f * s;
    addButton(kResolutionRight, kArrows, "LRButtons_Sm", x, resolutionY);
    // Mirrored so the left arrow's sprite points right.
    findItem(kResolutionRight)->setScale(-1.0f, 1.0f);
    x += 80.0f * s;
    labels_.push_back(gaMenuBuild::make(view.get(), gaMenuBuild::text("OptionsFullscreen"), 3, x,
                                        resolutionY, elUIFont::kLeft, elUIFont::kMiddle, 0.0f,
                                        &size));
    // Yes stands `kLabelGap` past the label's end and No `kPairGap` further on.
    x += size.x + kLabelGap * s;
    addButton(kFullscreenYes, kYes, "YesIcon", x, resolutionY);
    addButton(kFullscreenNo, kNo, "NoButton", x + kPairGap * s, resolutionY);

    // Bottom-left, mirroring the delete button at bottom-right.
    addButton(kApply, kYes, "YesIcon", 128.0f * s, h - 128.0f * s);
    addLabel("OptionsApply", (128.0f + kLabelGap) * s, h - 128.0f * s, elUIFont::kLeft);

    // Same height as the delete Yes/No buttons; the two never show together, since confirming
    // hides everything else.
    const float invertY = 0.65f * h;
    x = cx - 650.0f * s;
    labels_.push_back(gaMenuBuild::make(view.get(), gaMenuBuild::text("OptionsInvertThrust"), 3, x,
                                        invertY, elUIFont::kLeft, elUIFont::kMiddle, 0.0f, &size));
    x += size.x + kLabelGap * s;
    addButton(kInvertYes, kYes, "YesIcon", x, invertY);
    addButton(kInvertNo, kNo, "NoButton", x + kPairGap * s, invertY);
}

void gaOptions::showMode() {
    for (size_t i = 0; i < modeTexts_.size(); ++i) {
        // A `selectedMode` outside the list shows no text.
        modeTexts_[i]->setVisible(static_cast<int32_t>(i) == selectedMode);
    }
}

void gaOptions::highlightPair(int32_t yes, int32_t no, bool chosen) {
    // Chosen means Yes at full alpha and No dimmed; otherwise the reverse.
    if (gaUILayeredItem* item = findItem(yes)) item->setAlpha(chosen ? 1.0f : kDim);
    if (gaUILayeredItem* item = findItem(no)) item->setAlpha(chosen ? kDim : 1.0f);
}

void gaOptions::refreshSwitches() {
    // The online and social switches and their texts are hidden on every call.
    for (int32_t id : {kOnlineYes, kOnlineNo, kFacebookYes, kFacebookNo}) {
        if (gaUILayeredItem* item = findItem(id)) item->setVisible(false);
    }
    for (elSSP<elVisual2d>& text : hiddenTexts_) {
        if (text) text->setVisible(false);
    }
    for (int32_t id : {kDeleteYes, kDeleteNo}) {
        if (gaUILayeredItem* item = findItem(id)) {
            // Breathing follows visibility, so hidden buttons do not animate.
            item->setVisible(confirming);
            item->breathing = confirming;
        }
    }
    for (elSSP<elVisual2d>& text : deleteTexts_) {
        if (text) text->setVisible(confirming);
    }
}

void gaOptions::setConfirmDelete(bool on) {
    confirming = on;
    for (const elSSP<gaUILayeredItem>& item : items) {
        // The delete buttons are left to `refreshSwitches`, which shows them only while
        // confirming.
        const bool own = item->id == kDeleteYes || item->id == kDeleteNo;
        if (own) continue;
        // Leaving the confirmation shows every other item again, the online and social switches
        // included; `refreshSwitches` below hides those again, so it must run after this loop.
        item->setVisible(!on);
        item->breathing = !on;
    }
    for (elSSP<elVisual2d>& label : labels_) label->setVisible(!on);
    if (on) {
        for (elSSP<elVisual2d>& text : modeTexts_) text->setVisible(false);
    } else {
        showMode();
    }
    refreshSwitches();
    // Focus goes to No on entry, so an accidental press keeps the data, and back to Apply on
    // leaving.
    setFocus(findItem(on ? kDeleteNo : kApply));
}

void gaOptions::applyVolumes() { applyVolumeSettings(nullptr); }

void gaOptions::update() {
    gaMenu::update();
    // While leaving nothing else runs; once the fade ends, or there is no fader, the flag is
    // cleared first so the save screen starts only once.
    if (leaving) {
        const elLayerFader* fader = elLayerFader::getInstance();
        if (fader == nullptr || !fader->isFading()) {
            leaving = false;
            startSaveScreen(returnState, gaSaveGameScreen::kSave, false);
        }
        return;
    }
    testSoundCooldown -= gaGame::stepTime;
    const float music = music_->getValue();
    const float effects = effects_->getValue();
    // Compared with the last values seen, so the settings and live volumes change only on a move;
    // `dirty` is set only when the stored values differ.
    if (music != musicValue || effects != effectsValue) {
        musicValue = music;
        effectsValue = effects;
        gaSaveGameChunkSettings& settings = gaSaveGameManager::instance()->getSettings();
        if (settings.musicVolume != music || settings.effectsVolume != effects) {
            settings.musicVolume = music;
            settings.effectsVolume = effects;
            settings.dirty = true;
        }
        applyVolumes();
    }
    // The pad moves a slider only while that slider has focus.
    gaUIScrollBar* slider = focused.get() == music_.get()     ? music_.get()
                            : focused.get() == effects_.get() ? effects_.get()
                                                              : nullptr;
    if (slider == nullptr) return;
    elInputManager* input = elInputManager::getInstance();
    elInputDevice* device = input != nullptr ? input->getDevice(0) : nullptr;
    elInputDeviceX360* pad = device != nullptr ? device->getPadDevice() : nullptr;
    if (pad == nullptr) return;
    float x = applyDeadZone(pad->getStick(0).x, 0.2f, 0.75f);
    if (pad->isDown(elInputButton::left)) x = -1.0f;
    // The d-pad overrides the stick with full deflection; right wins when both are down.
    if (pad->isDown(elInputButton::right)) x = 1.0f;
    if (x == 0.0f) return;
    // Full deflection moves 0.7 per second, about 0.0117 per step at 1/60 s, so 0 to 1 takes about
    // 1.43 s; the new value is picked up by the comparison above on the next update.
    slider->setValue(std::clamp(slider->getValue() + gaGame::stepTime * 0.7f * x, 0.0f, 1.0f));
    // Plays the test sound, at most once per second, while the pad moves the effects slider.
    if (slider == effects_.get()) onButton(kEffects);
}

void gaOptions::onButton(int32_t id) {
    gaSaveGameChunkSettings& settings = gaSaveGameManager::instance()->getSettings();
    gaGame* game = gaGame::instance();
    switch (id) {
        case kBack: {
            // Back during the delete confirmation acts as No.
            if (confirming) {
                onButton(kDeleteNo);
                return;
            }
            if (settings.onlineEnabled != onlineSwitch ||
                settings.facebookEnabled != facebookSwitch) {
                settings.onlineEnabled = onlineSwitch;
                settings.facebookEnabled = facebookSwitch;
                settings.dirty = true;
            }
            playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kBack), 1.0f);
            // With no display change pending the screen fades out and `update` finishes leaving.
            if (game == nullptr || (selectedMode == game->getCurrentDisplayMode() &&
                                    fullscreenChoice == game->isFullscreen())) {
                if (elLayerFader* fader = elLayerFader::getInstance()) fader->fadeOut(0.3f);
                leaving = true;
                return;
            }
            // A mode chosen but not applied: ask whether to apply it or drop it.
            gaMenuConfirm* confirm = gaMenuConfirm::instance();
            // The confirmation screen gets the staged mode, not the one in use.
            confirm->displayMode = selectedMode;
            confirm->displayFullscreen = fullscreenChoice;
            confirm->questionKind = gaMenuConfirm::kDiscardChanges;
            confirm->configure(1, 2);
            goToMenu(confirm, true, 0.3f);
            return;
        }
        case kApply: {
            if (game == nullptr) return;
            const int32_t previousMode = game->getCurrentDisplayMode();
            const bool previousFullscreen = game->isFullscreen();
            // Nothing staged, nothing to apply.
            if (selectedMode == previousMode && fullscreenChoice == previousFullscreen) return;
            const bool fullscreen = fullscreenChoice;
            // A mode the display cannot make leaves the screen as it was.
            if (!game->setDisplayMode(selectedMode, &fullscreen)) return;
            // The HUD is laid out again for the new display mode.
            if (gaHUDManager* hud = gaHUDManager::get()) hud->layout();
            // Kept only when confirmed in time; otherwise the previous mode comes back.
            gaMenuConfirm* confirm = gaMenuConfirm::instance();
            // The confirmation screen gets the previous mode so it can put it back.
            confirm->displayMode = previousMode;
            confirm->displayFullscreen = previousFullscreen;
            confirm->questionKind = gaMenuConfirm::kKeepSettings;
            confirm->configure(0, 1);
            if (gaStateManager* manager = gaStateManager::active()) manager->setState(confirm);
            return;
        }
        case kResolutionLeft:
        case kResolutionRight: {
            const int32_t count = static_cast<int32_t>(modeTexts_.size());
            if (count == 0) return;
            // Adding count - 1 steps back one with wrap-around; e.g. with 4 modes, left from 0
            // gives 3 and right from 3 gives 0. Only the staged choice changes.
            selectedMode = (selectedMode + (id == kResolutionLeft ? count - 1 : 1)) % count;
            showMode();
            return;
        }
        case kFullscreenYes:
        case kFullscreenNo:
            // Staged like the resolution; the game sees it only through Apply.
            fullscreenChoice = id == kFullscreenYes;
            highlightPair(kFullscreenYes, kFullscreenNo, fullscreenChoice);
            return;
        case kInvertYes:
        case kInvertNo: {
            const bool invert = id == kInvertYes;
            // Unlike the display mode, inversion takes effect and is saved at once.
            gaInputManager::instance()->setInvertThrust(invert);
            if (settings.invertThrust != invert) {
                settings.invertThrust = invert;
                settings.dirty = true;
            }
            highlightPair(kInvertYes, kInvertNo, invert);
            return;
        }
        case kEffects:
            // Reached from a tap and from the pad moving the effects slider.
            if (testSoundCooldown <= 0.0f) {
                playAccept();
                testSoundCooldown = 1.0f;
            }
            return;
        case kDeleteData:
            // A second press while confirming is ignored.
            if (confirming) return;
            setConfirmDelete(true);
            playAccept();
            return;
        case kDeleteNo:
            setConfirmDelete(false);
            playAccept();
            return;
        case kDeleteYes: {
            playAccept();
            gaSaveGameManager::instance()->resetAll();
            // Volumes are applied again from the reset settings.
            applyVolumes();
            gaAchievements::instance()->eventBits = 0;
            gaSaveGameChunkSettings& reset = gaSaveGameManager::instance()->getSettings();
            // The online and social choices survive the reset; `dataWasDeleted` is set on the
            // fresh settings.
            reset.onlineEnabled = onlineSwitch;
            reset.facebookEnabled = facebookSwitch;
            reset.dataWasDeleted = true;
            // The saved flag is back to off; the live one must follow, or the screen and the
            // ship keep the old inversion until the next start.
            gaInputManager::instance()->setInvertThrust(false);
            // Re-enters this screen; since the previous state is this one, `returnState` is kept,
            // and the rebuild reads the reset settings.
            goToMenu(this, true, 0.3f);
            return;
        }
        default: return;
    }
}

void gaOptions::exit() {
    gaMenu::exit();
    elSSP<elViewport> view = gaMainView();
    // Drops everything `build` made; `items`, navigation and focus are cleared as well, so none
    // points at a dropped item.
    for (elSSP<gaUILayeredItem>& button : buttons_) gaMenuBuild::drop(view.get(), button);
    buttons_.clear();
    for (elSSP<elVisual2d>& label : labels_) gaMenuBuild::drop(view.get(), label);
    labels_.clear();
    for (elSSP<elVisual2d>& text : modeTexts_) gaMenuBuild::drop(view.get(), text);
    modeTexts_.clear();
    for (elSSP<elVisual2d>& text : deleteTexts_) gaMenuBuild::drop(view.get(), text);
    // The two fixed-size arrays are not cleared; `build` assigns them again on the next visit.
    for (elSSP<elVisual2d>& text : hiddenTexts_) gaMenuBuild::drop(view.get(), text);
    if (music_) music_->removeFromViewport(view.get());
    if (effects_) effects_->removeFromViewport(view.get());
    music_.release();
    effects_.release();
    gaMenuBuild::drop(view.get(), background_);
    items.clear();
    clearNavigation();
    focused.release();
    backItem.release();
    clearTitle(view.get());
    removeTwinkles(view.get());
}
