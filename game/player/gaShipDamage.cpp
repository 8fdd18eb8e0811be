// The ship's fuel and shield, its collisions, death and respawn, its warnings and the level
// statistics it gathers.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics/elLayerFader.h"
#include "engine/physics/elPhysWorld.h"
#include "engine/tools/elAnalytics.h"
#include "engine/tools/elNetwork.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaState.h"
#include "game/core/gaStateLevel.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/player/gaObjectPlasma.h"
#include "game/player/gaObjectStation.h"
#include "game/player/gaShip.h"
#include "game/presentation/gaLevelCamera.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"

namespace {

// These are the sound table entries played on respawn, failed respawn, death and the two warnings.
constexpr int32_t kRespawnSound = gaSoundTable::kAccept;
constexpr int32_t kRespawnFailedSound = gaSoundTable::kBack;
constexpr int32_t kDeathSound = gaSoundTable::kExplode;
constexpr int32_t kShieldWarningSound = gaSoundTable::kShieldWarning;
constexpr int32_t kFuelWarningSound = gaSoundTable::kFuelWarning;
// This is the reason given to finishLevel when a ship death ends the level.
constexpr int32_t kReasonShipFailed = 6;

// Truncated to hundredths.
float hundredths(float value) { return std::trunc(value * 100.0f) / 100.0f; }
// To the nearest hundredth, halves upward.
float nearestHundredth(float value) { return std::trunc((value + 0.005f) * 100.0f) / 100.0f; }

// Tells the analytics service, when the platform offers one, which level raised a warning.
void sendWarning(const char* name) {
    // Without a network service or analytics, nothing is sent. The level index goes as a text
    // parameter named "Level".
    elNetwork* network = elNetwork::getInstance();
    elAnalytics* analytics = network != nullptr ? network->getAnalytics() : nullptr;
    if (analytics == nullptr) return;
    const std::string level = std::to_string(gaCurrentLevel::instance()->levelIndex);
    const elAnalyticsParam param{"Level", level.c_str()};
    analytics->logEvent(name, elAnalyticsParams{&param, 1}, false);
}

void fade(float target, float seconds) {
    // The fade runs on fader layer 1. Nothing happens without a fader.
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, target, seconds);
}

}  // namespace

void gaShip::stepShield() {
    const float dt = gaGame::scaledStepTime;
    // Shield is clamped first, since other code may have left it out of range.
    shield = std::clamp(shield, 0.0f, 100.0f);
    bool heat = false;
    if (state == kFlying && world != nullptr) {
        float total = 0.0f;
        for (const gaObjectSun* each : world->suns) {
            const gaObjectSun& sun = *each;
            // Only active suns that see the ship and hold it within their heat radius drain the
            // shield.
            if (!sun.isActive() || !sun.exposed) continue;
            const float d = elVec3::distance(position, sun.position);
            if (d >= sun.heatRadius) continue;
            const float span = sun.heatRadius - sun.radius;
            // t runs from 0 at the sun's surface to 1 at its heat radius, so the drain goes from
            // shieldMaxDecrement down to shieldMinDecrement. With radius 10, heat radius 30 and
            // distance 20, t = 0.5 gives the midpoint. A zero span uses the surface drain.
            const float t = span > 0.0f ? (d - sun.radius) / span : 0.0f;
            total -= sun.shieldMaxDecrement + t * (sun.shieldMinDecrement - sun.shieldMaxDecrement);
        }
        // Restoring happens only while no sun drains. Drains are dropped while the level ends.
        float change = total != 0.0f ? total * dt : world->shieldRestoreRate * dt;
        if (change < 0.0f && isLevelEnding()) change = 0.0f;
        shield += change;
        if (change < 0.0f) {
            damageTaken += -change;
            damageTakenShown = hundredths(damageTaken);
            heat = true;
        } else if (shield <= 100.0f) {
            // Regain is counted only when the result stays at or below 100. A step that tops the
            // shield past 100 is not counted.
            shieldRegained += change;
        }
        // die(false, …) only starts the explosion. The clamp after it still runs.
        if (shield <= 0.0f) die(false, false, true);
        shield = std::clamp(shield, 0.0f, 100.0f);
    }
    // The burn channel is switched only when heat changes. stepStatistics reads heatSoundOn as the
    // in-light flag.
    if (heat != heatSoundOn) {
        if (gaLevelSounds* sounds = gaLevelSounds::get()) {
            sounds->setChannel(gaLevelSounds::kBurn, heat, 0.2f);
        }
        heatSoundOn = heat;
    }
    // The nearest active sun is found by squared distance. If none is active the first sun is
    // used, so nearestSun is null only when there are no suns.
    nearestSun = nullptr;
    if (world == nullptr || world->suns.empty()) return;
    float best = 0.0f;
    for (gaObjectSun* sun : world->suns) {
        if (!sun->isActive()) continue;
        const float d = elVec3::distanceSquared(sun->position, position);
        if (nearestSun == nullptr || d < best) {
            nearestSun = sun;
            best = d;
        }
    }
    if (nearestSun == nullptr) nearestSun = world->suns.front();
}

void gaShip::takeWaveDamage(float rate) {
    // Waves damage the ship in any state except docked, unlike stepShield, which needs flying. The
    // rate is per second of scaled time.
    if (isLevelEnding() || state == kDocked) return;
    const float x = rate * gaGame::scaledStepTime;
    shield -= x;
    damageTaken += x;
    damageTakenShown = hundredths(damageTaken);
    if (shield <= 0.0f) die(false, false, true);
    shield = std::clamp(shield, 0.0f, 100.0f);
}

void gaShip::countFlareSurvived() {
    // Only flares survived while launching or flying count. The longest chain in the stats keeps
    // the highest streak seen.
    if (state != kLaunching && state != kFlying) return;
    ++flareStreak;
    // Three waves ridden out in a row without a boost.
    if (flareStreak >= 3) gaAchievements::instance()->recordEvent(2);
    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    stats.count(&gaSaveGameChunkStats::solarSurfs);
    stats.longestSurfChain = std::max(stats.longestSurfChain, static_cast<uint32_t>(flareStreak));
}

void gaShip::warn(float value, float low, float high, float& timer, bool& flag, int32_t sound) {
    // There is hysteresis: the flag sets below low, clears at or above high, and between them
    // keeps its last value. So fuel at 0.32 stays warned after 0.29 and clears at 0.35.
    if (value < low) {
        flag = true;
    } else if (value >= high) {
        flag = false;
        // Clearing sets the timer to 2, so the next warning plays one step after it begins. After
        // that the sound repeats each time the timer passes 2 s of scaled time.
        timer = 2.0f;
    }
    if (!flag) return;
    if (timer > 2.0f) {
        timer = 0.0f;
        playSoundAt(gaSoundTable::instance()->get(sound), gaCategory::kShip, 1.0f, true, position);
    } else {
        timer += gaGame::scaledStepTime;
    }
}

void gaShip::stepWarnings() {
    const bool fuelBefore = fuelWarning;
    const bool shieldBefore = shieldWarning;
    // Fuel is on a 0..1 scale and shield on 0..100, hence the different thresholds.
    warn(fuel, 0.3f, 0.35f, fuelWarningTime, fuelWarning, kFuelWarningSound);
    warn(shield, 30.0f, 35.0f, shieldWarningTime, shieldWarning, kShieldWarningSound);
    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    gaLevelScriptHost& host = *gaLevelScriptHost::instance();
    // Each tutorial hook comes once per save game.
    if (fuelWarning && !fuelBefore && !stats.lowFuelTutorialShown) {
        callScriptFunction(host, "lowFuelTutorial", nullptr, nullptr);
        stats.lowFuelTutorialShown = true;
        stats.dirty = true;
        sendWarning("Fuel Warning");
    }
    if (shieldWarning && !shieldBefore && !stats.lowShieldTutorialShown) {
        callScriptFunction(host, "lowShieldTutorial", nullptr, nullptr);
        stats.lowShieldTutorialShown = true;
        stats.dirty = true;
        sendWarning("Shield Warning");
    }
}

void gaShip::stepPauseRequest() {
    const gaStateLevel* level = gaStateLevel::get();
    const bool countdown = level != nullptr && level->tutorialFailedDelay > 0.0f;
    // A pause is refused during the tutorial-failure countdown, an explosion, a pending respawn or
    // the level's end.
    if (isPlaying() && !countdown && state != kExploding && respawnTime <= 0.0f &&
        !isLevelEnding() && gaInputManager::instance()->isPauseRequested()) {
        // The cooldown is set to full so pointer steering cannot boost straight after the pause
        // request.
        boostCooldown = kBoostCooldown;
        gaStateManager* back = gaStateManager::owner(gaState::kBackEnd);
        gaStateManager* active = gaStateManager::active();
        gaState* pause = back != nullptr ? back->findState("gaPauseMenu") : nullptr;
        if (pause != nullptr && active != nullptr) {
            // The overview pose is set only when the game camera is a level camera. The state
            // switch needs both the pause state and an active manager.
            if (auto* camera = dynamic_cast<gaLevelCamera*>(gaGameCamera::get())) {
                camera->setTargetPose(gaLevelCamera::kOverview);
            }
            active->setState(pause);
        }
        if (gaObjectStation* station = launchStation()) station->showLaunchGuide(false);
    }
    // Fuel is clamped on every call, whether or not a pause was requested.
    fuel = std::clamp(fuel, 0.0f, 1.0f);
}

void gaShip::stepExposure() {
    if (world == nullptr) return;
    exposedToSun = false;
    for (gaObjectSun* sun : world->suns) {
        // Every sun updates its exposure before the flag is combined, so none is skipped once one
        // reports exposure.
        sun->updateExposure(position);
        exposedToSun = exposedToSun || sun->exposed;
    }
}

void gaShip::stepStatistics() {
    if (isLevelEnding() || state == kDocked || state == kExploding) return;
    const float dt = gaGame::scaledStepTime;
    flightTime += dt;
    if (heatSoundOn) {
        // Time in light is the time the burn sound is on, that is, steps where stepShield drained
        // the shield.
        heatTime += dt;
    } else {
        coolTime += dt;
    }
    if (attachedTo != nullptr) orbitTime += dt;
    // Distance adds the speed capped at speedCap, times the step.
    distance += std::max(0.0f, std::min(velocity.length(), speedCap) * dt);
}

void gaShip::setDelayedRespawn(bool failed, gaObject* object, float seconds) {
    // A second request while one is pending keeps the sooner deadline. Only a new request resets
    // the fade flag. The failed flag and object always take the latest call.
    if (respawnTime > 0.0f) {
        respawnTime = std::min(respawnTime, seconds);
    } else {
        respawnFadeStarted = false;
        respawnTime = seconds;
    }
    respawnFailed = failed;
    // An object that is not a level object gives null, and the respawn then resets the ship with
    // no start position.
    respawnObject = dynamic_cast<gaLevelObject*>(object);
}

void gaShip::stepRespawn() {
    if (respawnTime <= 0.0f) return;
    respawnTime -= gaGame::scaledStepTime;
    // At 0.6 s left, the screen fades out over 0.3 s and the respawn or failure sound plays once.
    if (respawnTime <= 0.6f && !respawnFadeStarted) {
        fade(-1.0f, 0.3f);
        respawnFadeStarted = true;
        playSoundAt(
            gaSoundTable::instance()->get(respawnFailed ? kRespawnFailedSound : kRespawnSound),
            gaCategory::kBlackHole, 1.0f, true, position);
    }
    if (respawnTime > 0.0f) return;
    if (respawnObject != nullptr) {
        // The start position is read before resetForAttempt runs. The ship is then placed there
        // flying, with previousPosition matched to it.
        const elVec3 start = respawnObject->startPosition;
        resetForAttempt(false);
        position = start;
        transform.translation() = position;
        previousPosition = position;
        state = kFlying;
    } else {
        resetForAttempt(false);
    }
    // -1 marks no respawn pending, since stepRespawn acts only on positive times.
    respawnTime = -1.0f;
    respawnObject = nullptr;
    respawnFadeStarted = false;
    fade(0.0f, 0.5f);
    callScriptFunction(*gaLevelScriptHost::instance(), "playerRespawned", nullptr, nullptr);
}

void gaShip::stepExploding() {
    stateTime += gaGame::scaledStepTime;
    if (stateTime < kExplosionTime) return;
    if (failedDeath) {
        elLayerFader* fader = elLayerFader::getInstance();
        // A failed death fades out once the explosion time is up, and does not restart a fade
        // already running.
        if (fader != nullptr && !fader->isFading()) fader->startFade(1, -1.0f, 0.3f);
        // The restart waits for the explosion to play out behind the fade.
        const gaVisualEffectManager* effects = gaVisualEffectManager::get();
        // Kind 17 is the explosion kind that startExplosion spawns.
        if (effects != nullptr && effects->isKindActive(17) && fader != nullptr &&
            fader->isFading()) {
            return;
        }
    }
    // While the level is ending, die is not called and stateTime keeps growing.
    if (!isLevelEnding()) die(true, failedDeath, true);
}

void gaShip::die(bool finished, bool failed, bool playSound) {
    // Dying has two phases. The unfinished phase starts the explosion once; later calls while
    // exploding only update failedDeath. stepExploding later calls the finished phase.
    if (!finished) {
        if (state != kExploding) {
            gaSaveGameManager::instance()->getStats().count(&gaSaveGameChunkStats::shipsDestroyed);
            state = kExploding;
            stateTime = 0.0f;
            if (heldPlasma != nullptr) heldPlasma->destroy(false);
            heldPlasma = nullptr;
            if (playSound) {
                playSoundAt(gaSoundTable::instance()->get(kDeathSound), gaCategory::kExplosion,
                            1.0f, false, position);
                if (gaLevelSounds* sounds = gaLevelSounds::get()) {
                    sounds->setChannel(gaLevelSounds::kThrust, false, 0.0f);
                }
            }
            startExplosion();
            impulses.clear();
            detachShip(false);
        }
        failedDeath = failed;
        return;
    }
    // The finished phase first checks whether the level's task failed.
    if (failed) {
        // The level's task failed: the level restarts in place and goes on, so the world's
        // reset is partial.
        if (gaWorld* w = gaWorld::get()) w->reset(false);
        if (gaPlayerList* players = gaPlayerList::get()) players->resetAll(false);
        if (gaGameCamera* camera = gaGameCamera::get()) camera->reset();
        if (gaHUDManager* hud = gaHUDManager::get()) hud->reset();
        fade(0.0f, 0.3f);
        return;
    }
    uint8_t ends = 1;
    // The script may set ends to 0 to keep the level going. Otherwise the level finishes with
    // kReasonShipFailed. Either way the ship goes out.
    callScriptFunction(*gaLevelScriptHost::instance(), "playerDied", nullptr, &ends);
    if (ends != 0) {
        if (gaWorld* w = gaWorld::get()) w->finishLevel(kReasonShipFailed);
    }
    if (state != kOut) {
        state = kOut;
        stateTime = 0.0f;
    }
}

bool gaShip::touches(const gaLevelObject& o) const {
    // Exploding or out ships and inactive objects never touch.
    if (state == kExploding || state == kOut || !o.isActive()) return false;
    return reaches(o);
}

bool gaShip::reaches(const gaLevelObject& o) const {
    // Two bodies touch when the physics world finds a contact between their shapes.
    elPhysWorld* physics = elPhysWorld::getInstance();
    if (physics != nullptr && physicsBody && o.physicsBody) {
        return physics->contactPairTest(physicsBody.get(), o.physicsBody.get()) != nullptr;
    }
    // Without both physics bodies, a sphere test is used, with a 0.1 margin for suns. Radii 5 and
    // 1 give a reach of 6, or 6.1 for a sun, compared squared against the squared distance.
    const float margin = o.isSun() ? 0.1f : 0.0f;
    const float reach = o.getRadius() + margin + getRadius();
    return elVec3::distanceSquared(position, o.position) <= reach * reach;
}

bool gaShip::touch(gaLevelObject& o, bool flag) {
    // Held, inactive and self objects are skipped. Only tutorial markers return the flag; every
    // other case returns false.
    if (state == kExploding || state == kOut || o.isHeld() || !o.isActive() || &o == this) {
        return false;
    }
    if (!reaches(o)) return false;
    if (o.isSun()) {
        // Suns and killing objects destroy the ship only while it flies.
        if (state == kFlying) die(false, false, true);
        return false;
    }
    if (o.isPlasma()) {
        if (o.isFreePlasma()) collectPlasma(&o, true);
        return false;
    }
    if (o.type == kTutorialMarker) return flag;
    if (o.killPlayer) {
        if (state == kFlying) die(false, false, true);
        return false;
    }
    // A bounce off a body: out to the contact distance, then pushed back along the normal.
    const elVec3 offset = position - o.position;
    const float d = offset.length();
    // Coincident centres have no normal: the ship leaves along x.
    const elVec3 n = d > 0.0f ? offset * (1.0f / d) : elVec3(1.0f, 0.0f, 0.0f);
    // A body of another shape may meet the ship farther out than the radii reach: the ship is
    // then left where it is rather than pulled into it.
    const float contact = o.getRadius() + getRadius();
    if (d < contact) {
        position = o.position + n * contact;
        transform.translation() = position;
        placePhysicsBody();
    }
    // w is the other body's inverse mass, zero for massless bodies, and the ship counts as mass 1.
    // The ship is detached before the bounce, and bodies already separating are left alone.
    const float w = o.getMass() > 0.0f ? 1.0f / o.getMass() : 0.0f;
    detachShip(false);
    const float vn = elVec3::dot(velocity - o.velocity, n);
    if (vn > 0.0f) return false;
    const float j = -2.0f * vn / (w + 1.0f);
    // vn is at most zero here, so j ≥ 0 and push is either the unit normal or zero. The ship gains
    // its own speed along the normal.
    const elVec3 push = (n * j).normalisedSafe();
    const float speed = velocity.length();
    const elVec3 along = velocity.normalisedSafe();
    if (j != 0.0f) velocity += push * speed;
    if (o.type == kPlainWide) {
        elVec3 r = along;
        elVec3::reflect(r, n);
        // Wide plains reflect the ship instead. Speed 4 head-on leaves at 6 along the normal.
        velocity = r * (speed + 2.0f);
    } else if (o.type == kForceFieldNode && j != 0.0f) {
        // Force-field nodes add 0.4 times the speed along the normal on top of the push.
        velocity += push * (speed * 0.4f);
    }
    return false;
}

int32_t gaShip::pointsFor(float v, const float t[3]) {
    // A non-finite value scores the base 100.
    if (!std::isfinite(v)) return 100;
    auto hold = [](float x, float lo, float hi) { return std::max(lo, std::min(x, hi)); };
    double total = 100.0;
    // Each term needs a positive span; equal or unset targets leave it out.
    if (t[2] - t[1] > 0.0f) total += 500.0 * (t[2] - hold(v, t[1], t[2])) / (t[2] - t[1]);
    if (t[1] - t[0] > 0.0f) total += 1000.0 * (t[1] - hold(v, t[0], t[1])) / (t[1] - t[0]);
    if (t[0] > 0.0f) total += 2000.0 * (t[0] - hold(v, 0.0f, t[0])) / t[0];
    return static_cast<int32_t>(std::clamp(total, 0.0, 3600.0));
}

void gaShip::addLevelResults() {
    // Times are rounded before they go into the stats and the score.
    flightTime = nearestHundredth(flightTime);
    heatTime = nearestHundredth(heatTime);
    coolTime = nearestHundredth(coolTime);
    orbitTime = nearestHundredth(orbitTime);
    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    stats.fuelUsed += fuelUsed;
    stats.fuelRefilled += fuelRefilled;
    stats.shieldDamaged += damageTaken;
    stats.shieldRecharged += shieldRegained;
    stats.timePlayed += flightTime;
    stats.timeInLight += heatTime;
    stats.timeInShadow += coolTime;
    stats.timeInOrbit += orbitTime;
    stats.distance += distance;
    stats.dirty = true;
    // Points stay 0 unless the level index is valid and its type is time, fuel or damage.
    points = 0;
    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    const gaProgression* progression = gaProgression::instance();
    if (level >= 0 && progression->isLevel(level)) {
        const auto& record = progression->getLevel(level);
        const int32_t kind = record.levelType;
        if (kind == gaProgression::kTypeTime || kind == gaProgression::kTypeFuel ||
            kind == gaProgression::kTypeDamage) {
            const float value = kind == gaProgression::kTypeTime
                                    ? flightTime
                                    : (kind == gaProgression::kTypeFuel ? fuelUsed : damageTaken);
            points = pointsFor(value, record.Targets);
        }
    }
    // These accumulators are zeroed for the next level. fuelUsed, damageTaken and shieldRegained
    // keep their values.
    fuelRefilled = flightTime = heatTime = coolTime = orbitTime = distance = 0.0f;
}

void gaShip::stopLoopSounds() {
    if (gaLevelSounds* sounds = gaLevelSounds::get()) {
        for (const int32_t channel : {2, 3, 4, 5, 7}) sounds->setChannel(channel, false, 0.0f);
    }
    // The flags are cleared so that the next change checks reopen the channels.
    heatSoundOn = refuelSoundOn = false;
    for (bool& on : hazardSoundOn) on = false;
}
