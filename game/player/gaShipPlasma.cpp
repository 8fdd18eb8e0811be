// The ship's plasma: the chain it tows, firing it at suns, and the choice of the target sun.
#include <algorithm>
#include <cmath>

#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/player/gaObjectPlasma.h"
#include "game/player/gaShip.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"

namespace {

constexpr int32_t kFireSound = gaSoundTable::kLaunchPlasma;

// A sun that still takes plasma: neither balanced nor ended.
bool isTargetable(const gaLevelObject& object) {
    // A non-sun object fails the dynamic_cast and counts as not targetable, and so does a sun that
    // is inactive.
    const auto* sun = dynamic_cast<const gaObjectSun*>(&object);
    return sun != nullptr && sun->isActive() && sun->energyState != gaObjectSun::kBalanced &&
           sun->energyState != gaObjectSun::kEnded;
}

// Negative energy scores the same as positive, so -3.7 gives 3. Magnitudes above 1e9, infinity
// included, are capped before the cast so the result stays within int32.
int32_t scoreOf(float energy) { return static_cast<int32_t>(std::min(std::fabs(energy), 1.0e9f)); }

}  // namespace

// Reads 0 both when nothing is held and when the held packet has gone inactive.
float gaShip::getHeldEnergy() const {
    return heldPlasma != nullptr && heldPlasma->isActive() ? heldPlasma->getEnergy() : 0.0f;
}

int32_t gaShip::getHeldCount() const {
    return heldPlasma != nullptr && heldPlasma->isActive() ? heldPlasma->getChainLength() : 0;
}

// Each addition is weighted by how many came before in the chain, with the first two both weighted
// 1. With values of 5: chainCount 0 gives +5, then 1 gives +5, then 2 gives +10. chainScore is
// only ever added to here, and bestChainScore keeps its largest value.
void gaShip::addChainScore(int32_t value) {
    chainScore += value * std::max(chainCount, 1);
    ++chainCount;
    bestChainScore = std::max(bestChainScore, chainScore);
}

void gaShip::collectPlasma(gaObject* object, bool notify) {
    auto* plasma = dynamic_cast<gaObjectPlasma*>(object);
    // Collecting the packet already held would absorb it into itself, so it is ignored.
    if (plasma == nullptr || plasma == heldPlasma) return;
    // While a live packet is held, a newly collected one is switched off and merged into it.
    // Otherwise the new one is detached and becomes the held packet, and the chain weighting
    // restarts at 0.
    if (heldPlasma != nullptr && heldPlasma->isActive()) {
        plasma->setChainState(gaObjectPlasma::kHeld);
        plasma->setActive(false);
        heldPlasma->absorbPlasma(plasma);
    } else {
        plasma->setChainState(gaObjectPlasma::kHeld);
        plasma->detach();
        heldPlasma = plasma;
        chainCount = 0;
        // A zero direction makes selectTarget pick the nearest targetable sun by plain distance.
        if (targetSun == nullptr && plasmaDeliveryAllowed &&
            gaInputManager::instance()->hasTargetControl()) {
            selectTarget(elVec3(), true, false);
        }
        // Only the packet that starts a chain scores here; absorbed packets add no chain score in
        // this method.
        addChainScore(scoreOf(plasma->getEnergy()));
        playPlasmaCollectSound(position);
        plasma->startSparkle(*plasma, this);
    }
    // Both branches end with the packet following nothing and the attraction cleared.
    plasma->setFollowTarget(nullptr);
    onPlasmaAttracted(nullptr);
    gaSaveGameManager::instance()->getStats().count(&gaSaveGameChunkStats::plasmaCollected);
    // The script receives the held packet's total energy after any merge.
    if (heldPlasma != nullptr && notify) {
        gaScriptArgs args;
        args.addFloat(heldPlasma->getEnergy());
        callScriptFunction(*gaLevelScriptHost::instance(), "plasmaCollected", &args, nullptr);
    }
}

void gaShip::firePlasma(const elVec3& direction) {
    if (heldPlasma == nullptr) return;
    // A held packet that is gone (broken on a rock, or merged away to nothing) is let go.
    if (!heldPlasma->isActive()) {
        heldPlasma = nullptr;
        return;
    }
    const elVec3 d = direction.normalisedSafe();
    gaObjectPlasma& plasma = *heldPlasma;
    // The packet is set at the sum of both radii along d, so it starts just touching the hull
    // rather than inside it.
    plasma.position = position + d * (plasma.getRadius() + getRadius());
    // Setting the previous position to the same point means the fired packet starts with no
    // movement between its previous and current position.
    plasma.previousPosition = plasma.position;
    plasma.setChainState(gaObjectPlasma::kFired);
    plasma.velocity = d * kFiredSpeed;
    plasma.setFollowTarget(nullptr);
    callScriptFunction(*gaLevelScriptHost::instance(), "firedPlasma", nullptr, nullptr);
    playSoundAt(gaSoundTable::instance()->get(kFireSound), gaCategory::kPlasma, 1.0f, true,
                plasma.position);
    heldPlasma = nullptr;
    // The ship now holds nothing, and the next collected packet starts a new chain weighting.
    chainCount = 0;
}

// Fires at the first active sun or wide plain in world->objects whose touch radius the pointer
// segment crosses. Returns false when nothing is held, delivery is not allowed, there is no world
// or nothing is crossed.
bool gaShip::fireAtPointer(const elVec3& start, const elVec3& end, const elVec3& point) {
    if (heldPlasma == nullptr || !plasmaDeliveryAllowed || world == nullptr) return false;
    for (const auto& object : world->objects) {
        const gaLevelObject& o = *object;
        if (!o.isActive() || (o.type != kSun && o.type != kPlainWide)) continue;
        if (!segmentPasses(start, end, o.position, o.getTouchRadius())) continue;
        elVec3 p = point;
        const elVec3 out = p - o.position;
        // A point on the touch ring but off the body is moved onto its surface.
        if (out.length() > o.getRadius()) p = o.position + out.normalisedSafe() * o.getRadius();
        firePlasma((p - position).normalisedSafe());
        return true;
    }
    return false;
}

void gaShip::selectTarget(const elVec3& direction, bool includeCurrent, bool fromTarget) {
    // The world is looked up on first need and kept for later calls.
    if (world == nullptr) world = dynamic_cast<gaLevelWorld*>(gaWorld::get());
    if (world == nullptr) return;
    const bool ending = isLevelEnding();
    const elVec3 reference =
        fromTarget && targetSun != nullptr && !ending ? targetSun->position : position;
    const bool weighted = direction.length() > 0.001f;
    const elVec3 d = direction.normalisedSafe();
    gaLevelObject* best = nullptr;
    float bestDistance = 0.0f;
    for (gaObjectSun* sun : world->suns) {
        // While the level is ending every sun is skipped, so best stays null.
        if (ending || !isTargetable(*sun) || (!includeCurrent && sun == targetSun)) continue;
        float distance = elVec3::distance(sun->position, reference);
        if (weighted) {
            const elVec3 towards = (sun->position - reference).normalisedSafe();
            // The factor is 0 for a sun straight along d, 0.5 for one at right angles and 1 for
            // one straight behind. A sun 100 away at right angles therefore ranks as 50, so suns
            // ahead win.
            distance *= 1.0f - (1.0f + elVec3::dot(towards, d)) / 2.0f;
        }
        if (best == nullptr || distance < bestDistance) {
            best = sun;
            bestDistance = distance;
        }
    }
    // The line timer restarts whenever the pick differs from the current target, even when nothing
    // was found and the old target is kept.
    if (best != targetSun) targetLineTime = kTargetLineTime;
    if (best != nullptr) targetSun = best;
}

void gaShip::dropTargetSun(const gaLevelObject& sun, bool always) {
    // The target is cleared only for this very sun, and, unless always is set, only while nothing
    // is held.
    if (targetSun == &sun && (always || getHeldCount() == 0)) targetSun = nullptr;
}

bool gaShip::getTargetDirection(elVec3& direction) const {
    // With no target, false is returned and direction is left untouched.
    if (targetSun == nullptr) return false;
    direction = (targetSun->position - position).normalisedSafe();
    return true;
}

void gaShip::hoverTarget() {
    gaInputManager& input = *gaInputManager::instance();
    // This only works with the pointer (padMode 0). It clears the target on every call, then takes
    // the first targetable sun in world->suns whose body radius the pointer ray's segment crosses.
    if (input.padMode != 0) return;
    targetSun = nullptr;
    if (heldPlasma == nullptr || world == nullptr) return;
    elInputManager* manager = elInputManager::getInstance();
    elInputDevice* device = manager != nullptr ? manager->getDevice(0) : nullptr;
    if (device == nullptr || !device->isPointerInside()) return;
    elVec3 start, end, p;
    if (!pointerRay(device->getPointerPosition(), start, end, p)) return;
    for (gaObjectSun* sun : world->suns) {
        if (isTargetable(*sun) && segmentPasses(start, end, sun->position, sun->getRadius())) {
            targetSun = sun;
            return;
        }
    }
}

void gaShip::stepTargets() {
    const float udt = gaGame::stepTime;
    // arrowAlpha moves toward its target at 3 per second without overshooting, so going from 0 to
    // 1 takes a third of a second.
    arrowAlpha = arrowAlpha < arrowTargetAlpha
                     ? std::min(arrowTargetAlpha, arrowAlpha + 3.0f * udt)
                     : std::max(arrowTargetAlpha, arrowAlpha - 3.0f * udt);
    if (targetSun == nullptr) targetLineTime = 0.0f;
    if (targetLineTime > 0.0f) targetLineTime = std::max(0.0f, targetLineTime - udt);
    // In pad mode, a held packet with no target gets the nearest sun to the ship. The reference
    // point falls back to the ship because targetSun is null.
    if (heldPlasma != nullptr && targetSun == nullptr && plasmaDeliveryAllowed &&
        gaInputManager::instance()->padMode != 0) {
        selectTarget(elVec3(), false, true);
    }
}
