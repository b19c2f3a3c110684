/*
 * Builds row-major affine matrices from the engine's transforms and converts vectors and colours
 * to and from script tables. A world matrix starts as the transform's own TRS matrix and is
 * multiplied from the left by each parent's up to the root; its inverse leads back to local space.
 * The readers share ReadNumbers, which hands over its result only once the required numbers are
 * found. The table writers use the same member names, so a written value can be read back.
 */
#include "platform/toolkit/Geometry.h"

#include <numbers>

namespace toolkit {

using engine::Table;
using engine::Variant;

// The first point sets both corners, so the values they held before do not count. Adding (2, 5, 0)
// and then (4, 1, 0) gives min (2, 1, 0) and max (4, 5, 0).
void Bounds::Encapsulate(Vector3 p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
    max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
}

namespace {

Matrix4 RotationX(float rad) {
    Matrix4 r;
    const float c = std::cos(rad), s = std::sin(rad);
    r.at(1, 1) = c, r.at(1, 2) = -s, r.at(2, 1) = s, r.at(2, 2) = c;
    return r;
}
Matrix4 RotationY(float rad) {
    Matrix4 r;
    const float c = std::cos(rad), s = std::sin(rad);
    r.at(0, 0) = c, r.at(0, 2) = s, r.at(2, 0) = -s, r.at(2, 2) = c;
    return r;
}
Matrix4 RotationZ(float rad) {
    Matrix4 r;
    const float c = std::cos(rad), s = std::sin(rad);
    r.at(0, 0) = c, r.at(0, 1) = -s, r.at(1, 0) = s, r.at(1, 1) = c;
    return r;
}

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// A member that is present but not a number falls through to the list position, so {x="a", 4}
// reads 4 for x.
const Variant* Member(const Table& t, const char* name, int index) {
    if (const Variant* v = t.Find(Variant(name)); v && v->IsNumber()) return v;
    if (const Variant* v = t.Find(Variant(index)); v && v->IsNumber()) return v;
    return nullptr;
}

// Reads n numbers by name (x, y, ...) or by list position (1, 2, ...); names that are absent and
// optional keep their default.
template <size_t N>
bool ReadNumbers(const Variant& v, const std::array<const char*, N>& names, size_t required, std::array<float, N>& out) {
    const Table* t = v.TryTable();
    if (!t) return false;
    std::array<float, N> values = out;
    for (size_t i = 0; i < N; ++i) {
        const Variant* m = Member(*t, names[i], static_cast<int>(i + 1));
        if (!m) {
            if (i < required) return false;
            continue;
        }
        values[i] = static_cast<float>(m->ToNumber());
    }
    out = values;
    return true;
}

}  // namespace

Matrix4 Matrix4::TRS(Vector3 p, Vector3 e, Vector3 s) {
    Matrix4 r = RotationY(e.y * kDegToRad) * RotationX(e.x * kDegToRad) * RotationZ(e.z * kDegToRad);
    // Scaling the columns equals multiplying by a scale matrix on the right, so scale acts before
    // rotation. With scale (2, 1, 1), 90 degrees about z and position (10, 0, 0), the point (1, 0,
    // 0) goes to (2, 0, 0), then (0, 2, 0) and finally (10, 2, 0).
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) *= s.x;
        r.at(row, 1) *= s.y;
        r.at(row, 2) *= s.z;
    }
    r.at(0, 3) = p.x, r.at(1, 3) = p.y, r.at(2, 3) = p.z;
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += at(i, k) * o.at(k, j);
            r.at(i, j) = sum;
        }
    }
    return r;
}

// Relies on a bottom row of 0 0 0 1, which is neither read nor divided by.
Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3), at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out the translation column, as suits directions and offsets, which must not shift with
// the origin.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4 Matrix4::Inverse() const {
    // Gauss-Jordan on [M | I].
    std::array<std::array<double, 8>, 4> a{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) a[i][j] = at(i, j);
        a[i][4 + i] = 1;
    }
    for (int col = 0; col < 4; ++col) {
        // The largest remaining entry becomes the pivot: a 90 degree turn about z leaves almost 0
        // at the top left, and dividing by that would magnify rounding errors.
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        }
        // Tests each pivot, not the determinant: a uniform scale of 0.0001 has a determinant of
        // 1e-12 but pivots of about 0.0001, so it is still inverted.
        if (std::fabs(a[pivot][col]) < 1e-12) return Identity();
        std::swap(a[pivot], a[col]);
        const double d = a[col][col];
        for (double& x : a[col]) x /= d;
        for (int row = 0; row < 4; ++row) {
            if (row == col) continue;
            const double f = a[row][col];
            if (f == 0) continue;
            for (int j = 0; j < 8; ++j) a[row][j] -= f * a[col][j];
        }
    }
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r.at(i, j) = static_cast<float>(a[i][4 + j]);
    }
    return r;
}

Matrix4 LocalMatrix(const engine::Transform& t) { return Matrix4::TRS(t.localPosition, t.localEulerAngles, t.localScale); }

Matrix4 LocalToWorld(const engine::Transform& t) {
    Matrix4 m = LocalMatrix(t);
    // The parent goes on the left so that the child's matrix acts on a point first; swapping the
    // factors would apply the transforms in the wrong order.
    for (const engine::Transform* p = t.parent(); p; p = p->parent()) m = LocalMatrix(*p) * m;
    return m;
}

Matrix4 WorldToLocal(const engine::Transform& t) { return LocalToWorld(t).Inverse(); }

Vector3 WorldPosition(const engine::Transform& t) { return LocalToWorld(t).MultiplyPoint({0, 0, 0}); }

// The sums are not wrapped: 200 degrees under a parent at 200 gives 400.
Vector3 WorldEulerAngles(const engine::Transform& t) {
    Vector3 sum = t.localEulerAngles;
    for (const engine::Transform* p = t.parent(); p; p = p->parent()) sum = sum + p->localEulerAngles;
    return sum;
}

bool ReadVector2(const Variant& v, Vector2& out) {
    std::array<float, 2> n{out.x, out.y};
    if (!ReadNumbers<2>(v, {"x", "y"}, 2, n)) return false;
    out = {n[0], n[1]};
    return true;
}

bool ReadVector3(const Variant& v, Vector3& out) {
    // z is optional: a 2-D value given where a position is expected keeps z at 0.
    std::array<float, 3> n{out.x, out.y, 0};
    if (!ReadNumbers<3>(v, {"x", "y", "z"}, 2, n)) return false;
    out = {n[0], n[1], n[2]};
    return true;
}

bool ReadVector4(const Variant& v, Vector4& out) {
    std::array<float, 4> n{out.x, out.y, out.z, out.w};
    if (!ReadNumbers<4>(v, {"x", "y", "z", "w"}, 4, n)) return false;
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

bool ReadColor(const Variant& v, Color& out) {
    // Alpha is optional and defaults to opaque.
    std::array<float, 4> n{out.r, out.g, out.b, 1};
    // Numbers are taken as given, neither clamped nor rescaled, so a red of 255 stays 255.
    if (!ReadNumbers<4>(v, {"r", "g", "b", "a"}, 3, n)) return false;
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

Table VectorTable(Vector2 v) {
    Table t;
    t.Set("x", v.x);
    t.Set("y", v.y);
    return t;
}

Table VectorTable(Vector3 v) {
    Table t;
    t.Set("x", v.x);
    t.Set("y", v.y);
    t.Set("z", v.z);
    return t;
}

Table VectorTable(Vector4 v) {
    Table t;
    t.Set("x", v.x);
    t.Set("y", v.y);
    t.Set("z", v.z);
    t.Set("w", v.w);
    return t;
}

Table ColorTable(Color c) {
    Table t;
    t.Set("r", c.r);
    t.Set("g", c.g);
    t.Set("b", c.b);
    t.Set("a", c.a);
    return t;
}

}  // namespace toolkit
