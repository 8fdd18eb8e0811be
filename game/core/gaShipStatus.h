#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"
#include "game/core/gaService.h"

class gaObject;

// What the level's presentation (HUD bars, goal items, indicators, tutorials) reads of the ship
// each step. The ship publishes itself with set(this) when it is made and set(nullptr) when it
// goes; while it is absent, the readers skip the ship's part.
class gaShipStatus : public gaService<gaShipStatus> {
public:
    virtual ~gaShipStatus() = default;
    // Fuel as a fraction of a full tank (1), and shield in points (100 full; a fresh attempt
    // starts above it).
    virtual float getFuel() const = 0;
    virtual float getShield() const = 0;
    virtual bool isFuelLow() const = 0;
    virtual bool isShieldLow() const = 0;
    // The attempt's statistics the goal items track.
    virtual float getFuelUsed() const = 0;
    virtual float getDamageTaken() const = 0;
    virtual elVec3 getShipPosition() const = 0;
    // The points the attempt earned, worked out when the level's end hands its results over;
    // a status that keeps no score has none.
    virtual int32_t getPoints() const { return 0; }
    // The sun the ship aims at; null for none.
    virtual gaObject* getTargetSun() const = 0;
};
