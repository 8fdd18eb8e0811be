#pragma once

#include "engine/core/elMath.h"
#include "engine/core/elMatrix34.h"
#include "engine/core/elVec3.h"
#include "platform/graphics/pfMatrix.h"

// A transform as the 4x4 row-vector matrix the device takes: its rows with a fourth column of
// (0, 0, 0, 1).
inline pfMatrix wsMatrix4From(const elMatrix34& m) {
    pfMatrix out;
    for (int r = 0; r < 4; ++r) {
        out.m[r][0] = m.rows[r].x;
        out.m[r][1] = m.rows[r].y;
        out.m[r][2] = m.rows[r].z;
        out.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return out;
}

// The right-handed perspective of a vertical field of view in degrees, as the device takes it.
inline pfMatrix wsPerspectiveRH(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    pfMatrix out;
    pfMatrixPerspectiveFovRH(&out, fovDegrees * elMath::kDegreesToRadians, aspect, nearPlane,
                             farPlane);
    return out;
}

// (p, 1) under a row-vector matrix: x, y, z and w of the clip position.
inline pfVector4 wsTransformPoint(const pfMatrix& m, const elVec3& p) {
    const pfVector3 v{p.x, p.y, p.z};
    pfVector4 out;
    pfVec3Transform(&out, &v, &m);
    return out;
}
