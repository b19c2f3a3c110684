/*
 * Keeps a widget's size, pivot, depth and colour, and its membership in a panel. Setters ignore an
 * equal value and otherwise call MarkAsChanged, so the change count rises only for real changes.
 * The panel is looked up lazily and cached; enabling joins it, disabling or destroying leaves it,
 * and a change of parent moves an active widget from the old panel to the new one.
 */
#include "platform/toolkit/UIWidget.h"

#include <algorithm>

#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIPanel.h"

namespace toolkit {

Vector2 PivotOffset(Pivot pivot) {
    switch (pivot) {
        case Pivot::TopLeft: return {0, 1};
        case Pivot::Top: return {0.5f, 1};
        case Pivot::TopRight: return {1, 1};
        case Pivot::Left: return {0, 0.5f};
        case Pivot::Center: return {0.5f, 0.5f};
        case Pivot::Right: return {1, 0.5f};
        case Pivot::BottomLeft: return {0, 0};
        case Pivot::Bottom: return {0.5f, 0};
        case Pivot::BottomRight: return {1, 0};
    }
    return {0.5f, 0.5f};
}

void UIWidget::set_color(Color c) {
    if (c == color_) return;
    color_ = c;
    MarkAsChanged();
}

// Goes through set_color, so an equal alpha marks nothing and the other channels stay.
void UIWidget::set_alpha(float a) {
    Color c = color_;
    c.a = a;
    set_color(c);
}

void UIWidget::SetDimensions(int w, int h) {
    // Clamping comes before the comparison: asking a widget 2 wide for a width of 0 gives 2 again
    // and counts as no change.
    w = std::max(w, minWidth);
    h = std::max(h, minHeight);
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    // The new size is stored before anyone is told. The subclass reacts in OnResize first, so
    // outside listeners find its work done.
    MarkAsChanged();
    OnResize();
    onDimensionsChanged();
}

void UIWidget::set_pivot(Pivot p) {
    if (p == pivot_) return;
    pivot_ = p;
    MarkAsChanged();
}

void UIWidget::set_depth(int d) {
    if (d == depth_) return;
    depth_ = d;
    MarkAsChanged();
}

// A 100 × 100 widget gives (-50, -50, 50, 50) with the pivot Center and (0, -100, 100, 0) with
// TopLeft.
Vector4 UIWidget::drawingDimensions() const {
    const Vector2 po = pivotOffset();
    const float x0 = -po.x * static_cast<float>(width_);
    const float y0 = -po.y * static_cast<float>(height_);
    return {x0, y0, x0 + static_cast<float>(width_), y0 + static_cast<float>(height_)};
}

// Clockwise from the bottom left: bottom left, top left, top right, bottom right, all at z = 0.
Corners UIWidget::localCorners() const {
    const Vector4 d = drawingDimensions();
    return {Vector3{d.x, d.y, 0}, Vector3{d.x, d.w, 0}, Vector3{d.z, d.w, 0}, Vector3{d.z, d.y, 0}};
}

// panelSearched_ also remembers a search that found nothing, so a widget without a panel does not
// climb the hierarchy on every call.
UIPanel* UIWidget::panel() {
    if (!panel_ && (!panelSearched_ || panel_.identity())) {
        // Never searched, or the one we had is gone.
        panel_ = engine::Ref<UIPanel>(gameObject().GetComponentInParent<UIPanel>());
        panelSearched_ = true;
    }
    return panel_.get();
}

void UIWidget::ParentHasChanged() {
    // Reads the cached reference, not panel(), which could search from the new place and lose
    // track of the panel to leave.
    UIPanel* before = panel_.get();
    panel_.reset();
    panelSearched_ = false;
    UIPanel* after = panel();
    // An inactive widget only refreshes its cache here; it joins the panel when it is enabled.
    if (before != after && isActiveAndEnabled()) {
        if (before) before->RemoveWidget(*this);
        if (after) after->AddWidget(*this);
    }
}

bool UIWidget::isVisible() {
    UIPanel* p = panel();
    // Without a panel or clipping there is nothing to test against, so the widget counts as
    // visible whatever its own enabled state.
    if (!p || !p->hasClipping()) return true;
    return p->IsVisible(*this);
}

void UIWidget::JoinPanel() {
    if (UIPanel* p = panel()) p->AddWidget(*this);
}

// Uses only the cached panel, so leaving never starts a new search; a widget that has none cached
// does nothing. Disabling and destroying both come here, so RemoveWidget can be asked for a widget
// that has already left.
void UIWidget::LeavePanel() {
    if (UIPanel* p = panel_.get()) p->RemoveWidget(*this);
}

void UIWidget::OnEnable() { JoinPanel(); }
void UIWidget::OnDisable() { LeavePanel(); }
void UIWidget::OnDestroy() { LeavePanel(); }

// The panel and isVisible entries use lambdas on a non-const widget because reading them may fill
// the panel cache.
void UIWidget::Bind(engine::TypeBuilder<UIWidget>& b) {
    b.Base<UIRect>()
        .AsComponent()
        .Property("color", &UIWidget::color, &UIWidget::set_color)
        .Property("width", &UIWidget::width, &UIWidget::set_width)
        .Property("height", &UIWidget::height, &UIWidget::set_height)
        .Method("SetDimensions", &UIWidget::SetDimensions)
        .ReadOnly("localSize", &UIWidget::localSize)
        .Property("pivot", &UIWidget::pivot, &UIWidget::set_pivot)
        .ReadOnly("pivotOffset", &UIWidget::pivotOffset)
        .Property("depth", &UIWidget::depth, &UIWidget::set_depth)
        .ReadOnly("drawingDimensions", &UIWidget::drawingDimensions)
        .ReadOnly("panel", [](UIWidget& w) { return w.panel(); })
        .ReadOnly("isVisible", [](UIWidget& w) { return w.isVisible(); })
        .Method("MarkAsChanged", &UIWidget::MarkAsChanged)
        .Enum<Pivot>("Pivot", {{"TopLeft", Pivot::TopLeft},
                               {"Top", Pivot::Top},
                               {"TopRight", Pivot::TopRight},
                               {"Left", Pivot::Left},
                               {"Center", Pivot::Center},
                               {"Right", Pivot::Right},
                               {"BottomLeft", Pivot::BottomLeft},
                               {"Bottom", Pivot::Bottom},
                               {"BottomRight", Pivot::BottomRight}});
}

}  // namespace toolkit
