#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elVec3.h"

// Something a visual effect can follow or aim at: the ship, a level object. Effects hold plain
// pointers to anchors across steps, so an anchor tells the effects service when it goes away
// (its destructor) and every effect that follows it ends at once: no effect ever reads an
// anchor that no longer exists.
class gaEffectAnchor {
public:
    gaEffectAnchor() = default;
    gaEffectAnchor(const gaEffectAnchor&) = delete;
    gaEffectAnchor& operator=(const gaEffectAnchor&) = delete;
    virtual ~gaEffectAnchor();

    // An effect following an inactive anchor ends.
    virtual bool isEffectAnchorActive() const = 0;
    // The transform effects follow; second asks for the anchor's other transform (the ship's
    // body without its banking, for example), which defaults to the first.
    virtual elMatrix34 getEffectTransform(bool second) const = 0;
};

// What starts a visual effect (gaVisualEffectManager::spawn).
struct gaEffectSpawn {
    int32_t kind = 0;
    elMatrix34 transform;
    // Moves the start point along the transform's rows; while following, along the anchor's.
    elVec3 offset;
    elVec3 scale{1.0f, 1.0f, 1.0f};
    gaEffectAnchor* follow = nullptr;
    // A place holding the anchor the effect aims at, read afresh every step (follow mode 7).
    gaEffectAnchor* const* targetLink = nullptr;
    // 0 keeps the spawn orientation; 1 along the motion; 2 / 3 along / against the anchor's z
    // axis; 4 its z axis, 5 and 6 against it, captured at the first step (6 from the second
    // transform); 7 toward the target; any other value faces the camera.
    int32_t followMode = 0;
    bool snapDirection = false;
    bool loop = false;
    // 0 none, 1 in, 2 out, 3 in and out.
    int32_t fadeMode = 0;
    float fadeRate = 1.0f;
    // 0 none, 1 x, 2 y, 3 z, 4 all: that part of the scale grows with the growth rate.
    int32_t scaleMode = 0;
    float growthRate = 0.0f;
};
