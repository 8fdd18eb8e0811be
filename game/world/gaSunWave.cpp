/*
 * Runs one expanding shockwave from a sun: a flare, a nova or a supernova. The constructor clamps
 * the kind to 0–2 and may slow time for the last nova. It also plays the kind's sound, counts its
 * statistic and makes the visuals when a view exists. Each update grows the radius at a steady
 * speed and places the visuals. Until the duration is over, it may release slow motion, fades the
 * last 30 % and acts on the ship. For novas and supernovas it also acts on the world. end hides
 * the visuals, clears the ship's hit flag and calls the level script's flareEnded.
 */
#include "game/world/gaSunWave.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/elMath.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "game/world/gaWorldShip.h"
#include "game/world/gaWorldVisuals.h"

namespace {

// These tables are ordered flare, nova, supernova and indexed by the clamped kind.
constexpr int32_t kSounds[3] = {gaSoundTable::kFlare, gaSoundTable::kNova,
                                gaSoundTable::kSuperNova};
constexpr const char* kColours[4] = {"yellow", "blue", "green", "red"};
constexpr const char* kKinds[3] = {"flare", "nova", "supernova"};
constexpr const char* kGlowModel = "be/shockwave/shockwave_glow";
constexpr const char* kWarpModel = "misc/pulse/pulse_warp";
constexpr float kQuarterTurn = elMath::kHalfPi;
// These are pointers to the statistic counters, so countStatistic can bump the field that matches
// the kind.
uint32_t gaSaveGameChunkStats::*const kCounters[3] = {
    &gaSaveGameChunkStats::flares, &gaSaveGameChunkStats::novas, &gaSaveGameChunkStats::superNovas};

// Frames of a one-shot animation time into its length (0 without one).
float framesInto(float time, float length) {
    // The result is 30 times the fraction elapsed: a time of 0.5 into a length of 2 gives 7.5.
    return length > 0.0f ? 30.0f * std::clamp(time / length, 0.0f, 1.0f) : 0.0f;
}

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
    // Without a view no visuals are made, and placeVisuals then returns at once.
    if (gaWorldVisuals::hasView()) makeVisuals();
}

gaSunWave::~gaSunWave() {
    gaWorldVisuals::dropVisual(waveVisual);
    gaWorldVisuals::dropVisual(glowVisual);
    gaWorldVisuals::dropVisual(warpVisual);
}

void gaSunWave::makeVisuals() {
    const int32_t colour = sun->colour >= 0 && sun->colour < 4 ? sun->colour : 0;
    const std::string front = std::string("be/shockwave/") + kColours[colour] + "/" + kKinds[kind];
    waveVisual = gaWorldVisuals::makeVisual(front.c_str(), true);
    glowVisual = gaWorldVisuals::makeVisual(kGlowModel, true);
    warpVisual = gaWorldVisuals::makeVisual(kWarpModel, true);
    waveAnimLength = gaWorldVisuals::animationLength(front.c_str());
    glowAnimLength = gaWorldVisuals::animationLength(kGlowModel);
    warpAnimLength = gaWorldVisuals::animationLength(kWarpModel);
    for (elVisual3d* visual : {waveVisual.get(), glowVisual.get(), warpVisual.get()}) {
        // Clearing kOwnTimes leaves the frames to be set here.
        visual->flags &= static_cast<uint8_t>(~elVisual3d::kOwnTimes);
        visual->setAnimationFrame(0.0f);
    }
    glowVisual->drawOrder = 255;
    warpVisual->drawOrder = 255;
    placeVisuals();
}

void gaSunWave::placeVisuals() {
    if (!waveVisual || !glowVisual || !warpVisual) return;
    const float r = sun->getRadius();
    // The front and its glow face the camera, in front of the sun.
    elMatrix34 facing = gaWorldVisuals::facingCamera();
    facing.translation() = sun->position + gaWorldVisuals::towardCamera(sun->position) * (1.5f * r);
    waveVisual->transform = facing;
    glowVisual->transform = facing;
    // The front's scale is the wave's current radius, which starts at the sun's radius; the glow
    // is that radius divided by 2.5.
    waveVisual->scale = elVec3(radius, radius, radius);
    const float glow = radius / 2.5f;
    glowVisual->scale = elVec3(glow, glow, glow);
    // The ripple stands edge-on through the sun.
    warpVisual->transform = elMatrix34::fromRotationX(kQuarterTurn);
    warpVisual->transform.translation() = sun->position;
    warpVisual->scale = elVec3(r, r, r);
    // The ripple's frame is a tenth of the radius. It is set only while it lies inside the
    // animation; after that the last frame set stays.
    const float warpFrame = radius * 0.1f;
    if (warpFrame < 30.0f * warpAnimLength) warpVisual->setAnimationFrame(warpFrame);
    glowVisual->setAnimationFrame(framesInto(time, glowAnimLength));
    waveVisual->setAnimationFrame(framesInto(time, waveAnimLength));
    waveVisual->alpha = glowVisual->alpha = 255;
}

float gaSunWave::fade() const {
    const float p = duration > 0.0f ? std::clamp(time / duration, 0.0f, 1.0f) : 1.0f;
    // Fade is full until 70 % of the duration, then falls linearly to 0 at 100 %; at 85 % it is
    // 0.5.
    return p < 0.7f ? 1.0f : 1.0f - (p - 0.7f) * 3.3333333f;
}

void gaSunWave::end() {
    alive = false;
    for (elVisual3d* visual : {waveVisual.get(), glowVisual.get(), warpVisual.get()}) {
        if (visual != nullptr) visual->visible = 0;
    }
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
    // The radius grows by maxDistance over the whole duration: 100 units over 2 s grows 50 a
    // second. The visuals are placed before time advances, so they use the previous time.
    radius += dt * maxDistance / duration;
    placeVisuals();
    time += dt;
    if (time >= duration) {
        end();
        return;
    }
    const float p = std::clamp(time / duration, 0.0f, 1.0f);
    const gaTimeScaleBlend& blend = gaTimeScaleBlend::instance();
    // Once 20 % in, with no blend active or paused and no plasma left, the time scale blends back
    // to 1 over half the duration. The flag lets this happen once per wave.
    if (p >= 0.2f && blend.active == 0 && activePlasma(*sun) == 0 && blend.paused == 0 &&
        !slowMotionReleased) {
        slowMotionReleased = true;
        blendTimeScale(1.0f, duration * 0.5f);
    }
    // The wave fades out over its last 30 %.
    if (p >= 0.7f) {
        const auto alpha = static_cast<uint8_t>(std::clamp(fade(), 0.0f, 1.0f) * 255.0f);
        for (elVisual3d* visual : {waveVisual.get(), glowVisual.get(), warpVisual.get()}) {
            if (visual != nullptr) visual->alpha = alpha;
        }
    }
    actOnShip();
    if (kind != gaObjectSun::kFlare) actOnWorld();
}

void gaSunWave::actOnShip() {
    gaWorldShip* ship = gaWorldShip::get();
    // The ship is affected only while the sun is exposed.
    if (ship == nullptr || !sun->exposed) return;
    const elVec3 offset = ship->getPosition() - sun->position;
    const float distanceSquared = offset.lengthSquared();
    // The negated comparison also skips a NaN distance.
    if (!(distanceSquared < radius * radius)) return;
    // A supernova kills the ship anywhere inside the radius.
    if (kind == gaObjectSun::kSuperNova) {
        ship->die(false, false, true);
        return;
    }
    const float d = std::sqrt(distanceSquared);
    // Only the outer band hits. With a radius of 50 and a band of 10, a ship 40–50 away is pushed.
    // The force runs from minForce at the band's inner edge to maxForce at the front, times fade.
    const float inner = std::max(radius - bandWidth, 0.0f);
    const bool hit = d >= inner;
    if (hit) {
        const float span = radius - inner;
        const float t = span > 0.0f ? (d - inner) / span : 1.0f;
        const float force = (minForce + t * (maxForce - minForce)) * fade();
        ship->leaveOrbit();
        // A boosting ship keeps its velocity but still leaves orbit and takes damage.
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
    // The hit flag is set each step: true in the band, false inside the hollow behind it.
    ship->setHitThisStep(hit);
}

void gaSunWave::actOnWorld() {
    gaLevelWorld* world = sun->world;
    if (world == nullptr) return;
    world->pushBelts(sun->position, radius, kind);
    std::vector<gaLevelObject*> reached;
    // Reached objects are gathered first and destroyed after the walk over the world's lists.
    auto consider = [&](gaLevelObject* object) {
        if (object == sun || !object->isActive()) return;
        if (elVec3::distance(object->position, sun->position) <= object->getRadius() + radius) {
            reached.push_back(object);
        }
    };
    // A nova reaches only the destructibles; a supernova reaches every object but its own sun.
    if (kind == gaObjectSun::kNova) {
        for (gaLevelObject* object : world->destructibles) consider(object);
    } else {
        for (const auto& object : world->objects) consider(object.get());
    }
    for (gaLevelObject* object : reached) object->destroy(true);
}
