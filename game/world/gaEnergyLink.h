#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elVec3.h"

class gaForceFieldNode;
class gaLevelObject;

// A force-field beam between two nodes. While on it throws back the ship when the ship runs
// into it; a no-pass beam (either node has "ReboundAll") also throws back plasma and adds speed
// to what it throws back. A timer may switch the beam on and off, with a charge animation at
// both ends before it comes on. Owned by the world.
class gaEnergyLink {
public:
    gaEnergyLink(gaForceFieldNode& nodeA, gaForceFieldNode& nodeB);

    // The beam's frame from the nodes' positions.
    void updateGeometry();
    // The timer settings of the level's "ForceFieldTimers".
    void setTimers(bool initialState, float delay, float on, float off);
    void reset();
    // One step: the timer, the charge animation and, while on, the collisions.
    void update();
    void collideObjects();
    // Throws back a body at position with velocity and radius running into the beam; false
    // when it does not touch the beam or moves away from it.
    bool rebound(const elVec3& position, elVec3& velocity, float radius) const;

    gaForceFieldNode* nodeA;
    gaForceFieldNode* nodeB;
    elVec3 centre;
    float width = 0.2f;
    float length = 0.0f;
    float boundRadius = 0.0f;
    // Rows: the beam's normal in the play plane, the world's z axis, the beam from A to B; the
    // translation is the centre. Its rotation is orthonormal, so its inverse is its transpose.
    elMatrix34 frame;
    int32_t initialOn = 1;
    int32_t on = 1;
    float timer = -1.0f;
    float initialDelay = -1.0f;
    float timeOn = -1.0f;
    float timeOff = -1.0f;
    float chargeTime = 0.0f;
    // Length of the charge animation; 0 while the beam has no visuals.
    float chargeLength = 0.0f;
    bool charging = false;
    bool charged = false;
    bool noPass = false;

private:
    void collide(gaLevelObject& object);
    // The flash where a body coming from that side of the beam was thrown back at p.
    void showHit(const elVec3& p, float side) const;
    void switchBeam();
};
