#include "game/player/gaObjectStation.h"

#include <cmath>

#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/player/gaShip.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"

namespace {
constexpr float kDegrees = 0.017453292f;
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

void gaObjectStation::setFacing(const elVec3& direction) { facing = direction.normalisedSafe(); }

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
    if (ship != nullptr) {
        const bool holdsAim =
            world != nullptr && world->launchObject == this && ship->state == gaShip::kDocked;
        if (!holdsAim) setFacing(ship->position - position);
    }
    position += velocity * gaGame::scaledStepTime;
    if (!activated && ship != nullptr &&
        elVec3::distanceSquared(ship->position, position) <= activationRadius * activationRadius) {
        activated = true;
    }
}
