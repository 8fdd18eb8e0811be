// The ship's visual effects (engine trails, launch flash, orbit rings, refuelling, plasma beams,
// heat haze, explosion) and its proximity hums.
#include <algorithm>
#include <cmath>

#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual3d.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelSounds.h"
#include "game/player/gaObjectPlasma.h"
#include "game/player/gaShip.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"

namespace {

// These are the effect kinds given to the manager. kBeams lists every kind beamKind returns, so
// stopping them all clears any beam.
constexpr int32_t kTrail = 0;
constexpr int32_t kLaunchFlash = 2;
constexpr int32_t kOrbitClockwise = 13;
constexpr int32_t kOrbitAnticlockwise = 14;
constexpr int32_t kHeatHaze = 16;
constexpr int32_t kExplosion = 17;
constexpr int32_t kRefuel = 18;
constexpr int32_t kBeams[] = {12, 8, 10, 11, 9};
// Proximity hums: below this distance the hum plays, louder the nearer.
constexpr float kHumRange = 40.0f;

// How an effect behaves once started.
struct Behaviour {
    int32_t followMode;
    bool snapDirection;
    bool loop;
    int32_t fadeMode;
    float fadeRate;
    int32_t scaleMode;
    float growthRate;
};
// These presets differ only in follow mode.
constexpr Behaviour kSteady{0, true, false, 0, 1.0f, 0, 1.0f};
constexpr Behaviour kTowardTarget{7, true, false, 0, 1.0f, 0, 1.0f};

elSSP<elVisual3d> spawn(int32_t kind, const elMatrix34& at, const elVec3& offset,
                        const elVec3& scale, gaEffectAnchor* follow, gaEffectAnchor* const* target,
                        const Behaviour& b) {
    // An empty handle comes back when there is no effect manager.
    gaVisualEffectManager* effects = gaVisualEffectManager::get();
    if (effects == nullptr) return {};
    gaEffectSpawn request;
    request.kind = kind;
    request.transform = at;
    request.offset = offset;
    request.scale = scale;
    request.follow = follow;
    // The request gets the address of a ship field, not its current value. This is why heatTarget,
    // refuelTarget and beamTarget are members, and why stepHeatGlow can retarget the haze by
    // assigning heatTarget.
    request.targetLink = target;
    request.followMode = b.followMode;
    request.snapDirection = b.snapDirection;
    request.loop = b.loop;
    request.fadeMode = b.fadeMode;
    request.fadeRate = b.fadeRate;
    request.scaleMode = b.scaleMode;
    request.growthRate = b.growthRate;
    return effects->spawn(request);
}

void stopKind(int32_t kind, bool all) {
    if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) {
        // Kinds are stopped only while active.
        if (effects->isKindActive(kind)) effects->stop(kind, all);
    }
}

elMatrix34 placedAt(const elVec3& position) {
    elMatrix34 m;
    // The rotation is identity, so effects placed this way ignore the ship's orientation.
    m.setIdentity();
    m.translation() = position;
    return m;
}

elVec3 uniform(float s) { return elVec3(s, s, s); }

// The beam and sparkle kinds by plasma colour; the plain kinds for anything else.
int32_t beamKind(const gaLevelObject* object) {
    const auto* plasma = dynamic_cast<const gaObjectPlasma*>(object);
    // Objects that are not plasma fall through to the plain kind, 12.
    switch (plasma != nullptr ? plasma->colour : gaObjectPlasma::kPlain) {
        case gaObjectPlasma::kBlue: return 8;
        case gaObjectPlasma::kGreen: return 10;
        case gaObjectPlasma::kRed: return 11;
        case gaObjectPlasma::kWhite: return 9;
        default: return 12;
    }
}

}  // namespace

void gaShip::startBoostEffect() {
    spawn(kTrail, transform, elVec3(0.0f, 0.2f, -0.5f) * shipScale, uniform(0.4f * shipScale), this,
          nullptr, {6, true, false, 3, 1.0f, 0, 1.0f});
}

void gaShip::startLaunchEffects() {
    // placedAt carries no rotation, so the flash offset is built in world space from the ship's
    // transform rows.
    const elVec3 flash = (transform.rows[1] * 0.25f + transform.rows[2] * -0.275f) * shipScale;
    spawn(kLaunchFlash, placedAt(position), flash, uniform(0.2f * shipScale), nullptr, nullptr,
          kSteady);
    spawn(kTrail, transform, elVec3(0.0f, 0.2f, -0.5f) * shipScale, uniform(0.4f * shipScale), this,
          nullptr, {5, true, false, 3, 1.0f, 1, 0.3f});
    if (world == nullptr || world->suns.empty()) return;
    nearestSun = world->suns.front();
    heatTarget = nearestSun;
    // Any earlier haze handle is released before a new one is spawned. The haze loops;
    // stepHeatGlow sets its alpha and retargets it.
    heatEffect.release();
    heatEffect = spawn(kHeatHaze, transform, elVec3(), uniform(0.6f * shipScale), this, &heatTarget,
                       {7, false, true, 1, 0.5f, 0, 1.0f});
}

void gaShip::startOrbitEffect(gaLevelObject& centre) {
    const elVec3 r = (position - centre.position).normalisedSafe();
    // The ring is centred on the body, scaled to the orbit's distance and rotated from the ship's
    // radial direction.
    elMatrix34 at = elMatrix34::fromRotationZ(std::atan2(-r.y, -r.x) + 1.5707964f);
    at.translation() = centre.position;
    const float distance = elVec3::distance(position, centre.position);
    // Clockwise seen from above when the ship runs against the ring's anticlockwise tangent.
    elVec3 tangent;
    // The tangent is z × r, the anticlockwise direction about the body. With r = (1, 0, 0) the
    // tangent is (0, 1, 0), so a ship moving +y relative to the body gets the anticlockwise ring.
    elVec3::crossTo(elVec3(0.0f, 0.0f, 1.0f), r, tangent);
    const bool anticlockwise = elVec3::dot(tangent, velocity - centre.velocity) > 0.0f;
    spawn(anticlockwise ? kOrbitAnticlockwise : kOrbitClockwise, at, elVec3(), uniform(distance),
          &centre, nullptr, {0, false, false, 0, 1.0f, 0, 1.0f});
}

void gaShip::startRefuelEffect(gaLevelObject& station) {
    refuelTarget = this;
    // The effect starts at the station and reaches toward the ship through refuelTarget.
    spawn(kRefuel, placedAt(station.position), elVec3(), uniform(1.0f), &station, &refuelTarget,
          {7, true, true, 0, 1.0f, 0, 1.0f});
}

void gaShip::onPlasmaAttracted(gaLevelObject* plasma) {
    attractedPlasma = plasma;
    // A null plasma stops every beam kind. Each non-null call spawns a new beam and leaves earlier
    // ones running.
    if (plasma == nullptr) {
        for (const int32_t kind : kBeams) stopKind(kind, true);
        return;
    }
    beamTarget = plasma;
    spawn(beamKind(plasma), transform, elVec3(), elVec3(0.2f, 0.03f, 0.03f), this, &beamTarget,
          kTowardTarget);
}

void gaShip::startExplosion() {
    elVec3 toCamera(0.0f, 0.0f, 1.0f);
    gaGame* game = gaGame::instance();
    elSSP<elViewport> view = game != nullptr ? game->getView(0) : elSSP<elViewport>();
    // The explosion is offset 3.5 units toward the camera, or along +z without one.
    if (view && view->camera) toCamera = (view->camera->transform.rows[3] - position);
    spawn(kExplosion, placedAt(position), toCamera.normalisedSafe() * 3.5f, uniform(0.6f), nullptr,
          nullptr, kSteady);
    // Trails stop with the all flag and the haze without it.
    stopKind(kTrail, true);
    stopKind(kHeatHaze, false);
}

void gaShip::stopShipEffects() {
    for (const int32_t kind : kBeams) stopKind(kind, false);
    stopKind(kHeatHaze, false);
    heatEffect.release();
    stopKind(kTrail, true);
}

void gaShip::stepHeatGlow() {
    const float dt = gaGame::scaledStepTime;
    const gaBodyVisuals::SunList suns =
        world != nullptr ? gaSunLighting::nearestSuns(*world, position) : gaBodyVisuals::SunList();
    const bool shown = state != kExploding && state != kOut;
    // Each shadow takes the fade as it stands, and the fade then moves once for each shadow
    // placed: toward full at 4 per second while a sun sees the ship, toward none otherwise.
    for (size_t i = 0; i < size_t(gaShipVisuals::kShadows); ++i) {
        // Shadow slots beyond the number of nearby suns are hidden. With no suns, exposureFade
        // does not move.
        if (i >= suns.size()) {
            visuals.hideShadow(i);
            continue;
        }
        visuals.placeShadow(i, position, suns, exposureFade, shown);
        exposureFade = exposedToSun ? std::min(1.0f, exposureFade + 4.0f * dt)
                                    : std::max(0.0f, exposureFade - 4.0f * dt);
    }
    // The fade maps to 0..255 alpha, truncated, so a fade of 0.5 gives 127.
    if (heatEffect) heatEffect->alpha = static_cast<uint8_t>(255.0f * exposureFade);
    if (nearestSun != nullptr) heatTarget = nearestSun;
}

void gaShip::stepProximityHums() {
    if (world == nullptr) return;
    // -1 means none. The meteor and black-hole distances are read with the same convention.
    float dwarf = -1.0f;
    for (const auto& object : world->objects) {
        if (!object->isDwarfPlanet()) continue;
        const float d = elVec3::distance(object->position, position);
        if (dwarf < 0.0f || d < dwarf) dwarf = d;
    }
    const int32_t channels[3] = {gaLevelSounds::kDwarf, gaLevelSounds::kMeteor,
                                 gaLevelSounds::kBlackHole};
    const float distances[3] = {dwarf, world->nearestMeteorDistance,
                                world->nearestBlackHoleDistance};
    gaLevelSounds* sounds = gaLevelSounds::get();
    for (int32_t i = 0; i < 3; ++i) {
        const float d = distances[i];
        // A hum plays at any distance below kHumRange. A meteor at 25 plays and one at 40 does
        // not.
        const bool on = d > -1.0f && d < kHumRange;
        // The level is set on every step while the hum is on. The channel is switched only when
        // its state changes.
        if (on && sounds != nullptr) sounds->setChannelLevel(channels[i], d);
        if (on == hazardSoundOn[i]) continue;
        if (sounds != nullptr) sounds->setChannel(channels[i], on, 0.0f);
        hazardSoundOn[i] = on;
    }
}
