#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/world/gaLevelObject.h"

class elScriptValue;
class gaLevelReader;
class gaAsteroidBelt;

// One rock of a belt: made in code, owned by its belt, moved only when the belt turns.
class gaAsteroid : public gaLevelObject {
public:
    enum SizeClass : int32_t { kSmall = 0, kMedium = 1, kLarge = 2 };

    gaAsteroid(const elVec3& localPosition, float radius, int32_t sizeClass, const char* model,
               float spinAngle, gaAsteroidBelt& belt);

    void reset() override;
    // Turns the rock about the belt's centre by the angle (radians, about z).
    void rotateAboutBelt(float angle);
    // The smallest meteor mass that smashes a rock of this class.
    float breakingMass() const;

    gaAsteroidBelt& belt;
    elVec3 startLocalPosition;
    elVec3 localPosition;
    float spinAngle = 0.0f;
    float startSpin = 0.0f;
    int32_t sizeClass = kSmall;
};

// A ring of rocks around a centre, generated at load from a seed, so that the same level entry
// always yields the same layout. The world steps it like an object, but it is no body: it never
// touches, pulls or counts as anything itself (it stays inactive in the world's eyes); its rocks
// kill the ship, destroy plasma and smash or are smashed by meteors.
class gaAsteroidBelt : public gaLevelObject {
public:
    struct Gap {
        float angle;  // degrees
        float width;  // degrees
    };
    struct Placement {
        bool found = false;
        elVec3 localPosition;
        float radius = 0.0f;
    };
    // The clearance between two rocks.
    static constexpr float kClearance = 0.1f;

    static gaLevelObject* make(const elScriptValue& entry, gaLevelReader& reader, float itemAngle,
                               int32_t itemNumber, int32_t worldIndex);
    // One step of the game's random word; its value from 0 to 1 inclusive.
    static float randomStep();

    gaAsteroidBelt();

    void update() override;
    void reset() override;
    void setActive(bool) override {}
    bool overlaps(const gaLevelObject&) const override { return false; }
    bool isStatic() const override { return true; }

    // Charges each attempt's tests to the load's placement work; not found once it is spent.
    Placement placeAsteroid(int32_t sizeClass, gaLevelReader& reader);
    // A shock wave of radius x about c destroys the rocks it reaches.
    void waveHit(const elVec3& c, float x);
    void feelWave(const elVec3& c, float x, bool superNova) override {
        if (superNova || destructibleRocks) waveHit(c, x);
    }
    void clear() { asteroids.clear(); }

    std::vector<Gap> gaps;
    std::vector<std::unique_ptr<gaAsteroid>> asteroids;
    elVec3 centre;
    // The ring's radii (the object's own radii stay 0: the belt is no body).
    float ringInner = 0.0f;
    float ringOuter = 0.0f;
    float rotationSpeed = 0.0f;
    bool destructibleRocks = false;
    int32_t asteroidCount = 200;
    int32_t attemptsPerAsteroid = 30;
    float bufferSize = 0.1f;
    float classRadius[3][2] = {{0.2f, 0.3f}, {0.4f, 0.7f}, {0.8f, 1.1f}};

private:
    void generate(gaLevelReader& reader);
    // Tests the object against the rocks; true when the object's test ended.
    void testObject(gaLevelObject& object);
};
