#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisual3d.h"

class gaLevelWorld;

// The four walls at the edges of a level's field. Each wall shows only near the ship, sliding
// along its edge to stay level with it and fading out beyond 5 units; a ship that reaches the
// edge strikes the wall, which plays its impact flash once. Walls 0 to 3 are the left, right,
// top and bottom edges. A field of no size has no walls.
class gaFieldWalls {
public:
    static constexpr int32_t kWallCount = 4;
    static constexpr float kVisibleDistance = 5.0f;

    gaFieldWalls() = default;
    ~gaFieldWalls() { release(); }
    gaFieldWalls(const gaFieldWalls&) = delete;
    gaFieldWalls& operator=(const gaFieldWalls&) = delete;

    void build(const gaLevelWorld& world);
    // Places every wall level with the ship and plays a running impact on.
    void update(const gaLevelWorld& world, const elVec3& ship);
    // The wall's impact flash starts (or keeps playing).
    void startImpact(int32_t wall);
    void release();

    bool isImpactPlaying() const { return impactPlaying_; }
    int32_t getImpactWall() const { return impactWall_; }
    const elVisual3d* getWall(int32_t wall) const { return walls_[wall].get(); }

private:
    elSSP<elVisual3d> walls_[kWallCount];
    elSSP<elVisual3d> impact_;
    float impactLength_ = 0.0f;
    float impactTime_ = 0.0f;
    bool impactPlaying_ = false;
    int32_t impactWall_ = -1;
    bool built_ = false;
};
