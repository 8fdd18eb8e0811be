#pragma once

// Vectors and 4x4 matrices for the graphics device. Matrices are row-major and transform row
// vectors (v' = v M); a product a b applies a first. Projections give depth 0 at the near
// plane and 1 at the far plane.

struct pfVector3 {
    float x, y, z;
};

struct pfVector4 {
    float x, y, z, w;
};

struct pfMatrix {
    float m[4][4];
};

pfMatrix* pfMatrixIdentity(pfMatrix* out);
// out = a b; out may be a or b.
pfMatrix* pfMatrixMultiply(pfMatrix* out, const pfMatrix* a, const pfMatrix* b);
pfMatrix* pfMatrixTranspose(pfMatrix* out, const pfMatrix* m);
// Null (and out untouched) when m has no inverse; determinant (may be null) receives m's.
pfMatrix* pfMatrixInverse(pfMatrix* out, float* determinant, const pfMatrix* m);
// A right-handed view from eye towards at: the view looks down -z.
pfMatrix* pfMatrixLookAtRH(pfMatrix* out, const pfVector3* eye, const pfVector3* at,
                           const pfVector3* up);
// A right-handed perspective projection; fovY is the vertical field of view in radians.
pfMatrix* pfMatrixPerspectiveFovRH(pfMatrix* out, float fovY, float aspect, float zNear,
                                   float zFar);
// A right-handed orthographic projection of a width x height view centred on the axis.
pfMatrix* pfMatrixOrthoRH(pfMatrix* out, float width, float height, float zNear, float zFar);
// (v, 1) M, without dividing by w.
pfVector4* pfVec3Transform(pfVector4* out, const pfVector3* v, const pfMatrix* m);
