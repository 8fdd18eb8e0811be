/*
 * Runs the player's ship one step at a time. update() first does the work for the current state
 * (docked, launching, flying or exploding), then the per-step work shared by all states.
 * postStep() then moves the held plasma with the ship and syncs models, walls and visuals. In
 * flight, course changes come only from impulses, which burn fuel, and speed is held under
 * speedCap. Capture into orbit is done by the world. attachTo and detachShip track which object
 * the ship left, so a hop into a different orbit counts as a sling shot. The constructor registers
 * the ship as the world ship and HUD status; the destructor undoes both.
 */
#include "game/player/gaShip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/elMath.h"
#include "engine/physics/elPhysBody.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/player/gaObjectPlasma.h"
#include "game/player/gaObjectStation.h"
#include "game/presentation/gaLevelCamera.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"

namespace {

using elMath::kPi;
using elMath::kTwoPi;
constexpr int32_t kCaptureSound = gaSoundTable::kOrbit;
constexpr int32_t kHitSound = gaSoundTable::kSolarSurf;

// Null when the game camera is not a level camera, so every caller checks the result.
gaLevelCamera* levelCamera() { return dynamic_cast<gaLevelCamera*>(gaGameCamera::get()); }

}  // namespace

// Projects centre onto the segment and clamps t to [0,1]. For a=(0,0), b=(2,0), centre=(1,1) and
// reach 1: t=0.5, the closest point is (1,0), distance squared is 1 <= 1, so it passes. A
// zero-length segment tests against a alone.
bool gaShip::segmentPasses(const elVec3& a, const elVec3& b, const elVec3& centre, float reach) {
    const elVec3 segment = b - a;
    const float length = segment.lengthSquared();
    const float t =
        length > 0.0f ? std::clamp(elVec3::dot(centre - a, segment) / length, 0.0f, 1.0f) : 0.0f;
    return elVec3::distanceSquared(a + segment * t, centre) <= reach * reach;
}

gaShip* gaShip::first() {
    gaPlayerList* players = gaPlayerList::get();
    // Null both when there is no player list and when the first player is some other kind of
    // player.
    return players != nullptr ? dynamic_cast<gaShip*>(players->firstPlayer()) : nullptr;
}

void gaShip::registerFactory() {
    // Each call makes a new ship.
    gaPlayerLocal::factory = []() -> gaPlayerLocal* { return new gaShip; };
}

gaShip::gaShip() {
    type = kTypeCode;
    radius = startRadius = touchRadius = kRadius;
    mass = startMass = 0.0f;
    attachedTo = nullptr;
    impulses.reserve(10);
    active = true;
    // This runs while attachedTo is already null, so the detachShip inside it returns at once.
    resetForAttempt(true);
    gaWorldShip::set(this);
    gaShipStatus::set(this);
}

gaShip::~gaShip() {
    // Only clears a registration that still points here, so a newer ship's registration is never
    // undone.
    if (gaWorldShip::get() == this) gaWorldShip::set(nullptr);
    if (gaShipStatus::get() == this) gaShipStatus::set(nullptr);
    releaseAids();
    detachShip(false);
}

gaLevelWorld* gaShip::levelWorld() const { return dynamic_cast<gaLevelWorld*>(gaWorld::get()); }

gaObjectStation* gaShip::launchStation() const {
    gaLevelWorld* w = levelWorld();
    return w != nullptr ? dynamic_cast<gaObjectStation*>(w->launchObject) : nullptr;
}

bool gaShip::isPlaying() const {
    const gaLevelIntro* intro = gaLevelIntro::get();
    return intro == nullptr || intro->getState() == gaLevelIntro::kIdle;
}

bool gaShip::isLevelEnding() const {
    const gaLevelWorld* w = levelWorld();
    return w != nullptr && w->endState == 1;
}

void gaShip::createVisuals() {
    // A sphere the size of the ship, for the contact tests against bodies with physics files.
    physicsBody = std::make_unique<elPhysBody>(elPhysName(""));
    const elVec3 unit(1.0f, 1.0f, 1.0f);
    // The physics sphere scales with shipScale, as the visuals in postStep do.
    physicsBody->createSphere(radius * shipScale, transform, 100.0f, unit, elVec3());
    gaLevelWorld* w = levelWorld();
    if (w != nullptr) models.build(*w);
    visuals.build(getRadius());
    createAids();
    if (w != nullptr) walls.build(*w);
    gaLevelCamera* camera = levelCamera();
    // The camera setup needs both a level world and a level camera; without either it is skipped.
    if (w == nullptr || camera == nullptr) return;
    // The camera learns the level's places once the level script has run.
    if (elScriptContext* context = gaLevelScriptHost::instance()->getContext()) {
        camera->loadSettings(*context);
    }
    // Docked ships start at the launch object; otherwise the camera uses the spawn location.
    const elVec3 start = w->launchObject != nullptr ? w->launchObject->position : w->spawnLocation;
    camera->setSpawnPosition(start);
    camera->setLaunchPosition(start);
    camera->setDocked(state == kDocked);
}

void gaShip::releaseVisuals() {
    releasePhysicsBody();
    models.release();
    visuals.release();
    walls.release();
    releaseAids();
}

// Forward is rows[2], and heading 0 faces +y. setHeading(kPi/2) gives forward (1,0,0), and
// atan2(1,0) returns kPi/2 again.
float gaShip::getHeading() const { return std::atan2(transform.rows[2].x, transform.rows[2].y); }

void gaShip::setHeading(float heading) {
    elMatrix34::setOrientation(elVec3(std::sin(heading), std::cos(heading), 0.0f), transform,
                               elVec3(0.0f, 0.0f, 1.0f));
    // setOrientation rewrites the whole matrix, so the translation must be put back.
    transform.translation() = position;
}

float gaShip::boostStrengthBase() const {
    if (heldPlasma == nullptr) return 3.0f;
    // Towing plasma weakens boosts by 1.75 per unit of its mass, down to a floor of 0.5. Mass 1
    // gives 1.25; mass 2 gives max(0.5, -0.5) = 0.5.
    return std::max(0.5f, 3.0f - 1.75f * heldPlasma->getMass());
}

void gaShip::resetForAttempt(bool clearStatistics) {
    targetSun = nullptr;
    velocity = elVec3();
    aimLockTime = 1.0f;
    flareStreak = 0;
    fuel = 1.0f;
    hitThisStep = hitLastStep = false;
    shieldWarningTime = fuelWarningTime = 2.0f;
    shieldWarning = fuelWarning = false;
    detachedFrom = nullptr;
    detachedByForce = false;
    bounceSoundTime = 0.0f;
    multiTouch = false;
    detachRequested = false;
    heldPlasma = nullptr;
    chainScore = chainCount = 0;

    // detachShip sets detachedFrom whenever the ship was attached, hence the clear that follows.
    detachShip(false);
    // Leaving the last attempt's orbit is no hop of the new attempt's.
    detachedFrom = nullptr;
    detachedByForce = false;
    attachedObjects.clear();
    captureCooldown = boostTime = 0.0f;
    setHeading(0.0f);

    gaLevelWorld* w = levelWorld();
    world = w;
    gaLevelObject* launchObject = w != nullptr ? w->launchObject : nullptr;
    if (launchObject != nullptr) {
        const auto* station = dynamic_cast<const gaObjectStation*>(launchObject);
        const elVec3 facing = station != nullptr ? station->getFacing() : elVec3(0.0f, 1.0f, 0.0f);
        elMatrix34::setOrientation(facing, transform, elVec3(0.0f, 0.0f, 1.0f));
        // Sits on the rim along the station's facing. A station of radius 1 gives 1 + 0.4 + 0.1 =
        // 1.5 from its centre.
        position =
            launchObject->position + facing * (launchObject->getRadius() + getRadius() + kRimGap);
        // Only a ship not already docked restarts its state time and stops the level timer.
        if (state != kDocked) {
            state = kDocked;
            stateTime = 0.0f;
            w->timerStopped = true;
        }
    } else {
        // Without a launch object the attempt starts in flight at the spawn location, or at the
        // origin without a world.
        position = w != nullptr ? w->spawnLocation : elVec3();
        state = kFlying;
        stateTime = 0.0f;
    }
    transform.translation() = position;

    stopShipEffects();
    shield = 200.0f;
    impulses.clear();
    if (gaLevelSounds* sounds = gaLevelSounds::get())
        sounds->setChannel(gaLevelSounds::kThrust, false, 0.0f);
    onPlasmaAttracted(nullptr);
    // Damage and fuel totals survive a reset unless asked, so a retry without clearing keeps them.
    if (clearStatistics) {
        damageTaken = shieldRegained = damageTakenShown = fuelUsed = fuelUsedShown = 0.0f;
    }
    boostCooldown = 0.0f;
    respawnTime = -1.0f;
    previousPosition = position;
    failedDeath = false;
    hasLaunched = false;
    respawnObject = nullptr;
    respawnFailed = true;
    arrowAlpha = arrowTargetAlpha = 0.0f;
    arrowDirection = elVec2{1.0f, 0.0f};
    if (gaLevelCamera* camera = levelCamera()) camera->setDocked(state == kDocked);
}

void gaShip::update() {
    world = levelWorld();
    const float dt = gaGame::scaledStepTime;
    gaInputManager& input = *gaInputManager::instance();
    arrowTargetAlpha = 0.0f;
    aimLockTime = std::max(0.0f, aimLockTime - dt);
    const size_t touches = input.touches.size();
    // The multi-touch flag latches at two or more touches and clears only once every touch has
    // lifted.
    if (multiTouch) {
        if (touches == 0) multiTouch = false;
    } else if (touches >= 2) {
        multiTouch = true;
    }
    // Boost sets this flag during the state step; it is acted on near the end of update.
    detachRequested = false;

    // During a level intro that is not idle, no state logic runs, but the shared work below still
    // does.
    if (isPlaying()) {
        switch (state) {
            case kDocked: stepDocked(); break;
            case kLaunching: stepLaunching(); break;
            case kFlying: stepFlying(); break;
            case kExploding: stepExploding(); break;
            default: break;
        }
    }
    hoverTarget();
    // Play stays in the z = 0 plane.
    position.z = velocity.z = 0.0f;
    if (boostTime > 0.0f) boostTime -= dt;
    if (captureCooldown > 0.0f) captureCooldown -= dt;
    transform.translation() = position;
    placePhysicsBody();

    stepShield();
    stepPauseRequest();
    stepWarnings();
    stepExposure();
    stepHeatGlow();
    stepProximityHums();
    stepStatistics();
    stepRespawn();
    // Saves this step's contact so postStep can tell the first step of a hit from a continuing
    // one.
    hitLastStep = hitThisStep;
    // Boost leaves an orbit only after every step function has run with the ship still attached.
    if (detachRequested) detachShip(false);
    stepTargets();
    stepArrow();
    stepTargetLine();
    if (gaLevelCamera* camera = levelCamera()) {
        camera->setDocked(state == kDocked && world != nullptr && world->launchObject != nullptr);
    }
}

void gaShip::stepLaunching() {
    const float dt = gaGame::scaledStepTime;
    stateTime += dt;
    // Accelerates along the ship's forward axis. From rest, 0.75 s at 3.75 gives about 2.81, under
    // the 4.5 limit.
    velocity += transform.rows[2] * (kLaunchAcceleration * dt);
    if (velocity.lengthSquared() > kLaunchMaxSpeed * kLaunchMaxSpeed) {
        velocity = velocity.normalisedSafe() * kLaunchMaxSpeed;
    }
    position += velocity * dt;
    transform.translation() = position;
    if (stateTime >= kLaunchTime) {
        state = kFlying;
        stateTime = 0.0f;
    }
    // Flight starts with the cap equal to the launch speed, and fuel stays full throughout the
    // launch.
    speedCap = velocity.length();
    fuel = 1.0f;
}

void gaShip::stepFlying() {
    // A level without a launch station starts its clock once the ship flies.
    if (world != nullptr && world->launchObject == nullptr) world->timerStopped = false;
    pointerSteering();
    padSteering();
    // Steering can end flight (for example by dying), so the state is checked again before and
    // after impulses.
    if (state != kFlying) return;
    // On a step where a boost asked to leave orbit, impulses wait until the ship has been
    // detached.
    if (!detachRequested) stepImpulses();
    if (state != kFlying) return;
    integrateFlight();
    attractPlasma();
}

void gaShip::boost(const elVec3& direction) {
    elVec3 d = direction.normalisedSafe();
    // An inverted thrust setting pushes the opposite way.
    if (gaInputManager::instance()->invertThrust != 0) d = -d;
    detachedFrom = nullptr;
    detachedByForce = false;
    flareStreak = 0;
    boostTime = 2.5f;
    captureCooldown = kCaptureCooldown;
    // The impulse's sine ramp sums to exactly its strength: without plasma, 3 / 3 * 0.5 = 0.5 of
    // speed, at a cost of 0.5 s * 0.02 = 0.01 fuel.
    impulses.push_back({d, 0.0f, boostStrengthBase() / 3.0f * 0.5f, true});
    if (attachedTo != nullptr) detachRequested = true;
    elMatrix34::setOrientation(d, boostFrame, elVec3(0.0f, 0.0f, 1.0f));
    boostFrame.translation() = position;
    startBoostEffect();
    gaLevelScriptHost& host = *gaLevelScriptHost::instance();
    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    const gaProgression* progression = gaProgression::instance();
    // In tutorial missions the script also learns whether the level is ending or no plasma is left
    // at or below kHeld.
    if (progression->isLevel(level) && progression->getLevel(level).tutorialMission) {
        bool allFired = true;
        if (world != nullptr) {
            for (const auto& object : world->objects) {
                const auto* plasma = dynamic_cast<const gaObjectPlasma*>(object.get());
                if (plasma != nullptr && plasma->plasmaState <= gaObjectPlasma::kHeld)
                    allFired = false;
            }
        }
        gaScriptArgs args;
        args.addBool(isLevelEnding() || allFired);
        callScriptFunction(host, "playerBoosted", &args, nullptr);
    } else {
        callScriptFunction(host, "playerBoosted", nullptr, nullptr);
    }
}

void gaShip::stepImpulses() {
    const float dt = gaGame::scaledStepTime;
    const bool existed = !impulses.empty();
    for (Impulse& impulse : impulses) {
        const float s0 = std::sin(kPi * impulse.progress);
        const float p0 = impulse.progress;
        // Progress stops at kImpulseLength, so fuel is charged only for the time actually
        // advanced.
        impulse.progress = std::min(impulse.progress + dt, kImpulseLength);
        const float burnt = (impulse.progress - p0) * kFuelPerSecond;
        // Fuel is not spent while the level ends or with infinite fuel; fuelUsed counts in
        // percent.
        if (!isLevelEnding() && !infiniteFuel) {
            fuel -= burnt;
            fuelUsed = fuelUsedShown = fuelUsed + burnt * 100.0f - 0.0000099999f;
        }
        // Running dry destroys the ship and returns at once, leaving the remaining impulses
        // untouched.
        if (fuel <= 0.0f) {
            die(false, false, true);
            return;
        }
        detachShip(false);
        const float s1 = std::sin(kPi * impulse.progress);
        // Adds the rise of sin(pi * progress) since last step, so speed grows fastest mid-impulse
        // and totals the strength at progress 0.5.
        if (s1 - s0 != 0.0f) velocity += impulse.direction * ((s1 - s0) * impulse.strength);
        impulse.active = impulse.progress < kImpulseLength;
    }
    // Removes finished impulses after the loop, keeping the range-for's iterators valid.
    impulses.erase(std::remove_if(impulses.begin(), impulses.end(),
                                  [](const Impulse& i) { return !i.active; }),
                   impulses.end());
    if (gaLevelSounds* sounds = gaLevelSounds::get()) {
        // Thrust sounds while impulses existed and time runs. With none, it fades out over 0.5 s,
        // or stops at once while paused. Paused steps with impulses change nothing.
        if (existed && dt != 0.0f) {
            sounds->setChannel(gaLevelSounds::kThrust, true, 0.0f);
        } else if (!existed) {
            sounds->setChannel(gaLevelSounds::kThrust, false, dt != 0.0f ? 0.5f : 0.0f);
        }
    }
}

void gaShip::integrateFlight() {
    const float dt = gaGame::scaledStepTime;
    const float speed = velocity.length();
    // The cap never climbs above the current speed, but never falls below the boost base. A cap of
    // 6, speed 5 and base 3 gives 5.
    speedCap = std::max(std::min(speedCap, speed), boostStrengthBase());
    if (bounceSoundTime > 0.0f) bounceSoundTime -= dt;
    // Free flight lets the cap decay at 3 per second toward 4.8.
    if (speedCap > kCruiseCap && attachedTo == nullptr) {
        speedCap = std::max(kCruiseCap, speedCap - kCapDecay * dt);
    }
    // The code relies on a true result having set attachedTo.
    if (attachedTo == nullptr && captureCooldown <= 0.0f && world != nullptr &&
        world->captureIntoOrbit(*this)) {
        gaLevelObject& centre = *attachedTo;
        setOrbitFromVelocity(centre, velocity - centre.velocity);
        position += velocity * dt;
        startOrbitEffect(centre);
        // No capture sound on a step with a hit, or while the bounce-sound window set in postStep
        // is open.
        if (!hitThisStep && bounceSoundTime <= 0.0f) {
            playSoundAt(gaSoundTable::instance()->get(kCaptureSound), gaCategory::kShip, 1.0f, true,
                        position);
        }
    }
    // Orbiting ships are moved by updateAttached, not here.
    if (attachedTo != nullptr) return;
    if (speedCap < speed) velocity = velocity.normalisedSafe() * speedCap;
    keepInsideField();
    position += velocity * dt;
}

void gaShip::keepInsideField() {
    if (world == nullptr) return;
    const float dt = gaGame::scaledStepTime;
    const float centre[2] = {world->fieldOffsetX, world->fieldOffsetY};
    const float half[2] = {world->fieldMaxX - centre[0], world->fieldMaxY - centre[1]};
    for (int axis = 0; axis < 2; ++axis) {
        // A level without a field size has no edge to push back from.
        if (half[axis] <= 0.3f) continue;
        const float offset = position[axis] - centre[axis];
        // With centre 0 and max 10, x = 9.8 gives offset 9.8 > 9.7, so velocity.x loses 5 * dt.
        if (std::fabs(offset) > half[axis] - 0.3f) {
            velocity[axis] -= (offset > 0.0f ? 1.0f : -1.0f) * 5.0f * dt;
        }
    }
    // Wall 0 is -x, 1 is +x, 2 is +y and 3 is -y. Only the first match is used, and x is checked
    // before y.
    int32_t wall = -1;
    if (position.x > world->fieldMaxX - 0.3f) {
        wall = 1;
    } else if (position.x < world->fieldMinX + 0.3f) {
        wall = 0;
    } else if (position.y > world->fieldMaxY - 0.3f) {
        wall = 2;
    } else if (position.y < world->fieldMinY + 0.3f) {
        wall = 3;
    }
    // A field of no size has no walls to strike.
    if (wall >= 0 && half[wall < 2 ? 0 : 1] > 0.3f) walls.startImpact(wall);
}

void gaShip::attachTo(gaLevelObject* centre) {
    // Entering a different object after leaving one counts as a sling shot; re-entering the same
    // one does not.
    if (attachedTo == nullptr && detachedFrom != nullptr && centre != nullptr &&
        centre != detachedFrom) {
        gaSaveGameManager::instance()->getStats().count(&gaSaveGameChunkStats::slingShots);
        // Thrown from one orbit into another by a shock wave.
        if (detachedByForce) gaAchievements::instance()->recordEvent(1);
        detachedFrom = nullptr;
        detachedByForce = false;
    }
    gaLevelObject::attachTo(centre);
    // Refuelling shows only at a station with fuel below full.
    if (centre != nullptr && centre->isStation() && fuel < 1.0f) startRefuelEffect(*centre);
}

void gaShip::detachShip(bool byForce) {
    if (attachedTo == nullptr) return;
    detachedByForce = byForce;
    // The cooldown keeps the ship from being recaptured at once, through canBeCaptured and
    // integrateFlight.
    captureCooldown = kCaptureCooldown;
    detachedFrom = attachedTo;
    if (attachedTo->isStation() && fuel < 1.0f) {
        if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) effects->stop(18, true);
    }
    if (attachedTo->isStation() && refuelSoundOn) {
        if (gaLevelSounds* sounds = gaLevelSounds::get()) {
            sounds->setChannel(gaLevelSounds::kRecharge, false, 0.0f);
        }
        refuelSoundOn = false;
    }
    gaLevelObject::detach();
}

// Moves the ship with its centre, turns it to match, and refuels it at stations.
void gaShip::updateAttached() {
    if (state == kExploding || state == kOut || attachedTo == nullptr) return;
    const float dt = gaGame::scaledStepTime;
    const elVec3 before = (position - attachedTo->position);
    gaLevelObject::updateAttached();
    const elVec3 after = (position - attachedTo->position);
    // The ship keeps its attitude to the centre: it turns as far as the radius did.
    if (!before.isZero() && !after.isZero()) {
        float turn = std::atan2(after.x, after.y) - std::atan2(before.x, before.y);
        // Wraps the turn into [-pi, pi]. Going from 170 to -170 degrees gives -340, then +20
        // degrees.
        if (turn > kPi) turn -= kTwoPi;
        if (turn < -kPi) turn += kTwoPi;
        setHeading(getHeading() + turn);
    }
    if (attachedTo->isStation() && fuel < 1.0f) {
        // Eases the orbit toward 2.4 at a rate of 5 per second while refuelling.
        orbitRadius += 5.0f * dt * (kRefuelOrbit - orbitRadius);
        const float gain = kRefuelRate * dt;
        bool refuelling = false;
        if (gain > 0.0f) {
            // The last top-up adds only the shortfall. Fuel 0.99 with dt 0.1 gains 0.015, but fuel
            // stops at 1 with 0.01 counted, and the sound turns off.
            if (fuel + gain >= 1.0f) {
                fuelRefilled += 1.0f - fuel;
                fuel = 1.0f;
                if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) {
                    effects->stop(18, true);
                }
            } else {
                fuel += gain;
                fuelRefilled += gain;
                refuelling = true;
            }
        }
        // The recharge sound is switched only when refuelling starts or stops.
        if (refuelling != refuelSoundOn) {
            if (gaLevelSounds* sounds = gaLevelSounds::get()) {
                sounds->setChannel(gaLevelSounds::kRecharge, refuelling, 0.0f);
            }
            refuelSoundOn = refuelling;
        }
    }
    // The cap rises to the orbit speed, so leaving the orbit does not clamp speed at once.
    speedCap = std::max(speedCap, velocity.length());
}

void gaShip::attractPlasma() {
    if (world == nullptr) return;
    for (const auto& object : world->objects) {
        auto* plasma = dynamic_cast<gaObjectPlasma*>(object.get());
        // Only loose plasma is pulled: active, not held, not fired and not already following
        // something.
        if (plasma == nullptr || !plasma->isActive() || plasma->isHeld() || plasma->isFired() ||
            plasma->hasFollowTarget()) {
            continue;
        }
        if (elVec3::distanceSquared(plasma->position, position) >=
            kAttractionDistance * kAttractionDistance) {
            continue;
        }
        // The plasma leaves its own orbit to follow the ship.
        plasma->setFollowTarget(this);
        plasma->detach();
        onPlasmaAttracted(plasma);
    }
}

void gaShip::postStep() {
    world = levelWorld();
    if (hitThisStep) {
        // Plays the hit sound only on the first step of a contact. Each hit step reopens the 0.25
        // s window that mutes the capture sound.
        if (!hitLastStep) {
            playSoundAt(gaSoundTable::instance()->get(kHitSound), gaCategory::kShip, 1.0f, true,
                        position);
        }
        bounceSoundTime = 0.25f;
    }
    if (world != nullptr) gaObjectPlasma::stepRespawn(world->objects);
    previousPosition = position;
    transform.translation() = position;
    // The held plasma moves by the ship's displacement rather than snapping to its centre.
    if (heldPlasma != nullptr) heldPlasma->moveBy(position - heldPlasma->position, true);
    if (world != nullptr) {
        models.update(*world, *this);
        walls.update(*world, position);
    }
    // The ship's visuals hide while exploding and once out.
    visuals.follow(gaLevelModels::modelPose(transform), gaLevelModels::kShipLength * shipScale,
                   state != kExploding && state != kOut);
}
