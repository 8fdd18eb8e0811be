/*
 * Samples keyed curves of animation channels: localTime wraps or clamps a time, findSegment finds
 * the two keys around it, and sampleAnimationCurve interpolates linearly, stepped, or by a cubic
 * Bezier whose time parameter curveParameter solves by repeated halving. sampleAnimation builds a
 * node's pose from keyed or rest translation and scale, and a rotation made by composing per-axis
 * quaternions in the node's order at both keys of a segment and slerping between them, wrapped by
 * the animation's pre- and post-rotations. sampleAnimationUv turns the uv components into a 2x2
 * matrix and an offset. A binding, when given, caches axis quaternions by angle.
 */
#include "engine/scene/wsAnimationSampling.h"

#include <cmath>

#include "engine/core/elMath.h"
#include "engine/scene/wsAnimation.h"

namespace {

constexpr float kHalfDegree = 0.0087266465f;  // pi / 360
constexpr float kDegree = elMath::kDegreesToRadians;

// One key segment of a component around a local time.
struct Segment {
    float t0 = 0.0f;  // earlier key time (minus the duration for the segment that wraps)
    float t1 = 0.0f;
    float duration = 0.0f;
    float v0 = 0.0f;
    float v1 = 0.0f;
    // Indices of the keys at t0 and t1; a is greater than b only for the segment that wraps.
    uint32_t a = 0;
    uint32_t b = 0;
};

// The time inside the component: wrapped at the duration when looping, else held within it.
float localTime(float time, float duration, bool loop) {
    // A zero, negative or NaN duration gives 0.
    if (!(duration > 0.0f)) return 0.0f;
    // fmod keeps the sign, so a negative time stays negative; for example 5.5 with duration 2
    // gives 1.5, and -0.5 gives -0.5.
    if (loop) return std::fmod(time, duration);
    return time < 0.0f ? 0.0f : (time > duration ? duration : time);
}

// keys holds n ascending times then the values, stride per key; n must be at least 1.
Segment findSegment(const float* keys, uint32_t n, float u, int valueIndex, int stride) {
    Segment s;
    const float* times = keys;
    // The duration is the last key's time, so keys are taken to start at time 0 or later.
    s.duration = times[n - 1];
    if (n == 1) {
        s.t0 = s.t1 = times[0];
        s.v0 = s.v1 = keys[1 + valueIndex];
        return s;
    }
    // Negative local times search as 0.
    const float at = u > 0.0f ? u : 0.0f;
    // The first key after the time, by bisection.
    uint32_t lo = 0, hi = n;
    // Finds the first key later than the time: with times 0, 1, 2 and a time of 1.5, lo ends at 2,
    // giving keys 1 and 2.
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (times[mid] <= at) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo >= 1 && lo < n) {
        s.a = lo - 1;
        s.b = lo;
    } else {
        // Before the first key or at the last: the first key at or after the time ends the
        // segment, which wraps from the last key when it is the first.
        uint32_t i = 0;
        while (i < n - 1 && !(u <= times[i])) ++i;
        s.b = i;
        s.a = i == 0 ? n - 1 : i - 1;
    }
    // Subtracting the duration keeps t0 below t1 on the wrap: in the 0.2 example t0 becomes 2 - 2
    // = 0 and t1 0.5.
    s.t0 = times[s.a] - (s.a > s.b ? s.duration : 0.0f);
    s.t1 = times[s.b];
    s.v0 = keys[n + valueIndex + stride * s.a];
    s.v1 = keys[n + valueIndex + stride * s.b];
    return s;
}

// The parameter of a cubic time curve (x0..x3) at which it reaches u, by halving the curve.
double curveParameter(double x0, double x1, double x2, double x3, double u) {
    if (u - x0 < 1e-20) return 0.0;
    if (x3 - u < 1e-20) return 1.0;
    double c[4] = {x0, x1, x2, x3};
    double lo = 0.0, hi = 1.0;
    // Each step splits the curve at its midpoint and keeps the half holding u, with lo and hi
    // tracking that half's parameter range, until the split point is within 1e-9 of u or 1000
    // steps pass.
    for (int step = 0; step < 1000; ++step) {
        const double m01 = (c[0] + c[1]) / 2, m12 = (c[1] + c[2]) / 2, m23 = (c[2] + c[3]) / 2;
        const double m012 = (m01 + m12) / 2, m123 = (m12 + m23) / 2;
        const double m = (m012 + m123) / 2;
        if (std::fabs(m - u) < 1e-9) break;
        const double mid = (lo + hi) / 2;
        if (u <= m) {
            c[1] = m01;
            c[2] = m012;
            c[3] = m;
            hi = mid;
        } else {
            c[0] = m;
            c[1] = m123;
            c[2] = m23;
            lo = mid;
        }
    }
    const double p = (lo + hi) / 2;
    return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
}

float bezier(const float* keys, uint32_t n, int valueIndex, int stride, const Segment& s, float u) {
    // Control points as (time, value) pairs: incoming block, then outgoing block.
    const uint64_t incoming = uint64_t(n) * (1 + stride);
    const uint64_t outgoing = incoming + 2 * uint64_t(n) * stride;
    // before always equals s.a and after equals s.b, so p1 is the earlier key's outgoing control
    // point and p2 the later key's incoming one.
    const uint32_t before = s.b == 0 ? n - 1 : s.b - 1;
    const uint32_t after = (s.a + 1) % n;
    const float* p1 = keys + outgoing + 2 * (uint64_t(before) * stride + valueIndex);
    const float* p2 = keys + incoming + 2 * (uint64_t(after) * stride + valueIndex);
    // The time curve gives the parameter, and the value curve is evaluated at that same parameter.
    const double p = curveParameter(s.t0, p1[0], p2[0], s.t1, u);
    const double q = 1.0 - p;
    return static_cast<float>(q * q * q * s.v0 + 3 * p * q * q * p1[1] + 3 * p * p * q * p2[1] +
                              p * p * p * s.v1);
}

// An axis's keyed rotation around a time: the segment and the angles at both of its keys.
struct AxisKeys {
    bool keyed = false;
    Segment segment;
};

AxisKeys axisKeys(const wsAnimation& animation, const wsAnimationChannel& channel, int axis,
                  float time, bool loop) {
    AxisKeys keys;
    // The single-axis component is preferred; the three-value one is used only when it is not
    // animated.
    int component = wsAnimationComponent::rotationX + axis;
    int valueIndex = 0, stride = 1;
    if (!wsAnimation::isAnimated(channel, component)) {
        component = wsAnimationComponent::rotationXYZ;
        valueIndex = axis;
        stride = 3;
        if (!wsAnimation::isAnimated(channel, component)) return keys;
    }
    const float* data = animation.keys(channel, component);
    const uint32_t n = channel.keyCounts[component];
    keys.keyed = true;
    keys.segment = findSegment(data, n, localTime(time, data[n - 1], loop), valueIndex, stride);
    return keys;
}

elQuat cachedAxis(wsAnimationBinding* binding, int slot, int axis, float degrees) {
    // Slot 2 x axis caches the earlier key's angle and 2 x axis + 1 the later one's; a hit needs
    // the exact same angle.
    if (binding && binding->angles[slot] == degrees) return binding->quaternions[slot];
    elQuat q = axisRotation(axis, degrees);
    quatNormalise(q);
    if (binding) {
        binding->quaternions[slot] = q;
        binding->angles[slot] = degrees;
    }
    return q;
}

// A keyed vector (three single components, or the three-value one) over a default.
void keyedVector(const wsAnimation& animation, const wsAnimationChannel& channel, int first,
                 int together, float time, bool loop, float (&value)[3], bool (&keyed)[3]) {
    // Per axis, a single component wins over the three-value one; unkeyed axes keep the caller's
    // default and stay unflagged.
    for (int axis = 0; axis < 3; ++axis) {
        if (wsAnimation::isAnimated(channel, first + axis)) {
            value[axis] = sampleAnimationCurve(first + axis, channel, animation, time, loop);
            keyed[axis] = true;
        } else if (wsAnimation::isAnimated(channel, together)) {
            value[axis] = sampleAnimationCurve(together, channel, animation, time, loop, axis, 3);
            keyed[axis] = true;
        }
    }
}

}  // namespace

elQuat axisRotation(int axis, float degrees) {
    // For 90 degrees about x, h is pi / 4 and the quaternion is (-0.707, 0, 0, 0.707).
    const float h = degrees * kHalfDegree;
    elQuat q(0.0f, 0.0f, 0.0f, std::cos(h));
    const float s = -std::sin(h);
    if (axis == 0) q.x = s;
    if (axis == 1) q.y = s;
    if (axis == 2) q.z = s;
    return q;
}

float sampleAnimationCurve(int component, const wsAnimationChannel& channel,
                           const wsAnimation& animation, float time, bool loop, int valueIndex,
                           int stride) {
    if (!wsAnimation::isAnimated(channel, component)) return 0.0f;
    const float* keys = animation.keys(channel, component);
    const uint32_t n = channel.keyCounts[component];
    // The time is wrapped or clamped against this component's own last key, so components of one
    // channel may loop at different lengths.
    const float u = localTime(time, keys[n - 1], loop);
    const Segment s = findSegment(keys, n, u, valueIndex, stride);
    const float span = s.t1 - s.t0;
    switch (channel.interpolation[component]) {
        case wsAnimationCurve::linear:
            // A zero span, as with a single key, gives the later value instead of dividing by
            // zero.
            return span > 0.0f ? s.v0 + (s.v1 - s.v0) * (u - s.t0) / span : s.v1;
        case wsAnimationCurve::stepped: return s.v0;
        case wsAnimationCurve::bezier:
            return span > 0.0f ? bezier(keys, n, valueIndex, stride, s, u) : s.v1;
        default: return 0.0f;
    }
}

void sampleAnimationUv(int32_t channel, const wsAnimation& animation, float time, float matrix[4],
                       float offset[2]) {
    // An out-of-range channel leaves matrix and offset unwritten.
    if (channel < 0 || channel >= animation.channelCount()) return;
    const wsAnimationChannel& c = animation.channel(channel);
    offset[0] = offset[1] = 0.0f;
    if (wsAnimation::isAnimated(c, wsAnimationComponent::uvRotation)) {
        // The keyed angle is in degrees and negated before conversion to radians.
        const float r =
            -sampleAnimationCurve(wsAnimationComponent::uvRotation, c, animation, time, true) *
            kDegree;
        const float sine = std::sin(r), cosine = std::cos(r);
        matrix[0] = cosine;
        matrix[1] = -sine;
        matrix[2] = sine;
        matrix[3] = cosine;
        offset[0] = 0.5f - 0.5f * sine + 0.5f * cosine;
        offset[1] = 0.5f + 0.5f * sine + 0.5f * cosine;
    }
    offset[0] += sampleAnimationCurve(wsAnimationComponent::uvOffsetU, c, animation, time, true);
    // The v offset is subtracted where the u offset is added.
    offset[1] -= sampleAnimationCurve(wsAnimationComponent::uvOffsetV, c, animation, time, true);
}

void sampleAnimation(int32_t channel, const wsAnimation& animation, float time, bool loop,
                     wsAnimationBinding* binding, elMatrix34& out) {
    if (channel < 0 || channel >= animation.channelCount()) return;
    const int32_t nodeIndex = animation.channelNode[channel];
    if (nodeIndex < 0) return;
    const wsAnimationNode& node = animation.nodes[nodeIndex];
    const wsAnimationChannel& c = animation.channel(channel);

    // Translation defaults to the node's rest translation and scale to 1; the node's rest scale
    // applies later only under its flag.
    float translation[3] = {node.translation[0], node.translation[1], node.translation[2]};
    bool moved[3] = {};
    keyedVector(animation, c, wsAnimationComponent::translationX,
                wsAnimationComponent::translationXYZ, time, loop, translation, moved);
    float scale[3] = {1.0f, 1.0f, 1.0f};
    bool scaled[3] = {};
    keyedVector(animation, c, wsAnimationComponent::scaleX, wsAnimationComponent::scaleXYZ, time,
                loop, scale, scaled);

    AxisKeys axes[3];
    for (int axis = 0; axis < 3; ++axis) axes[axis] = axisKeys(animation, c, axis, time, loop);
    elQuat qa, qb;
    // Only rotation entries (4 to 6) are used, in the node's order; an axis joins when keyed or
    // when its rest rotation is flagged. qa is built from the earlier key's angles and qb from the
    // later key's, each new axis multiplied on the left.
    for (uint8_t entry : node.order) {
        if (entry < 4 || entry > 6) continue;
        const int axis = entry - 4;
        if (!axes[axis].keyed && !(node.flags & (wsAnimationNode::kRotX << axis))) continue;
        const float earlier = axes[axis].keyed ? axes[axis].segment.v0 : node.rotation[axis];
        const float later = axes[axis].keyed ? axes[axis].segment.v1 : node.rotation[axis];
        qa = quatMultiply(cachedAxis(binding, 2 * axis, axis, earlier), qa);
        qb = quatMultiply(cachedAxis(binding, 2 * axis + 1, axis, later), qb);
    }

    // The interval of the keyed axis with the shortest segment: axes keyed together share it,
    // and an axis keyed alone still turns smoothly.
    const Segment* segment = nullptr;
    for (const AxisKeys& axis : axes) {
        if (!axis.keyed) continue;
        const float span = axis.segment.t1 - axis.segment.t0;
        if (span > 0.0f && (!segment || span < segment->t1 - segment->t0)) segment = &axis.segment;
    }
    // Without a keyed axis of positive span, the rotation is qb, the rest or single-key pose.
    elQuat q = qb;
    if (segment && segment->duration > 0.0f) {
        // The fraction is taken within the chosen segment: with t0 1, t1 2 and a local time of
        // 1.25 it is 0.25.
        const float u = localTime(time, segment->duration, loop);
        quatSlerp(qa, qb, q, (u - segment->t0) / (segment->t1 - segment->t0));
    }
    const wsAnimation::NodeRotations& rotations = animation.nodeRotations[nodeIndex];
    // The node's pre-rotation sits to the right of the sampled rotation and its post-rotation to
    // the left.
    q = quatMultiply(rotations.post, quatMultiply(q, rotations.pre));

    // With a node present, out is overwritten entirely rather than combined with its earlier
    // contents.
    quatToMatrix(q, out);
    out.rows[3] = elVec3(translation[0], translation[1], translation[2]);
    // A keyed scale replaces the node's rest scale on that axis rather than multiplying it, and
    // scales the rotation row of that axis.
    for (int axis = 0; axis < 3; ++axis) {
        if (scaled[axis]) {
            out.rows[axis] *= scale[axis];
        } else if (node.flags & wsAnimationNode::kScale) {
            out.rows[axis] *= node.scale[axis];
        }
    }
}
