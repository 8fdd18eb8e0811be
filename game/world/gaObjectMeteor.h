#pragma once

#include <cstdint>
#include <vector>

#include "game/world/gaLevelObject.h"

class gaMeteorShower;

// A meteor: a destructible rock that flies in a straight line from its start towards its
// target once the level timer reaches its trigger time, and kills the ship on contact. A lone
// meteor vanishes once it has left the screen beyond its cull distance; a meteor of a shower is
// recycled to the end of its stream instead.
class gaObjectMeteor : public gaLevelObject {
public:
    // item is the meteor's place in its shower (0 for a lone meteor); bad values are reported
    // through the reader.
    gaObjectMeteor(const elScriptValue& entry, gaLevelReader& reader, int32_t item, bool inShower,
                   gaMeteorShower* shower, int32_t worldIndex);

    void reset() override;
    void update() override;
    void destroy(bool notify) override;
    bool isMeteor() const override { return true; }
    float getCullRadius() const override { return 10.5f * radius; }

    elVec3 targetPosition;
    elVec3 direction;
    float movementSpeed = 0.0f;
    float triggerTime = 0.0f;
    float cullDistance = 0.0f;
    bool triggered = false;
    gaMeteorShower* shower = nullptr;

private:
    bool movingAway() const;
};

// Six meteors one behind the other on one line; each one that leaves the field is put back
// behind the last, so a steady stream crosses the level. Owned by the world.
class gaMeteorShower {
public:
    static constexpr int32_t kMeteors = 6;

    void addMeteor(gaObjectMeteor* meteor);
    // The stream in creation order again.
    void reset();
    // Puts the meteor back at the end of the stream.
    void recycle(gaObjectMeteor* meteor);
    void clear();

    // From the front of the stream to its end.
    std::vector<gaObjectMeteor*> queue;
    std::vector<gaObjectMeteor*> meteors;
    elVec3 spacing;
};
