/*
 * Switches between the front end and the back end as a state of its own, in phases run by update.
 * It fades, blocks on the target side's loadResources while the render thread spins an icon, fades
 * again, then hands over to the target. gotoState records the target and makes this the active
 * state. enter releases the side being left and builds the view, and exit tears it down. The
 * animation reaches the screen only through an atomic pointer that enter sets last and exit
 * clears.
 */
#include "game/core/gaLoadingScreen.h"

#include <new>

#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual2d.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaGame.h"

namespace {

constexpr uint32_t kAsyncFlag = 0x1000;
const char* const kIconSet = "Misc/LoadingIcon";

// Any kind other than kFrontEnd maps to the back-end manager.
gaStateManager* managerOf(int32_t kind) {
    return kind == gaState::kFrontEnd ? gaStateManager::frontEnd()
                                      : static_cast<gaStateManager*>(gaBEManager::get());
}

}  // namespace

gaLoadingScreen* gaLoadingScreen::ensure() {
    if (s_instance == nullptr) s_instance = new (std::nothrow) gaLoadingScreen();
    return s_instance;
}

gaLoadingScreen::~gaLoadingScreen() {
    if (s_instance == this) s_instance = nullptr;
}

void gaLoadingScreen::gotoState(gaState* state) {
    gaStateManager* active = gaStateManager::active();
    toKind = state != nullptr ? state->kind : 0;
    // A null target, or one whose kind is kNone, falls back to the active manager's kind.
    if (toKind == kNone && active != nullptr) toKind = active->kind;
    target = state;
    releaseOld = 1;
    if (active != nullptr) active->setState(this);
    phase = 0;
}

void gaLoadingScreen::enter() {
    // The side being left releases its resources before the target side prepares its views.
    if (releaseOld != 0) {
        if (gaStateManager* active = gaStateManager::active()) active->releaseResources();
    }
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device != nullptr) device->releaseLevelRendering(1, 1, 1);
    if (gaStateManager* side = managerOf(toKind)) side->prepareViews();

    float size[2] = {0.0f, 0.0f};
    if (device != nullptr) {
        device->loadTextureSet(elTextureResource(kIconSet), 0);
        device->getScreenSize(size, 0);
    }
    view = new (std::nothrow) elViewport(elInstance("async"), 1, 256, 0, 0);
    if (!view) return;
    view->flags = 0x2007;
    view->camera = new (std::nothrow) elCamera();
    if (view->camera) view->camera->transform.rows[3] = elVec3(0.0f, 0.0f, -10.0f);

    icon = new (std::nothrow)
        elVisual2d(elTextureResource(kIconSet), elTextureResource("LoadingIcon"));
    if (icon) {
        icon->drawOrder = 110;
        icon->anchor = 4;
        // The icon sits at half the screen size, and drawOrder 110 keeps it above the background's
        // 100.
        icon->setPosition(size[0] * 0.5f, size[1] * 0.5f);
        view->addVisual(icon.get());
    }
    background =
        new (std::nothrow) elVisual2d(elTextureResource(kIconSet), elTextureResource("LoadingBG"));
    if (background) {
        background->drawOrder = 100;
        background->anchor = 0;
        background->setPosition(0.0f, 0.0f);
        // A 1280×720 screen scales the background by 40 × 22.5.
        background->setScale(size[0] / 32.0f, size[1] / 32.0f);
        view->addVisual(background.get());
    }
    // Set last, so the render callback sees the screen only once the icon exists.
    animation.screen = this;
}

void gaLoadingScreen::exit() {
    view.release();
    // The callback's pointer is cleared before the icon set is unloaded and the visuals released.
    animation.screen = nullptr;
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->unloadTextureSet(elTextureResource(kIconSet));
    }
    icon.release();
    background.release();
}

void gaLoadingScreen::update() {
    elLayerFader* fader = elLayerFader::getInstance();
    // Each phase waits for the fader to finish, so phases 1 and 3 begin only after the previous
    // fade ends.
    if (fader != nullptr && fader->isFading()) return;
    switch (phase) {
        case 0:
            if (fader != nullptr) fader->fadeIn(0.3f);
            phase = 1;
            break;
        case 1: {
            elGraphicsDevice* device = elGraphicsDevice::getInstance();
            // The UI's load makes its view again: the old one goes before the loading render
            // starts walking the views.
            if (gaGame* game = gaGame::instance()) game->loadFonts();
            if (view) view->flags |= kAsyncFlag;
            // The game thread blocks in loadResources between these calls, and kAsyncFlag is set
            // on the view only for that span.
            if (device != nullptr) device->startAsyncRendering(&animation);
            if (gaStateManager* side = managerOf(toKind == kFrontEnd ? kFrontEnd : kBackEnd)) {
                side->loadResources();
            }
            if (device != nullptr) device->stopAsyncRendering();
            if (view) view->flags &= ~kAsyncFlag;
            phase = 2;
            break;
        }
        case 2:
            if (fader != nullptr) fader->fadeOut(0.3f);
            phase = 3;
            break;
        default:
            // From phase 3 on, update hands over to the target through the active manager.
            if (gaStateManager* active = gaStateManager::active()) active->setState(target);
            break;
    }
}

void gaLoadingScreen::loadingAnimation::render(uint32_t frames, float period) {
    float dt = static_cast<float>(frames) * period;
    // Capped at 0.05 s: three frames at 1/60 s give 0.05 s, and a ten-frame stall also gives only
    // 0.05 s, turning the icon by at most 0.175.
    if (dt > 0.05f) dt = 0.05f;
    gaLoadingScreen* owner = screen.load();
    if (owner == nullptr || !owner->icon) return;
    owner->icon->angle += dt * 3.5f;
    owner->icon->changed = 1;
}
