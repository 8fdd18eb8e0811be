/*
 * Builds stations from level entries, keeps their visuals in step with the station and tracks
 * activation. The visuals are two model parts, a gravity ring, up to four shadows and a launch
 * guide. make sets the facings and activation data; createVisuals builds every visual, then places
 * them. Each active step, update turns the station toward the ship (except the launch object while
 * the ship is docked), moves it, advances the outer part's loop, re-places the visuals and
 * activates the station when the ship comes close. Every setFacing call re-places the launch
 * guide.
 */
#include "game/player/gaObjectStation.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/scene/elVisualShader.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/player/gaLevelModels.h"
#include "game/player/gaShip.h"
#include "game/world/gaBodyVisuals.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaSunLighting.h"
#include "game/world/gaWorldVisuals.h"

namespace {
constexpr float kDegrees = 0.017453292f;
constexpr float kQuarterTurn = 1.5707964f;
// The ring lies a hair below the level's plane, under the station.
constexpr float kRingDrop = 0.01f;
}  // namespace

// The item angle and number are ignored. InitialRotation is in degrees from +y toward +x: 90 gives
// a facing of (1, 0, 0). The activation radius defaults to outerRadius, clamped to [0, kLimit].
gaLevelObject* gaObjectStation::make(const elScriptValue& entry, gaLevelReader& reader, float,
                                     int32_t, int32_t worldIndex) {
    auto* station = new gaObjectStation;
    station->readParameters(entry, reader, false, -1.0f, 0, worldIndex);
    station->setFacing(elVec3(0.0f, 1.0f, 0.0f));
    station->initialFacing = elVec3(0.0f, 1.0f, 0.0f);
    if (entry.hasField("InitialRotation")) {
        const float d = reader.number(entry, "InitialRotation", 0.0f) * kDegrees;
        station->initialFacing = elVec3(std::sin(d), std::cos(d), 0.0f);
    }
    station->isLaunchStation = reader.boolean(entry, "LaunchPosition", false);
    station->activated = station->isLaunchStation;
    station->activationRadius =
        reader.number(entry, "ActivationRadius", station->outerRadius, 0.0f, gaLevelReader::kLimit);
    station->setFacing(station->initialFacing);
    return station;
}

gaObjectStation::gaObjectStation() { type = kStation; }

gaObjectStation::~gaObjectStation() { releaseVisuals(); }

// Releasing first means a second call replaces the visuals rather than doubling them. Each part
// gets its own shader so the suns can light it separately.
void gaObjectStation::createVisuals() {
    releaseVisuals();
    innerVisual = gaWorldVisuals::makeVisual(kInnerModel, active);
    outerVisual = gaWorldVisuals::makeVisual(kOuterModel, active);
    for (elVisual3d* part : {innerVisual.get(), outerVisual.get()}) {
        part->flags |= elVisual3d::kCull;
        part->shader = new elVisualShader();
    }
    // The outer part's channels follow the loop the update runs.
    outerVisual->flags &= static_cast<uint8_t>(~elVisual3d::kOwnTimes);
    // update wraps loopTime against this length.
    loopLength = gaWorldVisuals::animationLength(kOuterModel);
    ringVisual = gaWorldVisuals::makeVisual(kRingModel, active);
    ringVisual->alpha =
        std::min(gaBodyVisuals::stationRingAlpha(outerRadius), gaBodyVisuals::kSoftAlpha);
    for (elSSP<elVisual3d>& shadow : shadowVisuals) {
        shadow = gaWorldVisuals::makeVisual(kShadowModel, false);
        shadow->flags |= elVisual3d::kCull;
    }
    launchGuideVisual = gaWorldVisuals::makeVisual(kLaunchGuideModel, false);
    placeVisuals();
    placeLaunchGuide();
}

void gaObjectStation::releaseVisuals() {
    gaWorldVisuals::dropVisual(innerVisual);
    gaWorldVisuals::dropVisual(outerVisual);
    gaWorldVisuals::dropVisual(ringVisual);
    for (elSSP<elVisual3d>& shadow : shadowVisuals) gaWorldVisuals::dropVisual(shadow);
    gaWorldVisuals::dropVisual(launchGuideVisual);
}

// Null parts are skipped, so this works before createVisuals. Shadows are not toggled here;
// placeVisuals hands active to placeShadow.
void gaObjectStation::setActive(bool on) {
    gaLevelObject::setActive(on);
    for (elVisual3d* part : {innerVisual.get(), outerVisual.get(), ringVisual.get()}) {
        if (part != nullptr) part->visible = on ? 1 : 0;
    }
    placeVisuals();
}

// The parts scale with the radius and the ring with outerRadius. Shadow slots beyond the number of
// nearest suns are hidden: with 2 suns, slots 2 and 3 are hidden. Without a world, the sun list is
// empty, so every shadow hides and no lighting is applied.
void gaObjectStation::placeVisuals() {
    const float r = getRadius();
    const elVec3 scale(r, r, r);
    if (innerVisual) {
        // The inner part keeps the orientation of a station facing +y.
        elMatrix34 upright;
        elMatrix34::setOrientation(elVec3(0.0f, 1.0f, 0.0f), upright, elVec3(0.0f, 0.0f, 1.0f));
        innerVisual->transform = gaLevelModels::modelPose(upright);
        innerVisual->transform.translation() = position;
        innerVisual->scale = scale;
    }
    if (outerVisual) {
        outerVisual->transform = gaLevelModels::modelPose(getTransform());
        outerVisual->scale = scale;
    }
    if (ringVisual) {
        ringVisual->transform.setIdentity();
        ringVisual->transform.translation() = position - elVec3(0.0f, 0.0f, kRingDrop);
        ringVisual->scale = elVec3(outerRadius, outerRadius, outerRadius);
    }
    const gaBodyVisuals::SunList suns =
        world != nullptr ? gaSunLighting::nearestSuns(*world, position) : gaBodyVisuals::SunList();
    for (size_t i = 0; i < std::size(shadowVisuals); ++i) {
        elVisual3d* shadow = shadowVisuals[i].get();
        if (shadow == nullptr) continue;
        if (i >= suns.size()) {
            shadow->visible = 0;
            continue;
        }
        gaBodyVisuals::placeShadow(*shadow, position, kShadowScale * r, suns, i,
                                   gaBodyVisuals::kBodyWash, 1.0f, active);
    }
    if (world == nullptr) return;
    for (elVisual3d* part : {innerVisual.get(), outerVisual.get()}) {
        if (part != nullptr && part->shader) gaSunLighting::apply(*world, *this, *part->shader);
    }
}

void gaObjectStation::setFacing(const elVec3& direction) {
    facing = direction.normalisedSafe();
    placeLaunchGuide();
}

elMatrix34 gaObjectStation::getTransform() const {
    elMatrix34 transform;
    elMatrix34::setOrientation(facing, transform, elVec3(0.0f, 0.0f, 1.0f));
    transform.translation() = position;
    return transform;
}

void gaObjectStation::showLaunchGuide(bool show) {
    if (launchGuideVisual) launchGuideVisual->visible = show ? 1 : 0;
    placeLaunchGuide();
}

void gaObjectStation::placeLaunchGuide() {
    if (!launchGuideVisual) return;
    // The quarter turns take the model's x axis onto the station's z row (its facing) and the
    // model's z axis onto the station's y row, which is out of the level's plane.
    elMatrix34 transform = elMatrix34::fromRotationX(-kQuarterTurn);
    elMatrix34::concatenate(transform, elMatrix34::fromRotationY(-kQuarterTurn));
    elMatrix34::concatenate(transform, getTransform());
    // With radius 2, the guide's origin sits 3.4 units ahead along the facing.
    transform.translation() += facing * (kLaunchGuideDistance * radius);
    launchGuideVisual->transform = transform;
    launchGuideVisual->scale = elVec3(1.0f, 1.0f, 1.0f);
}

void gaObjectStation::reset() {
    gaLevelObject::reset();
    // Whatever orbited the station leaves it; the ship's own reset docks it again.
    for (gaLevelObject* attached : attachedObjects) attached->attachedTo = nullptr;
    attachedObjects.clear();
    // The launch station is active again from the start, and other stations must be reached again.
    setFacing(initialFacing);
    activated = isLaunchStation;
}

// Inactive stations neither move, animate nor activate. previousPosition is saved before the move
// so the step's motion can be measured.
void gaObjectStation::update() {
    if (!active) return;
    previousPosition = position;
    gaShip* ship = gaShip::first();
    const bool holdsAim = ship != nullptr && world != nullptr && world->launchObject == this &&
                          ship->state == gaShip::kDocked;
    if (ship != nullptr && !holdsAim) setFacing(ship->position - position);
    // The guide is for a ship on the rim: when the ship left it other than by launching (it
    // died there), the guide goes too.
    if (!holdsAim && isLaunchGuideShown()) showLaunchGuide(false);
    const float dt = gaGame::scaledStepTime;
    position += velocity * dt;
    placeLaunchGuide();
    // The loop restarts at 0 instead of carrying the overshoot, and frames run at 30 per second. A
    // zero length restarts the loop every step with positive dt.
    loopTime += dt;
    if (loopTime > loopLength) loopTime = 0.0f;
    if (outerVisual) outerVisual->setAnimationFrame(loopTime * 30.0f);
    placeVisuals();
    // Activation holds until reset: with radius 5, a ship at distance 4 activates the station.
    if (!activated && ship != nullptr &&
        elVec3::distanceSquared(ship->position, position) <= activationRadius * activationRadius) {
        activated = true;
    }
}
