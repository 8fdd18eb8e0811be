/*
 * Builds mesh parts by code: spheres, domes, flat rings, planes (whole, or trimmed to where a
 * picture can show something), boxes, a ship, a station and lumpy asteroids, and fills in tangents
 * for any part. Smooth shapes share vertices between neighbouring triangles, with normals taken
 * from the sphere or plane direction. Faceted shapes go through Faceted, which gives every
 * triangle its own three vertices and a flat normal, and turns its winding away from an inside
 * point. elTrimmedPlaneMesh finds open texels with reachOfUnclearTexels, merges them into
 * rectangles and passes each one to addPlaneRectangle. elComputeTangents reads positions, normals
 * and the first texture coordinate set, so it belongs after a part's vertices and indices are
 * final.
 */
#include "tools/elMeshGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/elVec3.h"
#include "tools/elPicture.h"

namespace {

constexpr float kPi = 3.14159265f;

// Sets only the position, the normal and the first texture coordinate pair; the tangent is written
// later by elComputeTangents.
elModelVertex vertexAt(const elVec3& p, const elVec3& n, float u, float v) {
    elModelVertex vertex;
    vertex.position[0] = p.x;
    vertex.position[1] = p.y;
    vertex.position[2] = p.z;
    vertex.normal[0] = n.x;
    vertex.normal[1] = n.y;
    vertex.normal[2] = n.z;
    vertex.uv[0][0] = u;
    vertex.uv[0][1] = v;
    return vertex;
}

// Faceted shapes: each triangle gets its own three vertices with the face's normal, wound so
// that the normal points away from a point inside (the shape's centre, or a part's own).
class Faceted {
public:
    // The normal is the cross product of the two edges from a. If it points toward `inside`, b and
    // c are swapped so the winding matches the flipped normal. Each triangle gets the fixed
    // texture corners (0,0), (1,0), (1,1). The default inside point is a default-constructed
    // elVec3, which suits the shapes built round the origin.
    void triangle(const elVec3& a, elVec3 b, elVec3 c, const elVec3& inside = elVec3()) {
        elVec3 normal;
        normal.cross(b - a, c - a);
        // Example: a (0,0,1), b (1,0,1), c (0,1,1), inside the origin: the cross product of
        // (1,0,0) and (0,1,0) is (0,0,1), the centroid has z = 1, the dot product is positive, and
        // nothing is swapped.
        if (elVec3::dot(normal, (a + b + c) * (1.0f / 3.0f) - inside) < 0.0f) {
            std::swap(b, c);
            normal = -normal;
        }
        normal.normaliseSafe();
        const uint32_t first = static_cast<uint32_t>(part.vertices.size());
        part.vertices.push_back(vertexAt(a, normal, 0.0f, 0.0f));
        part.vertices.push_back(vertexAt(b, normal, 1.0f, 0.0f));
        part.vertices.push_back(vertexAt(c, normal, 1.0f, 1.0f));
        part.indices.insert(part.indices.end(), {first, first + 1, first + 2});
    }
    // Splits along the diagonal a-c. Each half passes no inside point, so it is oriented against
    // the default one, whatever order the corners come in.
    void quad(const elVec3& a, const elVec3& b, const elVec3& c, const elVec3& d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // An axis-aligned box between two corners, each face facing out of the box itself.
    void box(const elVec3& low, const elVec3& high) {
        // Passing the box's own centre lets a box away from the origin, such as a station block,
        // still face outward.
        const elVec3 centre = (low + high) * 0.5f;
        const elVec3 c[8] = {{low.x, low.y, low.z},    {high.x, low.y, low.z},
                             {high.x, high.y, low.z},  {low.x, high.y, low.z},
                             {low.x, low.y, high.z},   {high.x, low.y, high.z},
                             {high.x, high.y, high.z}, {low.x, high.y, high.z}};
        // The corner order within a face only chooses the diagonal; triangle() fixes each face's
        // facing from the centre.
        const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                 {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
        for (const auto& f : faces) {
            triangle(c[f[0]], c[f[1]], c[f[2]], centre);
            triangle(c[f[0]], c[f[2]], c[f[3]], centre);
        }
    }
    // Collects every triangle added so far; callers take it once the shape is complete.
    elModelMeshDesc::Part part;
};

// A small deterministic generator (xorshift), so that a seed always gives the same asteroid.
uint32_t nextRandom(uint32_t& state) {
    // Shifts of 13, 17 and 5 on 32 bits. A state of zero stays zero, so callers start from a
    // mixed, offset seed.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The rings of a sphere from its north pole down to `polarSpan` (pi for a whole sphere, pi/2
// for a dome), their vertices and triangles, seen from outside counter-clockwise. The triangles
// at a pole are not degenerate ones; a dome's last ring is its rim, not a pole.
void addLatitudeRings(elModelMeshDesc::Part& part, float radius, uint32_t segments, uint32_t rings,
                      float polarSpan) {
    // Only a whole sphere closes at a south pole whose triangles must be dropped; a dome ends on a
    // rim of full size.
    const bool southPole = polarSpan >= kPi;
    // Builds (rings + 1) x (segments + 1) vertices. The seam column is repeated at u = 0 and u =
    // 1, so the texture wraps without sharing a vertex. The north pole is +z, because z is
    // cos(polar).
    for (uint32_t r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float polar = v * polarSpan;
        for (uint32_t s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float around = u * 2.0f * kPi;
            const elVec3 n(std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around),
                           std::cos(polar));
            part.vertices.push_back(vertexAt(n * radius, n, u, v));
        }
    }
    const uint32_t row = segments + 1;
    for (uint32_t r = 0; r < rings; ++r) {
        for (uint32_t s = 0; s < segments; ++s) {
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            // On the first ring a and b both sit on the pole, so a, c, b would have no area and is
            // skipped.
            if (r != 0) part.indices.insert(part.indices.end(), {a, c, b});
            // On a whole sphere's last ring, c and d both sit on the south pole, so b, c, d is
            // skipped. Example with 3 segments and 2 rings: 12 vertices, with 3 triangles from
            // each ring, 6 in all.
            if (!southPole || r != rings - 1) part.indices.insert(part.indices.end(), {b, c, d});
        }
    }
}

}  // namespace

elModelMeshDesc::Part elSphereMesh(float radius, uint32_t segments, uint32_t rings) {
    elModelMeshDesc::Part part;
    if (segments < 3) segments = 3;
    // With a single ring, the first ring would also be the last, so both tests would drop every
    // triangle and the sphere would have none.
    if (rings < 2) rings = 2;
    addLatitudeRings(part, radius, segments, rings, kPi);
    return part;
}

elModelMeshDesc::Part elHalfSphereMesh(float radius, uint32_t segments, uint32_t rings) {
    elModelMeshDesc::Part part;
    if (segments < 3) segments = 3;
    // A dome drops no last-ring triangles, so one ring is enough.
    if (rings < 1) rings = 1;
    addLatitudeRings(part, radius, segments, rings, kPi / 2.0f);
    // The disc: its own vertices, since its normal is not the dome's.
    const elVec3 down(0.0f, 0.0f, -1.0f);
    // The disc's centre index comes right after the dome's vertices; its rim vertices follow it.
    const auto centre = static_cast<uint32_t>(part.vertices.size());
    part.vertices.push_back(vertexAt(elVec3(), down, 0.5f, 0.5f));
    for (uint32_t s = 0; s < segments; ++s) {
        const float around = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
        // The rim has no repeated seam vertex; the modulo below joins the last wedge back to the
        // first. Texture coordinates map the unit circle into the unit square, with v flipped.
        const float x = std::cos(around), y = std::sin(around);
        part.vertices.push_back(
            vertexAt(elVec3(x, y, 0.0f) * radius, down, 0.5f + 0.5f * x, 0.5f - 0.5f * y));
    }
    for (uint32_t s = 0; s < segments; ++s) {
        const uint32_t here = centre + 1 + s, next = centre + 1 + (s + 1) % segments;
        // Counter-clockwise seen from below.
        part.indices.insert(part.indices.end(), {centre, next, here});
    }
    return part;
}

elModelMeshDesc::Part elRingMesh(float inner, float outer, uint32_t segments) {
    elModelMeshDesc::Part part;
    if (segments < 3) segments = 3;
    // Each face (+z first, then -z) has its own copy of the vertices, because the normals differ.
    // Vertices alternate inner then outer, with v 0 at the inner edge and 1 at the outer.
    for (int side = 0; side < 2; ++side) {
        const elVec3 normal(0.0f, 0.0f, side == 0 ? 1.0f : -1.0f);
        const uint32_t first = static_cast<uint32_t>(part.vertices.size());
        for (uint32_t s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float angle = u * 2.0f * kPi;
            const elVec3 direction(std::cos(angle), std::sin(angle), 0.0f);
            part.vertices.push_back(vertexAt(direction * inner, normal, u, 0.0f));
            part.vertices.push_back(vertexAt(direction * outer, normal, u, 1.0f));
        }
        for (uint32_t s = 0; s < segments; ++s) {
            const uint32_t a = first + 2 * s, b = a + 1, c = a + 2, d = a + 3;
            if (side == 0) {
                part.indices.insert(part.indices.end(), {a, b, c, c, b, d});
            } else {
                // The same quad with the opposite winding, so the back face is counter-clockwise
                // seen from -z.
                part.indices.insert(part.indices.end(), {a, c, b, c, d, b});
            }
        }
    }
    return part;
}

namespace {

// A rectangle of a plane in the xy plane, left to right and top (+y) to bottom, with its
// texture coordinates at those corners, on one side or both.
struct PlaneRectangle {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
};

void addPlaneRectangle(elModelMeshDesc::Part& part, const PlaneRectangle& r, uint32_t sides) {
    // Clamping makes a side count of 0 give one side, and any count above 2 give two.
    for (uint32_t side = 0; side < std::clamp(sides, 1u, 2u); ++side) {
        const elVec3 normal(0.0f, 0.0f, side == 0 ? 1.0f : -1.0f);
        const auto first = static_cast<uint32_t>(part.vertices.size());
        part.vertices.push_back(vertexAt(elVec3(r.left, r.top, 0.0f), normal, r.u0, r.v0));
        part.vertices.push_back(vertexAt(elVec3(r.left, r.bottom, 0.0f), normal, r.u0, r.v1));
        part.vertices.push_back(vertexAt(elVec3(r.right, r.bottom, 0.0f), normal, r.u1, r.v1));
        part.vertices.push_back(vertexAt(elVec3(r.right, r.top, 0.0f), normal, r.u1, r.v0));
        const uint32_t a = first, b = first + 1, c = first + 2, d = first + 3;
        // Counter-clockwise seen from the side's own normal.
        if (side == 0) {
            part.indices.insert(part.indices.end(), {a, b, c, a, c, d});
        } else {
            part.indices.insert(part.indices.end(), {a, c, b, a, d, c});
        }
    }
}

// Texels (wrapping round the picture) within one texel of one that is not fully clear: the
// texels whose squares a bilinear sample can draw something in.
std::vector<uint8_t> reachOfUnclearTexels(const elPicture& picture) {
    const uint32_t w = picture.width, h = picture.height;
    std::vector<uint8_t> reach(size_t(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* texel = picture.pixel(x, y);
            if (!(texel[0] | texel[1] | texel[2] | texel[3])) continue;
            // Unsigned offsets h - 1 and w - 1 act as -1 under the modulo. Example: w = 4, x = 0
            // marks columns 3, 0 and 1. A texel counts as unclear when any channel is non-zero,
            // whatever its alpha.
            for (uint32_t dy : {h - 1, 0u, 1u}) {
                for (uint32_t dx : {w - 1, 0u, 1u})
                    reach[size_t((y + dy) % h) * w + (x + dx) % w] = 1;
            }
        }
    }
    return reach;
}

}  // namespace

elModelMeshDesc::Part elPlaneMesh(float x, float y, float repeat, uint32_t sides) {
    elModelMeshDesc::Part part;
    // Centred on the origin. Negative sizes give the same plane. v runs from 0 at the top (+y) to
    // `repeat` at the bottom.
    const float hx = std::fabs(x) * 0.5f, hy = std::fabs(y) * 0.5f;
    addPlaneRectangle(part, {-hx, hy, hx, -hy, 0.0f, 0.0f, repeat, repeat}, sides);
    return part;
}

elModelMeshDesc::Part elTrimmedPlaneMesh(float x, float y, float repeat, uint32_t sides,
                                         const elPicture& picture) {
    elModelMeshDesc::Part part;
    // Returns an empty part for an empty picture, or for a repeat that is not positive; the
    // negated comparison also catches NaN.
    if (picture.width == 0 || picture.height == 0 || !(repeat > 0.0f)) return part;
    const float hx = std::fabs(x) * 0.5f, hy = std::fabs(y) * 0.5f;
    // The plane measured in texels. Example: repeat 1.3 on a 4-texel-wide picture gives spanU 5.2,
    // so 6 columns are scanned, and emit clips the last one to 5.2.
    const double spanU = double(repeat) * picture.width, spanV = double(repeat) * picture.height;
    const auto columns = static_cast<uint32_t>(std::ceil(spanU));
    const auto rows = static_cast<uint32_t>(std::ceil(spanV));
    const std::vector<uint8_t> reach = reachOfUnclearTexels(picture);
    // The texel squares of the plane that can show something, as runs along each row; a run
    // that the next row repeats grows downward, so the rectangles never overlap (an additive
    // picture drawn twice would be twice as bright).
    struct Open {
        // The row where this run first appeared, which becomes the rectangle's top.
        uint32_t top;
        // Whether the current row also has exactly this run; runs left unmarked are closed at the
        // end of the row.
        bool continued;
    };
    std::map<std::pair<uint32_t, uint32_t>, Open> open;
    // Converts texel coordinates to plane positions by linear mapping, and to texture coordinates
    // in picture units. Example: with spanU 5.2 and hx 1, a run ending at column 6 gets u1 = 5.2
    // and reaches x = 1, the plane's right edge. The texture coordinates then reach 1.3, the
    // repeat.
    auto emit = [&](uint32_t first, uint32_t end, uint32_t top, uint32_t bottom) {
        const double u0 = first, u1 = std::min<double>(end, spanU);
        const double v0 = top, v1 = std::min<double>(bottom, spanV);
        addPlaneRectangle(part,
                          {float(-hx + 2.0 * hx * u0 / spanU), float(hy - 2.0 * hy * v0 / spanV),
                           float(-hx + 2.0 * hx * u1 / spanU), float(hy - 2.0 * hy * v1 / spanV),
                           float(u0 / picture.width), float(v0 / picture.height),
                           float(u1 / picture.width), float(v1 / picture.height)},
                          sides);
    };
    // The extra pass at row == rows has no line, so every run still open is closed there.
    for (uint32_t row = 0; row <= rows; ++row) {
        for (auto& [run, rectangle] : open) rectangle.continued = false;
        const uint8_t* line =
            row < rows ? &reach[size_t(row % picture.height) * picture.width] : nullptr;
        for (uint32_t column = 0; line && column < columns;) {
            if (!line[column % picture.width]) {
                ++column;
                continue;
            }
            const uint32_t first = column;
            while (column < columns && line[column % picture.width]) ++column;
            // try_emplace keeps the existing top when the same run was open on the row above, so
            // the rectangle grows downward. Example: columns 2-5 on rows 0 and 1, then columns 2-4
            // on row 2. At row 2 the run 2-5 is emitted for rows 0 to 2, and a new run 2-4 opens
            // at top 2.
            open.try_emplace({first, column}, Open{row, false}).first->second.continued = true;
        }
        for (auto at = open.begin(); at != open.end();) {
            if (at->second.continued) {
                ++at;
                continue;
            }
            emit(at->first.first, at->first.second, at->second.top, row);
            // A run that changes extent is closed, and its successor starts on a later row. The
            // rectangles cover disjoint rows, or disjoint columns within a row, and never overlap.
            at = open.erase(at);
        }
    }
    return part;
}

elModelMeshDesc::Part elBoxMesh(float x, float y, float z) {
    Faceted shape;
    // Centred on the origin, with each face turned away from the box's centre.
    const elVec3 half(std::fabs(x) * 0.5f, std::fabs(y) * 0.5f, std::fabs(z) * 0.5f);
    shape.box(-half, half);
    return shape.part;
}

elModelMeshDesc::Part elShipMesh(float length) {
    Faceted shape;
    const float l = length;
    // The nose points along +y and the spine rises along +z. The wings lie flat at z = 0, so the
    // hull is a double pyramid each side of the spine.
    const elVec3 nose(0, 0.55f * l, 0), tail(0, -0.45f * l, 0);
    const elVec3 left(-0.4f * l, -0.4f * l, 0), right(0.4f * l, -0.4f * l, 0);
    const elVec3 top(0, -0.1f * l, 0.15f * l), bottom(0, -0.1f * l, -0.08f * l);
    // The hull: a flat dart, raised along its spine.
    for (const elVec3& wing : {left, right}) {
        shape.triangle(nose, wing, top);
        shape.triangle(nose, wing, bottom);
        shape.triangle(wing, tail, top);
        shape.triangle(wing, tail, bottom);
    }
    // A thin fin on the spine, one face to each side.
    const elVec3 finTop(0, -0.35f * l, 0.3f * l);
    // The two copies of the fin lie a hair either side of x = 0. Each one's centroid is on its own
    // side of the default inside point, so triangle() turns one copy toward -x and the other
    // toward +x.
    for (float side : {-0.005f, 0.005f}) {
        const elVec3 offset(side * l, 0, 0);
        shape.triangle(top + offset, tail + offset, finTop + offset);
    }
    return shape.part;
}

elModelMeshDesc::Part elStationMesh(float radius) {
    Faceted shape;
    const float r = radius;
    // The hub: an octagonal prism along z.
    const float hub = 0.25f * r, height = 0.3f * r;
    // Eight sides at 45-degree steps, each with a cap triangle fanned from the top or bottom
    // centre. The vertices of the octagon lie at radius 0.25r.
    for (int k = 0; k < 8; ++k) {
        const float a0 = static_cast<float>(k) * kPi / 4.0f, a1 = a0 + kPi / 4.0f;
        const elVec3 p0(hub * std::cos(a0), hub * std::sin(a0), 0),
            p1(hub * std::cos(a1), hub * std::sin(a1), 0);
        const elVec3 up(0, 0, height / 2);
        shape.quad(p0 - up, p1 - up, p1 + up, p0 + up);
        shape.triangle(up, p0 + up, p1 + up);
        shape.triangle(-up, p0 - up, p1 - up);
    }
    // The ring: twelve blocks, and four spokes out to it.
    const float ringMid = 0.85f * r, half = 0.15f * r;
    // The blocks sit 30 degrees apart on radius 0.85r. Each is 0.3r square and 0.18r tall, and
    // blocks fall on the x and y axes, where the spokes meet them.
    for (int k = 0; k < 12; ++k) {
        const float a = static_cast<float>(k) * kPi / 6.0f;
        const elVec3 centre(ringMid * std::cos(a), ringMid * std::sin(a), 0);
        shape.box(centre - elVec3(half, half, half * 0.6f),
                  centre + elVec3(half, half, half * 0.6f));
    }
    const float spoke = 0.04f * r;
    // Each spoke runs from the hub corner on its axis to the inner face of the block, at 0.7r.
    shape.box(elVec3(hub, -spoke, -spoke), elVec3(ringMid - half, spoke, spoke));
    shape.box(elVec3(-(ringMid - half), -spoke, -spoke), elVec3(-hub, spoke, spoke));
    shape.box(elVec3(-spoke, hub, -spoke), elVec3(spoke, ringMid - half, spoke));
    shape.box(elVec3(-spoke, -(ringMid - half), -spoke), elVec3(spoke, -hub, spoke));
    return shape.part;
}

elModelMeshDesc::Part elAsteroidMesh(float radius, uint32_t seed, uint32_t detail) {
    // The icosahedron's corners, then each triangle split into four, detail times.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<elVec3> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                  {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                  {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<uint32_t, 3>> faces = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (elVec3& p : points) p.normalise();
    // At most 3 levels: 20 x 4^3 = 1280 triangles, and since faceted triangles keep their own
    // vertices, 3840 vertices.
    if (detail > 3) detail = 3;
    for (uint32_t level = 0; level < detail; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b) {
            // Keying on the sorted pair gives an edge shared by two faces a single midpoint. The
            // random lumps are later applied per point, so both faces move that point together and
            // no crack opens.
            const auto key = std::minmax(a, b);
            auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            elVec3 m = (points[a] + points[b]) * 0.5f;
            m.normalise();
            points.push_back(m);
            middles[key] = static_cast<uint32_t>(points.size() - 1);
            return middles[key];
        };
        std::vector<std::array<uint32_t, 3>> finer;
        for (const auto& f : faces) {
            const uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]),
                           ca = middle(f[2], f[0]);
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        faces.swap(finer);
    }
    // Mixes the seed before the generator runs; nearby seeds still start from different states.
    uint32_t state = seed * 2654435761u + 1;
    for (elVec3& p : points) {
        // lump lies in [0, 0.999], so every point ends between 0.75 and about 1.0 times the
        // radius. The shape stays around the origin, and the triangles face outward against the
        // default inside point.
        const float lump = static_cast<float>(nextRandom(state) % 1000) / 1000.0f;
        p *= radius * (0.75f + 0.25f * lump);
    }
    Faceted shape;
    for (const auto& f : faces) shape.triangle(points[f[0]], points[f[1]], points[f[2]]);
    return shape.part;
}

void elComputeTangents(elModelMeshDesc::Part& part) {
    const size_t n = part.vertices.size();
    std::vector<elVec3> alongU(n), alongV(n);
    const auto position = [&part](uint32_t i) {
        const float* p = part.vertices[i].position;
        return elVec3(p[0], p[1], p[2]);
    };
    // Reads whole triangles only; a trailing one or two indices are ignored. Triangles with an
    // index out of range, or with texture coordinates of no area, add nothing.
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        const uint32_t a = part.indices[t], b = part.indices[t + 1], c = part.indices[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        const float* ua = part.vertices[a].uv[0];
        const float* ub = part.vertices[b].uv[0];
        const float* uc = part.vertices[c].uv[0];
        const float du1 = ub[0] - ua[0], dv1 = ub[1] - ua[1];
        const float du2 = uc[0] - ua[0], dv2 = uc[1] - ua[1];
        const float area = du1 * dv2 - du2 * dv1;
        if (std::fabs(area) < 1e-12f) continue;
        const elVec3 e1 = position(b) - position(a), e2 = position(c) - position(a);
        // Solves the two edges for the directions of increasing u and v. Example: texture corners
        // (0,0), (1,0), (0,1) give area 1, u = e1 and v = e2. The results are summed unnormalised,
        // so each neighbouring triangle adds to a vertex's direction.
        const elVec3 u = (e1 * dv2 - e2 * dv1) * (1.0f / area);
        const elVec3 v = (e2 * du1 - e1 * du2) * (1.0f / area);
        for (const uint32_t i : {a, b, c}) {
            alongU[i] += u;
            alongV[i] += v;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        elModelVertex& vertex = part.vertices[i];
        const elVec3 normal(vertex.normal[0], vertex.normal[1], vertex.normal[2]);
        // Removes the part of the summed u direction along the normal, so the tangent lies across
        // the normal.
        elVec3 tangent = alongU[i] - normal * elVec3::dot(normal, alongU[i]);
        if (tangent.lengthSquared() < 1e-12f) {
            // Any direction across the normal.
            tangent = std::fabs(normal.x) < 0.9f ? elVec3(1, 0, 0) : elVec3(0, 1, 0);
            tangent = tangent - normal * elVec3::dot(normal, tangent);
        }
        tangent.normaliseSafe();
        elVec3 across;
        across.cross(normal, tangent);
        vertex.tangent[0] = tangent.x;
        vertex.tangent[1] = tangent.y;
        vertex.tangent[2] = tangent.z;
        // The fourth component is the handedness: -1 when the summed v direction runs against
        // normal x tangent, as it does where texture coordinates are mirrored.
        vertex.tangent[3] = elVec3::dot(across, alongV[i]) < 0.0f ? -1.0f : 1.0f;
    }
}
