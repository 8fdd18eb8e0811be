/*
 * Builds plasma packets from level entries and runs their per-step behaviour: riding an orbit
 * ring, homing on a follow target and merging into it, timing out after being fired, capping speed
 * and leaving the field. Merged packets stay listed in chain, so reset, respawn queueing, state
 * changes and length counts recurse through them. A respawn queue and timer, shared by all plasma,
 * hold lost respawnable packets. stepRespawn must run each step to bring the front one back, and
 * clearRespawnQueue empties the queue and restarts the timer.
 */
#include "game/player/gaObjectPlasma.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/elMath.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaUtils.h"
#include "game/player/gaShip.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// One queue for all plasma, created on first use. It holds raw pointers, so a packet removes
// itself (destructor, reset) before it goes away.
std::vector<gaObjectPlasma*>& respawnQueue() {
    static std::vector<gaObjectPlasma*> queue;
    return queue;
}

// Seconds until the next return. It restarts at 1 when the queue is empty or a packet returns, so
// returns are at least one second apart.
float& respawnTimer() {
    static float timer = 1.0f;
    return timer;
}

}  // namespace

// The item angle counts as given only when it is non-negative. Energy defaults to the radius,
// clamped to ±kLimit, and is stored as both current and start energy. Respawnable defaults to the
// world's respawnPlasma flag, or false when the world is not a gaLevelWorld.
gaLevelObject* gaObjectPlasma::make(const elScriptValue& entry, gaLevelReader& reader,
                                    float itemAngle, int32_t itemNumber, int32_t worldIndex) {
    auto* plasma = new gaObjectPlasma;
    plasma->readParameters(entry, reader, itemAngle >= 0.0f, itemAngle, itemNumber, worldIndex);
    plasma->energy = plasma->startEnergy = reader.number(
        entry, "Energy", plasma->radius, -gaLevelReader::kLimit, gaLevelReader::kLimit);
    plasma->colour = colourOf(plasma->lowerModel().c_str());
    plasma->unreachable = reader.boolean(entry, "Unreachable", false);
    const auto* world = dynamic_cast<const gaLevelWorld*>(gaWorld::get());
    plasma->respawnable =
        reader.boolean(entry, "Respawnable", world != nullptr && world->respawnPlasma);
    plasma->inverseGravity = plasma->staticObject = plasma->castsShadows = false;
    plasma->killPlayer = plasma->planet = false;
    return plasma;
}

// Case-sensitive substring tests in a fixed order: a name holding both "white" and "blue" gives
// kWhite. A null or unmatched name gives kPlain.
int32_t gaObjectPlasma::colourOf(const char* model) {
    const std::string name = model != nullptr ? model : "";
    if (name.find("white") != std::string::npos) return kWhite;
    if (name.find("blue") != std::string::npos) return kBlue;
    if (name.find("green") != std::string::npos) return kGreen;
    if (name.find("red") != std::string::npos) return kRed;
    return kPlain;
}

gaObjectPlasma::gaObjectPlasma() {
    type = kPlasma;
    chain.reserve(16);
}

// Leaves no pointer to this packet in the shared queue and no label in the main view.
gaObjectPlasma::~gaObjectPlasma() {
    dropLabel();
    cancelRespawn();
    followTarget = nullptr;
}

bool gaObjectPlasma::isQueued() const {
    const auto& queue = respawnQueue();
    return std::find(queue.begin(), queue.end(), this) != queue.end();
}

void gaObjectPlasma::cancelRespawn() {
    auto& queue = respawnQueue();
    queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
}

void gaObjectPlasma::clearRespawnQueue() {
    respawnQueue().clear();
    respawnTimer() = 1.0f;
}

// Only the energy of active plasma counts. While the total stays at 100 or more, the timer keeps
// falling below zero, so the front packet returns on the first step the total drops under 100.
// With scaledStepTime 0.25, a fresh timer reaches zero on the fourth step.
void gaObjectPlasma::stepRespawn(const std::vector<std::unique_ptr<gaLevelObject>>& objects) {
    auto& queue = respawnQueue();
    if (queue.empty()) {
        respawnTimer() = 1.0f;
        return;
    }
    float inPlay = 0.0f;
    for (const auto& object : objects) {
        if (object->isPlasma() && object->isActive()) inPlay += object->getEnergy();
    }
    respawnTimer() -= gaGame::scaledStepTime;
    if (inPlay < 100.0f && respawnTimer() <= 0.0f) {
        // The reset takes it out of the queue.
        queue.front()->reset();
        respawnTimer() = 1.0f;
    }
}

// A packet with an orbit parent orbits that parent rather than riding the ring.
void gaObjectPlasma::setRingMember(gaOrbitRingMember* member) {
    ringMember = member;
    onRing = member != nullptr && orbitParent == nullptr;
}

bool gaObjectPlasma::ridesRing() const {
    return ringMember != nullptr && onRing && active && plasmaState == kFree &&
           followTarget == nullptr && attachedTo == nullptr;
}

// Clearing onRing first keeps ridesRing false until returnToRing sets it again.
void gaObjectPlasma::detach() {
    onRing = false;
    gaLevelObject::detach();
}

// Only a real centre clears onRing; attachTo(nullptr) leaves the flag as it was.
void gaObjectPlasma::attachTo(gaLevelObject* centre) {
    if (centre != nullptr) onRing = false;
    gaLevelObject::attachTo(centre);
}

// ridesRing guarantees ringMember is set, and the ring it points to is dereferenced.
void gaObjectPlasma::rideRing() {
    position = ringMember->ringPosition;
    velocity = ringMember->ring->velocityAt(position);
    if (placedOnOrbit) tryCapture();
}

void gaObjectPlasma::update() {
    gaLevelObject::update();
    if (ridesRing()) rideRing();
    const float dt = gaGame::scaledStepTime;
    if (followTarget != nullptr && active) {
        if (!followTarget->isActive()) {
            followTarget = nullptr;
        } else {
            // Homing runs at twice the target's speed, never below kHomingSpeed. Velocity is then
            // rebuilt from the actual step, skipped when dt is 0 to avoid dividing by zero.
            const float speed = std::max(2.0f * followTarget->velocity.length(), kHomingSpeed);
            moveTowards(position, followTarget->position, speed);
            if (dt != 0.0f) velocity = (position - previousPosition) * (1.0f / dt);
            if (followTarget->isPlasma()) {
                const float r1 = radius, r2 = followTarget->radius;
                // Packets merge when the squared distance is at most r1² + r2²: radii 3 and 4
                // merge at distance 5 or less. After merging, this packet deactivates and returns
                // early, so the lifetime and speed cap are skipped.
                if (elVec3::distanceSquared(position, followTarget->position) <=
                    r1 * r1 + r2 * r2) {
                    gaLevelObject* target = followTarget;
                    target->absorbPlasma(this);
                    setActive(false);
                    updateOverlay();
                    return;
                }
            }
        }
    }
    updateOverlay();
    // After kLifetime seconds in flight, destroy queues the packet (when respawnable) and the
    // clock restarts.
    if (active && plasmaState == kFired) {
        firedTime += dt;
        if (firedTime >= kLifetime) {
            destroy(true);
            firedTime = 0.0f;
        }
    }
    // The cap keeps the direction: a speed of 30 becomes 15.
    if (velocity.lengthSquared() > kMaxSpeed * kMaxSpeed) {
        velocity = velocity.normalisedSafe() * kMaxSpeed;
    }
}

// Queues before the base destroy. queueRespawn also queues the chain and empties it.
void gaObjectPlasma::destroy(bool notify) {
    queueRespawn();
    gaLevelObject::destroy(notify);
}

// Energy simply adds, so a negative packet lowers it, and only reaching exactly 0 deactivates.
// Non-plasma objects add energy but never join the chain. The score is |incoming| truncated and
// capped at 1e9 so the int cast cannot overflow: -12.7 gives 12.
void gaObjectPlasma::absorbPlasma(gaLevelObject* other) {
    if (other == nullptr || other == this) return;
    const float incoming = other->getEnergy();
    energy += incoming;
    if (auto* plasma = dynamic_cast<gaObjectPlasma*>(other)) chain.push_back(plasma);
    if (energy == 0.0f) setActive(false);
    gaShip* ship = gaShip::first();
    if (ship != nullptr) {
        ship->addChainScore(static_cast<int32_t>(std::min(std::fabs(incoming), 1.0e9f)));
    }
    playPlasmaCollectSound(position);
    startSparkle(*other, ship);
}

// Anything that is not plasma takes the same case as plain plasma.
int32_t gaObjectPlasma::sparkleKind(const gaLevelObject& taken) {
    const auto* plasma = dynamic_cast<const gaObjectPlasma*>(&taken);
    switch (plasma != nullptr ? plasma->colour : kPlain) {
        case kBlue: return 3;
        case kGreen: return 5;
        case kRed: return 6;
        case kWhite: return 4;
        default: return 7;
    }
}

// Without an effect manager no sparkle appears. Otherwise one spawns at this packet's position
// with uniform scale kSparkleScale.
void gaObjectPlasma::startSparkle(const gaLevelObject& taken, gaEffectAnchor* follow) const {
    gaVisualEffectManager* effects = gaVisualEffectManager::get();
    if (effects == nullptr) return;
    gaEffectSpawn request;
    request.kind = sparkleKind(taken);
    request.transform.translation() = position;
    request.scale = elVec3(kSparkleScale, kSparkleScale, kSparkleScale);
    request.follow = follow;
    request.snapDirection = true;
    request.growthRate = 1.0f;
    effects->spawn(request);
}

void gaObjectPlasma::keepInsideField() {
    if (plasmaState == kHeld || world == nullptr) return;
    // The box is centred on the field offset, with half-sizes of the field's extent plus a margin
    // of 7. Offset (0, 0) and max (20, 10) allow |x| ≤ 27 and |y| ≤ 17.
    const float hx = (world->fieldMaxX - world->fieldOffsetX) + 7.0f;
    const float hy = (world->fieldMaxY - world->fieldOffsetY) + 7.0f;
    // A level without a field has no edge to leave.
    if (world->fieldMaxX <= world->fieldOffsetX || world->fieldMaxY <= world->fieldOffsetY) return;
    const elVec3 home(world->fieldOffsetX, world->fieldOffsetY, 0.0f);
    // A fired packet heading back toward the centre (positive dot product) is left alone, so it
    // can re-enter the field.
    if (plasmaState == kFired &&
        elVec3::dot(velocity.normalisedSafe(), (home - position).normalisedSafe()) > 0.0f) {
        return;
    }
    if (std::fabs(position.x - home.x) <= hx && std::fabs(position.y - home.y) <= hy) return;
    // Respawnable packets leave play and wait in the queue; others go straight back to their start
    // with their whole chain.
    if (respawnable) {
        setActive(false);
        queueRespawn();
    } else {
        resetChain();
    }
}

// Merged packets reset too and are released from the chain, and cancelRespawn takes this one out
// of the queue (stepRespawn relies on that). A ring member takes precedence over an orbit parent.
void gaObjectPlasma::reset() {
    gaLevelObject::reset();
    for (gaObjectPlasma* merged : chain) merged->reset();
    chain.clear();
    followTarget = nullptr;
    dropLabel();
    firedTime = 0.0f;
    plasmaState = kFree;
    cancelRespawn();
    if (ringMember != nullptr) {
        returnToRing();
        return;
    }
    if (orbitParent == nullptr) return;
    attachTo(orbitParent);
    const elVec3 r = (position - orbitParent->position).normalisedSafe();
    const elVec3 d = startVelocity.normalisedSafe();
    // The sign of the 2D cross product of r and d sets the direction. r = (1, 0) with d = (0, 1)
    // gives side = -1, so orbitDirection = -1.
    const float side = r.y * d.x - r.x * d.y;
    orbitDirection = side > 0.0f ? 1 : (side < 0.0f ? -1 : 0);
    orbitRadius = elVec3::distance(position, orbitParent->position);
    // Turns per unit time: speed 6.2831855 at radius 2 gives 0.5. A zero radius gives rate 0.
    orbitRate = orbitRadius > 0.0f ? startVelocity.length() / (kTwoPi * orbitRadius) : 0.0f;
}

void gaObjectPlasma::returnToRing() {
    const gaOrbitRing& ring = *ringMember->ring;
    // The radius is measured from the ring's centre, and the ring's turn rate gives the rate and
    // direction, so the packet keeps the ring's motion about its parent.
    if (orbitParent != nullptr) {
        attachTo(orbitParent);
        position = ringMember->startPosition;
        orbitRadius = elVec3::distance(ring.centre, position);
        orbitRate = std::fabs(ring.turnRate);
        orbitDirection = static_cast<int32_t>(elMath::sign(ring.turnRate));
        return;
    }
    onRing = true;
    position = ringMember->ringPosition;
    velocity = ring.velocityAt(position);
}

void gaObjectPlasma::setChainState(int32_t state) {
    plasmaState = state;
    for (gaObjectPlasma* merged : chain) merged->setChainState(state);
}

void gaObjectPlasma::resetChain() {
    for (gaObjectPlasma* merged : chain) merged->reset();
    reset();
}

// A packet that may not return is left untouched, chain included. Duplicates are never queued.
// Merged packets queue themselves by their own flag and are released from this chain.
void gaObjectPlasma::queueRespawn() {
    if (!respawnable) return;
    auto& queue = respawnQueue();
    if (std::find(queue.begin(), queue.end(), this) == queue.end()) queue.push_back(this);
    for (gaObjectPlasma* merged : chain) merged->queueRespawn();
    chain.clear();
}

// Counts recursively. A packet that swallowed two, one of which had swallowed another, has length
// 4.
int32_t gaObjectPlasma::getChainLength() const {
    int32_t length = 1;
    for (const gaObjectPlasma* merged : chain) length += merged->getChainLength();
    return length;
}

// An empty chain makes the answer depend on this packet alone.
bool gaObjectPlasma::isChainFired() const {
    if (plasmaState != kFired) return false;
    return std::all_of(chain.begin(), chain.end(),
                       [](const gaObjectPlasma* p) { return p->isChainFired(); });
}
