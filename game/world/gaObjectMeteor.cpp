/*
 * Meteors fly in a straight line from their start toward a target point at a fixed speed once the
 * level time reaches their trigger time, and a lone meteor is retired when it is far out, heading
 * outward and off-screen. Shower members start triggered and never wait for the launch. When one
 * leaves the field, its gaMeteorShower moves it one spacing beyond the last queued meteor, so the
 * shower keeps flowing. Destroying a meteor adds to the save game's statistics.
 */
#include "game/world/gaObjectMeteor.h"

#include <algorithm>
#include <cmath>

#include "game/core/gaGame.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"

namespace {
constexpr float kLimit = gaLevelReader::kLimit;
}  // namespace

gaObjectMeteor::gaObjectMeteor(const elScriptValue& entry, gaLevelReader& reader, int32_t item,
                               bool inShower, gaMeteorShower* owner, int32_t index)
    : shower(owner) {
    type = kMeteor;
    model = "BE/Meteor/Meteor";
    energy = startEnergy = 100.0f;
    active = true;
    castsShadows = true;
    killPlayer = true;
    destructible = true;
    worldIndex = index;
    startPosition = reader.vector(entry, "Pos", {});
    radius = startRadius = touchRadius = reader.number(entry, "Radius", 0.0f, 0.0f, kLimit);
    targetPosition = reader.vector(entry, "TargetPos", {});
    movementSpeed = reader.number(entry, "MovementSpeed", 0.0f);
    triggerTime = reader.number(entry, "TriggerTime", 0.0f);
    cullDistance = reader.number(entry, "CullDistance", 0.0f, 0.0f, kLimit);
    const float repeat = reader.number(entry, "RepeatTimer", -1.0f);
    mass = startMass = reader.number(entry, "Mass", 0.0f);
    // Only a lone meteor can be frozen, and it is unless FreezeAtStart is false.
    freezeAtStart = !inShower && reader.boolean(entry, "FreezeAtStart", true);
    direction = (targetPosition - startPosition).normalisedSafe();
    velocity = startVelocity = direction * movementSpeed;
    // Item k of a shower starts k repeat times of flight behind the first.
    if (inShower) startPosition += velocity * (repeat * -static_cast<float>(item));
    position = previousPosition = startPosition;
}

void gaObjectMeteor::reset() {
    gaLevelObject::reset();
    triggered = false;
    setActive(true);
    // A shower flies from the level's start.
    if (shower != nullptr) triggered = true;
}

bool gaObjectMeteor::movingAway() const {
    // True when velocity points away from the world origin; position (5,0,0) with velocity (1,1,0)
    // gives a dot of 0.707.
    return elVec3::dot(position.normalisedSafe(), velocity.normalisedSafe()) > 0.0f;
}

void gaObjectMeteor::update() {
    if (world == nullptr) return;
    const float dt = gaGame::scaledStepTime;
    const bool launched = !world->timerStopped;
    if (shower == nullptr && !triggered) {
        const gaLevelIntro* intro = gaLevelIntro::get();
        const bool introOver = intro == nullptr || intro->getState() == gaLevelIntro::kIdle;
        if ((introOver || !freezeAtStart) && triggerTime <= world->levelTime) {
            // The reset re-activates the meteor before its first flight.
            reset();
            triggered = true;
        }
    }
    const bool mayMove = !freezeAtStart || launched;
    previousPosition = position;
    // Being triggered is not enough: a frozen meteor also waits for the level timer to run.
    if (active && triggered && mayMove && triggerTime <= world->levelTime) {
        position += velocity * dt;
        position.z = 0.0f;
        velocity.z = 0.0f;
    }
    if (!active) return;
    if (shower != nullptr) {
        const float cx = world->fieldOffsetX;
        const float cy = world->fieldOffsetY;
        // The field box is centred on the field offset, with half-widths of max minus offset.
        const bool outside = std::fabs(position.x - cx) > world->fieldMaxX - cx ||
                             std::fabs(position.y - cy) > world->fieldMaxY - cy;
        if (movingAway() && outside && world->isOffScreen(*this)) shower->recycle(this);
        return;
    }
    // A lone meteor is deactivated rather than recycled.
    if (position.length() > cullDistance && movingAway() && world->isOffScreen(*this)) {
        setActive(false);
    }
}

void gaObjectMeteor::destroy(bool notify) {
    gaLevelObject::destroy(notify);
    gaLevelWorld::countStatistic(&gaSaveGameChunkStats::meteorsDestroyed);
}

void gaMeteorShower::addMeteor(gaObjectMeteor* meteor) {
    if (std::find(queue.begin(), queue.end(), meteor) == queue.end()) queue.push_back(meteor);
    // The gap between the first two queued meteors is the step at which recycled meteors are
    // placed.
    if (queue.size() >= 2) spacing = queue[1]->position - queue[0]->position;
    meteors.push_back(meteor);
}

// Puts the queue back in the order the meteors were added.
void gaMeteorShower::reset() { queue = meteors; }

void gaMeteorShower::recycle(gaObjectMeteor* meteor) {
    // While endState is 1, leaving meteors stay where they are.
    if (meteor->world != nullptr && meteor->world->endState == 1) return;
    queue.erase(std::remove(queue.begin(), queue.end(), meteor), queue.end());
    meteor->reset();
    meteor->setActive(true);
    // Example: with the last queued meteor at (10,0,0) and spacing (4,0,0), the recycled meteor
    // moves to (14,0,0) and joins the back of the queue.
    if (!queue.empty()) meteor->moveBy(queue.back()->position + spacing - meteor->position, true);
    queue.push_back(meteor);
}

void gaMeteorShower::clear() {
    queue.clear();
    meteors.clear();
}
