/*
 * Holds the behaviour shared by level objects. readParameters fills an object from its level entry
 * and derives its flags; reset restores those start values; update moves a free object, pushes it
 * back from the field's edge and asks the world to capture it into an orbit. Orbits live in the
 * rider's attachedTo pointer and the centre's attachedObjects list, which attachTo and
 * removeFromCentre keep in step. updateAttached turns a rider round its centre, carries that
 * rider's own riders along, and may hand the ship on to a moon. applyGravity pulls a lighter
 * object, or the ship, toward a heavier one and may steer it round; destroy detaches the riders,
 * sounds, blasts and tells the level script.
 */
#include "game/world/gaLevelObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/elFileManager.h"
#include "engine/physics/elPhysBody.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaSoundTable.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaWorldShip.h"
#include "game/world/gaWorldVisuals.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// This is 4π/3, so volume is 4π/3 × radius³.
constexpr float kSphereVolume = 4.188790446185777f;
// Largest radius, mass or distance a level may give an object.
constexpr float kLimit = gaLevelReader::kLimit;

// signOf gives 0 for zero, which elsewhere marks an orbit with no direction.
int32_t signOf(float value) { return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0); }

// Slowest the ship runs along an orbit, in units per second.
constexpr float kShipOrbitSpeed = 3.0f;
// How close to the tangent of a moon's ring the ship must run to move onto it.
constexpr float kHandOverAlignment = 0.997f;

// A destroyed object's explosion, drawn this far toward the camera so that the body does not
// hide it, and its break sound's volume.
constexpr int32_t kExplosionEffect = 17;
constexpr float kExplosionLift = 7.0f;
constexpr float kBreakVolume = 0.3f;
// Fired plasma drags free plasma closer than this along with it.
constexpr float kPlasmaDragReach = 1.75f;

// True when the closest point of the segment from b to a lies within reach of centre.
bool segmentPasses(const elVec3& a, const elVec3& centre, const elVec3& b, float reach) {
    const elVec3 segment = a - b;
    const float lengthSquared = segment.lengthSquared();
    float t = 0.0f;
    if (lengthSquared > 0.0f)
        t = std::clamp(elVec3::dot(centre - b, segment) / lengthSquared, 0.0f, 1.0f);
    // t projects centre onto the segment from b and is clamped to its ends; a zero-length segment
    // uses b itself. For example, with b (0,0), a (4,0), centre (2,1) and reach 1, t is 0.5, the
    // nearest point is (2,0) at distance 1, and the test passes because it uses <=.
    return elVec3::distanceSquared(b + segment * t, centre) <= reach * reach;
}

}  // namespace

gaLevelObject::gaLevelObject() { attachedObjects.reserve(8); }

gaLevelObject::~gaLevelObject() {
    // Objects outside the world (the ship) may still ride on this one or carry it: neither side
    // keeps a pointer to the other once it is gone, whichever goes first.
    removeFromCentre();
    // Each rider's back-pointer is cleared so that no rider keeps a pointer to the freed centre.
    for (gaLevelObject* attached : attachedObjects) attached->attachedTo = nullptr;
}

bool gaLevelObject::segmentPassesObject(const elVec3& a, const elVec3& b,
                                        const gaLevelObject& object) {
    return segmentPasses(a, object.position, b, object.getRadius());
}

void gaLevelObject::readParameters(const elScriptValue& entry, gaLevelReader& reader,
                                   bool autoSetItem, float itemAngle, int32_t itemNumber,
                                   int32_t index) {
    // Only these types can be set out on an orbit ring when the item is auto-placed.
    const bool placedType =
        type == kPlain || type == kPlasma || type == kMine || type == kPlainWide;
    if (autoSetItem && placedType) {
        const elVec3 centre = reader.vector(entry, "OrbitPos", {});
        const float distance = reader.number(entry, "OrbitDistance", 0.0f, 0.0f, kLimit);
        const float speed = reader.number(entry, "OrbitSpeed", 0.0f);
        // At angle 0 the item sits distance above the ring's centre and moves along +x, the ring's
        // tangent there. For example, distance 5 gives position centre + (0, 5).
        startPosition = centre + elVec3(-std::sin(itemAngle), std::cos(itemAngle), 0.0f) * distance;
        velocity = elVec3(std::cos(itemAngle), std::sin(itemAngle), 0.0f) * speed;
        placedOnOrbit = true;
    } else {
        startPosition = reader.vector(entry, "Pos", {});
        velocity = reader.vector(entry, "Velocity", {});
    }
    startVelocity = velocity;
    // A force-field node keeps the radius its constructor set unless its entry gives one.
    if (type != kForceFieldNode || entry.hasField("Radius")) {
        radius = startRadius = reader.number(entry, "Radius", 0.0f, 0.0f, kLimit);
    }
    // TouchRadius defaults to the radius, doubled for kPlainWide: radius 3 gives 6.
    touchRadius = reader.number(entry, "TouchRadius", type == kPlainWide ? radius * 2.0f : radius,
                                0.0f, kLimit);
    outerRadius = startOuterRadius = reader.number(entry, "OuterRadius", 0.0f, 0.0f, kLimit);
    model = reader.text(entry, "Resource");
    if (type != kForceFieldNode) {
        // Objects other than nodes get a mass of at least 0.1, even when the entry gives less.
        mass = startMass = std::max(reader.number(entry, "Mass", 0.1f), 0.1f);
    } else if (entry.hasField("Mass")) {
        mass = startMass = reader.number(entry, "Mass", 0.0f);
    }
    inverseGravity = reader.boolean(entry, "InverseGravity", false);
    energy = startEnergy = reader.number(entry, "Energy", 10.0f);
    castsShadows = reader.boolean(entry, "CastsShadows", true);
    killPlayer = reader.boolean(entry, "KillPlayer", false);
    diffuseStrength = reader.number(entry, "DiffuseStrength", 1.0f);
    specularStrength = reader.number(entry, "SpecularStrength", 1.0f);
    launchPosition = entry.hasField("LaunchPosition");
    blastOffCamTarget = entry.hasField("BlastOffCamTarget");
    destructible = reader.boolean(entry, "Destructible", false);
    name = reader.text(entry, "Name");
    if (autoSetItem && !name.empty()) {
        char numbered[32];
        // Numbering starts at 1, so "Rock" with itemNumber 0 becomes "Rock_1". snprintf cuts a
        // longer result to fit the 32-byte buffer.
        std::snprintf(numbered, sizeof numbered, "%s_%i", name.c_str(), itemNumber + 1);
        name = numbered;
    }
    parentName = reader.text(entry, "Parent");
    dwarf = model == "BE/Planets/Dwarf/Dwarf";
    captureRadius =
        dwarf ? reader.number(entry, "OrbitRadius", outerRadius, 0.0f, kLimit) : outerRadius;
    freezeAtStart = reader.boolean(entry, "FreezeAtStart", false);
    forceAutoOrbit = reader.boolean(entry, "ForceAutoOrbit", false);

    if (type == kForceFieldNode && model.empty()) model = "BE/EnergyNode/Node";
    active = true;
    worldIndex = index;
    // Plasma counts as static only at exactly zero velocity; other types also do below a start
    // speed of 0.001 (its square being 1e-6).
    staticObject = velocity.isZero() || (type != kPlasma && startVelocity.lengthSquared() < 1e-6f);
    const std::string lower = lowerModel();
    planet = lower.find("lanet") != std::string::npos;
    asteroid = lower.find("steroid") != std::string::npos;
    // The lower-cased model name is matched by substring, and a name matching both keeps only the
    // asteroid flag.
    if (asteroid) planet = false;
    volume = kSphereVolume * radius * radius * radius;
    position = startPosition;
    attachedTo = nullptr;
    // This clears only this object's own links; it does not remove it from any centre's list.
    attachedObjects.clear();
}

void gaLevelObject::setActive(bool on) {
    active = on;
    // Turning an object on or off both detach it from its centre.
    detach();
}

void gaLevelObject::reset() {
    position = startPosition;
    velocity = startVelocity;
    setActive(true);
    radius = startRadius;
    outerRadius = startOuterRadius;
    energy = startEnergy;
    mass = startMass;
    volume = kSphereVolume * radius * radius * radius;
    removeFromCentre();
}

void gaLevelObject::destroy(bool notify) {
    // The ship riding on the object is among the attached and leaves with them.
    for (gaLevelObject* attached : std::vector<gaLevelObject*>(attachedObjects)) attached->detach();
    attachedObjects.clear();
    // The active state is read before setActive(false), for the blast test below.
    const bool wasActive = isActive();
    setActive(false);
    if (isMine()) {
        gaLevelWorld::playSound(gaLevelWorld::kExplodeSound, gaCategory::kMine, true, position);
        gaLevelWorld::countStatistic(&gaSaveGameChunkStats::minesDetonated);
    } else {
        // The break sound shares the black holes' category.
        playSoundAt(gaSoundTable::instance()->get(gaLevelWorld::kBreakSound),
                    gaCategory::kBlackHole, kBreakVolume, true, position);
    }
    // Spent plasma, and plasma the ship carries, goes without a blast.
    if (!isPlasma() || (wasActive && !isHeld())) spawnExplosionEffect();
    // When notify is false, the level script is not told.
    if (!notify) return;
    gaScriptArgs args;
    args.addString(name.c_str());
    callScriptFunction(*gaLevelScriptHost::instance(), "objectDestroyed", &args, nullptr);
}

void gaLevelObject::spawnExplosionEffect() {
    gaVisualEffectManager* effects = gaVisualEffectManager::get();
    if (effects == nullptr) return;
    gaEffectSpawn request;
    request.kind = kExplosionEffect;
    request.transform.translation() =
        position + gaWorldVisuals::towardCamera(position) * kExplosionLift;
    // A mine's blast is sized by half its outer radius, any other object's by its radius.
    const float size = isMine() ? outerRadius * 0.5f : getRadius();
    request.scale = elVec3(size, size, size);
    request.growthRate = 1.0f;
    effects->spawn(request);
}

void gaLevelObject::update() {
    if (!active) return;
    // previousPosition is recorded before the static and attached early returns, so those objects
    // also have a current previous position.
    previousPosition = position;
    // Attached objects are moved by their centre's updateAttached, not here.
    if (isStatic() || isAttached()) return;
    // Frozen objects wait for the ship's launch, which starts the level timer.
    if (freezeAtStart && world != nullptr && world->timerStopped) return;
    const float dt = gaGame::scaledStepTime;
    if (!isMeteor()) keepInsideField();
    if (!hasFollowTarget()) {
        position += velocity * dt;
        // Zeroing z keeps every free object in the play plane.
        position.z = 0.0f;
        velocity.z = 0.0f;
    }
    // Meteors and objects following a target are never captured.
    if (isMeteor() || hasFollowTarget()) return;
    tryCapture();
}

bool gaLevelObject::tryCapture() {
    if (world == nullptr || !world->captureIntoOrbit(*this)) return false;
    // This relies on captureIntoOrbit having set attachedTo when it returns true.
    gaLevelObject& centre = *attachedTo;
    setOrbitFromVelocity(centre, velocity - centre.velocity);
    // An object placed on a ring records its first centre as its orbit parent; placedOnOrbit then
    // clears, so this happens once.
    if (placedOnOrbit) setOrbitParent(&centre);
    placedOnOrbit = false;
    return true;
}

void gaLevelObject::setOrbitFromVelocity(const gaLevelObject& centre, const elVec3& relative) {
    const elVec3 rel = (position - centre.position).normalisedSafe();
    const elVec3 direction = velocity.normalisedSafe();
    elVec3 tangent;
    elVec3::crossTo(rel, elVec3(0.0f, 0.0f, 1.0f), tangent);
    orbitDirection = signOf(elVec3::dot(direction, tangent));
    orbitRadius = elVec3::distance(position, centre.position);
    // An object sitting on its centre has no circle to run along: it stays put.
    orbitRate = orbitRadius > 0.0f ? relative.length() / (kTwoPi * orbitRadius) : 0.0f;
}

void gaLevelObject::keepInsideField() {
    if (world == nullptr) return;
    const float dt = gaGame::scaledStepTime;
    const float centre[2] = {world->fieldOffsetX, world->fieldOffsetY};
    // half is the distance from the field's centre to its far edge. For example, offset 0 and max
    // 20 give 20, so the push starts past 19.7.
    const float half[2] = {world->fieldMaxX - centre[0], world->fieldMaxY - centre[1]};
    for (int axis = 0; axis < 2; ++axis) {
        // A level without a field size has no edge to push back from.
        if (half[axis] <= 0.3f) continue;
        const float offset = position[axis] - centre[axis];
        if (std::fabs(offset) > half[axis] - 0.3f) {
            // The push takes 1000 × dt off the velocity toward the centre on each step; at dt
            // 0.016 that is 16 units per second per step.
            velocity[axis] -= 1000.0f * dt * static_cast<float>(signOf(offset));
        }
    }
}

bool gaLevelObject::overlaps(const gaLevelObject& other) const {
    const float reach = getRadius() + other.getRadius();
    // Bodies that only just touch count as overlapping.
    return reach * reach >= elVec3::distanceSquared(position, other.position);
}

void gaLevelObject::removeFromCentre() {
    if (attachedTo == nullptr) return;
    std::vector<gaLevelObject*>& list = attachedTo->attachedObjects;
    // Every copy of this object is erased from the centre's list.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    attachedTo = nullptr;
}

void gaLevelObject::attachTo(gaLevelObject* centre) {
    removeFromCentre();
    attachedTo = centre;
    if (centre == nullptr) return;
    std::vector<gaLevelObject*>& list = centre->attachedObjects;
    // The find keeps one entry per rider even when attachTo is called again with the same centre.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void gaLevelObject::detach() { removeFromCentre(); }

bool gaLevelObject::isShipBody() const {
    gaWorldShip* ship = gaWorldShip::get();
    return ship != nullptr && ship->getBody() == this;
}

bool gaLevelObject::handOverShipOrbit(bool recursing) {
    // The ship's own body and plasma never take the ship over.
    if (isShipBody() || isPlasma()) return false;
    for (gaLevelObject* attached : attachedObjects) {
        // Riders are searched depth first, and the first one that takes the ship ends the search.
        if (attached->handOverShipOrbit(true)) return true;
    }
    // The top call (recursing false) only searches riders, so only a body that itself orbits
    // something can take the ship.
    if (!recursing || attachedTo == nullptr) return false;
    gaWorldShip* ship = gaWorldShip::get();
    gaLevelObject* body = ship != nullptr ? ship->getBody() : nullptr;
    if (body == nullptr || body->velocity.isZero()) return false;
    const elVec3 rel = body->position - position;
    // The negated test also rejects a NaN distance.
    if (!(rel.lengthSquared() < outerRadius * outerRadius)) return false;
    elVec3 tangent;
    elVec3::crossTo(rel.normalisedSafe(), elVec3(0.0f, 0.0f, 1.0f), tangent);
    const float along = elVec3::dot(body->velocity.normalisedSafe(), tangent);
    // The ship's heading must lie within about 4.4° of the moon's tangent, since cos 4.4° ≈ 0.997.
    if (std::fabs(along) < kHandOverAlignment) return false;
    ship->leaveOrbit();
    body->attachTo(this);
    // The new orbit is worked out from the ship's velocity relative to the moon.
    body->setOrbitFromVelocity(*this, body->velocity - velocity);
    return true;
}

void gaLevelObject::updateAttached() {
    const elVec3 before = position;
    if (attachedTo != nullptr) {
        if (isShipBody() && orbitRadius > 0.0f) {
            // The ship never crawls round its centre: it speeds up to a floor along the circle.
            const float target = kShipOrbitSpeed / (kTwoPi * orbitRadius);
            if (orbitRate < target)
                orbitRate = std::min(orbitRate + target / 6.0f * gaGame::scaledStepTime, target);
        }
        const elVec3 centre = attachedTo->position;
        elVec3 rel = position - centre;
        if (rel.isZero()) {
            // A rider sitting on its centre gets angle atan2(0,0) = 0, so it is placed orbitRadius
            // above the centre.
            rel.x = rel.y = 0.0f;
        } else {
            rel.normalise();
        }
        const float angle = std::atan2(rel.x, rel.y) + orbitRate * gaGame::scaledStepTime *
                                                           static_cast<float>(orbitDirection) *
                                                           kTwoPi;
        // Rebuilding the position from the angle puts the rider back at exactly orbitRadius on
        // each step, so drift cannot build up.
        position = centre + elVec3(std::sin(angle), std::cos(angle), 0.0f) * orbitRadius;
    }
    gaWorldShip* ship = gaWorldShip::get();
    gaLevelObject* body = ship != nullptr ? ship->getBody() : nullptr;
    // Only the centre the ship currently orbits checks its riders for a handover.
    if (body != nullptr && body != this && body->attachedTo == this) handOverShipOrbit(false);
    const elVec3 delta = position - before;
    for (gaLevelObject* attached : attachedObjects) {
        attached->moveBy(delta, true);
        // delta includes this body's own turn, so the riders and all their riders move with it
        // first; each rider then turns round this body and passes its own delta on.
        attached->updateAttached();
    }
}

std::string gaLevelObject::lowerModel() const {
    std::string lower = model;
    // Each char goes through unsigned char, which keeps std::tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void gaLevelObject::createPhysicsBody() {
    // The old body is dropped first, so any early return leaves the object without one.
    physicsBody.reset();
    elFileManager* files = elFileManager::getInstance();
    if (model.empty() || files == nullptr) return;
    const std::string path = bulletFilePath(model.c_str());
    if (!files->fileExists(path.c_str())) return;
    auto body = std::make_unique<elPhysBody>(elPhysName(""));
    elMatrix34 at;
    at.translation() = position;
    body->createFromBulletFile(elPhysResource(path.c_str()), getRadius(), at, 10.0f);
    // A file that gives no shape would leave a body that touches nothing, and the ship would fly
    // through the object: without a shape the object keeps the distance test.
    if (body->hasShape()) physicsBody = std::move(body);
}

void gaLevelObject::releasePhysicsBody() { physicsBody.reset(); }

void gaLevelObject::placePhysicsBody() {
    if (!physicsBody) return;
    elMatrix34 at;
    at.translation() = position;
    // The body is moved to the object's position with the frame's default rotation.
    physicsBody->teleport(at);
}

void gaLevelObject::moveBy(const elVec3& offset, bool recursive) {
    position += offset;
    if (!recursive) return;
    // In recursive mode the object carries every rider below it by the same offset.
    for (gaLevelObject* attached : attachedObjects) attached->moveBy(offset, true);
}

void gaLevelObject::applyGravity(gaLevelObject& a, gaLevelObject& o) {
    // Plasma pulls nothing, but fired plasma that passes close by free plasma takes it along:
    // the free packet homes on it and merges into it.
    if (a.isPlasma()) {
        // Only fired plasma drags, and only free plasma that is not yet following, not held by the
        // ship and within kPlasmaDragReach of it.
        if (o.isPlasma() && a.isFired() && !o.isFired() && !o.hasFollowTarget() && !o.isHeld() &&
            elVec3::distanceSquared(a.position, o.position) < kPlasmaDragReach * kPlasmaDragReach) {
            o.setFollowTarget(&a);
            o.detach();
        }
        return;
    }
    // Fired or attached targets feel no pull, and meteors and asteroids pull nothing.
    if (o.isFired() || o.isAttached() || a.isMeteor() || a.asteroid) return;
    if (a.type == kTutorialMarker || o.type == kTutorialMarker) return;
    const bool ship = o.isShipBody();
    // The ship feels every body's pull, however heavy it is itself.
    if (!ship && a.getMass() <= o.getMass()) return;
    const float distanceSquared = elVec3::distanceSquared(a.position, o.position);
    if (distanceSquared > a.outerRadius * a.outerRadius) return;
    const float dt = gaGame::scaledStepTime;
    const float d = std::sqrt(distanceSquared);
    const float span = a.outerRadius - a.radius;
    // f falls linearly from 1 at the surface to 0 at the outer radius, and goes above 1 inside the
    // surface. For example, radius 2, outer radius 10 and d 6 give f 0.5, so a mass of 100 pulls
    // 100 × 0.03 × 0.5 = 1.5 units per second squared, scaled by the target's gravity factor. A
    // zero span gives no pull.
    const float f = span != 0.0f ? 1.0f - (d - a.radius) / span : 0.0f;
    const float pull = a.getMass() * 0.03f * f;
    const elVec3 dir = (a.position - o.position).normalisedSafe();
    // With inverseGravity the same force pushes the target away.
    const float k = a.inverseGravity ? -1.0f : 1.0f;
    elVec3 v = o.velocity + dir * (pull * k * dt * o.getGravityFactor());

    // A kPlainWide body steers only when it forces an auto orbit; any other type steers unless it
    // is a sun.
    const bool steers = a.type == kPlainWide ? a.forceAutoOrbit : !a.isSun();
    if (steers) {
        const elVec3 n = (o.position - a.position).normalisedSafe();
        const float speed = v.length();
        const float closest = a.radius + 1.0f + o.getRadius();
        const elVec3 ahead = o.position + o.velocity.normalisedSafe() * a.outerRadius;
        if (elVec3::dot(v.normalisedSafe(), n) < 0.0f &&
            segmentPasses(ahead, a.position, o.position, closest)) {
            elVec3 side;
            elVec3::crossTo(elVec3(0.0f, 0.0f, 1.0f), n, side);
            side.normaliseSafe();
            elVec3 up;
            elVec3::crossTo(n, side, up);
            float along = elVec3::dot(v, side);
            float across = elVec3::dot(v, up);
            // The velocity is split into an in-plane tangent (side), the axis up from n and side,
            // and the radial part, which is cut to 90% on each steered step.
            float radial = elVec3::dot(v, n) * 0.9f;
            if (ship) {
                // The ship is eased round the body the way it already turns, never faster.
                along += (along < 0.0f ? -1.0f : 1.0f) * dt;
                const float length = std::sqrt(along * along + across * across + radial * radial);
                // After the nudge, the parts are scaled back so the ship never gains speed from
                // steering.
                if (length > speed && length > 0.0f) {
                    const float k = speed / length;
                    along *= k, across *= k, radial *= k;
                }
            }
            // Inside the closest distance the radial part is dropped, so the target slides round
            // the body instead of into it.
            if (d <= closest) radial = 0.0f;
            v = side * along + up * across + n * radial;
            // The steered direction keeps the speed the velocity had before steering.
            if (!v.isZero()) v = v.normalisedSafe() * speed;
        }
    }
    o.detach();
    o.velocity = v;
}
