#pragma once

#include <cstdint>

#include "tools/elModelWriter.h"

struct elPicture;

// Procedural meshes for the demo data, each one part (one primitive) with positions, normals,
// texture coordinates and white vertex colours, centred on the origin. Smooth shapes share
// vertices; the low-poly ones give every face its own vertices and normal.

// A UV sphere: segments around the z axis, rings from pole to pole; u runs once around, v from
// the north pole (0) to the south pole (1).
elModelMeshDesc::Part elSphereMesh(float radius, uint32_t segments, uint32_t rings);

// The +z half of that sphere (rings from the pole down to the equator), closed at z = 0 by a
// flat disc facing -z: a dome over the origin whose pole points along +z. The dome's v runs from
// the pole (0) to the rim (1); the disc maps x and y straight onto u and v.
elModelMeshDesc::Part elHalfSphereMesh(float radius, uint32_t segments, uint32_t rings);

// A flat ring in the xy plane between two radii, seen from both sides; u runs around, v across.
elModelMeshDesc::Part elRingMesh(float inner, float outer, uint32_t segments);

// A flat rectangle in the xy plane centred on the origin, x long and y wide, facing +z, and with
// two sides also seen from -z: u runs along x (0 at -x), v across it from the +y edge (0) to the
// -y edge (1), so a picture lies on it upright with its right-hand side toward +x; the texture
// repeats that many times across each side.
elModelMeshDesc::Part elPlaneMesh(float x, float y, float repeat, uint32_t sides);

// That plane with its picture, cut down to the rectangles where the picture can show: only
// texels within one texel of one that is not fully clear (all four bytes zero) are kept, since
// a bilinear sample anywhere else reads clear texels only. Drawn without a mip chain, alpha
// tested or added to what lies behind, it gives the same picture as the whole plane while the
// rasteriser shades only those rectangles. Rectangles never overlap; none when the picture is
// clear.
elModelMeshDesc::Part elTrimmedPlaneMesh(float x, float y, float repeat, uint32_t sides,
                                         const elPicture& picture);

// A box centred on the origin with those sizes along x, y and z: beams and bars.
elModelMeshDesc::Part elBoxMesh(float x, float y, float z);

// A low-poly ship with its nose along +y and its wings in the xy plane, length long.
elModelMeshDesc::Part elShipMesh(float length);

// A low-poly station: an octagonal hub along z, a ring of blocks around it in the xy plane
// joined by spokes, radius to the ring's outside.
elModelMeshDesc::Part elStationMesh(float radius);

// A lumpy asteroid: a subdivided icosahedron whose corners are pushed in or out by up to a
// quarter of the radius, the same for the same seed.
elModelMeshDesc::Part elAsteroidMesh(float radius, uint32_t seed, uint32_t detail);

// Gives every vertex of the part its tangent frame from the texture coordinates of the
// triangles around it: the tangent (x, y, z) along which u grows, perpendicular to the normal,
// and in w the handedness: +1 when the normal crossed with the tangent points the way v grows,
// else -1. A vertex whose triangles give no direction of u keeps a tangent perpendicular to its
// normal.
void elComputeTangents(elModelMeshDesc::Part& part);
