#pragma once

#include "engine/core/elVec3.h"

class elScriptValue;
class gaLevelReader;

// A black hole: three nested spheres (inner, middle, outer), a mass, and the rates at which the
// mass and the spheres change. It is a plain record of the world, not a level object: the world
// pulls objects inside the outer sphere towards it and swallows what comes too close.
class gaBlackHole {
public:
    // The keys of the level-table entry; bad values are reported through the reader.
    gaBlackHole(const elScriptValue& entry, gaLevelReader& reader);

    void reset();
    // One step of growth; launched tells whether the ship has left its station yet.
    void update(float dt, bool launched);

    elVec3 position;
    float innerRadius = 0.0f, startInnerRadius = 0.0f;
    float middleRadius = 0.0f, startMiddleRadius = 0.0f;
    float outerRadius = 0.0f, startOuterRadius = 0.0f;
    float mass = 0.0f, startMass = 0.0f;
    float massChangeRate = 0.0f;
    float radiusChangeRate = 0.0f;
    bool freezeAtStart = true;
};
