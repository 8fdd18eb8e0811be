/*
 * Drives the level camera from script settings, then from reset and a per-step update.
 * loadSettings fills the zoom limits, pitch and positions from globals. reset aims the spring at
 * the spawn, starts on the overview while the intro banner runs, and builds the fixed overview
 * matrix. update applies zoom input, advances the spring-driven follow pose, blends between the
 * two poses while blendTimer runs, and writes the result to the main view's camera. setTargetPose
 * starts or reverses a blend.
 */
#include "game/presentation/gaLevelCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaPlayerList.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFarPlane = 1000.0f;
constexpr float kNearPlane = 1.0f;
constexpr float kFieldOfView = 30.0f;
// Single-screen levels: within this distance of the centre the camera drifts toward it.
constexpr float kCentreDrift = 25.0f;
// Views at least this many pixels wide keep the level's zoom limits; narrower ones come closer.
constexpr int32_t kFullWidth = 1024;

// The global when it is a number; anything else (numeric strings included) keeps the value.
void readNumber(elScriptContext& context, const char* name, float& value) {
    const elScriptValue global = context.getGlobal(name);
    if (global.getType() == elScriptValue::typeNumber) value = global.toNumber();
}

elVec3 readVector(const elScriptValue& value) {
    return elVec3(value.getNumberAt(0), value.getNumberAt(1), value.getNumberAt(2));
}

elCamera* mainCamera() {
    gaGame* game = gaGame::instance();
    if (game == nullptr) return nullptr;
    elSSP<elViewport> view = game->getView(0);
    return view ? view->camera.get() : nullptr;
}

// Pixels across the main view (its rectangle holds both edges). Without a main view there is
// no screen to fit, and the camera keeps the zoom limits of a wide one.
int32_t mainViewWidth() {
    gaGame* game = gaGame::instance();
    elSSP<elViewport> view = game != nullptr ? game->getView(0) : elSSP<elViewport>();
    // Adds 1 because x1 is the last pixel column, not one past it.
    return view ? view->x1 - view->x0 + 1 : kFullWidth;
}

}  // namespace

gaLevelCamera::gaLevelCamera() = default;

void gaLevelCamera::loadSettings(elScriptContext& context) {
    loadSettings(context, mainViewWidth());
}

void gaLevelCamera::loadSettings(elScriptContext& context, int32_t viewWidth) {
    maxZoom = 40.0f;
    minZoom = 15.0f;
    pitch = 0.0f;
    // The _PC globals are read after the plain ones, so where both exist the _PC values win.
    readNumber(context, "MaxZoomDist", maxZoom);
    readNumber(context, "MinZoomDist", minZoom);
    readNumber(context, "MaxZoomDist_PC", maxZoom);
    readNumber(context, "MinZoomDist_PC", minZoom);
    readNumber(context, "CamPitch", pitch);

    // The factor is 1 at 1024 pixels or more and falls linearly to 0.65 at width 0. For example, a
    // 768-wide view gives ratio 0.75 and factor 1 - 0.35 × 0.25 = 0.9125.
    const float ratio = std::clamp(static_cast<float>(viewWidth) / kFullWidth, 0.0f, 1.0f);
    const float factor = 1.0f - 0.35f * (1.0f - ratio);
    minZoom *= factor;
    // The default zoom sits a third of the way from the already scaled minimum toward the maximum,
    // multiplied by the factor. With 15 and 40 on a wide view it is 15 + 0.33 × 25 = 23.25.
    defaultZoom = factor * (minZoom + 0.33f * (maxZoom - minZoom));

    const elScriptValue initial = context.getGlobal("InitialCamPos");
    // Any non-nil initial position counts, while the overview point must be a table.
    initialPositionSet = !initial.isNil();
    if (initialPositionSet) initialPosition = readVector(initial);
    const elScriptValue overview = context.getGlobal("OverviewCamPos");
    overviewSet = overview.getType() == elScriptValue::typeTable;
    if (overviewSet) overviewPoint = readVector(overview);
    singleScreen = context.getGlobal("SingleScreen").toBool();
}

elMatrix34 gaLevelCamera::followRotation() const {
    elMatrix34 rotation = elMatrix34::fromRotationY(kPi);
    elMatrix34::concatenate(rotation, elMatrix34::fromRotationX(pitch * kPi / 180.0f));
    return rotation;
}

elVec3 gaLevelCamera::restPosition() const {
    // Where the spring is parked while the overview shows: the script's initial position if set,
    // else the level centre on single-screen levels, else the spawn.
    if (initialPositionSet) return initialPosition;
    return singleScreen ? elVec3() : spawnPosition;
}

void gaLevelCamera::reset() {
    gaPlayerList* players = gaPlayerList::get();
    followObject = players != nullptr ? players->firstPlayer() : nullptr;
    spring.stiffness = kStiffness;
    spring.damping = springDamping(kStiffness);
    spring.position = singleScreen ? elVec3() : spawnPosition;
    spring.velocity = elVec3();

    if (elCamera* camera = mainCamera()) {
        camera->farDistance = kFarPlane;
        camera->nearDistance = kNearPlane;
        camera->setFov(kFieldOfView);
    }
    zoom = defaultZoom;
    blendTimer = 0.0f;

    const gaLevelIntro* intro = gaLevelIntro::get();
    const bool bannerIdle = intro == nullptr || intro->getState() == gaLevelIntro::kIdle;
    // While the banner runs the camera starts parked on the overview; otherwise it starts straight
    // on the ship.
    currentPose = targetPose = bannerIdle ? followPoseId : kOverview;

    overviewPose = followRotation();
    const elVec3 look = singleScreen ? elVec3() : (overviewSet ? overviewPoint : spawnPosition);
    // Backs away from the look point along row 2 by twice the maximum zoom, which is 80 units with
    // the default 40.
    overviewPose.translation() = look - overviewPose.rows[2] * (2.0f * maxZoom);

    // With an initial position set, the follow pose is left unbuilt here, and the first update
    // builds it.
    if (!initialPositionSet) updateFollowPose();
    output = currentPose == kOverview ? overviewPose : followPose;
}

void gaLevelCamera::updateFollowPose() {
    followPose = followRotation();
    elVec3 point;
    if (docked)
        point = launchPosition;
    else if (followObject != nullptr)
        point = followObject->getTransform().translation();
    if (singleScreen) {
        // On single-screen levels the target is scaled by distance / 25. A ship 10 units from the
        // centre pulls the camera only 4 units out, and from 25 units on it is followed fully.
        const float share = std::clamp(point.length() / kCentreDrift, 0.0f, 1.0f);
        point *= share;
    }
    const elVec3 position = springStep(spring, point, gaGame::scaledStepTime);
    followPose.translation() = position - followPose.rows[2] * (2.0f * zoom);
}

void gaLevelCamera::applyZoomInput(float zoomDelta) {
    if (currentPose == kOverview && targetPose == kOverview) return;
    if (zoomDelta == 0.0f || std::isnan(zoomDelta)) return;
    // Input is subtracted, so a positive delta brings the camera closer, clamped to [minZoom,
    // maxZoom].
    zoom = std::clamp(zoom - zoomDelta, minZoom, maxZoom);
}

void gaLevelCamera::update() {
    if (const gaInputManager* input = gaInputManager::instance()) applyZoomInput(input->zoomDelta);
    updateFollowPose();
    if (blendTimer > 0.0f) {
        // Counts down the unscaled stepTime, so blends keep their 0.7 s even when game time is
        // slowed.
        blendTimer -= gaGame::stepTime;
        if (blendTimer <= 0.0f) blendTimer = 0.0f;
        // t runs from 0 to 1 over the blend; at t = 0.5 the eased value is 0.5.
        const float t = 1.0f - blendTimer / blendTime;
        const float eased = 0.5f - 0.5f * std::cos(kPi * t);
        const bool fromOverview = currentPose == kOverview;
        elMatrix34::blend(fromOverview ? overviewPose : followPose,
                          fromOverview ? followPose : overviewPose, eased, output);
        if (blendTimer == 0.0f) currentPose = targetPose;
    } else {
        if (currentPose == kOverview) {
            // Parked: a later blend toward the ship starts its travel from here.
            spring.position = restPosition();
            spring.velocity = elVec3();
            output = overviewPose;
        } else {
            output = followPose;
        }
    }
    if (elCamera* camera = mainCamera()) camera->transform = output;
}

void gaLevelCamera::setTargetPose(int32_t pose) {
    if (pose == targetPose) return;
    targetPose = pose;
    if (blendTimer <= 0.0f) {
        blendTimer = blendTime;
        return;
    }
    // A mid-blend request restarts the blend from the other end with the remaining time mirrored.
    // For example, 0.2 s left of 0.7 becomes 0.5 s. Because the cosine ease is symmetric, the
    // output continues from the same point without a jump.
    currentPose = pose != kOverview ? kOverview : followPoseId;
    blendTimer = blendTime - blendTimer;
}
