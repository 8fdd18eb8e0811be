#include "game/world/gaAsteroidShadow.h"

#include <algorithm>
#include <cmath>

namespace {

// The angle between two directions, each normalised safely first.
float angleBetween(const elVec3& a, const elVec3& b) {
    const float c = elVec3::dot(a.normalisedSafe(), b.normalisedSafe());
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

// The 2D cross product of m - x with the edge direction d is below 0: x lies on the inner side
// of the edge from a to b.
bool insideEdge(const elVec3& x, const elVec3& a, const elVec3& b) {
    const elVec3 d = b - a;
    const elVec3 m = (a + b) * 0.5f;
    const elVec3 r = m - x;
    return r.x * d.y - r.y * d.x < 0.0f;
}

}  // namespace

bool gaAsteroidShadow::pointInTriangle2d(const elVec3& x, const elVec3& a, const elVec3& b,
                                         const elVec3& c) {
    return insideEdge(x, a, b) && insideEdge(x, b, c) && insideEdge(x, c, a);
}

gaAsteroidShadow gaAsteroidShadow::fromNodes(const std::vector<elVec3>& nodes, const elVec3& sun,
                                             const elVec3& rock) {
    gaAsteroidShadow shadow;
    shadow.position = sun;
    if (nodes.empty()) return shadow;
    const elVec3 u = (rock - sun).normalisedSafe();
    elVec3 p;
    elVec3::crossTo(u, elVec3(0.0f, 0.0f, 1.0f), p);
    p = p.normalisedSafe();

    // The pair of nodes furthest apart as the sun sees them; a later pair wins only when wider.
    size_t a = 0, b = 0;
    float widest = 0.0f;
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            const float angle = angleBetween(nodes[i] - sun, nodes[j] - sun);
            if (angle > widest) {
                widest = angle;
                a = i;
                b = j;
            }
        }
    }
    const elVec3 A = nodes[a], B = nodes[b];
    const float L = (B - A).length();
    // The far node is b unless a is strictly further from the sun.
    const bool farIsA = elVec3::distance(A, sun) > elVec3::distance(B, sun);
    const elVec3 F = farIsA ? A : B;
    const elVec3 N = farIsA ? B : A;

    const float t = angleBetween(p, N - F);
    const float h = L * std::cos(t);
    const elVec3 H = p * (h * 0.5f);
    shadow.size = 0.7f * L * std::fabs(std::cos(t));
    shadow.backWidth = 2.0f * L * std::sin(t);
    elVec3 toFar;
    elVec3::crossTo(u, (F - sun).normalisedSafe(), toFar);
    shadow.flip = toFar.z > 0.0f;

    const elVec3 middle = (A + B) * 0.5f;
    const elVec3 e1 = F + H, e2 = F - H;
    const bool first = elVec3::distance(e1, middle) < elVec3::distance(e2, middle);
    const elVec3 E = first ? e1 : e2;
    const elVec3 Q = first ? E + H : E - H;

    // Nodes between the pair (on the far node's side of the outline) that bulge into the
    // triangle Q, F, N widen the back shadow; the one nearest the direction of H decides.
    const size_t count = nodes.size();
    const size_t from = farIsA ? a + 1 : b + 1;
    const size_t to = farIsA ? b : a + count;
    float smallest = -1.0f;
    for (size_t k = from; k < to; ++k) {
        const elVec3& X = nodes[k % count];
        if (!pointInTriangle2d(X, Q, F, N)) continue;
        const float s = angleBetween(H, F - X);
        if (smallest < 0.0f || s < smallest) smallest = s;
    }
    if (smallest >= 0.0f) shadow.backWidth = 2.0f * h * std::tan(smallest);
    shadow.position = E;
    return shadow;
}
