#pragma once

#include <memory>
#include <vector>

#include "engine/core/elVec3.h"

class gaOrbitRing;

// One packet's place on a ring: where it started and where the turning ring has carried it.
struct gaOrbitRingMember {
    elVec3 startPosition;
    elVec3 ringPosition;
    gaOrbitRing* ring = nullptr;
};

// The circle an AutoSet of plasma was placed on. It turns about its centre at a steady rate, and
// its members' places turn with it whether or not a packet rides there: packets that come back
// take up the set's spacing again. Game thread only.
class gaOrbitRing {
public:
    // turnRate in revolutions per second, positive for clockwise seen from +z.
    gaOrbitRing(const elVec3& centre, float turnRate);

    // One fixed step (the scaled step): every member's place turns about the centre.
    void update();
    // A new member whose start and current place are start; the ring owns it.
    gaOrbitRingMember* addMember(const elVec3& start);
    // Every member goes back to its start.
    void restart();
    // The velocity of a point riding the ring at position.
    elVec3 velocityAt(const elVec3& position) const;

    elVec3 centre;
    float turnRate = 0.0f;
    std::vector<std::unique_ptr<gaOrbitRingMember>> members;
};
