#include "game/player/gaObjectStation.h"

#include <cmath>

#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/player/gaShip.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaWorldVisuals.h"

namespace {
constexpr float kDegrees = 0.017453292f;
constexpr float kQuarterTurn = 1.5707964f;
}  // namespace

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

void gaObjectStation::createVisuals() {
    releaseVisuals();
    launchGuideVisual = gaWorldVisuals::makeVisual(kLaunchGuideModel, false);
    placeLaunchGuide();
}

void gaObjectStation::releaseVisuals() { gaWorldVisuals::dropVisual(launchGuideVisual); }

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
    transform.translation() += facing * (kLaunchGuideDistance * radius);
    launchGuideVisual->transform = transform;
    launchGuideVisual->scale = elVec3(1.0f, 1.0f, 1.0f);
}

void gaObjectStation::reset() {
    gaLevelObject::reset();
    // Whatever orbited the station leaves it; the ship's own reset docks it again.
    for (gaLevelObject* attached : attachedObjects) attached->attachedTo = nullptr;
    attachedObjects.clear();
    setFacing(initialFacing);
    activated = isLaunchStation;
}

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
    position += velocity * gaGame::scaledStepTime;
    placeLaunchGuide();
    if (!activated && ship != nullptr &&
        elVec3::distanceSquared(ship->position, position) <= activationRadius * activationRadius) {
        activated = true;
    }
}
