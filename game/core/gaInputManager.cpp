/*
 * Turns the first input device into the game's controls. updateTouches, which gaGame::update calls
 * once per frame, maps the mouse's right button, wheel and left button to three, two or one
 * touches and detects taps. It also drives a spring-smoothed zoom and switches between pad and
 * pointer mode, telling the current state, the tutorials and the cursor. The getters read the pad
 * through the scheme that scheme() returns, where a stick, trigger or button number of 0 means
 * that control is unused. Sticks and triggers are numbered from 1. The target and thrust getters
 * keep edge state between calls in targetRepeat, targetStickActive and thrustHeld.
 */
#include "game/core/gaInputManager.h"

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDevicePC.h"
#include "engine/input/elInputDeviceX360.h"
#include "engine/input/elInputManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaState.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaSaveGameManager.h"

namespace {

constexpr uint32_t A = gaInputManager::kPadA;

elVec3 normalisedOrUp(const elVec3& v) { return v.normalisedSafe(); }

}  // namespace

const gaInputManager::Scheme gaInputManager::kSchemes[3] = {
    {1, 0, A, 1, 1, 0, A, 0, 2, 0, 0, 2},
    {1, 0, A, 1, 1, 0, 0, 2, 2, 0, 0, 0},
    {1, 2, 0, 1, 1, 2, 0, 0, 0, A, gaInputManager::kPadLeftShoulder, 2},
};

gaInputManager* gaInputManager::instance() {
    // Made on the first call; its constructor's reset reads the save game manager's settings.
    static gaInputManager input;
    return &input;
}

gaInputManager::gaInputManager() { reset(); }

elInputDevice* gaInputManager::device() {
    elInputManager* input = elInputManager::getInstance();
    return input != nullptr ? input->getDevice(0) : nullptr;
}

namespace {

elInputDeviceX360* pad() {
    elInputManager* input = elInputManager::getInstance();
    elInputDevice* device = input != nullptr ? input->getDevice(0) : nullptr;
    return device != nullptr ? device->getPadDevice() : nullptr;
}

elInputDevicePC* pc() {
    elInputManager* input = elInputManager::getInstance();
    elInputDevice* device = input != nullptr ? input->getDevice(0) : nullptr;
    return device != nullptr ? device->getPCDevice() : nullptr;
}

elVec3 stick(elInputDeviceX360& p, int32_t number) {
    // Scheme stick numbers start at 1, while the device's start at 0.
    const elVec2 s = p.getStick(number - 1);
    return {s.x, s.y, 0.0f};
}

}  // namespace

void gaInputManager::reset() {
    invertThrust = gaSaveGameManager::instance()->getSettings().invertThrust ? 1 : 0;
    touches.clear();
    previousTouchCount = 0;
    touchTime = 0.0f;
    zoomDelta = 0.0f;
    zoomVelocity = zoomPosition = zoomTarget = 0.0f;
    wheelDelta = 0;
    tapped = 0;
    targetRepeat = 0.0f;
    targetStickActive = 0;
    padMode = 0;
}

void gaInputManager::updateTouches() {
    // The previous count is taken before polling, so a change in count marks a touch starting or
    // ending.
    previousTouchCount = static_cast<int32_t>(touches.size());
    touches.clear();
    pollPointer();
    tapped = 0;
    if (touches.size() == 1) {
        // The start point is recorded only on the poll where a single touch begins.
        if (previousTouchCount != 1) touchStart = touches[0];
        touchTime += gaGame::stepTime;
        touchPosition = touches[0];
        return;
    }
    // A tap is a single touch that lasted at most 0.5 s and moved under 10 units. Pressing at
    // (100, 100) and releasing 0.3 s later at (106, 107) gives 36 + 49 = 85 < 100, so it taps.
    if (previousTouchCount == 1 && touches.empty() && touchTime <= 0.5f) {
        const float dx = touchPosition.x - touchStart.x;
        const float dy = touchPosition.y - touchStart.y;
        if (dx * dx + dy * dy < 100.0f) tapped = 1;
    }
    // The timer resets whenever the count is not exactly one, including two or three touches.
    touchTime = 0.0f;
}

void gaInputManager::pollPointer() {
    // targetRepeat counts up by stepTime while it is negative and stops at zero; getTargetInput
    // allows a repeat once it is zero or above.
    targetRepeat = targetRepeat + gaGame::stepTime < 0.0f ? targetRepeat + gaGame::stepTime : 0.0f;
    wheelDelta = 0;
    elInputDevice* logical = device();
    elInputDevicePC* mouse = pc();
    elInputDeviceX360* p = pad();
    if (mouse != nullptr) {
        const int32_t notches = mouse->getWheel(1);
        // The right button wins over the wheel, which wins over the left button. isPauseRequested
        // takes the poll where three touches start as a pause.
        if (mouse->isDown(elInputCode::mouseRight)) {
            touches.assign(3, elVec2{0.0f, 0.0f});
        } else if (notches != 0) {
            touches.assign(2, elVec2{0.0f, 0.0f});
            wheelDelta = notches;
            // Each wheel notch moves the zoom target by 1; a held shoulder moves it by 0.3 on
            // every poll.
            zoomTarget += static_cast<float>(notches);
        } else if (mouse->isDown(elInputCode::mouseLeft) && logical != nullptr) {
            touches.push_back(logical->getPointerPosition());
        }
    }
    if (p != nullptr) {
        if (p->isDown(kPadLeftShoulder)) {
            zoomTarget -= 0.3f;
        } else if (p->isDown(kPadRightShoulder)) {
            zoomTarget += 0.3f;
        }
    }
    const float dt = gaGame::stepTime;
    // A damped spring pulls the zoom toward its target. The velocity is updated first and the new
    // velocity moves the position, and zoomDelta is this poll's movement.
    const float a = (zoomTarget - zoomPosition) * springStiffness - springDamping * zoomVelocity;
    zoomVelocity += a * dt;
    const float before = zoomPosition;
    zoomPosition += zoomVelocity * dt;
    zoomDelta = zoomPosition - before;

    if (p == nullptr) return;
    if (padMode == 0) {
        // A squared length over 0.1 is a stick deflection of about 0.32; any such use, a trigger
        // or a pad change enters pad mode.
        const bool used = stick(*p, 1).lengthSquared() > 0.1f ||
                          stick(*p, 2).lengthSquared() > 0.1f || p->getTrigger(0) > 0.0f ||
                          p->getTrigger(1) > 0.0f || p->hasChanged();
        if (used) setPadMode(true);
    } else {
        // Using the pointer, pressing the right button or turning the wheel leaves pad mode.
        const bool pointer = (logical != nullptr && logical->wasPointerUsed()) ||
                             (mouse != nullptr && mouse->isPressed(elInputCode::mouseRight)) ||
                             wheelDelta != 0;
        if (pointer) setPadMode(false);
    }
}

void gaInputManager::setPadMode(bool on) {
    padMode = on ? 1 : 0;
    if (gaState* state = gaStateManager::currentState()) state->onInputDeviceChanged(on);
    if (gaTutorialManager* tutorials = gaTutorialManager::get()) {
        tutorials->refreshTexts(on, invertThrust != 0);
    }
    if (elInputDevicePC* mouse = pc()) mouse->showCursor(!on);
}

bool gaInputManager::hasTargetControl() const {
    // Target control exists only in pad mode, and only when the scheme has a target stick or
    // button.
    return padMode != 0 && (scheme().targetStick != 0 || scheme().targetButton != 0);
}

bool gaInputManager::getTargetInput(elVec3& d) {
    d = elVec3(0.0f, 0.0f, 0.0f);
    bool request = false;
    elInputDeviceX360* p = pad();
    if (p == nullptr) {
        targetStickActive = 0;
        return false;
    }
    const Scheme& s = scheme();
    if (s.targetButton != 0) {
        // The button requests on its first press, and again while held whenever targetRepeat is at
        // zero or above.
        request =
            p->isPressed(s.targetButton) || (p->isDown(s.targetButton) && targetRepeat >= 0.0f);
    }
    bool active = false;
    if (s.targetStick != 0) {
        const elVec3 v = stick(*p, s.targetStick);
        // A squared length of 0.04 means a stick length over 0.2.
        active = v.lengthSquared() > 0.04f;
        // The stick requests only when it becomes active or a repeat is allowed; a button request
        // already made stands.
        if (!request) request = active && (targetStickActive == 0 || targetRepeat >= 0.0f);
        // d takes the stick's direction even when the stick is below the threshold.
        d = normalisedOrUp(v);
    }
    // Any request resets the repeat timer to zero.
    if (request) targetRepeat = 0.0f;
    targetStickActive = active ? 1 : 0;
    return request;
}

bool gaInputManager::getStationAim(elVec3& d) const {
    elInputDeviceX360* p = pad();
    const Scheme& s = scheme();
    if (p != nullptr && s.stationAimStick != 0) {
        const elVec3 v = stick(*p, s.stationAimStick);
        // The stick must be pushed beyond 0.8, so small deflections do not aim the station.
        if (v.length() > 0.8f) {
            d = normalisedOrUp(v);
            // A stickSense of 0 reverses the aim.
            if (s.stickSense == 0) d = -d;
            return true;
        }
    }
    d = elVec3(0.0f, 0.0f, 0.0f);
    return false;
}

bool gaInputManager::isLaunchPressed() const {
    elInputDeviceX360* p = pad();
    if (p == nullptr) return false;
    const Scheme& s = scheme();
    // Launch needs the trigger past half, or the button pressed on this poll.
    if (s.launchTrigger != 0 && p->getTrigger(s.launchTrigger - 1) > 0.5f) return true;
    return s.launchButton != 0 && p->isPressed(s.launchButton);
}

bool gaInputManager::getFireInput(elVec3& d, bool& aimShown) const {
    aimShown = false;
    d = elVec3(0.0f, 0.0f, 0.0f);
    elInputDeviceX360* p = pad();
    if (p == nullptr) return false;
    const Scheme& s = scheme();
    bool fired = s.fireTrigger != 0 && p->getTrigger(s.fireTrigger - 1) > 0.5f;
    if (!fired) fired = s.fireButton != 0 && p->isPressed(s.fireButton);
    if (s.fireAimStick != 0) {
        const elVec3 v = stick(*p, s.fireAimStick);
        // With an aim stick, firing needs it deflected past 0.2. Otherwise nothing fires and no
        // aim is shown, whatever the trigger says.
        if (v.lengthSquared() <= 0.04f) return false;
        aimShown = true;
        d = normalisedOrUp(v);
        return fired;
    }
    gaPlayerList* players = gaPlayerList::get();
    gaPlayerLocal* ship = players != nullptr ? players->firstPlayer() : nullptr;
    // Without an aim stick, the direction is the ship's target direction, and firing counts only
    // when the ship gives one.
    if (fired && ship != nullptr && ship->getTargetDirection(d)) return true;
    d = elVec3(0.0f, 0.0f, 0.0f);
    return false;
}

bool gaInputManager::getThrustInput(elVec3& d, bool& pressed, bool& active) {
    pressed = false;
    active = false;
    elInputDeviceX360* p = pad();
    const Scheme& s = scheme();
    if (p == nullptr || s.thrustStick == 0) {
        d = elVec3(0.0f, 0.0f, 0.0f);
        return false;
    }
    elVec3 v = stick(*p, s.thrustStick);
    // Each axis goes through applyDeadZone with 0.15 and 0.75 on its own.
    v.x = applyDeadZone(v.x, 0.15f, 0.75f);
    v.y = applyDeadZone(v.y, 0.15f, 0.75f);
    bool held = false;
    if (v.lengthSquared() > 0.000001f) {
        // A scheme with no thrust trigger or button thrusts on the stick alone.
        if (s.thrustTrigger == 0 && s.thrustButton == 0) {
            held = true;
        } else {
            held = (s.thrustTrigger != 0 && p->getTrigger(s.thrustTrigger - 1) > 0.5f) ||
                   (s.thrustButton != 0 && p->isDown(s.thrustButton));
        }
        active = true;
        // pressed is true only on the first call of a hold: held now, while thrustHeld from the
        // previous call was 0.
        pressed = held && thrustHeld == 0;
    }
    // A stick at rest clears thrustHeld, so the next push reports pressed again.
    thrustHeld = held ? 1 : 0;
    d = normalisedOrUp(v);
    return held;
}

bool gaInputManager::isBackPressed() const {
    elInputDevicePC* mouse = pc();
    elInputDeviceX360* p = pad();
    elInputDevice* logical = device();
    return (mouse != nullptr && mouse->isPressed(kEscape)) ||
           (p != nullptr && p->isPressed(kPadB)) || (logical != nullptr && logical->isPressed(2));
}

bool gaInputManager::isPauseRequested() const {
    // Three touches count only on the poll they start, so holding the right button pauses once.
    if (touches.size() == 3 && previousTouchCount != 3) return true;
    elInputDevicePC* mouse = pc();
    if (mouse != nullptr && mouse->isPressed(kEscape)) return true;
    elGraphicsDevice* graphics = elGraphicsDevice::getInstance();
    // While the window is in the background, every call asks for a pause.
    if (graphics != nullptr && !graphics->isWindowForeground()) return true;
    elInputDeviceX360* p = pad();
    return p != nullptr && p->isPressed(kPadStart);
}

void gaInputManager::setInvertThrust(bool flag) {
    // An unchanged flag returns early and leaves the tutorial texts alone.
    if ((invertThrust != 0) == flag) return;
    invertThrust = flag ? 1 : 0;
    if (gaTutorialManager* tutorials = gaTutorialManager::get()) {
        tutorials->refreshTexts(padMode != 0, flag);
    }
}
