#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elQuat.h"
#include "engine/scene/wsAnimationFormat.h"

class wsAnimation;
struct wsAnimationBinding;

// Sampling of animation channels, in seconds. A component with no keys counts as not animated
// and one with a single key as constant, so that neither divides by a zero-length segment.

// The rotation of an axis (0 x, 1 y, 2 z) by an angle in degrees, as the files' Euler angles
// mean it: (-sin h) on the axis and cos h, h being half the angle in radians.
elQuat axisRotation(int axis, float degrees);

// Value index valueIndex (of stride values per key) of a component at a time; 0 when the
// component is not animated or its interpolation code is unknown. Looping wraps the time at the
// component's last key; otherwise the time is held within 0 and that key.
float sampleAnimationCurve(int component, const wsAnimationChannel& channel,
                           const wsAnimation& animation, float time, bool loop, int valueIndex = 0,
                           int stride = 1);

// The texture transform of a channel at a time (always looping): with a keyed rotation the 2x2
// matrix (row-major) and an offset that turns about the texture's centre; the offset is moved by
// the keyed u and v offsets. Without a keyed rotation the offset starts at 0 and the matrix is
// left as the caller set it.
void sampleAnimationUv(int32_t channel, const wsAnimation& animation, float time, float matrix[4],
                       float offset[2]);

// The pose of the channel's node at a time into out: rotation (rest angles, or the keyed ones,
// interpolated between keys), pre- and post-rotations, translation and scale. out is left alone
// when the channel is out of range or has no node. binding, when given, caches the axis
// quaternions between calls.
void sampleAnimation(int32_t channel, const wsAnimation& animation, float time, bool loop,
                     wsAnimationBinding* binding, elMatrix34& out);
