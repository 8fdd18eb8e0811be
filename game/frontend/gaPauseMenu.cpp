/*
 * Runs the in-level pause overlay: it freezes the level by zeroing the game's time scale and
 * holding the time-scale blends, dims the view, and builds a title line, a best-result panel and a
 * row of four buttons. update keeps the camera and world ticking and watches for the quick-resume
 * inputs. onButton either resumes at once or sets the leaving flag; finishLeaving then waits for
 * the fader before restarting the level or heading back to the front end, both through the save
 * screen. exit restores the time scale only when the level comes next, and always drops every
 * visual that enter made.
 */
#include "game/frontend/gaPauseMenu.h"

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
#include "game/core/gaPlayerList.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaStateLevel.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaLevelResult.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaOptions.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaSaveGameScreen.h"
#include "game/presentation/gaLevelCamera.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace {

constexpr int32_t kPauseSound = gaSoundTable::kPause;

// One button of the row: id is given to the item and comes back through onButton; textureSet, when
// set, is the whole texture-set path, and when null the path is built from texture.
struct ButtonSlot {
    int32_t id;
    const char* texture;
    const char* textureSet;  // null: "BE/HUD/Buttons/<texture>"
};

// Left to right on screen. The first entry gets the initial focus.
const ButtonSlot kButtonRow[4] = {
    {gaPauseMenu::kPlay, "PlayButton", nullptr},
    {gaPauseMenu::kRestart, "RestartButton", nullptr},
    {gaPauseMenu::kOptions, "Options_Button", "Common/OptionsButton"},
    {gaPauseMenu::kQuit, "QuitButton", nullptr},
};

// Indexed by the level's goal kind 0..2; the texture set is "BE/HUD/" plus the same name.
const char* const kGoalIcons[3] = {"TimeIcon", "FuelGoal", "HeatDamageIcon"};

// True only when the input manager, device 0 and its pad all exist and the pad reports the button
// as pressed; any missing link gives false.
bool isPadStartPressed() {
    elInputManager* input = elInputManager::getInstance();
    elInputDevice* device = input != nullptr ? input->getDevice(0) : nullptr;
    elInputDeviceX360* pad = device != nullptr ? device->getPadDevice() : nullptr;
    return pad != nullptr && pad->isPressed(0x10);
}

gaPlayerLocal* firstPlayer() {
    gaPlayerList* players = gaPlayerList::get();
    return players != nullptr ? players->firstPlayer() : nullptr;
}

}  // namespace

// Created on first call as a function-local static and never deleted, so every caller shares one
// menu and its fields.
gaPauseMenu* gaPauseMenu::instance() {
    static gaPauseMenu* menu = new gaPauseMenu();
    return menu;
}

gaPauseMenu::gaPauseMenu() = default;
gaPauseMenu::~gaPauseMenu() = default;

// The texture sets load before the base menu's resources and are unloaded in releaseResources
// under the same names.
void gaPauseMenu::loadResources() {
    gaMenuBuild::loadTextureSets({"be/hud/gridoverlay", "be/hud/buttons/playbutton",
                                  "be/hud/buttons/restartbutton", "be/hud/buttons/quitButton"});
    gaMenu::loadResources();
}

void gaPauseMenu::releaseResources() {
    gaMenuBuild::unloadTextureSets({"be/hud/gridoverlay", "be/hud/buttons/playbutton",
                                    "be/hud/buttons/restartbutton", "be/hud/buttons/quitButton"});
    gaMenu::releaseResources();
}

void gaPauseMenu::enter() {
    gaMenu::enter();
    const gaState* previous = gaStateManager::previousState();
    gaGame* game = gaGame::instance();
    if (previous != nullptr && previous == gaStateLevel::get() && game != nullptr) {
        // The scale is captured only when the pause opens straight from the level. Coming back
        // from Options keeps the value saved by the first pause, so exit still restores the real
        // one.
        savedTimeScale = game->timeScale;
    }
    if (game != nullptr) game->timeScale = 0.0f;
    gaTimeScaleBlend::instance().paused = 1;
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(0, -0.5f, 0.3f);

    elSSP<elViewport> view = gaMainView();
    const float s = gaUIScale::get();
    const float L = gaUIScale::getLarger();
    // The grid is centred and scaled by the larger UI scale so that it covers the whole view.
    grid_ = gaMenuBuild::makeImage(view.get(), "BE/HUD/GridOverlay", "GridOverlay",
                                   viewWidth / 2.0f, viewHeight / 2.0f, L, 0);

    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    const int32_t kind = gaLevelResult::getGoalKind(level);
    char16_t text[128];
    gaProgression::instance()->getLevelTitle(level, text, sizeof(text));
    float x = 128.0f * s;
    const float y = 128.0f * s;
    // Kinds 0..2 get an icon from kGoalIcons, which pushes the title right. With s = 1 the icon
    // sits at x = 128 and the title at 192.
    if (kind >= 0 && kind <= 2) {
        char set[64];
        std::snprintf(set, sizeof(set), "BE/HUD/%s", kGoalIcons[kind]);
        goalIcon_ = gaMenuBuild::makeItem(view.get(), set, kGoalIcons[kind], x, y, -1);
        x += 64.0f * s;
    }
    title_ = gaMenuBuild::make(view.get(), text, 2, x, y, elUIFont::kLeft, elUIFont::kMiddle, 0.0f);
    // Only a real level with a tracked goal shows a best panel; scripted levels and levels with no
    // goal type get none.
    if (gaProgression::instance()->isLevel(level) && kind != gaProgression::kTypeScripted &&
        kind != gaProgression::kTypeNone) {
        buildBestPanel(level, kind);
    }

    // The four buttons sit at centreX −1.5, −0.5, +0.5 and +1.5 steps. With a 1920-wide view
    // centred at 960, step is 320, so x = 480, 800, 1120, 1440, all at height viewHeight − 256·s.
    const float step = viewWidth / 6.0f;
    float bx = centreX - 1.5f * step;
    const float by = viewHeight - 256.0f * s;
    for (int32_t i = 0; i < 4; ++i) {
        const ButtonSlot& slot = kButtonRow[i];
        char set[64];
        if (slot.textureSet != nullptr) {
            std::snprintf(set, sizeof(set), "%s", slot.textureSet);
        } else {
            std::snprintf(set, sizeof(set), "BE/HUD/Buttons/%s", slot.texture);
        }
        buttons_[i] = gaMenuBuild::makeItem(view.get(), set, slot.texture, bx, by, slot.id);
        addItem(buttons_[i].get());
        bx += step;
    }
    setFocus(buttons_[0].get());

    // Looping ship sounds and level sounds are stopped because the level's time is frozen behind
    // the menu.
    if (gaPlayerLocal* ship = firstPlayer()) ship->stopLoopSounds();
    if (gaLevelSounds* sounds = gaLevelSounds::get()) sounds->stopAll();
    // Coming back from the save screen or the leaderboard is the same pause continuing, so the
    // pause sound is not played again.
    if (!gaIsState(previous, "gaSaveGameScreen") && !gaIsState(previous, "gaLeaderboard")) {
        playSoundAt(gaSoundTable::instance()->get(kPauseSound), gaCategory::kShip, 0.5f, false,
                    elVec3(0.0f, 0.0f, 0.0f));
    }
    leaving = false;
    // −1 makes update wait until no finger is down before starting the 0.2 s delay, so a touch
    // that opened the pause cannot press a button.
    inputDelay = -1.0f;
    restart = false;
    const int32_t count = static_cast<int32_t>(items.size());
    // Left and right wrap around the row. With four items, item 0's left neighbour is item 3 and
    // item 3's right neighbour is item 0.
    for (int32_t i = 0; i < count; ++i) {
        link(items[i].get(), kLeft, items[(i + count - 1) % count].get());
        link(items[i].get(), kRight, items[(i + 1) % count].get());
    }
}

// Lays out the right-hand panel for the level's saved best: either a "not completed" note, or
// three stars, the best result and the best score, placed right to left from W − 128·s.
void gaPauseMenu::buildBestPanel(int32_t level, int32_t kind) {
    elSSP<elViewport> view = gaMainView();
    const float s = gaUIScale::get();
    const float W = viewWidth;
    float r = W - 128.0f * s;
    const float y = 128.0f * s;
    const gaSaveGameChunkProgression& results = gaSaveGameManager::instance()->getProgression();
    const float best = results.bestResult[level];
    const uint32_t score = results.bestScore[level];
    char16_t text[512];
    // A best score below 1 counts as never completed; only the note is shown.
    if (score < 1) {
        bestResult_ = gaMenuBuild::make(view.get(), gaMenuBuild::text("NotCompleted"), 2, r, y,
                                        elUIFont::kRight, elUIFont::kMiddle, 0.0f);
        return;
    }
    r -= 12.8f * s;
    const int32_t stars = gaProgression::instance()->getLevel(level).stars;
    // The stars step left by 64·s from r. After the loop r has moved 12.8·s + 192·s in from W −
    // 128·s, and the result text is right-aligned there, left of the stars.
    for (int32_t i = 0; i < 3; ++i) {
        stars_[i] =
            gaMenuBuild::makeItem(view.get(), "BE/HUD/TargetStars", "TargetStars", r, y, -1);
        r -= 64.0f * s;
        // The first stars placed are the rightmost: they go out first.
        if (stars <= 2 && i < 3 - stars) {
            if (elSSP<elVisual2d> main = stars_[i]->getMainVisual()) main->setVisible(false);
        }
    }
    // Time goals show the best as a formatted time. Every other kind passes the raw best value as
    // a double to its own text key.
    if (kind == gaProgression::kTypeTime) {
        char16_t time[16];
        formatLevelTime(best, time);
        wideFormat(text, sizeof(text), gaMenuBuild::text("PauseBestTime"), time);
    } else {
        const char* key = kind == gaProgression::kTypeFuel     ? "PauseBestFuel"
                          : kind == gaProgression::kTypeDamage ? "PauseBestShield"
                                                               : "BestTrackedVal";
        wideFormat(text, sizeof(text), gaMenuBuild::text(key), static_cast<double>(best));
    }
    char16_t points[64];
    wideFormat(points, sizeof(points), gaMenuBuild::text("BestPoints"), score);
    // The score line goes one row lower (y = 256·s), right-aligned to the panel's original edge.
    bestScore_ = gaMenuBuild::make(view.get(), points, 2, W - 128.0f * s, 256.0f * s,
                                   elUIFont::kRight, elUIFont::kMiddle, 0.0f);
    bestResult_ =
        gaMenuBuild::make(view.get(), text, 2, r, y, elUIFont::kRight, elUIFont::kMiddle, 0.0f);
}

void gaPauseMenu::update() {
    const gaInputManager* input = gaInputManager::instance();
    // The −1 state lasts while any touch is down; after that the delay counts down by the game
    // step and is clamped at 0.
    if (inputDelay < 0.0f && input->touches.empty()) inputDelay = 0.2f;
    if (inputDelay > 0.0f) inputDelay = std::max(0.0f, inputDelay - gaGame::stepTime);
    // Menu input runs only once the delay has reached exactly 0.
    if (inputDelay == 0.0f) gaMenu::update();
    // The camera and world still update while paused, so the camera can move and the frozen scene
    // keeps drawing.
    if (gaGameCamera* camera = gaGameCamera::get()) camera->update();
    if (gaWorld* world = gaWorld::get()) world->update();
    if (leaving) {
        finishLeaving();
        return;
    }
    // Counts only the frame on which the touch count becomes three, so holding three fingers fires
    // once.
    const bool threeFingers = input->touches.size() == 3 && input->previousTouchCount != 3;
    // Quick resume is checked only while not leaving, since the leaving branch above returns
    // first.
    if (threeFingers || input->isBackPressed() || isPadStartPressed()) {
        resume();
        playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kBack), 1.0f);
    }
}

void gaPauseMenu::resume() {
    // The camera drew back to the overview as the pause opened; the level goes on behind the
    // ship, blending back from wherever that move has got to.
    if (auto* camera = dynamic_cast<gaLevelCamera*>(gaGameCamera::get()))
        camera->setTargetPose(camera->followPoseId);
    // The state change to the level runs exit, which restores the time scale and the level's
    // visibility.
    if (gaStateManager* active = gaStateManager::active()) active->setState(gaStateLevel::get());
}

void gaPauseMenu::onButton(int32_t id) {
    // Once Restart or Quit has begun its fade, further presses are ignored until finishLeaving
    // clears the flag.
    if (leaving) return;
    switch (id) {
        case kPlay: resume(); break;
        case kRestart:
            leaving = true;
            restart = true;
            // A restart counts as a new attempt at the selected level.
            ++gaLevelSelection::instance().attempts;
            if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, -1.0f, 0.3f);
            break;
        // Options replaces this state. exit sees a non-level next state, so the time scale stays
        // at zero while Options shows.
        case kOptions: goToMenu(gaOptions::instance(), true, 0.3f); break;
        case kQuit:
            if (elLayerFader* fader = elLayerFader::getInstance()) fader->fadeOut(0.3f);
            leaving = true;
            break;
        // Unknown ids return here so that no accept sound plays.
        default: return;
    }
    playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kAccept), 1.0f);
}

// Called from update each frame while leaving is set. It does nothing until the fader has
// finished, so the switch happens with the screen already faded.
void gaPauseMenu::finishLeaving() {
    const elLayerFader* fader = elLayerFader::getInstance();
    if (fader != nullptr && fader->isFading()) return;
    leaving = false;
    // Restart and Quit both end the attempt: its statistics count like a finished level's.
    if (gaPlayerLocal* ship = firstPlayer()) ship->addLevelResults();
    // Restart resets world, players, camera, HUD, effects and sounds, then goes through the save
    // screen back into the level state.
    if (restart) {
        if (gaWorld* world = gaWorld::get()) world->reset(true);
        if (gaPlayerList* players = gaPlayerList::get()) players->resetAll(true);
        if (gaGameCamera* camera = gaGameCamera::get()) camera->reset();
        if (gaHUDManager* hud = gaHUDManager::get()) hud->reset();
        if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) effects->stopAll();
        if (gaLevelSounds* sounds = gaLevelSounds::get()) sounds->stopAll();
        startSaveScreen(gaStateLevel::get(), gaSaveGameScreen::kSave, false);
        return;
    }
    // Quit goes through the save screen to the front end's playlist level selection; if either is
    // missing, a null target is passed.
    gaStateManager* front = gaStateManager::ensureFrontEnd();
    startSaveScreen(front != nullptr ? front->findState("gaPlaylistLevelSelect") : nullptr,
                    gaSaveGameScreen::kSave, true);
}

void gaPauseMenu::exit() {
    gaMenu::exit();
    const gaState* next = gaStateManager::pendingState();
    // The level is restored only when it is the next state. Going to Options, the save screen or
    // the front end leaves the time scale at zero.
    if (next != nullptr && next == gaStateLevel::get()) {
        if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
        if (gaGame* game = gaGame::instance()) game->timeScale = savedTimeScale;
        if (gaWorld* world = gaWorld::get()) world->setObjectsVisible(true);
        if (gaHUDManager* hud = gaHUDManager::get()) hud->setVisible(true);
    }
    // Whatever comes next, the blends held while the pause showed run again: the level it
    // restarts into, or the next level, must not find them frozen.
    gaTimeScaleBlend::instance().paused = 0;
    // Every held visual is dropped whether or not it was built; stars and best texts exist only
    // for levels that showed a panel.
    elSSP<elViewport> view = gaMainView();
    for (elSSP<gaUILayeredItem>& button : buttons_) gaMenuBuild::drop(view.get(), button);
    gaMenuBuild::drop(view.get(), goalIcon_);
    for (elSSP<gaUILayeredItem>& star : stars_) gaMenuBuild::drop(view.get(), star);
    gaMenuBuild::drop(view.get(), title_);
    gaMenuBuild::drop(view.get(), bestScore_);
    gaMenuBuild::drop(view.get(), bestResult_);
    gaMenuBuild::drop(view.get(), grid_);
    // Clearing items removes the menu's references to the dropped buttons, including the
    // navigation links built in enter.
    items.clear();
    clearTitle(view.get());
}
