/*
 * Runs the game application. init reserves the engine's resource tables and makes the main view
 * and the string table. It then makes the sound singletons, both state managers and every screen
 * and service singleton, and gives the boot state to the first state manager. update splits each
 * frame into substeps, publishes their lengths in the statics stepTime and scaledStepTime for code
 * run during the substep, and drives the active state manager once per substep. The views array is
 * shared with the back end, which calls createViews with warp and glow on entering a level and
 * releaseViews on leaving; the UI manager's viewport is created and released along with them.
 * Display modes come from the PC graphics interface, are filtered, and are applied by
 * setDisplayMode, which refits view 0.
 */
#include "game/core/gaGame.h"

#include <cstdio>
#include <new>

#include "engine/core/elStringTable.h"
#include "engine/core/elToken.h"
#include "engine/graphics/elDrawPrim.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elGraphicsDevicePC.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elCamera.h"
#include "engine/script/elScript.h"
#include "engine/tools/elDebugMenuManager.h"
#include "engine/ui/elUIConfig.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLoadingScreen.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaState.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaLeaderboard.h"
#include "game/frontend/gaLeaderboardScores.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaMenuConfirm.h"
#include "game/frontend/gaOptions.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaSaveGameScreen.h"
#include "platform/kernel/pfClock.h"

// Nothrow allocation: the factory returns null if the game cannot be made.
elGame* gaGame::create() { return new (std::nothrow) gaGame(); }

gaGame::gaGame() {
    int64_t ticks = 0;
    pfQueryCounter(ticks);
    // Only the low 32 bits of the counter become the seed.
    s_randomSeed = static_cast<uint32_t>(ticks);
    seedGameRandom();
}

gaGame::~gaGame() { releaseViews(); }

bool gaGame::init() {
    buildDisplayModes();

    elTextureResource::getTable().reserve(1024);
    elPhysResource::getTable().reserve(256);
    elName::getTable().reserve(640);
    elToken::getTable().reserve(512);
    elResource::getTable().reserve(32);
    elInstance::getTable().reserve(32);
    elXmlName::getTable().reserve(32);
    elAudioName::getTable().reserve(512);
    elModelResource::getTable().reserve(1024);
    elAnimationResource::getTable().reserve(64);
    elLinkName::getTable().reserve(64);
    elPhysName::getTable().reserve(16);
    elScriptManager::instance().reserve(32);

    // With warp and glow off, only view 0 is made at start.
    createViews(false, false);

    if (elStringTable* strings = elStringTable::getInstance()) {
        strings->loadIndex();
        strings->selectLanguage();
    }
    fontsLoaded_ = false;

    gaSoundTable::instance();
    gaJukebox::instance();

    gaStateManager::ensureFrontEnd();
    gaBEManager::ensure();
    gaLoadingScreen* loading = gaLoadingScreen::ensure();
    if (loading) loading->setName("gaLoadingScreen");
    gaStateBoot* boot = gaStateBoot::ensure();
    if (boot) boot->setName("gaStateBoot");
    // The other screens of neither state manager.
    gaSaveGameScreen::ensure();
    gaOptions::instance()->setName("gaOptions");
    gaMenuConfirm::instance()->setName("gaMenuConfirm");
    gaLeaderboard::instance()->setName("gaLeaderboard");

    gaCurrentLevel::instance();
    gaSaveGameManager::instance();
    gaLevelScriptHost::instance();
    gaProgression::instance()->load();
    gaAchievements::instance();
    gaTimeScaleBlend::instance();
    // Assigns a default-constructed value, so the level selection is reset, not only made.
    gaLevelSelection::instance() = gaLevelSelection();
    gaInputManager::instance();
    gaLeaderboardScores::instance();
    elDebugMenuManager::ensure();

    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->setClearColour(elVec4(0.0f, 0.0f, 0.0f, 1.0f), 0);
    }
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->reset();

    // The boot state belongs to no manager: it becomes pending for the first update.
    gaStateManager* first = gaStateManager::frontEnd();
    // When there is no front end, the back end becomes the active manager.
    if (first == nullptr) first = gaBEManager::get();
    gaStateManager::setActive(first);
    // Without a manager or a boot state nothing is requested, yet init still reports success.
    if (first != nullptr && boot != nullptr) first->setState(boot);
    return true;
}

void gaGame::loadFonts() {
    // Only the first call reads the config; later calls return at once.
    if (fontsLoaded_) return;
    fontsLoaded_ = true;
    // The record lives for the whole run.
    static elUIConfig uiConfig;
    uiConfig.load();
}

void gaGame::update(int32_t frames, float frameTime) {
    float dt = static_cast<float>(frames) * frameTime;
    // Clamped to 1/15 s, two full substeps, so a long frame slows the game rather than running
    // more steps. NaN, zero and negative times fail the next test and run nothing.
    if (dt > 1.0f / 15.0f) dt = 1.0f / 15.0f;
    if (!(dt > 0.0f)) return;
    // The 0.001 absorbs rounding so a whole step is not lost. For dt 0.05, 1.5 + 0.001 gives whole
    // 1, rest about 0.0167 and count 2. For dt 1/30, whole is 1 and the rest is below 0.001, so
    // count is 1. With the clamp, count never exceeds 2.
    const int32_t whole = static_cast<int32_t>(dt / kStep + 0.001);
    const float rest = dt - static_cast<float>(whole * kStep);
    const bool hasRest = rest > 0.001f;
    const int32_t count = whole + (hasRest ? 1 : 0);

    elDrawPrim* prims = elDrawPrim::getInstance();
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    elInputManager* input = elInputManager::getInstance();
    for (int32_t k = 1; k <= count; ++k) {
        // The short remainder runs first, then the full 1/30 s steps; in the 0.05 example the
        // substeps are 0.0167 s and then 0.0333 s.
        stepTime = (k == 1 && hasRest) ? rest : static_cast<float>(kStep);
        scaledStepTime = timeScale * stepTime;
        if (prims) prims->mergeHelperBuffer(false);
        if (device) device->flushDebugTexts(0);
        // Pointers are updated before the state manager runs, so states see this substep's
        // pointer.
        if (elUIManager* ui = elUIManager::get()) ui->updatePointers();
        if (gaStateManager* manager = gaStateManager::active()) manager->update();
        gaTimeScaleBlend::instance().step(stepTime);
        // Touches are polled once per frame, so updateTouches adds only the first substep's length
        // to its tap timer.
        if (k == 1) gaInputManager::instance()->updateTouches();
        // Input is refreshed and debug text cleared only between substeps; after the last substep
        // both are left as they are.
        if (k < count) {
            if (input) input->refresh();
            if (device) device->clearDebugText();
        }
    }
}

void gaGame::shutdown() {
    gaBEManager* back = gaBEManager::get();
    // Does nothing when there is no back end or no level is loaded.
    if (back == nullptr || back->resourcesLoaded == 0) return;
    // Whatever shows over the level (the level itself, a pause, a result, the options) lets go
    // of what it built on entry before the level beneath it goes. Nothing is saved.
    if (gaState* current = gaStateManager::currentState()) current->exit();
    back->releaseResources();
}

elSSP<elViewport> gaGame::getView(int32_t index) const {
    // An index outside the array gives an empty reference.
    if (index < 0 || index >= kViewCount) return {};
    return views[index];
}

namespace {

// The size of screen 0 in UI space (the device's size times the UI's axis factors), cut to
// whole pixels: the size of the game's views.
void viewSize(int32_t& width, int32_t& height) {
    const elVec2 size = elUIManager::getScreenSize();
    width = static_cast<int32_t>(size.x);
    height = static_cast<int32_t>(size.y);
}

// The whole screen of that size, and its camera's aspect.
void fitViewToScreen(elViewport& view, int32_t width, int32_t height) {
    view.x0 = 0;
    view.y0 = 0;
    // Pixel bounds are inclusive: a 1280-wide screen spans x0 = 0 to x1 = 1279, while width holds
    // 1280.
    view.x1 = width - 1;
    view.y1 = height - 1;
    view.x = 0.0f;
    view.y = 0.0f;
    view.width = static_cast<float>(width);
    view.height = static_cast<float>(height);
    // With zero height the camera's aspect is left unchanged rather than dividing by zero.
    if (view.camera && height > 0) {
        view.camera->aspect = static_cast<float>(width) / static_cast<float>(height);
    }
}

elGraphicsDevicePC* displaySettingsInterface() {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    // Null without a device; otherwise whatever the device's getPC gives.
    return device != nullptr ? device->getPC() : nullptr;
}

}  // namespace

void gaGame::createViews(bool warp, bool glow) {
    glowEnabled = glow ? 1 : 0;
    warpEnabled = warp ? 1 : 0;
    int32_t width = 0, height = 0;
    // Every view takes the same size, that of screen 0.
    viewSize(width, height);
    for (int32_t index = 0; index < kViewCount; ++index) {
        char name[32];
        int32_t priority = 0;
        // Only index 0 and, when asked for, the warp and glow indices get views; every other slot
        // is skipped and keeps whatever it held.
        if (index == 0) {
            std::snprintf(name, sizeof(name), "MainView%d", index + 1);
            priority = 10;
        } else if (index == kWarpView && warp) {
            std::snprintf(name, sizeof(name), "_warp");
            priority = 2;
        } else if (index == kGlowView && glow) {
            std::snprintf(name, sizeof(name), "_glow");
            priority = 3;
        } else {
            continue;
        }
        elSSP<elViewport> view(new (std::nothrow) elViewport(elInstance(name), priority, 2048,
                                                             index, index == 0 ? 0 : 3));
        // A failed allocation leaves that slot as it was and the loop goes on; viewsCreated is
        // still set to 1 afterwards.
        if (!view) continue;
        if (index != 0) view->flags = 63;
        elSSP<elCamera> camera(new (std::nothrow) elCamera());
        // If the camera cannot be made, the view gets an empty camera and fitViewToScreen skips
        // the aspect.
        if (camera) camera->farDistance = 550.0f;
        view->camera = camera;
        fitViewToScreen(*view, width, height);
        views[index] = view;
    }
    viewsCreated = 1;
    // The UI's own view goes and comes with the game's, so that none outlives a level.
    if (elUIManager* ui = elUIManager::get()) ui->createViewport(1);
}

void gaGame::releaseViews() {
    // Releases every slot, including those createViews skipped.
    for (elSSP<elViewport>& view : views) view.release();
    if (elUIManager* ui = elUIManager::get()) ui->releaseViewport();
    viewsCreated = 0;
    warpEnabled = 0;
    glowEnabled = 0;
}

bool gaGame::getSecondViewInfo(int32_t& layer, int32_t& width, int32_t& height,
                               uint8_t& flag) const {
    if (!views[1]) return false;
    layer = views[1]->layer;
    // The size reported is that of screen 0, not one read from the view.
    viewSize(width, height);
    flag = 0;
    return true;
}

void gaGame::filterDisplayModes(const gaDisplayMode* modes, int32_t count, uint32_t currentWidth,
                                uint32_t currentHeight, std::vector<gaDisplayMode>& offered,
                                int32_t& current) {
    offered.clear();
    current = 0;
    for (int32_t i = 0; i < count; ++i) {
        const gaDisplayMode& mode = modes[i];
        if (mode.width < 1024 || mode.height < 720) continue;
        // The ratio is compared in double. 1280 x 720 is exactly 16:9 and stays, 2560 x 1080
        // (about 2.37) is dropped, and 800 x 600 has already failed the size test above.
        if (static_cast<double>(mode.width) / mode.height > 16.0 / 9.0) continue;
        bool seen = false;
        for (const gaDisplayMode& kept : offered) {
            // A size already offered is dropped, so modes that differ only in fields not copied
            // here appear once, and the first in the given order is kept.
            seen = seen || (kept.width == mode.width && kept.height == mode.height);
        }
        if (seen) continue;
        if (mode.width == currentWidth && mode.height == currentHeight) {
            // The current index is a position in offered, not in modes.
            current = static_cast<int32_t>(offered.size());
        }
        // The reserved fields are always offered as zero.
        offered.push_back({mode.width, mode.height, {0, 0}});
    }
}

// The modes come from the device's display-settings interface; without one the list stays empty
// and a mode change is refused.
void gaGame::buildDisplayModes() {
    currentDisplayMode_ = 0;
    displayModes_.clear();
    elGraphicsDevicePC* pc = displaySettingsInterface();
    if (pc == nullptr) return;
    elDisplaySettings settings;
    uint8_t fullscreen = 0, fxaa = 0;
    pc->getDisplaySettings(settings, fullscreen, fxaa);
    std::vector<gaDisplayMode> listed;
    const uint32_t count = pc->getDisplayModeCount();
    for (uint32_t i = 0; i < count; ++i) {
        const elDisplayMode* mode = pc->getDisplayMode(i);
        // Each index below the count is read without a null check, so the interface must return a
        // mode for each one.
        listed.push_back({mode->width, mode->height, {0, 0}});
    }
    filterDisplayModes(listed.data(), static_cast<int32_t>(listed.size()), settings.width,
                       settings.height, displayModes_, currentDisplayMode_);
}

bool gaGame::setDisplayMode(int32_t index, const bool* fullscreen) {
    elGraphicsDevicePC* pc = displaySettingsInterface();
    if (pc == nullptr) return false;
    // An index from outside the list (a restore with none remembered) changes nothing.
    if (index < 0 || index >= static_cast<int32_t>(displayModes_.size())) return false;
    elDisplaySettings settings;
    uint8_t fullscreenByte = 0, fxaa = 0;
    pc->getDisplaySettings(settings, fullscreenByte, fxaa);
    // A null fullscreen keeps the device's current setting; fxaa always keeps its current value.
    if (fullscreen != nullptr) fullscreenByte = *fullscreen ? 1 : 0;
    const gaDisplayMode& mode = displayModes_[static_cast<size_t>(index)];
    const elDisplaySettings wanted{mode.width, mode.height, mode.reserved[0], mode.reserved[1]};
    // On failure the current index, the view and the saved settings are all left unchanged.
    if (!pc->applyDisplaySettings(wanted, fxaa, fullscreenByte)) return false;
    currentDisplayMode_ = index;
    int32_t width = 0, height = 0;
    viewSize(width, height);
    // Only view 0 is refitted; the warp and glow views keep their earlier size.
    if (elViewport* view = views[0].get()) fitViewToScreen(*view, width, height);
    pc->saveSettings();
    return true;
}

bool gaGame::isFullscreen() const {
    elGraphicsDevicePC* pc = displaySettingsInterface();
    // Without the interface the game reports fullscreen.
    if (pc == nullptr) return true;
    elDisplaySettings settings;
    uint8_t fullscreen = 0, fxaa = 0;
    pc->getDisplaySettings(settings, fullscreen, fxaa);
    return fullscreen != 0;
}
