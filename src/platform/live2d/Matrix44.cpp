/*
 * Builds and combines the transforms that place a model. Each factory starts from the identity and
 * fills in its own cells, and Multiply joins two matrices into a new one.
 */
#include "platform/live2d/Matrix44.h"

#include <cmath>

namespace live2d {

// Cell (row, c) lives at c * 4 + row. The result is gathered in a separate matrix, so
// multTranslate and multScale can pass *this as an operand and then overwrite it.
L2DMatrix44 L2DMatrix44::Multiply(const L2DMatrix44& a, const L2DMatrix44& b) {
    L2DMatrix44 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += a.tr[k * 4 + row] * b.tr[c * 4 + k];
            r.tr[c * 4 + row] = v;
        }
    return r;
}

L2DMatrix44 L2DMatrix44::Translation(float x, float y, float z) {
    L2DMatrix44 m;
    m.tr[12] = x;
    m.tr[13] = y;
    m.tr[14] = z;
    return m;
}

L2DMatrix44 L2DMatrix44::Scaling(float x, float y, float z) {
    L2DMatrix44 m;
    m.tr[0] = x;
    m.tr[5] = y;
    m.tr[10] = z;
    return m;
}

L2DMatrix44 L2DMatrix44::Rotation(Vec3 a, float degrees) {
    float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    L2DMatrix44 m;
    // A zero axis has no direction to normalise, so the result is the identity.
    if (len == 0) return m;
    float x = a.x / len, y = a.y / len, z = a.z / len;
    float r = degrees * static_cast<float>(M_PI) / 180.f, c = std::cos(r), s = std::sin(r), t = 1 - c;
    // Rodrigues' formula, written by columns.
    m.tr = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
            t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
            t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
            0,                 0,                 0,                 1};
    return m;
}

// Takes the fourth coordinate as 1 and does not divide by w, so the bottom row has no influence.
Vec3 L2DMatrix44::transform(Vec3 p) const {
    return {tr[0] * p.x + tr[4] * p.y + tr[8] * p.z + tr[12], tr[1] * p.x + tr[5] * p.y + tr[9] * p.z + tr[13],
            tr[2] * p.x + tr[6] * p.y + tr[10] * p.z + tr[14]};
}

L2DModelMatrix::L2DModelMatrix(float width, float height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) return;
    // Scale must come before translate, or the offset would be scaled as well. The corner (width,
    // height) goes to (2, -2) and then to (1, -1); the negative y scale turns the downward canvas
    // axis up.
    multScale(2 / width, -2 / height);
    multTranslate(-1, 1);
}

}  // namespace live2d
