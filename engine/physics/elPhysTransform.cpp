/*
 * Converts between the engine's row-based 3x4 matrices and Bullet transforms by transposing the
 * 3x3 part and copying the translation unchanged, so each function undoes the other.
 */
#include "engine/physics/elPhysTransform.h"

btTransform toBtTransform(const elMatrix34& m) {
    const elVec3* r = m.rows;
    btMatrix3x3 basis(r[0].x, r[1].x, r[2].x,  //
                      r[0].y, r[1].y, r[2].y,  //
                      r[0].z, r[1].z, r[2].z);
    return btTransform(basis, toBtVector(m.translation()));
}

elMatrix34 fromBtTransform(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    elMatrix34 m;
    for (int row = 0; row < 3; ++row) {
        m.rows[row] = elVec3(b[0][row], b[1][row], b[2][row]);
    }
    m.translation() = fromBtVector(t.getOrigin());
    return m;
}
