/*
 * Keeps a per-frame copy of a deferred light for post-processing. update copies the kind,
 * placement, cone, colour and radius from the visual into record fb, and returns false only when
 * there is no visual.
 */
#include "engine/scene/wsLightContext.h"

#include "engine/core/elBlockPoolWarmList.h"

namespace {

const elBlockPoolWarmEntry kWarm{18, &wsLightContext::warm};

}  // namespace

bool wsLightContext::update(uint32_t fb, elViewport& /*viewport*/, wsDrawList& /*drawList*/) {
    if (!visual) return false;
    Frame& frame = frames[fb];
    frame.kind = visual->kind;
    frame.position = visual->position;
    frame.direction = visual->direction;
    frame.spotExtents = visual->spotExtents;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) frame.coneAngles[i][j] = visual->coneAngles[i][j];
    for (int i = 0; i < 4; ++i) frame.colour[i] = visual->colour[i];
    frame.radius = visual->radius;
    return true;
}
