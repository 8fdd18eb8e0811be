#include "game/world/gaSunWave.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "game/world/gaWorldShip.h"

namespace {

constexpr int32_t kSounds[3] = {15, 19, 20};
uint32_t gaSaveGameChunkStats::*const kCounters[3] = {
    &gaSaveGameChunkStats::flares, &gaSaveGameChunkStats::novas, &gaSaveGameChunkStats::superNovas};

int32_t activePlasma(const gaObjectSun& sun) {
    return sun.world != nullptr ? sun.world->countActivePlasma() : 0;
}

void blendTimeScale(float target, float seconds) {
    if (gaGame::instance() != nullptr) gaTimeScaleBlend::instance().blendTo(target, seconds, false);
}

}  // namespace

gaSunWave::gaSunWave(gaObjectSun& owner, float length, float distance, float low, float high,
                     float band, int32_t waveKind)
    : sun(&owner),
      duration(length),
      maxDistance(distance),
      radius(owner.getRadius()),
      minForce(low),
      maxForce(high),
      bandWidth(band),
      kind(std::clamp(waveKind, 0, 2)) {
    // The last nova of a level plays in slow motion.
    if (kind == gaObjectSun::kNova && activePlasma(owner) == 0) blendTimeScale(0.1f, 0.5f);
    gaLevelWorld::playSound(kSounds[kind], gaCategory::kSun, false, owner.position);
    gaLevelWorld::countStatistic(kCounters[kind]);
}

float gaSunWave::fade() const {
    const float p = duration > 0.0f ? std::clamp(time / duration, 0.0f, 1.0f) : 1.0f;
    return p < 0.7f ? 1.0f : 1.0f - (p - 0.7f) * 3.3333333f;
}

void gaSunWave::end() {
    alive = false;
    if (gaWorldShip* ship = gaWorldShip::get()) ship->setHitThisStep(false);
    callScriptFunction(*gaLevelScriptHost::instance(), "flareEnded", nullptr, nullptr);
}

void gaSunWave::update() {
    if (!alive) return;
    const float dt = gaGame::scaledStepTime;
    // A wave without a duration has no speed: it ends at once.
    if (!(duration > 0.0f)) {
        end();
        return;
    }
    radius += dt * maxDistance / duration;
    time += dt;
    if (time >= duration) {
        end();
        return;
    }
    const float p = std::clamp(time / duration, 0.0f, 1.0f);
    const gaTimeScaleBlend& blend = gaTimeScaleBlend::instance();
    if (p >= 0.2f && blend.active == 0 && activePlasma(*sun) == 0 && blend.paused == 0 &&
        !slowMotionReleased) {
        slowMotionReleased = true;
        blendTimeScale(1.0f, duration * 0.5f);
    }
    actOnShip();
    if (kind != gaObjectSun::kFlare) actOnWorld();
}

void gaSunWave::actOnShip() {
    gaWorldShip* ship = gaWorldShip::get();
    if (ship == nullptr || !sun->exposed) return;
    const elVec3 offset = ship->getPosition() - sun->position;
    const float distanceSquared = offset.lengthSquared();
    if (!(distanceSquared < radius * radius)) return;
    if (kind == gaObjectSun::kSuperNova) {
        ship->die(false, false, true);
        return;
    }
    const float d = std::sqrt(distanceSquared);
    const float inner = std::max(radius - bandWidth, 0.0f);
    const bool hit = d >= inner;
    if (hit) {
        const float span = radius - inner;
        const float t = span > 0.0f ? (d - inner) / span : 1.0f;
        const float force = (minForce + t * (maxForce - minForce)) * fade();
        ship->leaveOrbit();
        if (!ship->isBoosting()) {
            const float dt = gaGame::scaledStepTime;
            ship->setVelocity(ship->getVelocity() + offset.normalisedSafe() * (force * dt));
        }
        ship->takeWaveDamage(sun->shieldMaxDecrement);
        if (!shipHit) {
            shipHit = true;
            ship->countFlareSurvived();
        }
    }
    ship->setHitThisStep(hit);
}

void gaSunWave::actOnWorld() {
    gaLevelWorld* world = sun->world;
    if (world == nullptr) return;
    world->pushBelts(sun->position, radius, kind);
    std::vector<gaLevelObject*> reached;
    auto consider = [&](gaLevelObject* object) {
        if (object == sun || !object->isActive()) return;
        if (elVec3::distance(object->position, sun->position) <= object->getRadius() + radius) {
            reached.push_back(object);
        }
    };
    if (kind == gaObjectSun::kNova) {
        for (gaLevelObject* object : world->destructibles) consider(object);
    } else {
        for (const auto& object : world->objects) consider(object.get());
    }
    for (gaLevelObject* object : reached) object->destroy(true);
}
