#pragma once
// 4x4 float matrices of the model runtime. Column-major; points are columns, so
// x' = tr[0]x + tr[4]y + tr[8]z + tr[12]. A·B applies B first.
#include <array>

namespace live2d {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

class L2DMatrix44 {
public:
    std::array<float, 16> tr{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    L2DMatrix44() = default;
    explicit L2DMatrix44(const std::array<float, 16>& m) : tr(m) {}

    static L2DMatrix44 Multiply(const L2DMatrix44& a, const L2DMatrix44& b);
    static L2DMatrix44 Translation(float x, float y, float z = 0);
    static L2DMatrix44 Scaling(float x, float y, float z = 1);
    // Right-handed rotation by `degrees` about `axis` (normalised here).
    static L2DMatrix44 Rotation(Vec3 axis, float degrees);

    void identity() { *this = L2DMatrix44(); }
    // These apply the operation after what the matrix already does.
    void multTranslate(float x, float y, float z = 0) { *this = Multiply(Translation(x, y, z), *this); }
    void multScale(float x, float y, float z = 1) { *this = Multiply(Scaling(x, y, z), *this); }

    Vec3 transform(Vec3 p) const;
    // The x and y of a point of the plane z = 0.
    float transformX(float x) const { return tr[0] * x + tr[12]; }
    float transformY(float y) const { return tr[5] * y + tr[13]; }
    // The inverse of the plane's x-y mapping (no shear, as the model and view matrices have).
    float invertTransformX(float x) const { return (x - tr[12]) / tr[0]; }
    float invertTransformY(float y) const { return (y - tr[13]) / tr[5]; }
};

// Places a model's canvas: canvas (0, 0) to (width, height) onto (-1, 1) to (1, -1).
class L2DModelMatrix : public L2DMatrix44 {
public:
    L2DModelMatrix() = default;
    L2DModelMatrix(float width, float height);
    float width() const { return width_; }
    float height() const { return height_; }

private:
    float width_ = 0, height_ = 0;
};

}  // namespace live2d
