/*
 * Picks the suns that light a body and writes them into the four point-light slots of its shader
 * block. nearestSuns ranks up to the world's first 64 suns by distance from a point. apply puts
 * each of the nearest suns that reaches the body into its slot, clears the slots it cannot fill,
 * then relights the first cleared slots as fill light from beyond the body. Neither function keeps
 * state between calls.
 */
#include "game/world/gaSunLighting.h"

#include <algorithm>

#include "engine/scene/elVisualShader.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"

namespace {

elVec4 times(const elVec4& colour, float k) {
    return elVec4(colour.x * k, colour.y * k, colour.z * k, colour.w * k);
}

void clearSlot(elVisualShader& block, int32_t i) {
    block.lightSlotRange[i] = 0.0f;
    block.lightSlotDiffuse[i] = elVec4();
    block.lightSlotSpecular[i] = elVec4();
    block.lightSlotPosition[i] = elVec3();
}

}  // namespace

gaSunLighting::SunList gaSunLighting::nearestSuns(const gaLevelWorld& world, const elVec3& point) {
    constexpr size_t kMostSuns = 64;
    SunList suns;
    for (size_t i = 0; i < world.suns.size() && i < kMostSuns; ++i)
        suns.emplace_back(elVec3::distance(point, world.suns[i]->position), world.suns[i]);
    // A stable sort keeps the world's list order among suns at equal distance, so ties land in the
    // same slots every step.
    std::stable_sort(suns.begin(), suns.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (suns.size() > size_t(kSlots)) suns.resize(kSlots);
    return suns;
}

void gaSunLighting::apply(const gaLevelWorld& world, const gaLevelObject& body,
                          elVisualShader& block) {
    const auto suns = nearestSuns(world, body.position);
    block.litFlag = 0.0f;
    int32_t firstDark = kSlots;
    for (int32_t i = 0; i < kSlots; ++i) {
        const gaObjectSun* sun = size_t(i) < suns.size() ? suns[size_t(i)].second : nullptr;
        // A sun counts when its light radius plus the body's radius covers the distance: a light
        // radius of 20 and a body radius of 2 reach a body 22 away but not one 23 away.
        if (sun != nullptr && suns[size_t(i)].first <= sun->lightRadius + body.getRadius()) {
            block.lightSlotRange[i] = sun->lightRadius;
            block.lightSlotDiffuse[i] = times(sun->lightDiffuse, body.diffuseStrength);
            block.lightSlotSpecular[i] = times(sun->lightSpecular, body.specularStrength);
            block.lightSlotPosition[i] = sun->position + elVec3(0.0f, 0.0f, kLightLift);
            block.litFlag = 1.0f;
            continue;
        }
        clearSlot(block, i);
        firstDark = std::min(firstDark, i);
    }
    // The dark slots take the fill light of the first suns, from beyond the body.
    const int32_t fills = std::min(kSlots - firstDark, firstDark);
    for (int32_t k = 0; k < fills; ++k) {
        const gaObjectSun& sun = *suns[size_t(k)].second;
        const int32_t slot = firstDark + k;
        elVec3 at = body.position + (body.position - sun.position).normalisedSafe() * kFillDistance;
        // The fill light takes the sun's height and is dropped by kFillDrop only for plain bodies.
        at.z = sun.position.z - (body.type == gaLevelObject::kPlain ? kFillDrop : 0.0f);
        block.lightSlotRange[slot] = sun.backlightRadius;
        block.lightSlotDiffuse[slot] = times(sun.backlightDiffuse, body.diffuseStrength);
        block.lightSlotSpecular[slot] = times(sun.backlightSpecular, body.specularStrength);
        block.lightSlotPosition[slot] = at;
    }
}
