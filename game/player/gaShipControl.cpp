// The ship's controls: turning the launch station and launching while docked, and the pad and
// pointer steering while flying.
#include <algorithm>
#include <cmath>

#include "engine/core/elMath.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/player/gaObjectStation.h"
#include "game/player/gaShip.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"

namespace {

using elMath::kPi;
using elMath::kTwoPi;
// These are the turn rates for pad aiming. padStationControl blends from the slow rate near the
// goal to the fast rate a quarter turn or more away.
constexpr float kPadSlowRate = 0.17453293f;
constexpr float kPadFastRate = 2.4434610f;
constexpr int32_t kLaunchSound = gaSoundTable::kDecouple;
constexpr int32_t kStationStopSound = gaSoundTable::kStationRotateStop;

// The target heading's nearest equivalent to the current heading (the shorter turn).
float nearestEquivalent(float current, float target) {
    // The target, target - 2π and target + 2π are tried, and the one closest to current wins. With
    // current 3.0 and target -3.0, target + 2π ≈ 3.28 is only 0.28 away, so the turn goes that way
    // instead of 6.0 back round.
    float best = target;
    for (const float candidate : {target - kTwoPi, target + kTwoPi}) {
        if (std::fabs(candidate - current) < std::fabs(best - current)) best = candidate;
    }
    return best;
}

bool tutorialMission() {
    // The index is checked against the progression before its record is read.
    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    const gaProgression* progression = gaProgression::instance();
    return progression->isLevel(level) && progression->getLevel(level).tutorialMission;
}

}  // namespace

bool gaShip::pointerRay(const elVec2& point, elVec3& start, elVec3& end, elVec3& onPlane) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    const elViewport* view = gaMainView();
    if (device == nullptr || view == nullptr || !view->camera) return false;
    // The screen point becomes a world segment from start to end, which is then cut by the z = 0
    // plane.
    device->unprojectFromScreen(*view->camera, point.x, point.y, start, end, *view);
    const float dz = end.z - start.z;
    // A ray parallel to the plane meets it nowhere.
    if (dz == 0.0f) return false;
    // t is the fraction of the segment where z reaches zero. With start.z 10 and end.z -10, t =
    // 0.5, the midpoint. z is then set to exactly zero to remove rounding.
    const float t = -start.z / dz;
    onPlane = start + (end - start) * t;
    onPlane.z = 0.0f;
    return true;
}

void gaShip::stepDocked() {
    const bool before = stationTurning;
    // Station input is ignored while aimLockTime is positive. Pad control runs only if the pointer
    // step left the ship docked, since a pointer release launches it.
    if (aimLockTime <= 0.0f) {
        pointerStationControl();
        if (state == kDocked) padStationControl();
    }
    // The loop channel opens when turning starts. When turning stops, the channel closes and the
    // stop sound plays once. stationTurningSound remembers which of these last happened.
    if (stationTurning != before || stationTurning != stationTurningSound) {
        gaLevelSounds* sounds = gaLevelSounds::get();
        if (stationTurning && !stationTurningSound) {
            if (sounds != nullptr) sounds->setChannel(gaLevelSounds::kStationRotate, true, 0.0f);
        } else if (!stationTurning && stationTurningSound) {
            if (sounds != nullptr) sounds->setChannel(gaLevelSounds::kStationRotate, false, 0.0f);
            playSoundAt(gaSoundTable::instance()->get(kStationStopSound), gaCategory::kStation,
                        1.0f, true, position);
        }
    }
    stationTurningSound = stationTurning;
}

void gaShip::turnStation(float target, float rate) {
    const float dt = gaGame::scaledStepTime;
    float heading = getHeading();
    const float goal = nearestEquivalent(heading, target);
    const float gap = std::fabs(heading - goal);
    // Turning is flagged only when the gap exceeds two slow-rate steps, so small corrections do
    // not start the turning sound. Only a report of reaching the goal from approachAtRate clears
    // the flag.
    if (approachAtRate(heading, goal, rate)) {
        stationTurning = false;
    } else if (gap > 2.0f * kStationSlowRate * dt && !stationTurning) {
        stationTurning = true;
    }
    setHeading(heading);
}

void gaShip::placeOnRim() {
    gaLevelObject* launchObject = world != nullptr ? world->launchObject : nullptr;
    if (launchObject == nullptr) return;
    const elVec3 nose = transform.rows[2];
    // The ship is set on the launch body's surface along its nose, kRimGap clear of it. Velocity
    // is zeroed so the docked ship does not drift.
    position = launchObject->position + nose * (launchObject->getRadius() + getRadius() + kRimGap);
    transform.translation() = position;
    if (gaObjectStation* station = launchStation()) station->setFacing(nose);
    velocity = elVec3();
}

void gaShip::padStationControl() {
    gaInputManager& input = *gaInputManager::instance();
    gaObjectStation* station = launchStation();
    if (station != nullptr && input.padMode != 0) station->showLaunchGuide(true);
    elVec3 aim;
    if (input.getStationAim(aim)) {
        callScriptFunction(*gaLevelScriptHost::instance(), "stationRotated", nullptr, nullptr);
        const float heading = getHeading();
        // Heading is measured with atan2(x, y), the same convention as the other heading goals in
        // this file.
        const float goal = nearestEquivalent(heading, std::atan2(aim.x, aim.y));
        // u is the gap as a fraction of a quarter turn, clamped to 0..1. A gap of π/8 gives u =
        // 0.5, a rate halfway between slow and fast, and any gap of π/4 or more gives the fast
        // rate.
        const float u = std::clamp(std::fabs(heading - goal) / (kPi / 4.0f), 0.0f, 1.0f);
        turnStation(goal, kPadSlowRate + (kPadFastRate - kPadSlowRate) * u);
    } else if (input.padMode != 0) {
        stationTurning = false;
    }
    // The ship is re-placed every step so it stays on the rim as the heading changes. Launch comes
    // after this, from the placed position.
    placeOnRim();
    if (input.isLaunchPressed()) launch();
}

void gaShip::pointerStationControl() {
    gaInputManager& input = *gaInputManager::instance();
    gaObjectStation* station = launchStation();
    if (multiTouch) {
        // (-1, -1) marks no drag in progress. A second finger cancels the drag, so lifting fingers
        // afterwards does not launch.
        dragStart = elVec2{-1.0f, -1.0f};
        if (station != nullptr) station->showLaunchGuide(false);
        stationTurning = false;
    } else if (input.touches.size() == 1) {
        if (station != nullptr) station->showLaunchGuide(true);
        const elVec2 point = input.touches[0];
        dragStart = point;
        elVec3 start, end, p;
        // If the ray misses the plane, the step ends before placeOnRim.
        if (!pointerRay(point, start, end, p)) return;
        gaLevelObject* launchObject = world != nullptr ? world->launchObject : nullptr;
        if (launchObject != nullptr) {
            // Over the station itself the drag aims nothing.
            if (!segmentPasses(start, end, launchObject->position, launchObject->getRadius())) {
                // Like a sling: the ship leaves from the far side, away from the point.
                elVec3 aim = (launchObject->position - p).normalisedSafe();
                // invertThrust flips the aim so the ship leaves toward the touched point instead.
                if (input.invertThrust != 0) aim = -aim;
                turnStation(std::atan2(aim.x, aim.y), kStationTurnRate);
            }
        }
    } else if (input.touches.empty() && dragStart.x >= 0.0f && dragStart.y >= 0.0f) {
        // The touch was released: the ship launches.
        dragStart = elVec2{-1.0f, -1.0f};
        placeOnRim();
        launch();
        // The return skips the placeOnRim at the end, which has already been done just above.
        return;
    }
    placeOnRim();
}

void gaShip::launch() {
    stationTurning = false;
    playSoundAt(gaSoundTable::instance()->get(kLaunchSound), gaCategory::kShip, 1.0f, true,
                position);
    startLaunchEffects();
    hasLaunched = true;
    if (gaObjectStation* station = launchStation()) station->showLaunchGuide(false);
    // The ship leaves the docked state here. stepDocked checks that state before running pad
    // control in the same step.
    state = kLaunching;
    stateTime = 0.0f;
    if (world != nullptr) world->timerStopped = false;
    gaSaveGameManager::instance()->getStats().count(&gaSaveGameChunkStats::launches);
    callScriptFunction(*gaLevelScriptHost::instance(), "playerLaunched", nullptr, nullptr);
}

void gaShip::padSteering() {
    gaInputManager& input = *gaInputManager::instance();
    const float dt = gaGame::scaledStepTime;
    elVec3 d;
    // Target selection, the reticle and firing all need a held plasma whose delivery is allowed. d
    // is reused: each input call overwrites it before use.
    if (heldPlasma != nullptr && plasmaDeliveryAllowed && input.getTargetInput(d)) {
        selectTarget(d, true, false);
    }
    bool aimShown = false;
    const bool fire = input.getFireInput(d, aimShown);
    if (heldPlasma != nullptr && plasmaDeliveryAllowed && aimShown) drawReticle(d);
    if (heldPlasma != nullptr && plasmaDeliveryAllowed && fire) firePlasma(d.normalisedSafe());

    bool pressed = false, given = false;
    // This d is the thrust direction that boost uses below.
    const bool held = input.getThrustInput(d, pressed, given);
    if (given && boostAllowed) {
        arrowTargetAlpha = 1.0f;
        const float sign = input.invertThrust != 0 ? -1.0f : 1.0f;
        // The arrow points where the boost will push, reversed when thrust is inverted.
        arrowDirection = elVec2{d.x * sign, d.y * sign};
    }
    // The cooldown is pointer steering's and runs down there, once a step, so that a fire
    // holds boosts off for its whole 0.75 s.
    if (dt != 0.0f && boostAllowed && (pressed || (held && padHoldTimer > kHoldRepeat))) {
        padHoldTimer = 0.0f;
        boostCooldown = 0.0f;
        boost(d);
    } else {
        padHoldTimer += gaGame::stepTime;
    }
}

void gaShip::pointerSteering() {
    gaInputManager& input = *gaInputManager::instance();
    const float dt = gaGame::scaledStepTime;
    // The cooldown runs down on scaled time. Two fingers hold it full, and lifting every finger
    // clears it.
    boostCooldown = std::max(0.0f, boostCooldown - dt);
    if (multiTouch) {
        pointerHoldTime = 0.0f;
        boostCooldown = kBoostCooldown;
    }
    // A single touch counts only once the cooldown has ended. It is fresh if no finger was down
    // last step, and it repeats once held kHoldRepeat or longer.
    const bool one = input.touches.size() == 1 && boostCooldown <= 0.0f;
    const bool fresh = one && input.previousTouchCount == 0;
    const bool repeated = one && !fresh && pointerHoldTime >= kHoldRepeat;
    const bool taken = fresh || repeated;
    if (taken || input.touches.empty()) {
        pointerHoldTime = 0.0f;
        if (input.touches.empty()) boostCooldown = 0.0f;
    } else {
        pointerHoldTime += gaGame::stepTime;
    }
    if (taken && (dt != 0.0f || tutorialMission())) {
        elVec3 start, end, p;
        if (pointerRay(input.touches[0], start, end, p)) {
            bool fired = false;
            // Only a fresh tap can fire. Tapping where no shot is taken boosts the ship away from
            // the touched point.
            if (!repeated) fired = fireAtPointer(start, end, p);
            if (fired) boostCooldown = kBoostCooldown;
            // When the scaled step is zero, only tutorial missions take taps. They may fire but
            // not boost, and they return before the heading update.
            if (dt == 0.0f) return;
            if (boostAllowed && !fired) boost(-(p - position).normalisedSafe());
        }
    }
    // The ship turns toward its travel direction. When it is still, the last direction is kept.
    if (!velocity.isZero()) lastDirection = velocity.normalisedSafe();
    float heading = getHeading();
    const float goal = nearestEquivalent(heading, std::atan2(lastDirection.x, lastDirection.y));
    approachAtRate(heading, goal, kHeadingTurnRate);
    setHeading(heading);
}
