#pragma once
// The toolkit's value types and the little geometry it needs: 2- and 4-vectors, colours, bounds,
// and the local-to-world matrices of the engine's transforms (position, Euler rotation in degrees
// applied about z, then x, then y, and scale, as the engine composes them).
//
// For the type registry these values cross as tables with named members ({x=, y=, z=} and
// {r=, g=, b=, a=}); a template may also write them as JSON arrays ([x, y, z], [r, g, b, a]).
#include <array>
#include <cmath>

#include "platform/engine/CallInterface.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/Transform.h"

namespace toolkit {

using engine::Vector3;

struct Vector2 {
    float x = 0, y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Vector4&, const Vector4&) = default;
};

// A rectangle: its corner and size (normalised for a camera's viewport).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
};

inline Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
inline float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

inline float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
inline Color Lerp(Color a, Color b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)}; }

// An axis-aligned box; empty until the first point is added.
struct Bounds {
    Vector3 min, max;
    bool empty = true;
    void Encapsulate(Vector3 p);
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
};

// Column-vector affine matrix: p' = M p.
struct Matrix4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row-major

    float& at(int row, int col) { return m[static_cast<size_t>(row * 4 + col)]; }
    float at(int row, int col) const { return m[static_cast<size_t>(row * 4 + col)]; }
    static Matrix4 Identity() { return {}; }
    static Matrix4 TRS(Vector3 position, Vector3 eulerDegrees, Vector3 scale);
    Matrix4 operator*(const Matrix4& other) const;
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    // General inverse; a singular matrix (a zero scale) gives the identity.
    Matrix4 Inverse() const;
};

Matrix4 LocalMatrix(const engine::Transform& t);
Matrix4 LocalToWorld(const engine::Transform& t);
Matrix4 WorldToLocal(const engine::Transform& t);
Vector3 WorldPosition(const engine::Transform& t);
// The transform's Euler angles summed up its parents (the UI only rotates about single axes).
Vector3 WorldEulerAngles(const engine::Transform& t);

// Reading values that scripts or templates give: a table with named members or a list.
// False (value untouched) when the shape does not fit.
bool ReadVector2(const engine::Variant& v, Vector2& out);
bool ReadVector3(const engine::Variant& v, Vector3& out);
bool ReadVector4(const engine::Variant& v, Vector4& out);
bool ReadColor(const engine::Variant& v, Color& out);
engine::Table VectorTable(Vector2 v);
engine::Table VectorTable(Vector3 v);
engine::Table VectorTable(Vector4 v);
engine::Table ColorTable(Color c);

namespace detail {
template <class V, bool (*Read)(const engine::Variant&, V&), engine::Table (*Write)(V)>
struct ValueConv {
    static constexpr bool kValue = true;
    static int Match(const engine::CallArgs& a, int i) {
        switch (a.KindAt(i)) {
            case engine::Variant::Kind::Table: {
                V probe{};
                return Read(a.VariantAt(i), probe) ? engine::score::kExact : engine::score::kNone;
            }
            case engine::Variant::Kind::Nil: return engine::score::kLoose;
            default: return engine::score::kNone;
        }
    }
    static V Get(const engine::CallArgs& a, int i) {
        V out{};
        if (a.KindAt(i) == engine::Variant::Kind::Table && !Read(a.VariantAt(i), out)) engine::ThrowArgument(a, i, "a vector or colour table");
        return out;
    }
    static void Push(engine::CallResults& r, const V& v) { r.Push(engine::Variant(Write(v))); }
};
inline engine::Table WriteV2(Vector2 v) { return VectorTable(v); }
inline engine::Table WriteV3(Vector3 v) { return VectorTable(v); }
inline engine::Table WriteV4(Vector4 v) { return VectorTable(v); }
inline engine::Table WriteColor(Color c) { return ColorTable(c); }
}  // namespace detail

}  // namespace toolkit

namespace engine {
template <>
struct Conv<toolkit::Vector2> : toolkit::detail::ValueConv<toolkit::Vector2, &toolkit::ReadVector2, &toolkit::detail::WriteV2> {
    static constexpr const char* kName = "Vector2";
};
// The engine's transform vector has no conversion of its own; the toolkit's widgets and tweens
// need one for their fields.
template <>
struct Conv<Vector3> : toolkit::detail::ValueConv<Vector3, &toolkit::ReadVector3, &toolkit::detail::WriteV3> {
    static constexpr const char* kName = "Vector3";
};
template <>
struct Conv<toolkit::Vector4> : toolkit::detail::ValueConv<toolkit::Vector4, &toolkit::ReadVector4, &toolkit::detail::WriteV4> {
    static constexpr const char* kName = "Vector4";
};
template <>
struct Conv<toolkit::Color> : toolkit::detail::ValueConv<toolkit::Color, &toolkit::ReadColor, &toolkit::detail::WriteColor> {
    static constexpr const char* kName = "Color";
};
}  // namespace engine
