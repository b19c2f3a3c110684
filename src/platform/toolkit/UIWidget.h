#pragma once
// The base of everything drawn: a rectangle of width × height pixels around a pivot, with a depth
// (order within its panel), a colour with alpha, and the panel it belongs to (the nearest panel on
// its own object or above it). Nothing is rendered; material, main texture and shader are kept as
// data for the widgets that have them (textures; effect widgets replace these members).
//
// Sizes are integers of at least minWidth × minHeight (2 × 2). The drawing rectangle in local
// space runs from (-px·w, -py·h) to ((1-px)·w, (1-py)·h) with (px, py) the pivot offset (0,0 at the
// bottom left, 1,1 at the top right).
#include <string>

#include "platform/engine/Object.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/UIRect.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIPanel;

enum class Pivot { TopLeft = 0, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
// x from the left edge, y from the bottom edge, each 0, 0.5 or 1.
Vector2 PivotOffset(Pivot pivot);

class UIWidget : public UIRect {
public:
    static constexpr int minWidth = 2;
    static constexpr int minHeight = 2;

    Color color() const { return color_; }
    void set_color(Color c);
    float alpha() const override { return color_.a; }
    void set_alpha(float a) override;

    int width() const { return width_; }
    int height() const { return height_; }
    void set_width(int w) { SetDimensions(w, height_); }
    void set_height(int h) { SetDimensions(width_, h); }
    void SetDimensions(int w, int h);
    // Raised after the size changed (layout components that follow the widget listen).
    Delegate<> onDimensionsChanged;
    Vector2 localSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

    Pivot pivot() const { return pivot_; }
    void set_pivot(Pivot p);
    Vector2 pivotOffset() const { return PivotOffset(pivot_); }

    int depth() const { return depth_; }
    void set_depth(int d);

    // (x0, y0, x1, y1) of the drawing rectangle in local space.
    Vector4 drawingDimensions() const;
    Corners localCorners() const override;

    // Found on first use and again after ParentHasChanged or when the panel was destroyed.
    UIPanel* panel();
    void ParentHasChanged() override;
    // Whether any part of the widget lies inside its panel's clip region (true without clipping).
    bool isVisible();

    // Asks for the widget to be rebuilt; counted so that rebuilds can be observed.
    virtual void MarkAsChanged() { ++changeCount_; }
    int changeCount() const { return changeCount_; }

    // Rendering data (none for the plain widget).
    virtual engine::Object* material() const { return nullptr; }
    virtual void set_material(engine::Object*) {}
    virtual engine::Object* mainTexture() const { return nullptr; }
    virtual void set_mainTexture(engine::Object*) {}
    virtual std::string shader() const { return {}; }
    virtual void set_shader(const std::string&) {}

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<UIWidget>& b);

protected:
    // After the dimensions changed.
    virtual void OnResize() {}
    // Registration with the panel, for subclasses that replace the enable handling.
    void JoinPanel();
    void LeavePanel();

private:
    Color color_;
    int width_ = 100;
    int height_ = 100;
    Pivot pivot_ = Pivot::Center;
    int depth_ = 0;
    int changeCount_ = 0;
    engine::Ref<UIPanel> panel_;
    bool panelSearched_ = false;
};

}  // namespace toolkit
