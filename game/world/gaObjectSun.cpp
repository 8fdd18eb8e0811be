/*
 * Reads a sun from its level-script entry, then runs its energy and shock waves. readSun takes the
 * radii, shield decrements, light colours and three event settings, and each event inherits the
 * one before it. Each update steps the waves, moves the sun and eases the displayed energy that
 * sets the radii. A drifting sun's energy slides down by expendRate. It gets a warning sound, and
 * the level ends at 0, or at 200 with an upper limit. absorbPlasma changes the energy by what it
 * takes in and chooses a flare, nova, super-nova or cold flare. reset returns the state saved by
 * readSun.
 */
#include "game/world/gaObjectSun.h"

#include <algorithm>
#include <cmath>

#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/frontend/gaAchievements.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaWorldShip.h"

namespace {
constexpr float kLimit = gaLevelReader::kLimit;
// Reasons handed through lose to the world's finishLevel.
constexpr int32_t kReasonSunDied = 1;
constexpr int32_t kReasonSunExploded = 2;
// Effect kind and sound number of a cold flare.
constexpr int32_t kColdFlareEffect = 19;
constexpr int32_t kColdFlareSound = 16;
// Achievement events: plasma delivered that was not fired as one whole chain, and an absorbed
// object of at least kBigAbsorption energy.
constexpr int32_t kEventLooseDelivery = 3;
constexpr int32_t kEventBigAbsorption = 6;
constexpr float kBigAbsorption = 90.0f;

// The danger warning of a drifting sun: it sounds once a second from beyond the first
// threshold until the energy is back beyond the second.
struct Warning {
    float on;
    float off;
    int32_t sound;
};
// The off threshold lies a little past the on one, so energy hovering at a threshold does not flip
// the warning each step: dying sounds under 25 and stops at 27 or more, overheating sounds over
// 175 and stops at 173 or less.
constexpr Warning kDying{25.0f, 27.0f, 18};
constexpr Warning kOverheating{175.0f, 173.0f, 17};
}  // namespace

void gaObjectSun::readSun(const elScriptValue& entry, gaLevelReader& reader, int32_t index,
                          float worldShieldMin, float worldShieldMax) {
    // A sun is read with no item angle and item number 0.
    readParameters(entry, reader, false, -1.0f, 0, index);
    // Colours are 0 to 3.
    colour = reader.integer(entry, "SunColour", 0, 0, 3);
    heatRadius = baseHeatRadius = reader.number(entry, "HeatRadius", 0.0f, 0.0f, kLimit);
    expendRate = reader.number(entry, "ExpendRate", 0.0f, 0.0f, kLimit);
    // The radii default in a chain: light to the heat radius, backlight to the light radius, each
    // also kept as the base that updateRadii grows from.
    lightRadius = baseLightRadius = reader.number(entry, "LightRadius", heatRadius, 0.0f, kLimit);
    backlightRadius = baseBacklightRadius =
        reader.number(entry, "BacklightRadius", lightRadius, 0.0f, kLimit);
    // The shield decrements default to the world's values and are read with no range.
    shieldMinDecrement = reader.number(entry, "ShieldMinDecrement", worldShieldMin);
    shieldMaxDecrement = reader.number(entry, "ShieldMaxDecrement", worldShieldMax);
    readLightColours(entry, reader);
    staticObject = true;
    killPlayer = true;
    planet = false;
    // The state follows the energy read so far: 60 gives kBelow, 140 kAbove, exactly 100
    // kBalanced.
    energyState = energy < kTargetEnergy ? kBelow : (energy > kTargetEnergy ? kAbove : kBalanced);
    miniSun = reader.boolean(entry, "MiniSun", false);
    if (miniSun) {
        // A mini sun is pinned at 100 and kept out of the drift.
        energyState = kMini;
        energy = startEnergy = kTargetEnergy;
    }
    if (entry.hasField("HasUpperEnergyLimit")) {
        hasUpperEnergyLimit = reader.boolean(entry, "HasUpperEnergyLimit", true);
        // Any sun that names HasUpperEnergyLimit starts kBelow whatever its energy, a mini sun
        // too, since this comes after.
        energyState = kBelow;
    }
    startEnergyState = energyState;
    // Flare defaults are maxDistance 20, duration 4 and forces 50. The nova starts from the flare
    // as read, and the super-nova from the nova.
    events[kFlare] = gaSunEventSettings{20.0f, 4.0f, 50.0f, 50.0f};
    readEvent(entry, reader, "Flare", events[kFlare]);
    events[kNova] = events[kFlare];
    readEvent(entry, reader, "Nova", events[kNova]);
    events[kSuperNova] = events[kNova];
    readEvent(entry, reader, "SuperNova", events[kSuperNova]);
    const gaSunEventSettings& flare = events[kFlare];
    // The first automatic flare waits for the initial delay if it is 0 or more, else for the
    // repeat delay: with an initial delay of -1 and a repeat delay of 10, the first flare comes
    // after 10 s.
    events[kFlare].autoFlareTimer =
        flare.initialDelay >= 0.0f ? flare.initialDelay : flare.autoFlareDelay;
}

namespace {

// A colour of three numbers from 0 to 255, as (r, g, b, 255) / 255 times the multiplier.
elVec4 readColour(const elScriptValue& entry, gaLevelReader& reader, const char* key,
                  const elVec3& fallback, float multiplier, elVec3& read) {
    read = reader.vector(entry, key, fallback);
    for (const float c : {read.x, read.y, read.z}) {
        // The negated test also catches NaN. One bad component puts back the whole fallback, not
        // only that component.
        if (!(c >= 0.0f && c <= 255.0f)) {
            reader.fail(key, "is not a colour of three numbers from 0 to 255");
            read = fallback;
            break;
        }
    }
    // The fallback (255, 120, 0) with multiplier 5 gives k = 5/255, so (5, about 2.35, 0, 5).
    const float k = multiplier / 255.0f;
    return elVec4(read.x * k, read.y * k, read.z * k, 255.0f * k);
}

}  // namespace

void gaObjectSun::readLightColours(const elScriptValue& entry, gaLevelReader& reader) {
    const float diffuse = reader.number(entry, "DiffuseMultiplier", 5.0f, 0.0f, kLimit);
    const float specular = reader.number(entry, "SpecularMultiplier", 0.1f, 0.0f, kLimit);
    elVec3 lightD, lightS, unused;
    lightDiffuse = readColour(entry, reader, "LightColourDiffuse", elVec3(255.0f, 120.0f, 0.0f),
                              diffuse, lightD);
    lightSpecular = readColour(entry, reader, "LightColourSpecular", elVec3(255.0f, 255.0f, 255.0f),
                               specular, lightS);
    // The backlight defaults to the light colours as read, in 0 to 255, which is why readColour
    // also hands back the raw vector.
    backlightDiffuse = readColour(entry, reader, "BacklightColourDiffuse", lightD, diffuse, unused);
    backlightSpecular =
        readColour(entry, reader, "BacklightColourSpecular", lightS, specular, unused);
}

void gaObjectSun::readEvent(const elScriptValue& entry, gaLevelReader& reader, const char* key,
                            gaSunEventSettings& settings) {
    const elScriptValue table = entry.getField(key);
    // An absent key leaves the settings as inherited; a value that is not a table is reported and
    // also leaves them.
    if (table.isNil()) return;
    if (table.getType() != elScriptValue::typeTable) {
        reader.fail(key, "is not a table");
        return;
    }
    // Given a table, every field is read again with its own default. A key missing from the table
    // therefore falls to that default, not to the inherited value.
    settings.maxDistance = reader.number(table, "MaxDistance", 0.0f, 0.0f, kLimit);
    settings.duration = reader.number(table, "Duration", 0.0f, 0.0f, kLimit);
    settings.minForce = reader.number(table, "MinForce", 0.0f);
    settings.maxForce = reader.number(table, "MaxForce", 0.0f);
    settings.bandWidth = reader.number(table, "BandWidth", 3.0f, 0.0f, kLimit);
    settings.autoFlareDelay = reader.number(table, "AutoFlareDelay", -1.0f);
    settings.initialDelay = reader.number(table, "InitialDelay", -1.0f);
}

void gaObjectSun::startEvent(int32_t kind) {
    // Kinds outside 0 to 2 are ignored, so a script value cannot index past events.
    if (kind < kFlare || kind > kSuperNova) return;
    ++eventCounts[kind];
    lastEvent = kind;
    const gaSunEventSettings& s = events[kind];
    // The waves vector owns each wave until updateWaves drops it.
    waves.push_back(std::make_unique<gaSunWave>(*this, s.duration, s.maxDistance, s.minForce,
                                                s.maxForce, s.bandWidth, kind));
    if (gaHUDManager* hud = gaHUDManager::get()) hud->glitch(kWaveGlitchSeconds);
}

void gaObjectSun::updateWaves() {
    // A wave may start another (a nova that destroys a sun), so the list is walked by index.
    for (size_t i = 0; i < waves.size(); ++i) waves[i]->update();
    // The loop re-reads the size, so waves added during it are stepped in the same pass. Finished
    // ones go only afterwards, so the indices do not shift while walking.
    std::erase_if(waves, [](const std::unique_ptr<gaSunWave>& wave) { return !wave->alive; });
}

bool gaObjectSun::hasLiveWave() const {
    return std::any_of(waves.begin(), waves.end(),
                       [](const std::unique_ptr<gaSunWave>& wave) { return wave->alive; });
}

void gaObjectSun::updateExposure(const elVec3& shipPosition) {
    // Without a world the sun counts as exposed. Otherwise the first active body other than the
    // sun that the segment to the ship passes hides it.
    exposed = true;
    if (world == nullptr) return;
    for (const gaLevelObject* body : world->bodies) {
        if (body == this || !body->isActive()) continue;
        if (segmentPassesObject(position, shipPosition, *body)) {
            exposed = false;
            return;
        }
    }
}

int32_t gaObjectSun::readoutValue(float value) {
    // An energy that is not a number shows nothing sensible; one beyond the readout's digits
    // shows its limit.
    if (std::isnan(value)) return 0;
    // ceil rounds up: 99.2 reads 100 and -0.5 reads 0.
    return static_cast<int32_t>(std::clamp(std::ceil(value), -99999.0f, 99999.0f));
}

void gaObjectSun::updateRadii() {
    const float dt = gaGame::scaledStepTime;
    // The displayed energy closes a share of 5 x dt of its gap each step, at most all of it.
    displayedEnergy += std::clamp(5.0f * dt, 0.0f, 1.0f) * (energy - displayedEnergy);
    // Radii grow with the displayed energy. With base 30, body radius 10 and energy 100, t is 0.5
    // and the radius is 30 + 0.5 x 20 x 1.5 = 45.
    const float t = displayedEnergy / 200.0f;
    heatRadius = baseHeatRadius + t * (baseHeatRadius - radius) * 1.5f;
    lightRadius = baseLightRadius + t * (baseLightRadius - radius) * 1.5f;
    backlightRadius = baseBacklightRadius + t * (baseBacklightRadius - radius) * 1.5f;
}

void gaObjectSun::update() {
    updateWaves();
    if (!active) return;
    // The readout is set before the ended check, so it keeps showing an ended sun's final energy.
    shownEnergy = readoutValue(energy);
    const float dt = gaGame::scaledStepTime;
    previousPosition = position;
    position += velocity * dt;
    updateRadii();
    if (energyState == kEnded) return;
    // Only a sun below or above the target drifts, and only while a world exists with its timer
    // running.
    const bool drifting = (energyState == kBelow || energyState == kAbove) && world != nullptr &&
                          !world->timerStopped;
    if (drifting) {
        // f grows with the distance from 100. Below, 60 gives f = 0.4 and at expendRate 5 loses 2
        // a second. Above, 150 gives f = 0.5 and also falls, back toward 100.
        const float f = energyState == kBelow ? 1.0f - energy / kTargetEnergy
                                              : (energy - kTargetEnergy) / kTargetEnergy;
        energy -= f * expendRate * dt;
        if (f * expendRate != 0.0f) {
            const Warning& w = energyState == kBelow ? kDying : kOverheating;
            stepWarning(w.on, w.off, w.sound);
        }
        // Drift ends the sun at 0, or at 200 only with the upper limit.
        if (energy <= 0.0f || (hasUpperEnergyLimit && energy >= 200.0f)) {
            energyState = kEnded;
            dropShipTarget(false);
            if (energy < 200.0f) {
                lose(kReasonSunDied);
            } else {
                // setActive(false) also marks the sun ended and drops the ship's target even while
                // plasma is held.
                setActive(false);
                startEvent(kSuperNova);
                lose(kReasonSunExploded);
            }
            return;
        }
    }
    // Automatic flares wait for the level's intro banner to go.
    const gaLevelIntro* intro = gaLevelIntro::get();
    if (intro != nullptr && intro->getState() != gaLevelIntro::kIdle) return;
    gaSunEventSettings& flare = events[kFlare];
    // A sun that started above 100 and has been balanced stops flaring on its own. A negative
    // repeat delay turns automatic flares off for any sun.
    const bool quietBalanced = startEnergy > kTargetEnergy && energyState == kBalanced;
    if (!quietBalanced && flare.autoFlareDelay >= 0.0f) {
        flare.autoFlareTimer -= dt;
        if (flare.autoFlareTimer <= 0.0f) {
            startEvent(kFlare);
            // Later flares wait the repeat delay, not the initial one.
            flare.autoFlareTimer = flare.autoFlareDelay;
        }
    }
}

void gaObjectSun::stepWarning(float on, float off, int32_t sound) {
    // Which side the warning watches follows from the threshold: kDying's 25 lies below 100,
    // kOverheating's 175 above it.
    const bool below = on < kTargetEnergy;
    if (below ? energy < on : energy > on) {
        warningOn = true;
    } else if (below ? energy >= off : energy <= off) {
        warningOn = false;
        warningTime = 0.0f;
    }
    if (!warningOn) return;
    warningTime += gaGame::scaledStepTime;
    // While on, the sound plays once more than 1 s has gathered, then the count starts again.
    if (warningTime > 1.0f) {
        gaLevelWorld::playSound(sound, gaCategory::kSun, false, position);
        warningTime = 0.0f;
    }
}

void gaObjectSun::dropShipTarget(bool always) {
    gaWorldShip* ship = gaWorldShip::get();
    if (ship != nullptr) ship->dropTargetSun(*this, always);
}

void gaObjectSun::lose(int32_t reason) {
    // Without a world the level is not finished, but the readout still goes and the loss is still
    // counted.
    if (world != nullptr) world->finishLevel(reason);
    setVisible(false);
    gaLevelWorld::countStatistic(&gaSaveGameChunkStats::sunsLost);
}

void gaObjectSun::explode() {
    // A sun at exactly 0 is set to 200 before its super-nova.
    if (energy == 0.0f) energy = 200.0f;
    startEvent(kSuperNova);
    // Deactivated, the sun is no target any more.
    destroy(false);
    energyState = kEnded;
    lose(kReasonSunExploded);
}

void gaObjectSun::deliver(gaLevelObject& plasma) {
    gaLevelWorld::countStatistic(&gaSaveGameChunkStats::plasmaDelivered,
                                 static_cast<uint32_t>(plasma.getChainLength()));
    if (!plasma.isChainFired()) gaAchievements::instance()->recordEvent(kEventLooseDelivery);
    plasma.setChainState(kPlasmaAbsorbed);
    plasma.queueRespawn();
    callScriptFunction(*gaLevelScriptHost::instance(), "plasmaAbsorbed", nullptr, nullptr);
}

void gaObjectSun::startColdFlare(const gaLevelObject& toward) {
    if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) {
        gaEffectSpawn request;
        request.kind = kColdFlareEffect;
        const elVec3 d = toward.position - position;
        // The effect is turned by atan2 of the offset toward the object, scaled to the sun's
        // radius and made to follow the sun.
        request.transform = elMatrix34::fromRotationZ(std::atan2(d.y, d.x));
        request.transform.translation() = position;
        request.scale = elVec3(radius, radius, radius);
        request.follow = this;
        request.growthRate = 1.0f;
        effects->spawn(request);
    }
    gaLevelWorld::playSound(kColdFlareSound, gaCategory::kSun, false, position);
}

void gaObjectSun::absorbPlasma(gaLevelObject* object) {
    if (object == nullptr) return;
    const float incoming = object->getEnergy();
    const bool meteor = object->isMeteor();
    // A mini sun taking plasma goes straight to 100. Any other absorption adds the object's
    // energy, which is negative for cold plasma.
    float next = energyState == kMini && object->isPlasma() ? kTargetEnergy : energy + incoming;
    dropShipTarget(false);
    // Hot plasma (and a meteor) makes the sun flare; cold plasma makes a cold flare.
    bool hot = meteor || incoming > 0.0f;
    if (object->isPlasma()) deliver(*object);
    if (incoming >= kBigAbsorption) gaAchievements::instance()->recordEvent(kEventBigAbsorption);
    bool balanced = false;
    if (!meteor) {
        // The ceiling decides balance. Below the target, 99.3 rounds to 100 and balances. Above
        // it, 100.4 rounds to 101 and does not. A meteor never balances.
        balanced = (energyState == kBelow && std::ceil(next) >= kTargetEnergy) ||
                   (energyState == kAbove && std::ceil(next) <= kTargetEnergy);
        // Without the upper limit a balancing shot only spares the sun the death and explosion
        // checks below; its state is not changed.
        if (balanced && hasUpperEnergyLimit) {
            next = kTargetEnergy;
            // A mini sun keeps kMini.
            if (energyState != kMini) energyState = kBalanced;
            setVisible(false);
            gaLevelWorld::countStatistic(&gaSaveGameChunkStats::sunsSaved);
            // The script may choose the wave: true for the nova, false for a cold flare.
            uint8_t answer = 0;
            // The answer replaces hot only when the script function reports success.
            if (callScriptFunction(*gaLevelScriptHost::instance(), "sunStabilised", nullptr,
                                   &answer)) {
                hot = answer != 0;
            }
        }
    }
    if (!balanced && next <= 0.0f) {
        energy = 0.0f;
        energyState = kEnded;
        lose(kReasonSunDied);
        return;
    }
    // A meteor always explodes an unbalanced sun. Plasma does so when it brings the energy to 200
    // or more, with or without the upper limit.
    if (!balanced && (meteor || next >= 200.0f)) {
        explode();
        return;
    }
    energy = next;
    if (hot) {
        // A sun balanced here gets a nova; every other hot absorption gets a flare.
        startEvent(energyState == kBalanced ? kNova : kFlare);
    } else {
        startColdFlare(*object);
    }
}

void gaObjectSun::setActive(bool on) {
    // Only turning off an active sun ends it and drops the ship's target.
    if (!on && active) {
        energyState = kEnded;
        dropShipTarget(true);
    }
    gaLevelObject::setActive(on);
}

void gaObjectSun::setVisible(bool show) {
    // A balanced or ended sun refuses to be shown, but hiding always goes through.
    if (show && (energyState == kBalanced || energyState == kEnded)) return;
    const gaHUDManager* hud = gaHUDManager::get();
    // The readout shows only for a sun that is not a mini sun, and only where there is no HUD or
    // the HUD shows object displays.
    readoutShown = show && !miniSun && (hud == nullptr || hud->getObjectDisplay());
}

void gaObjectSun::reset() {
    gaLevelObject::reset();
    // reset puts back the start state and stops any velocity. A mini sun also goes back to 100.
    energyState = startEnergyState;
    velocity.setZero();
    if (miniSun) energy = kTargetEnergy;
    gaSunEventSettings& flare = events[kFlare];
    // The flare timer is reloaded the same way as in readSun.
    flare.autoFlareTimer = flare.initialDelay >= 0.0f ? flare.initialDelay : flare.autoFlareDelay;
    eventCounts[0] = eventCounts[1] = eventCounts[2] = 0;
    lastEvent = -1;
    shownEnergy = -1;
    readoutShown = true;
    warningTime = 0.0f;
    warningOn = false;
    // Waves still running are dropped with the rest.
    clearWaves();
}
