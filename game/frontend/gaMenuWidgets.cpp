/*
 * Builds and refreshes the small pieces the selection screens share: text sprites scaled to the
 * UI, a lock icon whose darkening follows the lock state of the pages around the reel position,
 * page pips and shoulder-button paging. The functions keep no state of their own. Each builder
 * makes its object with new and hands it to the caller. `updateLockIcon` expects an icon made by
 * `lockIcon`, and `updatePips` expects an array filled by `buildPips`.
 */
#include "game/frontend/gaMenuWidgets.h"

#include <cfloat>

#include "engine/core/elMath.h"
#include "engine/core/elToken.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDeviceX360.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuReel.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace gaMenuWidgets {

// The value is taken by copy, so the caller's variable is untouched and the moved value is
// returned; e.g. value 0, target 1, rate 4 and a step of 1/60 s give about 0.067.
float approach(float value, float target, float rate) {
    elMath::approach(value, target, rate * gaGame::stepTime);
    return value;
}

elVisual2d* text(const char16_t* content, int32_t sizeClass, const elVec2& position, int32_t hAlign,
                 float wrapWidth, elVec2* size) {
    auto* made = new elVisual2d();
    elVec2 laidOut;
    if (elUIFont* font = gaUIScale::getFont(sizeClass)) {
        // A wrap width of 0 or below becomes FLT_MAX, so the text stays on one line; with no font
        // for the size class the visual comes back without text but still scaled.
        font->layoutText(laidOut, content, made, nullptr, position, hAlign, elUIFont::kMiddle,
                         wrapWidth > 0.0f ? wrapWidth : FLT_MAX, -1.0f, 0.0f, 0.0f);
    }
    const elVec2 scale = gaUIScale::getVec2();
    made->setScale(scale.x, scale.y);
    // Both components use the vertical scale; e.g. a laid-out 100 x 20 with scale (0.5, 0.75)
    // reports 75 x 15.
    if (size != nullptr) *size = laidOut * scale.y;
    return made;
}

gaUILayeredItem* lockIcon(int32_t depth, float x, float y) {
    const float s = gaUIScale::get();
    auto* icon = new gaUILayeredItem("Common/lockIcon", "lockIcon", true, depth);
    icon->setPosition(x, y);
    icon->setScale(2.0f, 2.0f);
    icon->setShown(false);
    // The jitter visual, when there is one, takes the darkening instead of the main visual;
    // `updateLockIcon` picks the same one, so both touch a single visual.
    elSSP<elVisual2d> darkener = icon->jitter ? icon->jitter : icon->getMainVisual();
    if (darkener) {
        darkener->useFade = 1;
        darkener->fade = -0.5f;
    }
    icon->id = -1;
    icon->halfSize = elVec2(256.0f * s, 256.0f * s);
    return icon;
}

void updateLockIcon(gaUILayeredItem& icon, const gaMenuReel& reel) {
    const gaProgression* progression = gaProgression::instance();
    // With fewer than two galaxies the icon keeps the hidden state `lockIcon` gave it.
    if (progression->getGalaxyCount() < 2) return;
    int32_t a = 0, b = 0;
    const float t = reel.getPageBlend(a, b);
    auto lock = [&](int32_t g) { return progression->isGalaxyPlayable(g) ? 0.0f : 1.0f; };
    // Each page counts 1 when locked and 0 when playable, blended by t; e.g. a playable page a, a
    // locked page b and t = 0.25 give v = 0.25: shown, alpha 0.25, fade -0.125.
    const float v = lock(a) + (lock(b) - lock(a)) * t;
    icon.setShown(v > 0.0f);
    icon.setAlpha(v);
    elSSP<elVisual2d> darkener = icon.jitter ? icon.jitter : icon.getMainVisual();
    if (darkener) {
        // At v = 0 the fade is switched off, so a fully playable page carries no darkening.
        darkener->useFade = v > 0.0f ? 1 : 0;
        darkener->fade = -0.5f * v;
    }
}

void buildPips(elSSP<elVisual2d> (&pips)[6], int32_t count, int32_t current, float centreX,
               float height, int32_t drawOrder, elViewport* view) {
    const float s = gaUIScale::get();
    for (int32_t i = 0; i < count && i < 6; ++i) {
        const float scale = i == current ? s : 0.5f * s;
        pips[i] = gaMenuBuild::sprite(
            "Common/MenuPip", "MenuPip", 4, drawOrder,
            centreX - static_cast<float>(count - 1) * 15.0f * s + 30.0f * s * static_cast<float>(i),
            height - 89.6f * s, scale, scale);
        // With a null view the pips are made but not added to any viewport.
        if (view != nullptr) view->addVisual(pips[i].get());
    }
}

void updatePips(elSSP<elVisual2d> (&pips)[6], int32_t current) {
    const float s = gaUIScale::get();
    for (int32_t i = 0; i < 6; ++i) {
        // Empty slots are skipped, so this also works after `buildPips` filled fewer than six.
        if (!pips[i]) continue;
        const float scale = i == current ? s : 0.5f * s;
        pips[i]->setScale(scale, scale);
        pips[i]->colour.w = i == current ? 1.0f : 0.7f;
    }
}

int32_t shoulderDirection(float repeatTimer) {
    elInputManager* inputs = elInputManager::getInstance();
    elInputDevice* device = inputs != nullptr ? inputs->getDevice(0) : nullptr;
    elInputDeviceX360* pad = device != nullptr ? device->getPadDevice() : nullptr;
    if (pad == nullptr) return 0;
    // A held shoulder repeats only when the repeat timer is exactly 0; otherwise only a fresh
    // press counts. LB is tested first, so both together give -1.
    const bool timerDone = repeatTimer == 0.0f;
    if (pad->isPressed(gaInputManager::kPadLeftShoulder) ||
        (timerDone && pad->isDown(gaInputManager::kPadLeftShoulder))) {
        return -1;
    }
    if (pad->isPressed(gaInputManager::kPadRightShoulder) ||
        (timerDone && pad->isDown(gaInputManager::kPadRightShoulder))) {
        return 1;
    }
    return 0;
}

}  // namespace gaMenuWidgets
