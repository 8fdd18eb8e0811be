#pragma once

#include "engine/core/elVec3.h"
#include "game/core/gaService.h"

class gaLevelObject;

// The ship as the level's objects act on it: mines and black holes kill it, shock waves push
// and burn it, force fields throw it back and tutorial markers notice it. The ship's own part of
// the game provides this service; while it is absent, every object skips the ship.
class gaWorldShip : public gaService<gaWorldShip> {
public:
    virtual ~gaWorldShip() = default;
    virtual elVec3 getPosition() const = 0;
    virtual elVec3 getVelocity() const = 0;
    virtual void setVelocity(const elVec3& velocity) = 0;
    virtual float getRadius() const = 0;
    // In its explosion: nothing touches it any more.
    virtual bool isExploding() const = 0;
    // Out of the attempt after its explosion, until the level script brings it back or the
    // level ends.
    virtual bool isOut() const = 0;
    // Still being launched from its station: the world's pulls leave it alone.
    virtual bool isLaunching() const = 0;
    // A boost is running: shock waves do not push it.
    virtual bool isBoosting() const = 0;
    // Touches the object (the ship's own contact test).
    virtual bool touches(const gaLevelObject& object) const = 0;
    // Leaves the orbit it rides, if any.
    virtual void leaveOrbit() = 0;
    virtual void die(bool finished, bool failed, bool sound) = 0;
    // Shield damage from a shock wave's band, in points per second of this step.
    virtual void takeWaveDamage(float perSecond) = 0;
    // A flare's band hit the ship for the first time.
    virtual void countFlareSurvived() = 0;
    virtual void setHitThisStep(bool hit) = 0;
    // The sun stops being the ship's target (when it is): always, or unless the ship still
    // holds plasma to fire.
    virtual void dropTargetSun(const gaLevelObject& sun, bool always) = 0;
    // The ship as a level object, which the world's gravity and orbits move; null for a ship
    // that is none.
    virtual gaLevelObject* getBody() = 0;
    // The ship's own answer to touching an object during the world's collision pass: it
    // bounces, collects plasma or dies. It never forms a pair with the object.
    virtual void collideWith(gaLevelObject& object) = 0;
    // The level has ended: the ship's statistics go to the save game.
    virtual void addLevelResults() = 0;
    virtual void stopLoopSounds() = 0;
};
