/*
 * Builds an asteroid belt from a level script entry, scatters its rocks with the game's shared
 * random state, and on each step turns the rocks and tests nearby objects against them. make reads
 * and range-checks the entry and seeds the random state from "Seed" before it calls generate, so
 * the layout follows from the seed and the entry's numbers; a failed read deletes the belt and
 * returns null. generate asks placeAsteroid for one rock at a time, and each candidate is tested
 * against the rocks already placed, so earlier rocks shrink or reject later ones. update turns the
 * rocks about the centre and passes the ship, plasma and meteors inside the ring's band to
 * testObject. Each rock keeps its start offset and spin, so reset restores the generated layout.
 */
#include "game/player/gaAsteroidBelt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/elRandom.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaUtils.h"
#include "game/player/gaShip.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"

namespace {

// Multiplying by this turns degrees into radians.
constexpr float kDegrees = 0.017453293f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kLimit = gaLevelReader::kLimit;
// Generation is quadratic in the count: a level may ask for this many rocks at most.
constexpr int32_t kMaxAsteroids = 2000;
constexpr int32_t kMaxAttempts = 1000;

// Indexed by 2 * size class + variant bit: 0 and 1 are small, 2 and 3 medium, 4 and 5 large.
const char* const kModels[6] = {
    "BE/Planets/Asteroid/BeltLow",   "BE/Planets/Asteroid/BeltLow2",
    "BE/Planets/Asteroid/BeltMed",   "BE/Planets/Asteroid/BeltMed2",
    "BE/Planets/Asteroid/BeltLarge", "BE/Planets/Asteroid/BeltLarge2",
};

}  // namespace

gaAsteroid::gaAsteroid(const elVec3& local, float r, int32_t cls, const char* modelName, float spin,
                       gaAsteroidBelt& owner)
    : belt(owner),
      startLocalPosition(local),
      localPosition(local),
      spinAngle(spin),
      startSpin(spin),
      sizeClass(cls) {
    // The placed radius is used as the start, current and touch radius alike.
    radius = startRadius = touchRadius = r;
    model = modelName;
    diffuseStrength = owner.diffuseStrength;
    specularStrength = owner.specularStrength;
    asteroid = true;
    destructible = owner.destructibleRocks;
    staticObject = true;
    // The world position is always the belt centre plus the local offset; rotateAboutBelt turns
    // only the offset.
    position = startPosition = owner.centre + local;
    active = true;
}

float gaAsteroid::breakingMass() const {
    // testObject smashes the rock only when a meteor's mass is strictly above this value.
    return sizeClass == kLarge ? 10.0f : (sizeClass == kMedium ? 5.0f : 1.0f);
}

// Rocks that were smashed or set inactive come back, placed from the belt's current centre.
void gaAsteroid::reset() {
    localPosition = startLocalPosition;
    spinAngle = startSpin;
    position = belt.centre + localPosition;
    velocity = elVec3();
    active = true;
}

void gaAsteroid::rotateAboutBelt(float angle) {
    const elVec3 old = position;
    spinAngle += angle;
    const float s = std::sin(angle), c = std::cos(angle);
    localPosition = elVec3(localPosition.x * c - localPosition.y * s,
                           localPosition.x * s + localPosition.y * c, localPosition.z);
    position = belt.centre + localPosition;
    const float dt = gaGame::scaledStepTime;
    // The velocity comes from the displacement over the step. A zero step is skipped to avoid
    // dividing by zero, and the velocity then keeps its last value.
    if (dt != 0.0f) velocity = (position - old) * (1.0f / dt);
}

float gaAsteroidBelt::randomStep() { return randomFloat(gameRandomState(), 0.0f, 1.0f); }

gaLevelObject* gaAsteroidBelt::make(const elScriptValue& entry, gaLevelReader& reader, float,
                                    int32_t, int32_t worldIndex) {
    auto* belt = new gaAsteroidBelt;
    belt->worldIndex = worldIndex;
    belt->name = reader.text(entry, "Name");
    // Reseeding the shared state here, before generate runs, makes the same entry yield the same
    // rocks.
    gameRandomState() = static_cast<int32_t>(reader.number(entry, "Seed", 0.0f, -2.0e9f, 2.0e9f));
    belt->centre = belt->position = belt->startPosition = reader.vector(entry, "Pos", {});
    belt->ringInner = reader.number(entry, "InnerRadius", 0.0f, 0.0f, kLimit);
    belt->ringOuter = reader.number(entry, "OuterRadius", 0.0f, 0.0f, kLimit);
    // The failure is recorded on the reader and reading goes on; it is acted on after every field
    // has been read.
    if (belt->ringOuter < belt->ringInner) reader.fail("OuterRadius", "is below InnerRadius");
    belt->rotationSpeed = reader.number(entry, "RotationSpeed", 0.0f);
    belt->destructibleRocks = reader.boolean(entry, "Destructible", false);
    belt->diffuseStrength = reader.number(entry, "DiffuseStrength", 1.0f);
    belt->specularStrength = reader.number(entry, "SpecularStrength", 1.0f);
    const elScriptValue gaps = entry.getField("Gaps");
    if (gaps.getType() == elScriptValue::typeTable) {
        // Each gap gives an angle and a width in degrees, with the width held to 0..360. The first
        // entry that is not a table fails the read and ends the loop.
        for (int32_t i = 0; i < gaps.length(); ++i) {
            const elScriptValue gap = gaps.getFieldAt(i);
            if (gap.getType() != elScriptValue::typeTable) {
                reader.fail("Gaps", "holds an entry that is not a table");
                break;
            }
            belt->gaps.push_back({reader.number(gap, "GapAngle", 0.0f),
                                  reader.number(gap, "Width", 0.0f, 0.0f, 360.0f)});
        }
    }
    // With zero attempts no rock can ever be placed.
    belt->asteroidCount = reader.integer(entry, "NumAsteroidsToCreate", 200, 0, kMaxAsteroids);
    belt->attemptsPerAsteroid =
        reader.integer(entry, "NumAttemptsPerAsteroid", 30, 0, kMaxAttempts);
    belt->bufferSize = reader.number(entry, "BufferSize", 0.1f);
    const char* keys[3][2] = {{"SmallMinRadius", "SmallMaxRadius"},
                              {"MediumMinRadius", "MediumMaxRadius"},
                              {"LargeMinRadius", "LargeMaxRadius"}};
    for (int cls = 0; cls < 3; ++cls) {
        for (int bound = 0; bound < 2; ++bound) {
            belt->classRadius[cls][bound] =
                reader.number(entry, keys[cls][bound], belt->classRadius[cls][bound], 0.0f, kLimit);
        }
    }
    // A failed read never reaches generate, so no rocks are built from bad numbers.
    if (reader.failed()) {
        delete belt;
        return nullptr;
    }
    belt->generate();
    return belt;
}

gaAsteroidBelt::gaAsteroidBelt() {
    type = kBelt;
    asteroids.reserve(100);
}

void gaAsteroidBelt::generate() {
    // Large rocks are placed first, so they find the most room. For example, a count of 200 gives
    // third = 66: rocks 0 to 65 are large, 66 to 131 medium, and the other 68 small.
    const int32_t third = asteroidCount / 3;
    for (int32_t i = 0; i < asteroidCount; ++i) {
        const int32_t cls = i < third ? gaAsteroid::kLarge
                                      : (i < 2 * third ? gaAsteroid::kMedium : gaAsteroid::kSmall);
        const Placement place = placeAsteroid(cls);
        // A rock that finds no place is dropped, so the belt can hold fewer than asteroidCount
        // rocks.
        if (!place.found) continue;
        const float spin = randomStep() * kTwoPi;
        // The extra step moves the state on, and the low bit of the new state picks the model
        // variant. Adding or removing a draw here changes every later rock for the same seed.
        randomStep();
        const uint32_t bit = static_cast<uint32_t>(gameRandomState()) & 1u;
        asteroids.push_back(std::make_unique<gaAsteroid>(place.localPosition, place.radius, cls,
                                                         kModels[2 * cls + bit], spin, *this));
    }
}

gaAsteroidBelt::Placement gaAsteroidBelt::placeAsteroid(int32_t cls) {
    Placement result;
    const float lo = classRadius[cls][0];
    float hi = classRadius[cls][1];
    const float width = ringOuter - ringInner;
    if (width < hi) hi = width;
    // The radius may shrink to fit, down to this floor: 90% of the class minimum (0.8 gives 0.72),
    // because lo is never negative.
    const float floor = std::min(0.9f * lo, lo);
    const double span = static_cast<double>(hi) - static_cast<double>(lo);
    for (int32_t attempt = 0; attempt < attemptsPerAsteroid; ++attempt) {
        const float u1 = randomStep();
        const float u2 = randomStep();
        const float u3 = randomStep();
        // Three draws are made per attempt, even when the attempt is rejected. They give a
        // distance uniform across the ring, a radius in the class range, and an angle in degrees.
        const float d = ringInner + width * u1;
        float r = static_cast<float>(lo + span * u2);
        const float a = u3 * 360.0f + 0.0f;
        const float radians = a * kDegrees;
        const float s = std::sin(radians);
        const float c = std::cos(radians);
        // Angle 0 points along +y and turns toward -x: at 90° the rock sits at (-d, 0, 0).
        const elVec3 p(-s * d, c * d, 0.0f * d);
        const float outside = ringOuter - d;
        // The rock is shrunk to stay inside the ring, or the attempt is retried when the room is
        // below the floor. For example, with outer radius 20, d = 19.5 and floor 0.72, the room is
        // 0.5, so the attempt is rejected.
        if (r > outside) {
            if (outside < floor) continue;
            r = outside;
        }
        const float inside = d - ringInner;
        if (r > inside) {
            if (inside < floor) continue;
            r = inside;
        }
        bool inGap = false;
        for (const Gap& gap : gaps) {
            const float g = gap.angle * kDegrees;
            const float w = (gap.width * 0.5f) * kDegrees;
            // cos(g)·cos(a) + sin(g)·sin(a) equals cos(g − a), so this holds when the rock's angle
            // lies within half the width of the gap's angle. A gap at 90° with width 20 rejects
            // angles strictly between 80° and 100°.
            inGap = inGap || std::cos(g) * c + std::sin(g) * s > std::cos(w);
        }
        if (inGap) continue;
        bool rejected = false;
        for (const auto& other : asteroids) {
            const float e = elVec3::distance(p, other->localPosition);
            const float q = other->radius;
            // A candidate whose centre lies inside a placed rock is rejected outright.
            if (q > e) {
                rejected = true;
                break;
            }
            const float gap = e - q;
            // Otherwise the radius is shrunk so the rocks' edges stay kClearance apart. With e = 2
            // and q = 1 the free gap is 1, so r becomes at most 0.9; if even the floor plus the
            // clearance does not fit, the attempt is rejected.
            if (r + kClearance > gap) {
                if (floor + kClearance > gap) {
                    rejected = true;
                    break;
                }
                r = gap - kClearance;
            }
        }
        if (rejected) continue;
        result.found = true;
        result.localPosition = p;
        result.radius = r;
        return result;
    }
    // Every attempt was used up, so found stays false.
    return result;
}

void gaAsteroidBelt::reset() {
    for (const auto& rock : asteroids) rock->reset();
}

void gaAsteroidBelt::update() {
    const float dt = gaGame::scaledStepTime;
    if (rotationSpeed != 0.0f) {
        // The speed is in degrees per unit of scaled step time; the minus sign makes a positive
        // speed turn the rocks the negative way about z.
        const float angle = -rotationSpeed * kDegrees * dt;
        for (const auto& rock : asteroids) rock->rotateAboutBelt(angle);
    }
    auto inRing = [this](const gaLevelObject& o, bool inclusive) {
        const float d = elVec3::distanceSquared(o.position, centre);
        // The test holds when the object's distance from the centre lies within the ring widened
        // by the object's radius on both sides. Squared distances are compared, so no square root
        // is taken.
        const float far = (o.radius + ringOuter) * (o.radius + ringOuter);
        const float near = (ringInner - o.radius) * (ringInner - o.radius);
        return inclusive ? d <= far && d >= near : d < far && d > near;
    };
    if (world != nullptr) {
        for (size_t i = 0; i < world->objects.size(); ++i) {
            gaLevelObject& o = *world->objects[i];
            // Plasma the ship holds breaks on the rocks too.
            const bool tested = o.isPlasma() || o.isMeteor();
            if (o.isActive() && tested && inRing(o, false)) testObject(o);
        }
    }
    gaShip* ship = gaShip::first();
    // A ship that is exploding or out is not tested.
    if (ship != nullptr && ship->state != gaShip::kExploding && ship->state != gaShip::kOut &&
        inRing(*ship, true)) {
        testObject(*ship);
    }
}

void gaAsteroidBelt::testObject(gaLevelObject& o) {
    // The first overlapping active rock decides for the ship and for plasma. A meteor heavier than
    // a rock smashes it and goes on to the next rock, while a lighter one is destroyed. For
    // example, a meteor of mass 6 smashes a medium rock (5) but dies on a large one (10).
    for (const auto& rock : asteroids) {
        if (!rock->isActive()) continue;
        const float reach = rock->radius + o.radius;
        if (elVec3::distanceSquared(rock->position, o.position) >= reach * reach) continue;
        if (auto* ship = dynamic_cast<gaShip*>(&o)) {
            ship->die(false, false, true);
            return;
        }
        if (o.isPlasma()) {
            o.destroy(true);
            return;
        }
        if (!o.isMeteor()) continue;
        if (o.getMass() > rock->breakingMass()) {
            // A small rock only goes inactive; medium and large rocks go through destroy.
            if (rock->sizeClass == gaAsteroid::kSmall) {
                rock->setActive(false);
            } else {
                rock->destroy(true);
            }
            continue;
        }
        o.destroy(true);
        return;
    }
}

void gaAsteroidBelt::waveHit(const elVec3& c, float x) {
    const float reach = ringOuter + x;
    // Nothing happens when the wave cannot reach even the ring's outer edge. Otherwise each active
    // rock within x plus its own radius of c, strictly, is destroyed.
    if (elVec3::distanceSquared(centre, c) >= reach * reach) return;
    for (const auto& rock : asteroids) {
        const float r = x + rock->radius;
        if (rock->isActive() && elVec3::distanceSquared(rock->position, c) < r * r) {
            rock->destroy(true);
        }
    }
}
