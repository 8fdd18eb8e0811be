/*
 * Shows the end-of-level results and lets the player choose where to go next. enter builds the
 * texts and buttons from the current level, the campaign, the saved progression and the level
 * result, then settles the best score. onButton picks a target state and starts a fade, update
 * waits for the fade to end, and finishLeaving switches state. exit drops every item the screen
 * made. A trip to the options or the leaderboard keeps finishReason, bonusPlaylistIndex and
 * failureCounted_, so re-entering shows the same result; any other exit clears them.
 */
#include "game/frontend/gaResultsScreen.h"

#include <cstdio>
#include <cstring>

#include "engine/core/elWideFormat.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaMainView.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaStateLevel.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaFinishReason.h"
#include "game/frontend/gaLevelResult.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaOptions.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaSaveGameScreen.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace {

constexpr int32_t kLevelEndSound = gaSoundTable::kLevelEnd;

// One place in the button row. buildButtons stores the item it makes at the same index in
// buttons_, so a slot that is not shown leaves its entry empty.
struct ButtonSlot {
    int32_t id;
    const char* texture;
    const char* textureSet;  // null: "BE/HUD/Buttons/<texture>"
    bool shownAlways;        // else only after a win (Next) or never
};

// In row order; Next is moved to the front of the original order.
const ButtonSlot kButtonRow[gaResultsScreen::kButtonSlots] = {
    {gaResultsScreen::kNext, "NextButton", nullptr, false},
    {0, "", nullptr, false},
    {gaResultsScreen::kRestart, "RestartButton", nullptr, true},
    {gaResultsScreen::kOptions, "Options_Button", "Common/OptionsButton", true},
    {3, "GameCenterButton", "BE/HUD/Buttons/GameCenterButton", false},
    {gaResultsScreen::kQuit, "QuitButton", nullptr, true},
};

const char* const kGoalIcons[3] = {"TimeIcon", "FuelGoal", "HeatDamageIcon"};

// Looks up a state by name in the front end's manager, which ensureFrontEnd provides; the result
// is null when there is no manager or no such state.
gaState* frontEndState(const char* name) {
    gaStateManager* front = gaStateManager::ensureFrontEnd();
    return front != nullptr ? front->findState(name) : nullptr;
}

}  // namespace

gaResultsScreen* gaResultsScreen::instance() {
    static gaResultsScreen* screen = new gaResultsScreen();
    return screen;
}

gaResultsScreen::gaResultsScreen() = default;
gaResultsScreen::~gaResultsScreen() = default;

void gaResultsScreen::loadResources() {
    gaMenuBuild::loadTextureSets({"BE/HUD/TargetStars"});
    gaMenu::loadResources();
}

void gaResultsScreen::releaseResources() {
    gaMenuBuild::unloadTextureSets({"BE/HUD/TargetStars"});
    gaMenu::releaseResources();
}

void gaResultsScreen::storeLevelResult(gaResultsScreen* screen) {
    if (screen == nullptr) return;
    gaLevelResult::instance().storeBestResult(screen->finishReason,
                                              gaCurrentLevel::instance()->levelIndex);
}

void gaResultsScreen::enter() {
    leaving = false;
    restart = false;
    target = nullptr;
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(0, -0.5f, 0.3f);
    gaMenu::enter();

    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    const int32_t kind = gaLevelResult::getGoalKind(level);
    const gaProgression* campaign = gaProgression::instance();
    const gaSaveGameChunkProgression& results = gaSaveGameManager::instance()->getProgression();
    // The save arrays are indexed only for a level inside the campaign. Any other index counts as
    // a previous best of 0, so any positive points make a new high score.
    const uint32_t previous = campaign->isLevel(level) ? results.bestScore[level] : 0u;
    previousBestScore = previous;
    // This is taken from the save data before settleBestScore runs, so the texts compare this
    // attempt with the earlier best.
    const bool newHighScore = gaLevelResult::instance().points > previous;

    buildTexts(level, kind, newHighScore);
    buildButtons();

    const gaLevelResult::Score score =
        gaLevelResult::instance().settleBestScore(finishReason, level);
    // The total best is only taken after a win; after any other ending it keeps its earlier value.
    if (finishReason == gaFinishReason::kWon) totalBestScore = score.totalBest;
    if (gaLevelSounds* sounds = gaLevelSounds::get()) sounds->stopAll();
}

// Lays out the result texts: texts_ 0 is the title, 1 the best so far, 2 the finish reason, and
// after a win 3 this attempt's value, 4 the points, 5 the high score line and 6 the bonus line. L
// is the row height, 128 at scale 1.
void gaResultsScreen::buildTexts(int32_t level, int32_t kind, bool newHighScore) {
    elSSP<elViewport> view = gaMainView();
    const gaProgression* campaign = gaProgression::instance();
    const gaSaveGameChunkProgression& results = gaSaveGameManager::instance()->getProgression();
    const gaLevelResult& result = gaLevelResult::instance();
    const float s = gaUIScale::get();
    const float L = 128.0f * s;
    const float W = viewWidth;
    const float cx = centreX;
    const float cy = centreY;

    grid_ = gaMenuBuild::makeImage(view.get(), "BE/HUD/GridOverlay", "GridOverlay", cx, cy,
                                   gaUIScale::getLarger(), 0);
    float x = L;
    // Only kinds 0 to 2 have a goal icon. It sits one row in from the left, and the title moves
    // half a row further right to clear it.
    if (kind >= 0 && kind <= 2) {
        char set[64];
        std::snprintf(set, sizeof(set), "BE/HUD/%s", kGoalIcons[kind]);
        goalIcon_ = gaMenuBuild::makeItem(view.get(), set, kGoalIcons[kind], L, L, -1);
        x = 1.5f * L;
    }
    char16_t buffer[512];
    campaign->getLevelTitle(level, buffer, 128 * sizeof(char16_t));
    texts_[0] =
        gaMenuBuild::make(view.get(), buffer, 2, x, L, elUIFont::kLeft, elUIFont::kMiddle, 0.0f);

    const float best = campaign->isLevel(level) ? results.bestResult[level] : 0.0f;
    // bestResult is -1 for a level never completed, so the best line appears only once a best
    // exists, and never for scripted levels.
    if (best >= 0.0f && kind != gaProgression::kTypeScripted) {
        if (kind == gaProgression::kTypeTime) {
            char16_t time[16];
            formatLevelTime(best, time);
            wideFormat(buffer, 128 * sizeof(char16_t), gaMenuBuild::text("BestTime"), time);
        } else {
            wideFormat(buffer, 128 * sizeof(char16_t), gaMenuBuild::text("BestTrackedVal"),
                       static_cast<double>(best));
        }
        texts_[1] = gaMenuBuild::make(view.get(), buffer, 2, W - L, L, elUIFont::kRight,
                                      elUIFont::kMiddle, 0.0f);
    }

    const bool won = finishReason == gaFinishReason::kWon;
    const char* key = kind == gaProgression::kTypeScripted
                          ? "TutMissionComplete"
                          : gaFinishReason::getTextKey(finishReason, result.shield, result.fuel);
    // After a non-scripted win the reason moves up 2.8 rows to make room for the value, points and
    // stars below it; otherwise it sits at the centre.
    const float titleY = won && kind != gaProgression::kTypeScripted ? cy - 2.8f * L : cy;
    float wrap = 0.0f;
    if (const elUIManager* ui = elUIManager::get()) {
        wrap = ui->getScreenSize().x / gaUIScale::getVec2().y;
    }
    texts_[2] = gaMenuBuild::make(view.get(), gaMenuBuild::text(key), 2, cx, titleY,
                                  elUIFont::kCentre, elUIFont::kMiddle, wrap);
    countFailure();

    if (!won) return;
    const gaState* previous = gaStateManager::previousState();
    // Coming back from the leaderboard or the save game screen rebuilds the texts but does not
    // play the level end sound again.
    if (!gaIsState(previous, "gaLeaderboard") && !gaIsState(previous, "gaSaveGameScreen")) {
        playSoundAt(gaSoundTable::instance()->get(kLevelEndSound), gaCategory::kShip, 1.0f, false,
                    elVec3(0.0f, 0.0f, 0.0f));
    }
    if (kind == gaProgression::kTypeScripted) return;

    float y = cy - 0.8f * L;
    buffer[0] = u'\0';
    if (kind == gaProgression::kTypeTime) {
        char16_t time[16];
        formatLevelTime(result.levelTime, time);
        wideFormat(buffer, 128 * sizeof(char16_t), gaMenuBuild::text("TimeTaken"), time);
    } else if (kind == gaProgression::kTypeFuel) {
        wideFormat(buffer, 128 * sizeof(char16_t), gaMenuBuild::text("FuelUsed"),
                   static_cast<double>(result.fuelUsed));
    } else if (kind == gaProgression::kTypeDamage) {
        wideFormat(buffer, 128 * sizeof(char16_t), gaMenuBuild::text("DamageTaken"),
                   static_cast<double>(result.damageTaken));
    }
    texts_[3] =
        gaMenuBuild::make(view.get(), buffer, 2, cx, y, elUIFont::kCentre, elUIFont::kMiddle, 0.0f);
    y += L;
    // With a stored best of 1000 and 1200 points, this shows 1200 with an extra 200. A first
    // completion (previous best 0), or a score not above the best, shows the points alone.
    if (previousBestScore != 0 && result.points > previousBestScore) {
        wideFormat(buffer, 64 * sizeof(char16_t), gaMenuBuild::text("PointsPlusExtra"),
                   result.points, result.points - previousBestScore);
    } else {
        wideFormat(buffer, 64 * sizeof(char16_t), gaMenuBuild::text("PointsNoExtra"),
                   result.points);
    }
    texts_[4] =
        gaMenuBuild::make(view.get(), buffer, 2, cx, y, elUIFont::kCentre, elUIFont::kMiddle, 0.0f);
    if (newHighScore) {
        y += L;
        texts_[5] = gaMenuBuild::make(view.get(), gaMenuBuild::text("NewHighScore"), 2, cx, y,
                                      elUIFont::kCentre, elUIFont::kMiddle, 0.0f);
    }
    y += L;
    const int32_t stars = result.getStars(level);
    // Three stars are placed one row apart, centred on cx. Only the first `stars` of them are
    // visible, so a result of 2 stars shows the left two.
    for (int32_t i = 0; i < 3; ++i) {
        stars_[i] = gaMenuBuild::makeItem(view.get(), "BE/HUD/TargetStars", "TargetStars",
                                          cx - L + L * static_cast<float>(i), y, -1);
        if (elSSP<elVisual2d> main = stars_[i]->getMainVisual()) main->setVisible(i < stars);
    }
    if (bonusPlaylistIndex >= 0) {
        y += L;
        wideFormat(buffer, sizeof(buffer), gaMenuBuild::text("BonusPlaylistUnlocked"),
                   campaign->getGalaxyNameText(bonusPlaylistIndex));
        texts_[6] = gaMenuBuild::make(view.get(), buffer, 2, cx, y, elUIFont::kCentre,
                                      elUIFont::kMiddle, 0.0f);
    }
}

// texts are rebuilt on re-entry from the options, so failureCounted_ keeps this to one count per
// result; exit clears the flag when the result ends.
void gaResultsScreen::countFailure() {
    // An exploded sun was counted as a super nova by its shock wave already.
    if (failureCounted_ || finishReason != gaFinishReason::kSunDied) return;
    gaSaveGameManager::instance()->getStats().count(&gaSaveGameChunkStats::sunsExpired);
    failureCounted_ = true;
}

// Only slots shown always, plus Next after a win, get an item: a win gives Next, Restart, Options
// and Quit, and any other ending the last three. The row is centred, so with four buttons the
// first sits 1.5 spacings left of centre and with three, one spacing left.
void gaResultsScreen::buildButtons() {
    elSSP<elViewport> view = gaMainView();
    const bool won = finishReason == gaFinishReason::kWon;
    int32_t shown = 0;
    for (const ButtonSlot& slot : kButtonRow) {
        if (slot.shownAlways || (slot.id == kNext && won)) ++shown;
    }
    const float spacing = viewWidth / 5.5f;
    float x = centreX - spacing * static_cast<float>(shown - 1) * 0.5f;
    const float y = 0.85f * viewHeight;
    gaUILayeredItem* focus = nullptr;
    for (int32_t i = 0; i < kButtonSlots; ++i) {
        const ButtonSlot& slot = kButtonRow[i];
        if (!slot.shownAlways && !(slot.id == kNext && won)) continue;
        char set[64];
        if (slot.textureSet != nullptr) {
            std::snprintf(set, sizeof(set), "%s", slot.textureSet);
        } else {
            std::snprintf(set, sizeof(set), "BE/HUD/Buttons/%s", slot.texture);
        }
        buttons_[i] = gaMenuBuild::makeItem(view.get(), set, slot.texture, x, y, slot.id);
        addItem(buttons_[i].get());
        if (focus == nullptr && slot.id == (won ? kNext : kRestart)) focus = buttons_[i].get();
        x += spacing;
    }
    // Each item is linked to its neighbours in the order they were added, wrapping round, so left
    // from the first item goes to the last.
    const int32_t count = static_cast<int32_t>(items.size());
    for (int32_t i = 0; i < count; ++i) {
        link(items[i].get(), kLeft, items[(i + count - 1) % count].get());
        link(items[i].get(), kRight, items[(i + 1) % count].get());
    }
    setFocus(focus);
}

void gaResultsScreen::exit() {
    gaMenu::exit();
    elSSP<elViewport> view = gaMainView();
    gaMenuBuild::drop(view.get(), grid_);
    gaMenuBuild::drop(view.get(), goalIcon_);
    for (elSSP<elVisual2d>& text : texts_) gaMenuBuild::drop(view.get(), text);
    for (elSSP<gaUILayeredItem>& star : stars_) gaMenuBuild::drop(view.get(), star);
    for (elSSP<gaUILayeredItem>& button : buttons_) gaMenuBuild::drop(view.get(), button);
    items.clear();
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->reset();
    // A trip to the options (or the boards) comes back to the same result; any other way on
    // ends it, so the next attempt starts with no reason of its own.
    if (target == gaOptions::instance() || gaIsState(target, "gaLeaderboard")) return;
    finishReason = 0;
    bonusPlaylistIndex = -1;
    failureCounted_ = false;
}

// Once a target is chosen, the switch waits until the fade started by chooseTarget has finished;
// with no fader it happens on the next update.
void gaResultsScreen::update() {
    gaMenu::update();
    if (!leaving) return;
    const elLayerFader* fader = elLayerFader::getInstance();
    if (fader != nullptr && fader->isFading()) return;
    finishLeaving();
}

// Restart resets the world, HUD, players, sounds and effects, then enters the level state again.
// Options, leaderboard and confirmation states are entered directly and keep the result. Every
// other target goes through the save game screen in save mode first. leaving is cleared last, so
// update stops calling this.
void gaResultsScreen::finishLeaving() {
    gaStateManager* active = gaStateManager::active();
    if (restart) {
        if (gaWorld* world = gaWorld::get()) world->reset(true);
        if (gaHUDManager* hud = gaHUDManager::get()) hud->reset();
        if (gaPlayerList* players = gaPlayerList::get()) players->resetAll(true);
        if (gaLevelSounds* sounds = gaLevelSounds::get()) sounds->stopAll();
        if (active != nullptr) active->setState(gaStateLevel::get());
        if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) effects->stopAll();
    } else if (target == gaOptions::instance() || gaIsState(target, "gaLeaderboard") ||
               gaIsState(target, "gaMenuConfirm")) {
        if (active != nullptr) active->setState(target);
    } else {
        startSaveScreen(target, gaSaveGameScreen::kSave, true);
    }
    leaving = false;
}

// Presses are ignored while leaving, so a second press during the fade cannot pick a new target.
// Unknown ids return without a sound.
void gaResultsScreen::onButton(int32_t id) {
    if (leaving) return;
    gaState* chosen = nullptr;
    switch (id) {
        case kRestart:
            chosen = gaStateLevel::get();
            ++gaLevelSelection::instance().attempts;
            restart = true;
            break;
        case kOptions: chosen = gaOptions::instance(); break;
        case kQuit: chosen = frontEndState("gaPlaylistLevelSelect"); break;
        case kNext: {
            const int32_t level = gaCurrentLevel::instance()->levelIndex;
            int32_t next = -1;
            const gaLevelResult::Next way = gaLevelResult::findNext(level, next);
            if (way == gaLevelResult::Next::quit) {
                onButton(kQuit);
                return;
            }
            if (way == gaLevelResult::Next::credits) {
                chosen = frontEndState("gaCredits");
                break;
            }
            gaLevelSelection& selection = gaLevelSelection::instance();
            // The galaxy is read before setLevel so that a move into another galaxy can be seen
            // and the level music changed.
            const int32_t galaxy = selection.galaxy;
            gaCurrentLevel::instance()->levelIndex = next;
            gaLevelSelection::setLevel(selection, next);
            gaSaveGameChunkProgression& results = gaSaveGameManager::instance()->getProgression();
            // The next level is recorded as the last unlocked and the chunk is marked dirty, so
            // the save game screen that finishLeaving passes through writes it.
            results.lastUnlockedLevel = next;
            results.dirty = true;
            chosen = gaStateLevel::get();
            if (selection.galaxy != galaxy) {
                gaJukebox* jukebox = gaJukebox::instance();
                jukebox->stop();
                jukebox->setLevelTrack(gaSoundTable::instance()->getLevelMusic(selection.galaxy));
                jukebox->playLevelTrack();
            }
            break;
        }
        default: return;
    }
    playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kAccept), 1.0f);
    chooseTarget(chosen);
}

// Sounds fade out except on a restart or a trip to the options. The screen fade then starts, and
// update finishes leaving once it is done.
void gaResultsScreen::chooseTarget(gaState* state) {
    leaving = true;
    target = state;
    if (!restart && state != gaOptions::instance()) fadeOutSounds(0.3f);
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, -1.0f, 0.7f);
}
