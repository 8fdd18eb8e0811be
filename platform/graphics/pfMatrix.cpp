/*
 * Row-vector 4x4 matrix helpers for the graphics device. Multiply, transpose and inverse all
 * finish reading their inputs before they write out, so out may alias an input. The view and
 * projection builders write a whole new matrix. Every function returns its out pointer so calls
 * can be nested, except the inverse, which returns null for a singular matrix.
 */
#include "platform/graphics/pfMatrix.h"

#include <cmath>

namespace {

pfVector3 subtract(const pfVector3& a, const pfVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

pfVector3 cross(const pfVector3& a, const pfVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const pfVector3& a, const pfVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero vector comes back unchanged instead of being divided by zero; (3, 4, 0) has length 5 and
// becomes (0.6, 0.8, 0).
pfVector3 normalise(const pfVector3& v) {
    float length = std::sqrt(dot(v, v));
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

pfMatrix* pfMatrixIdentity(pfMatrix* out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out->m[r][c] = r == c ? 1.0f : 0.0f;
    }
    return out;
}

pfMatrix* pfMatrixMultiply(pfMatrix* out, const pfMatrix* a, const pfMatrix* b) {
    // The product goes into a local first because writing rows of out directly would overwrite a
    // or b while later rows still read them.
    pfMatrix product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            product.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] +
                              a->m[r][2] * b->m[2][c] + a->m[r][3] * b->m[3][c];
        }
    }
    *out = product;
    return out;
}

pfMatrix* pfMatrixTranspose(pfMatrix* out, const pfMatrix* m) {
    // The local copy is what makes an in-place transpose (out == m) work; swapping through out
    // directly would lose the upper triangle.
    pfMatrix t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) t.m[r][c] = m->m[c][r];
    }
    *out = t;
    return out;
}

pfMatrix* pfMatrixInverse(pfMatrix* out, float* determinant, const pfMatrix* matrix) {
    // Cofactor expansion in double precision.
    double a[16], inv[16];
    // Flattened row by row, so a[i] is m[i / 4][i % 4]: a[5] is m[1][1] and a[12] is m[3][0].
    for (int i = 0; i < 16; ++i) a[i] = matrix->m[i / 4][i % 4];
    // Each inv entry is a signed 3x3 minor placed at the transposed position (the adjugate), so
    // dividing every entry by the determinant gives the inverse.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expansion along row 0 reuses the cofactors already in inv[0], inv[4], inv[8] and inv[12],
    // which belong to a[0] to a[3].
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The determinant is reported before the singularity test, so callers get it even when null is
    // returned.
    if (determinant) *determinant = float(det);
    // Only an exact zero or a non-finite determinant is rejected, and out is then left as it was;
    // a nearly singular matrix still yields very large entries.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = float(inv[i] / det);
    return out;
}

pfMatrix* pfMatrixLookAtRH(pfMatrix* out, const pfVector3* eye, const pfVector3* at,
                           const pfVector3* up) {
    // z points from at back to eye, so the viewer looks down -z; eye == at gives a zero z that
    // normalise passes through.
    pfVector3 z = normalise(subtract(*eye, *at));
    // An up vector parallel to the view direction makes this cross product zero and leaves x and y
    // degenerate.
    pfVector3 x = normalise(cross(*up, z));
    // Already unit length because z and x are orthogonal unit vectors. The bottom row moves the
    // eye to the origin: eye (0, 0, 5) looking at the origin with up +y gives x = (1, 0, 0), y =
    // (0, 1, 0), z = (0, 0, 1) and a bottom row of (0, 0, -5, 1).
    pfVector3 y = cross(z, x);
    *out = pfMatrix{{{x.x, y.x, z.x, 0.0f},
                     {x.y, y.y, z.y, 0.0f},
                     {x.z, y.z, z.z, 0.0f},
                     {-dot(x, *eye), -dot(y, *eye), -dot(z, *eye), 1.0f}}};
    return out;
}

pfMatrix* pfMatrixPerspectiveFovRH(pfMatrix* out, float fovY, float aspect, float zNear,
                                   float zFar) {
    // cot(fovY / 2): a quarter turn (fovY = pi / 2) gives 1, and aspect 2 then gives xScale 0.5.
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    float xScale = yScale / aspect;
    // This is negative when zNear < zFar. With n = 1 and f = 10, view z = -1 gives clip z = -10/9
    // + 10/9 = 0, and z = -10 gives 100/9 - 10/9 = 10 with w = 10, which is depth 1.
    float depth = zNear - zFar;
    *out = pfMatrix{{{xScale, 0.0f, 0.0f, 0.0f},
                     {0.0f, yScale, 0.0f, 0.0f},
                     {0.0f, 0.0f, zFar / depth, -1.0f},
                     {0.0f, 0.0f, zNear * zFar / depth, 0.0f}}};
    return out;
}

pfMatrix* pfMatrixOrthoRH(pfMatrix* out, float width, float height, float zNear, float zFar) {
    // With z' = z / (n - f) + n / (n - f), view z = -n maps to 0 and z = -f maps to (n - f) / (n -
    // f) = 1. The x and y scales put the view's edges at plus and minus 1.
    float depth = zNear - zFar;
    *out = pfMatrix{{{2.0f / width, 0.0f, 0.0f, 0.0f},
                     {0.0f, 2.0f / height, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f / depth, 0.0f},
                     {0.0f, 0.0f, zNear / depth, 1.0f}}};
    return out;
}

// The w row uses column 3, so a perspective matrix from this file gives w = -z in view space.
pfVector4* pfVec3Transform(pfVector4* out, const pfVector3* v, const pfMatrix* m) {
    pfVector4 r;
    r.x = v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0] + m->m[3][0];
    r.y = v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1] + m->m[3][1];
    r.z = v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2] + m->m[3][2];
    r.w = v->x * m->m[0][3] + v->y * m->m[1][3] + v->z * m->m[2][3] + m->m[3][3];
    *out = r;
    return out;
}
