#pragma once

#include "game/player/gaAsteroidBelt.h"
#include "game/player/gaObjectStation.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaWorldShip.h"

// What the level-world benchmarks play a level with, in place of the ship's part of the game: a
// ship that drifts across the field and back and survives whatever hits it, and free plasma as
// the world sees it.
class benchDriftingShip : public gaWorldShip {
public:
    elVec3 getPosition() const override { return position; }
    elVec3 getVelocity() const override { return velocity; }
    void setVelocity(const elVec3& v) override { velocity = v; }
    float getRadius() const override { return 0.5f; }
    bool isExploding() const override { return false; }
    bool isOut() const override { return false; }
    bool isLaunching() const override { return false; }
    bool isBoosting() const override { return false; }
    bool touches(const gaLevelObject& object) const override {
        const float reach = 0.5f + object.getRadius();
        return elVec3::distanceSquared(position, object.position) <= reach * reach;
    }
    void leaveOrbit() override {}
    void die(bool, bool, bool) override {}
    void takeWaveDamage(float) override {}
    void countFlareSurvived() override {}
    void setHitThisStep(bool) override {}
    void dropTargetSun(const gaLevelObject&, bool) override {}
    gaLevelObject* getBody() override { return nullptr; }
    void collideWith(gaLevelObject&) override {}
    void addLevelResults() override {}
    void stopLoopSounds() override {}

    // One fixed step of the drift, bouncing off the edges of a field of about 70 by 44.
    void step() {
        position += velocity * (1.0f / 30.0f);
        if (position.x < -35.0f || position.x > 35.0f) velocity.x = -velocity.x;
        if (position.y < -22.0f || position.y > 22.0f) velocity.y = -velocity.y;
    }
    // Back to the start of the drift, in the field's lower left corner.
    void place() {
        position = elVec3(-30.0f, -20.0f, 0.0f);
        velocity = elVec3(1.5f, 1.0f, 0.0f);
    }

    elVec3 position{-30.0f, -20.0f, 0.0f};
    elVec3 velocity{1.5f, 1.0f, 0.0f};
};

class benchPlasma : public gaLevelObject {
public:
    bool isPlasma() const override { return true; }
    bool isStatic() const override { return false; }
    static gaLevelObject* make(const elScriptValue& entry, gaLevelReader& reader, float angle,
                               int32_t item, int32_t index) {
        auto* plasma = new benchPlasma;
        plasma->type = kPlasma;
        plasma->readParameters(entry, reader, angle >= 0.0f, angle, item, index);
        return plasma;
    }
};

// The makers of the objects a level builds, as the game registers them, with the free plasma above
// in place of the ship's; with on false, none.
inline void benchSetLevelMakers(bool on) {
    gaLevelWorld::setMaker(gaLevelObject::kPlasma, on ? benchPlasma::make : nullptr);
    gaLevelWorld::setMaker(gaLevelObject::kStation, on ? gaObjectStation::make : nullptr);
    gaLevelWorld::setMaker(gaLevelObject::kBelt, on ? gaAsteroidBelt::make : nullptr);
}
