/*
 * Finds a damping for a stiffness by linear interpolation over a table sampled every 10 units of
 * stiffness, and moves a spring one step per axis.
 */
#include "game/presentation/gaSpring.h"

#include <cstdint>

namespace {

// Entry i is the damping at stiffness 10 * (i + 1): 6 at 10, 28.5 at 300.
constexpr float kDampingTable[30] = {6,     8,     10,    11.5f, 12.5f, 14,    15,    15.5f,
                                     16.5f, 17.5f, 18.5f, 19,    19.5f, 20.5f, 21,    21.5f,
                                     22.5f, 23,    23.5f, 23.5f, 24.5f, 25,    25.5f, 26,
                                     26.5f, 27,    27.5f, 28,    28,    28.5f};
constexpr float kStiffnessStep = 10.0f;

}  // namespace

float springDamping(float stiffness) {
    // Below 10 the slope is 0.2: stiffness 0 gives 4, and negative stiffness goes lower still.
    if (stiffness < kStiffnessStep) return 6.0f + 0.2f * (stiffness - kStiffnessStep);
    // Above 300 the slope is 7 / 140 = 0.05: stiffness 400 gives 33.5.
    if (stiffness >= 300.0f)
        return 28.5f + (stiffness - 300.0f) * (28.5f - 21.5f) / (300.0f - 160.0f);
    // NaN fails both tests above and every comparison below: it takes the last point.
    for (int32_t i = 0; i + 1 < 30; ++i) {
        // Stiffness 25: i 0 has upper 20, which is not above it; i 1 has upper 30, lower 20, t
        // 0.5, so 8 + 0.5 * (10 - 8) = 9.
        const float upper = kStiffnessStep * static_cast<float>(i + 2);
        if (upper > stiffness) {
            const float lower = upper - kStiffnessStep;
            const float t = (stiffness - lower) / kStiffnessStep;
            return kDampingTable[i] + t * (kDampingTable[i + 1] - kDampingTable[i]);
        }
    }
    return kDampingTable[29];
}

elVec3 springStep(gaSpring& spring, const elVec3& target, float dt) {
    for (int k = 0; k < 3; ++k) {
        float& velocity = spring.velocity[k];
        float& position = spring.position[k];
        // The damping acts on the old velocity, and the position then moves by the new one.
        velocity += dt * (spring.stiffness * (target[k] - position) - spring.damping * velocity);
        position += dt * velocity;
    }
    return spring.position;
}
