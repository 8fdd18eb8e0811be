/*
 * Runs one force-field beam between two nodes. The constructor builds the beam's frame from the
 * node positions. update counts the on/off timer down and starts the charge sound and animation
 * shortly before an off beam comes on; while the beam is on, it rebuilds the frame when a node can
 * move and then calls collideObjects. collideObjects sends plasma (no-pass beams only) and then
 * the ship to rebound, which tests the body against the beam's flat rectangle in the beam's frame,
 * mirrors its velocity about the beam's normal, shows a flash and plays the collide sound. A beam
 * whose timer starts at or below zero never switches.
 */
#include "game/world/gaEnergyLink.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/elMath.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaSoundTable.h"
#include "game/world/gaForceFieldNode.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaWorldShip.h"

namespace {

constexpr int32_t kCollideSound = gaSoundTable::kForceFieldCollide;
constexpr int32_t kActivateSound = gaSoundTable::kForceFieldActivate;
constexpr int32_t kChargeSound = gaSoundTable::kForceFieldCharge;

}  // namespace

gaEnergyLink::gaEnergyLink(gaForceFieldNode& a, gaForceFieldNode& b)
    : nodeA(&a), nodeB(&b), noPass(a.reboundAll || b.reboundAll) {
    updateGeometry();
}

void gaEnergyLink::updateGeometry() {
    const elVec3 pa = nodeA->position;
    const elVec3 pb = nodeB->position;
    centre = pa + (pb - pa) * 0.5f;
    length = elVec3::distance(pa, pb);
    // This is half the diagonal of the length-by-width rectangle, the radius of a circle holding
    // the whole beam: for length 4 and width 0.2 it gives sqrt(4 + 0.01) ≈ 2.0025.
    boundRadius = std::sqrt(length * 0.5f * length * 0.5f + width * 0.5f * width * 0.5f);
    // Two nodes at one place give no direction: the beam takes the z axis.
    const elVec3 d = (pb - pa).normalisedSafe();
    frame.rows[1] = elVec3(0.0f, 0.0f, 1.0f);
    frame.rows[2] = d;
    // rows[0] is the cross of the z axis and the beam's direction, the in-plane normal that
    // rebound's side test and showHit's flash use.
    elVec3::crossTo(frame.rows[1], frame.rows[2], frame.rows[0]);
    frame.rows[3] = centre;
}

void gaEnergyLink::setTimers(bool initialState, float delay, float onTime, float offTime) {
    // initialOn keeps the starting state so that reset can restore it.
    initialOn = on = initialState ? 1 : 0;
    initialDelay = delay;
    timeOn = onTime;
    timeOff = offTime;
    // A positive delay runs first; otherwise the timer starts with the length of the current
    // state. For example, on with delay 0 and timeOn 3 gives a timer of 3, so the beam goes off
    // after 3 seconds.
    timer = initialDelay > 0.0f ? initialDelay : (on != 0 ? timeOn : timeOff);
}

void gaEnergyLink::reset() {
    on = initialOn;
    timer = initialDelay > 0.0f ? initialDelay : (initialOn != 0 ? timeOn : timeOff);
}

void gaEnergyLink::switchBeam() {
    if (on == 0) {
        on = 1;
        timer = timeOn;
        gaLevelWorld::playSound(kActivateSound, gaCategory::kForceField, true, centre);
    } else {
        // Clearing charged lets the charge run again before the beam next comes on.
        on = 0;
        timer = timeOff;
        charged = false;
    }
}

void gaEnergyLink::update() {
    const float dt = gaGame::scaledStepTime;
    if (timer > 0.0f) {
        timer -= dt;
        if (timer <= 0.0f) {
            switchBeam();
        } else if (on == 0 && !charging && !charged && timer < chargeLength * 0.9f) {
            charging = true;
            gaLevelWorld::playSound(kChargeSound, gaCategory::kForceField, true, centre);
        }
    }
    if (charging) {
        chargeTime += dt;
        // charged stays set until the beam switches off, which stops a second charge in the same
        // off period.
        if (chargeTime > chargeLength) {
            chargeTime = 0.0f;
            charging = false;
            charged = true;
        }
    }
    if (on == 0) return;
    // The frame is rebuilt only when a node reports itself as not static.
    if (!nodeA->isStatic() || !nodeB->isStatic()) updateGeometry();
    collideObjects();
}

void gaEnergyLink::collideObjects() {
    gaLevelWorld* world = nodeA->world;
    if (noPass && world != nullptr) {
        // A copy, since a touch may change the world's list.
        std::vector<gaLevelObject*> plasma;
        for (const auto& object : world->objects) {
            if (object->isPlasma()) plasma.push_back(object.get());
        }
        for (gaLevelObject* object : plasma) collide(*object);
    }
    gaWorldShip* ship = gaWorldShip::get();
    if (ship == nullptr || ship->isExploding()) return;
    elVec3 velocity = ship->getVelocity();
    // rebound writes the new velocity into the local copy, which is handed to the ship only when a
    // throw-back happened; the ship is then also taken off any orbit.
    if (!rebound(ship->getPosition(), velocity, ship->getRadius())) return;
    ship->setVelocity(velocity);
    ship->leaveOrbit();
}

void gaEnergyLink::collide(gaLevelObject& object) {
    if (!rebound(object.position, object.velocity, object.getRadius())) return;
    // A thrown-back object is detached from whatever it orbited.
    object.detach();
}

void gaEnergyLink::showHit(const elVec3& p, float side) const {
    gaVisualEffectManager* effects = gaVisualEffectManager::get();
    if (effects == nullptr) return;
    const elVec3 pa = nodeA->position;
    const elVec3 pb = nodeB->position;
    // Where the body meets the beam, by its distances to the two ends.
    const float toA = elVec3::distance(pa, p);
    const float toB = elVec3::distance(pb, p);
    // t is the share of the body's distance that lies toward A. A body 1 from A and 3 from B gives
    // t 0.25, so the flash sits a quarter of the way from A. A zero sum puts it at the middle.
    const float t = toA + toB > 0.0f ? std::clamp(toA / (toA + toB), 0.0f, 1.0f) : 0.5f;
    gaEffectSpawn spawn;
    spawn.kind = gaVisualEffectManager::kBeamHit;
    // The flash faces the side the body came from.
    const elVec3 normal = frame.rows[0].normalisedSafe();
    spawn.transform.rows[1] = side > 0.0f ? -normal : normal;
    spawn.transform.rows[2] = elVec3(0.0f, 0.0f, 1.0f);
    elVec3::crossTo(spawn.transform.rows[1], spawn.transform.rows[2], spawn.transform.rows[0]);
    spawn.transform.rows[3] = pa + (pb - pa) * t;
    spawn.offset = elVec3(0.0f, 0.0f, 0.2f);
    effects->spawn(spawn);
}

bool gaEnergyLink::rebound(const elVec3& p, elVec3& v, float r) const {
    const elVec3 toCentre = centre - p;
    // This is a quick reject: a body farther from the centre than its radius plus boundRadius
    // cannot reach any part of the beam.
    if (toCentre.lengthSquared() > (r + boundRadius) * (r + boundRadius)) return false;
    const elVec3& n = frame.rows[0];
    const float side = elMath::sign(elVec3::dot(n, toCentre));
    // The body counts only while the signs of its offset and its velocity along the normal match,
    // that is, while it moves toward the beam's line.
    if (side != elMath::sign(elVec3::dot(n, v))) return false;
    // The point in the beam's own frame, and the nearest point of the beam's rectangle.
    const elVec3 offset = p - centre;
    const elVec3 local(elVec3::dot(offset, frame.rows[0]), elVec3::dot(offset, frame.rows[1]),
                       elVec3::dot(offset, frame.rows[2]));
    // In the frame, x runs across the beam and z along it. The rectangle is width across by length
    // along, with no height. For example, with width 0.2 and length 4, a body at local (0.5, 0, 1)
    // has its nearest point at (0.1, 0, 1), 0.4 away, so a body of radius 0.5 touches.
    const elVec3 nearest(std::clamp(local.x, -width * 0.5f, width * 0.5f), 0.0f,
                         std::clamp(local.z, -length * 0.5f, length * 0.5f));
    if (elVec3::distanceSquared(local, nearest) > r * r) return false;
    // The velocity is mirrored about the unit normal, which turns its part across the beam around
    // and keeps its part along the beam.
    elVec3::reflect(v, n.normalisedSafe());
    // A body at rest on the beam has no direction to speed up along.
    if (noPass && !v.isZero()) v += v.normalisedSafe() * 2.0f;
    showHit(p, side);
    gaLevelWorld::playSound(kCollideSound, gaCategory::kForceField, true, centre);
    return true;
}
