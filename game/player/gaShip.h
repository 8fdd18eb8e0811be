#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisual2d.h"
#include "engine/scene/elVisual3d.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaShipStatus.h"
#include "game/player/gaFieldWalls.h"
#include "game/player/gaLevelModels.h"
#include "game/player/gaShipVisuals.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaWorldShip.h"

class gaLevelWorld;
class gaObjectPlasma;
class gaObjectStation;
class gaObjectSun;

// The ship the player flies. It starts each attempt docked on the rim of the launch station;
// the player turns the station to aim and launches; the ship then flies straight at a limited
// speed, changes course only by boosts (short thrust impulses that burn fuel), is captured into
// orbits by gravity rings, collects plasma into a chain it tows and fires it at suns. Its shield
// wears down in the heat of suns that can see it; touching a sun, a deadly object or a rock of a
// belt, or running out of fuel or shield, destroys it. Input comes from the game's input mapping,
// pad and pointer styles both read every step.
//
// The ship is owned by the player list, not by the world; the world's objects are reached
// through the level world service. The game camera reads the ship's transform; the ship tells
// the camera whether it is docked and asks for the overview when the player pauses. It serves
// the level's objects (gaWorldShip) and the HUD (gaShipStatus) from the moment it is made until
// it goes, and effects follow it as they follow any level object.
class gaShip : public gaLevelObject, public gaPlayerLocal, public gaWorldShip, public gaShipStatus {
public:
    enum State : int32_t { kDocked = 0, kLaunching = 1, kFlying = 2, kExploding = 3, kOut = 4 };

    static constexpr float kRadius = 0.4f;
    static constexpr float kRimGap = 0.1f;
    static constexpr float kLaunchAcceleration = 3.75f;
    static constexpr float kLaunchTime = 0.75f;
    static constexpr float kLaunchMaxSpeed = 4.5f;
    static constexpr float kCapFloor = 3.0f;
    static constexpr float kCruiseCap = 4.8f;
    static constexpr float kCapDecay = 3.0f;
    static constexpr float kImpulseLength = 0.5f;
    static constexpr float kStationTurnRate = 6.1086526f;
    static constexpr float kStationSlowRate = 1.7453293f;
    static constexpr float kHeadingTurnRate = 0.61086524f;
    static constexpr float kBoostCooldown = 0.75f;
    static constexpr float kHoldRepeat = 0.15f;
    static constexpr float kCaptureCooldown = 0.5f;
    static constexpr float kAttractionDistance = 1.5f;
    static constexpr float kFiredSpeed = 10.0f;
    static constexpr float kFuelPerSecond = 0.02f;
    static constexpr float kRefuelRate = 0.15f;
    static constexpr float kRefuelOrbit = 2.4f;
    static constexpr float kExplosionTime = 1.5f;
    static constexpr float kTargetLineTime = 0.8f;
    static constexpr int32_t kTypeCode = 11;

    struct Impulse {
        elVec3 direction;
        float progress = 0.0f;
        float strength = 0.0f;
        bool active = true;
    };

    // The first player when it is this kind of ship; null otherwise.
    static gaShip* first();
    // True when the segment from a to b passes within reach of centre.
    static bool segmentPasses(const elVec3& a, const elVec3& b, const elVec3& centre, float reach);
    // Registers the ship as the player list's ship.
    static void registerFactory();

    gaShip();
    ~gaShip() override;

    // gaPlayerLocal
    void createVisuals() override;
    void releaseVisuals() override;
    void update() override;
    void postStep() override;
    void resetForAttempt(bool clearStatistics) override;
    void allowBoosting(bool allow) override { boostAllowed = allow; }
    void allowPlasmaDelivery(bool allow) override { plasmaDeliveryAllowed = allow; }
    void setInfiniteFuel(bool infinite) override { infiniteFuel = infinite; }
    void die(bool finished, bool failed, bool sound) override;
    void setDelayedRespawn(bool failed, gaObject* object, float seconds) override;
    void collectPlasma(gaObject* plasma, bool notify) override;
    void selectTarget(const elVec3& direction, bool includeCurrent, bool fromTarget) override;
    bool getTargetDirection(elVec3& direction) const override;
    float getRespawnTimer() const override { return respawnTime; }
    float getRadius() const override { return radius; }
    const elMatrix34& getTransform() const override { return transform; }
    void setStatisticsBase(float value) override { statisticsBase = value; }

    // gaWorldShip
    elVec3 getPosition() const override { return position; }
    elVec3 getVelocity() const override { return velocity; }
    void setVelocity(const elVec3& v) override { velocity = v; }
    bool isExploding() const override { return state == kExploding; }
    bool isOut() const override { return state == kOut; }
    bool isLaunching() const override { return state == kLaunching; }
    bool isBoosting() const override { return boostTime > 0.0f; }
    bool touches(const gaLevelObject& object) const override;
    void leaveOrbit() override { detachShip(true); }
    void takeWaveDamage(float perSecond) override;
    void countFlareSurvived() override;
    void setHitThisStep(bool hit) override { hitThisStep = hit; }
    void dropTargetSun(const gaLevelObject& sun, bool always) override;
    gaLevelObject* getBody() override { return this; }
    void collideWith(gaLevelObject& object) override { touch(object, false); }
    // The level has ended: statistics go to the save game and the points are worked out.
    void addLevelResults() override;
    void stopLoopSounds() override;

    // gaShipStatus
    float getFuel() const override { return fuel; }
    float getShield() const override { return shield; }
    bool isFuelLow() const override { return fuelWarning; }
    bool isShieldLow() const override { return shieldWarning; }
    float getFuelUsed() const override { return fuelUsedShown; }
    float getDamageTaken() const override { return damageTakenShown; }
    elVec3 getShipPosition() const override { return position; }
    gaLevelObject* getTargetSun() const override { return targetSun; }

    // gaEffectAnchor: effects follow the ship until it is out of the level.
    bool isEffectAnchorActive() const override { return state != kOut; }
    elMatrix34 getEffectTransform(bool) const override { return transform; }

    // gaLevelObject
    bool isActive() const override { return true; }
    bool canBeCaptured() const override { return captureCooldown <= 0.0f; }
    bool isPlanet() const override { return false; }
    bool isStatic() const override { return false; }
    // Shows or hides the on-screen aids with the HUD; the ship itself follows its state.
    void setVisible(bool visible) override;
    void attachTo(gaLevelObject* centre) override;
    void detach() override { detachShip(false); }
    void updateAttached() override;
    void keepInsideField() override;

    // The world's wall nearest the ship shows an impact when the ship leaves the field.
    const gaFieldWalls& getWalls() const { return walls; }
    // Plain readings for the HUD and the level's results.
    int32_t getState() const { return state; }
    // Energy of the towed chain (0 without one) and the number of packets in it.
    float getHeldEnergy() const;
    int32_t getHeldCount() const;
    int32_t getChainScore() const { return chainScore; }
    int32_t getPoints() const override { return points; }

    // Flight.
    void boost(const elVec3& direction);
    float boostStrengthBase() const;
    void detachShip(bool byForce);
    float getHeading() const;
    void setHeading(float heading);
    // Plasma and targets.
    void onPlasmaAttracted(gaLevelObject* plasma);
    void addChainScore(int32_t value);
    void firePlasma(const elVec3& direction);
    bool fireAtPointer(const elVec3& rayStart, const elVec3& rayEnd, const elVec3& point);
    // Collisions with one object; true only for a tutorial marker when flagged.
    bool touch(gaLevelObject& other, bool flag);
    // The ship and the object touch: by the contact test when both have physics bodies, else
    // by the distance between their centres (with a margin round suns).
    bool reaches(const gaLevelObject& other) const;
    // 100 to 3600 points for a result against the level's three targets; every term whose
    // target span is not positive counts 0.
    static int32_t pointsFor(float value, const float targets[3]);

    elMatrix34 transform;
    elMatrix34 boostFrame;
    float fuel = 1.0f;
    gaObjectPlasma* heldPlasma = nullptr;
    gaLevelObject* nearestSun = nullptr;
    int32_t state = kDocked;
    float stateTime = 0.0f;
    bool exposedToSun = false;
    float speedCap = 0.0f;
    int32_t chainScore = 0;
    int32_t bestChainScore = 0;
    int32_t chainCount = 0;
    float shield = 100.0f;
    float shieldWarningTime = 2.0f;
    bool shieldWarning = false;
    float fuelWarningTime = 2.0f;
    bool fuelWarning = false;
    float boostTime = 0.0f;
    float captureCooldown = 0.0f;
    bool stationTurning = false;
    bool stationTurningSound = false;
    float bounceSoundTime = 0.0f;
    std::vector<Impulse> impulses;
    bool hitThisStep = false;
    bool hitLastStep = false;
    bool heatSoundOn = false;
    bool refuelSoundOn = false;
    gaLevelObject* attractedPlasma = nullptr;
    float exposureFade = 0.0f;
    float damageTaken = 0.0f;
    float shieldRegained = 0.0f;
    float damageTakenShown = 0.0f;
    float fuelUsed = 0.0f;
    float fuelUsedShown = 0.0f;
    bool failedDeath = false;
    gaLevelObject* detachedFrom = nullptr;
    bool detachedByForce = false;
    float flightTime = 0.0f;
    float heatTime = 0.0f;
    float coolTime = 0.0f;
    float orbitTime = 0.0f;
    float statisticsBase = 0.0f;
    float distance = 0.0f;
    float fuelRefilled = 0.0f;
    int32_t flareStreak = 0;
    bool hasLaunched = false;
    bool multiTouch = false;
    int32_t points = 0;
    float boostCooldown = 0.0f;
    bool boostAllowed = true;
    bool plasmaDeliveryAllowed = true;
    float aimLockTime = 1.0f;
    bool infiniteFuel = false;
    float respawnTime = -1.0f;
    gaLevelObject* respawnObject = nullptr;
    bool respawnFadeStarted = false;
    bool respawnFailed = true;
    bool detachRequested = false;
    gaLevelObject* targetSun = nullptr;
    float targetLineTime = 0.0f;
    float arrowAlpha = 0.0f;
    float arrowTargetAlpha = 0.0f;
    elVec2 arrowDirection{1.0f, 0.0f};
    float shipScale = 1.0f;
    // The heat haze that follows the ship toward the nearest sun, and what effects aim at.
    elSSP<elVisual3d> heatEffect;
    gaEffectAnchor* heatTarget = nullptr;
    gaEffectAnchor* beamTarget = nullptr;
    gaEffectAnchor* refuelTarget = nullptr;
    // The dwarf-planet, meteor and black-hole hums are playing.
    bool hazardSoundOn[3] = {};
    // On-screen aids in the main view: the pad's direction arrow and the line to the target.
    elSSP<elVisual2d> arrowVisual;
    elSSP<elVisual2d> targetLineVisual;
    float targetLineAlpha = 0.0f;
    // The HUD is shown, so the aids may be.
    bool aidsShown = true;

    // The level's models in the main view, the ship's among them, the ship's lights and sun
    // shadows, and the field's walls.
    gaLevelModels models;
    gaShipVisuals visuals;
    gaFieldWalls walls;

    // Input values kept between steps (one ship exists).
    elVec2 dragStart{-1.0f, -1.0f};
    float padHoldTimer = 0.0f;
    float pointerHoldTime = 0.0f;
    elVec3 lastDirection;

private:
    gaLevelWorld* levelWorld() const;
    gaObjectStation* launchStation() const;
    bool isPlaying() const;
    bool isLevelEnding() const;
    void stepDocked();
    void stepLaunching();
    void stepFlying();
    void stepExploding();
    void padStationControl();
    void pointerStationControl();
    void placeOnRim();
    void launch();
    void turnStation(float target, float rate);
    void padSteering();
    void pointerSteering();
    void stepImpulses();
    void integrateFlight();
    void attractPlasma();
    void stepShield();
    void stepWarnings();
    void stepPauseRequest();
    void stepExposure();
    void stepStatistics();
    void stepRespawn();
    void stepTargets();
    void hoverTarget();
    void resolveDeath();
    // The ray under a screen point through the main view's camera, and where it meets z = 0.
    static bool pointerRay(const elVec2& point, elVec3& start, elVec3& end, elVec3& onPlane);
    // Effects (gaShipEffects.cpp).
    void startLaunchEffects();
    void startBoostEffect();
    void startOrbitEffect(gaLevelObject& centre);
    void startRefuelEffect(gaLevelObject& station);
    void startExplosion();
    void stopShipEffects();
    void stepHeatGlow();
    void stepProximityHums();
    // On-screen aids (gaShipAids.cpp).
    void createAids();
    void releaseAids();
    void stepArrow();
    void stepTargetLine();
    void drawReticle(const elVec3& aim);
    void warn(float value, float low, float high, float& timer, bool& flag, int32_t sound);
};
