/*
 * Builds and drives the visuals for a field's edge walls and their impact flash. build must run
 * first: it drops any old visuals, loads the two models, makes four stretched wall visuals and one
 * hidden impact visual, and sets built_; update and startImpact do nothing until then. Each update
 * places the walls at their edges level with the clamped ship position, fades them by distance,
 * carries the impact along with its wall and advances its animation. release takes every visual
 * out of the main view and clears the impact state.
 */
#include "game/player/gaFieldWalls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/elMath.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"
#include "game/world/gaLevelWorld.h"

namespace {

constexpr const char* kWallModel = "effects/noflyzone/wall";
constexpr const char* kImpactModel = "effects/noflyzone/impact";
constexpr float kFramesPerSecond = 30.0f;
constexpr float kWallHalfLength = 6.0f;

elSSP<elVisual3d> makeVisual(const char* model) {
    elSSP<elVisual3d> visual(new elVisual3d());
    visual->model = elModelResource(model);
    visual->flags &= static_cast<uint8_t>(~elVisual3d::kCull);
    // A visual starts fully transparent, so it stays unseen until update fades it in.
    visual->alpha = 0;
    if (elViewport* view = gaMainView()) view->addVisual(visual.get());
    return visual;
}

}  // namespace

void gaFieldWalls::build(const gaLevelWorld& world) {
    release();
    // A field of no size is open: there is nothing to strike.
    if (world.fieldMaxX - world.fieldMinX <= 0.0f || world.fieldMaxY - world.fieldMinY <= 0.0f) {
        return;
    }
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device != nullptr) {
        device->loadModel(elModelResource(kWallModel), 0);
        device->loadModel(elModelResource(kImpactModel), 0);
        // With no device the length keeps its last value (0 at first), and a flash then ends on
        // its first advancing step.
        impactLength_ = device->getModelAnimationLength(elModelResource(kImpactModel));
    }
    for (elSSP<elVisual3d>& wall : walls_) {
        wall = makeVisual(kWallModel);
        // The round model drawn out into a bar along the edge.
        wall->flags |= elVisual3d::kScaled;
        wall->scale = elVec3(kWallHalfLength, 0.12f, 0.12f);
    }
    impact_ = makeVisual(kImpactModel);
    impact_->alpha = 255;
    impact_->visible = 0;
    built_ = true;
}

void gaFieldWalls::update(const gaLevelWorld& world, const elVec3& ship) {
    if (!built_) return;
    // Held level with the ship, but never nearer than 2 to a corner.
    const float cx = std::max(world.fieldMinX + 2.0f, std::min(ship.x, world.fieldMaxX - 2.0f));
    const float cy = std::max(world.fieldMinY + 2.0f, std::min(ship.y, world.fieldMaxY - 2.0f));
    const elVec3 places[kWallCount] = {
        elVec3(world.fieldMinX, cy, 0.0f), elVec3(world.fieldMaxX, cy, 0.0f),
        elVec3(cx, world.fieldMaxY, 0.0f), elVec3(cx, world.fieldMinY, 0.0f)};
    for (int32_t i = 0; i < kWallCount; ++i) {
        elVisual3d& wall = *walls_[i];
        // The left and right walls are turned a quarter turn so the bar runs along y; the top and
        // bottom walls use no turn.
        wall.transform = i < 2 ? elMatrix34::fromRotationZ(elMath::kHalfPi) : elMatrix34();
        wall.transform.translation() = places[i];
        const float f =
            std::clamp(elVec3::distance(ship, places[i]) / kVisibleDistance, 0.0f, 1.0f);
        wall.alpha = static_cast<uint8_t>((1.0f - f) * 255.0f);
        wall.visible = wall.alpha > 0 ? 1 : 0;
        // The flash copies its wall's transform each step, so it slides along the edge with the
        // wall.
        if (i == impactWall_) impact_->transform = wall.transform;
    }
    if (!impactPlaying_) return;
    impactTime_ += gaGame::scaledStepTime;
    // Past the animation's length the flash stops and hides, and the frame is set back to 0.
    if (impactTime_ > impactLength_) {
        impactTime_ = 0.0f;
        impactPlaying_ = false;
        impact_->visible = 0;
    }
    impact_->setAnimationFrame(impactTime_ * kFramesPerSecond);
}

// The time is not reset here, so a flash that is already running keeps its frame and moves to the
// newly named wall.
void gaFieldWalls::startImpact(int32_t wall) {
    if (!built_ || wall < 0 || wall >= kWallCount) return;
    impact_->visible = 1;
    impactPlaying_ = true;
    impactWall_ = wall;
}

void gaFieldWalls::release() {
    elViewport* view = gaMainView();
    // Empty handles are skipped for removal, so release can run before any build.
    for (elSSP<elVisual3d>* visual : {&walls_[0], &walls_[1], &walls_[2], &walls_[3], &impact_}) {
        if (*visual && view) view->removeVisual(visual->get());
        visual->release();
    }
    impactPlaying_ = false;
    impactTime_ = 0.0f;
    impactWall_ = -1;
    built_ = false;
}
