/*
 * Keeps a panel's widgets, works out its clip region and groups the widgets into draw calls.
 * Region queries go through finalClipRegion, which yields the shifted base region or, for a panel
 * that does not constrain its content, the UI area. Widgets sit in a list of handles with a map
 * from widget to slot; removal empties the slot and CompactWidgets later closes the gaps, so list
 * and map must change together. Enabled panels are kept in one shared list, which OnEnable joins
 * and OnDisable leaves.
 */
#include "platform/toolkit/UIPanel.h"

#include <typeinfo>

#include "platform/engine/Assets.h"
#include "platform/engine/Material.h"
#include "platform/toolkit/UIDrawCall.h"
#include "platform/toolkit/UIEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/toolkit/UIWidget.h"

namespace toolkit {

namespace {

std::vector<engine::Ref<UIPanel>>& Panels() {
    static std::vector<engine::Ref<UIPanel>> panels;
    return panels;
}

// Along one axis: how far content [cmin, cmax] must move to lie within [amin, amax], or, when it is
// larger, to cover it.
float ConstrainAxis(float cmin, float cmax, float amin, float amax) {
    const float content = cmax - cmin;
    const float area = amax - amin;
    // Widening the area by the difference on both sides turns "lie within" into "cover". Content
    // 20..320 over area 0..200 gives limits -100..300, so it moves by -20 to 0..300 and still
    // covers the area.
    if (content > area) {
        const float diff = content - area;
        amin -= diff;
        amax += diff;
    }
    float offset = 0;
    // At most one of these two tests applies, as the content is no longer than the limits by now.
    if (cmin < amin) offset += amin - cmin;
    if (cmax > amax) offset -= cmax - amax;
    return offset;
}

// The rectangle (centre x, centre y, w, h) spanned by corners 0 (bottom left) and 2 (top right).
Vector4 RegionOf(const Corners& c) {
    // Minimum and maximum keep width and height from going negative when a transform mirrors the
    // corners.
    const float x0 = std::fmin(c[0].x, c[2].x), x1 = std::fmax(c[0].x, c[2].x);
    const float y0 = std::fmin(c[0].y, c[2].y), y1 = std::fmax(c[0].y, c[2].y);
    return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, x1 - x0, y1 - y0};
}

}  // namespace

void UIPanel::set_baseClipRegion(Vector4 r) {
    if (r == baseClipRegion_) return;
    // Stored before the handlers run, so they read the new region; a handler that sets the same
    // value again stops at the test above.
    baseClipRegion_ = r;
    onClipMove(this);
}

void UIPanel::set_clipOffset(Vector2 o) {
    if (o == clipOffset_) return;
    clipOffset_ = o;
    onClipMove(this);
}

Vector4 UIPanel::UIArea() const {
    Corners world;
    if (const UIRoot* root = gameObject().GetComponentInParent<UIRoot>()) {
        const float hw = static_cast<float>(root->activeWidth()) * 0.5f;
        const float hh = static_cast<float>(root->activeHeight()) * 0.5f;
        const Matrix4 m = LocalToWorld(root->transform());
        // Corner order is bottom left, top left, top right, bottom right, as in localCorners;
        // RegionOf relies on 0 and 2 being opposite.
        world = {m.MultiplyPoint({-hw, -hh, 0}), m.MultiplyPoint({-hw, hh, 0}), m.MultiplyPoint({hw, hh, 0}), m.MultiplyPoint({hw, -hh, 0})};
    } else {
        const float hw = static_cast<float>(engine::Screen::width()) * 0.5f;
        const float hh = static_cast<float>(engine::Screen::height()) * 0.5f;
        world = {Vector3{-hw, -hh, 0}, Vector3{-hw, hh, 0}, Vector3{hw, hh, 0}, Vector3{hw, -hh, 0}};
    }
    // Either branch leaves world positions, which are brought into this panel's space so that the
    // result compares directly with a clip region.
    const Matrix4 toLocal = WorldToLocal(transform());
    for (Vector3& p : world) p = toLocal.MultiplyPoint(p);
    return RegionOf(world);
}

Vector4 UIPanel::finalClipRegion() const {
    if (!constrainsContent()) return UIArea();
    return {baseClipRegion_.x + clipOffset_.x, baseClipRegion_.y + clipOffset_.y, baseClipRegion_.z, baseClipRegion_.w};
}

Vector4 UIPanel::drawCallClipRange() const {
    const Vector4 r = finalClipRegion();
    // Only the sizes are halved: a region of 300 by 200 gives 150 and 100, with the centre
    // unchanged.
    return {r.x, r.y, r.z * 0.5f, r.w * 0.5f};
}

Corners UIPanel::localCorners() const {
    const Vector4 r = finalClipRegion();
    const float x0 = r.x - r.z * 0.5f, x1 = r.x + r.z * 0.5f;
    const float y0 = r.y - r.w * 0.5f, y1 = r.y + r.w * 0.5f;
    return {Vector3{x0, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0}, Vector3{x1, y0, 0}};
}

Corners UIPanel::worldCorners() const { return UIRect::worldCorners(); }

UIPanel* UIPanel::parentPanel() const {
    // Starts at the parent object, so a panel does not find itself; clipCount needs that for its
    // walk to end.
    for (engine::GameObject* go = gameObject().parent(); go; go = go->parent()) {
        if (UIPanel* p = go->GetComponent<UIPanel>()) return p;
    }
    return nullptr;
}

int UIPanel::clipCount() const {
    int n = 0;
    for (const UIPanel* p = this; p; p = p->parentPanel()) {
        if (p->hasClipping()) ++n;
    }
    return n;
}

bool UIPanel::IsVisible(Vector3 worldPos) const {
    if (!hasClipping()) return true;
    const Vector3 p = WorldToLocal(transform()).MultiplyPoint(worldPos);
    const Vector4 r = finalClipRegion();
    // Depth (z) is ignored, and a point exactly on the border counts as inside.
    return std::fabs(p.x - r.x) <= r.z * 0.5f && std::fabs(p.y - r.y) <= r.w * 0.5f;
}

bool UIPanel::IsVisible(const UIWidget& w) const {
    if (!hasClipping()) return true;
    const Matrix4 toLocal = WorldToLocal(transform());
    Bounds b;
    // The corners are compared in panel space, where the region's sides run along the axes; a
    // widget that merely touches the region counts as visible.
    for (const Vector3& c : w.worldCorners()) b.Encapsulate(toLocal.MultiplyPoint(c));
    const Vector4 r = finalClipRegion();
    const float x0 = r.x - r.z * 0.5f, x1 = r.x + r.z * 0.5f;
    const float y0 = r.y - r.w * 0.5f, y1 = r.y + r.w * 0.5f;
    return b.max.x >= x0 && b.min.x <= x1 && b.max.y >= y0 && b.min.y <= y1;
}

Vector2 UIPanel::CalculateConstrainOffset(Vector2 min, Vector2 max) const {
    const Vector4 r = finalClipRegion();
    float ax0 = r.x - r.z * 0.5f, ax1 = r.x + r.z * 0.5f;
    float ay0 = r.y - r.w * 0.5f, ay1 = r.y + r.w * 0.5f;
    if (clipping_ == Clipping::SoftClip) {
        // The faded border is taken off each side: with the default region of width 300 and
        // softness 4, x runs from -146 to 146.
        ax0 += clipSoftness_.x, ax1 -= clipSoftness_.x;
        ay0 += clipSoftness_.y, ay1 -= clipSoftness_.y;
    }
    return {ConstrainAxis(min.x, max.x, ax0, ax1), ConstrainAxis(min.y, max.y, ay0, ay1)};
}

std::vector<UIWidget*> UIPanel::widgets() const {
    std::vector<UIWidget*> out;
    for (const auto& w : widgets_) {
        if (w) out.push_back(w.get());
    }
    // The sort must be stable: equal depths keep the order in which widgets were added.
    std::stable_sort(out.begin(), out.end(), [](const UIWidget* a, const UIWidget* b) { return a->depth() < b->depth(); });
    return out;
}

// Defined here, where UIDrawCall is a complete type; the header only declares it, and destroying
// the unique_ptrs in drawCalls_ needs the full definition.
UIPanel::UIPanel() = default;
UIPanel::~UIPanel() = default;

void UIPanel::FillAllDrawCalls() {
    // Destroys the previous draw calls, so pointers taken from drawCalls() do not outlive this
    // call.
    drawCalls_.clear();
    const int clips = clipCount();
    for (UIWidget* w : widgets()) {
        // An exact type test: classes derived from UIEffect are still batched.
        if (typeid(*w) == typeid(UIEffect)) continue;
        engine::Object* material = w->material();
        engine::Object* texture = w->mainTexture();
        std::string shader = w->shader();
        // A widget that names no shader takes its material's, so both spellings of the same shader
        // can share a draw call.
        if (shader.empty())
            if (auto* m = dynamic_cast<engine::Material*>(material); m && m->shader()) shader = m->shader()->name();
        UIDrawCall* last = drawCalls_.empty() ? nullptr : drawCalls_.back().get();
        // Only the latest draw call is considered. Widgets using textures A, B, A in depth order
        // make three calls (queues 3000, 3001, 3002 by default); merging the two A's would change
        // what is drawn over what.
        if (!last || last->baseMaterial.get() != material || last->mainTexture.get() != texture || last->shader != shader) {
            auto dc = std::make_unique<UIDrawCall>();
            dc->baseMaterial = engine::Ref<engine::Object>(material);
            dc->mainTexture = engine::Ref<engine::Object>(texture);
            dc->shader = shader;
            dc->set_renderQueue(startingRenderQueue + static_cast<int>(drawCalls_.size()));
            dc->CreateMaterial(shader, clips);
            drawCalls_.push_back(std::move(dc));
            last = drawCalls_.back().get();
        }
        last->widgets.emplace_back(w);
    }
}

void UIPanel::AddWidget(UIWidget& w) {
    // Adding a listed widget again moves it to the end instead of duplicating it. This has to
    // precede reading the size below, as it may compact the list.
    ForgetWidget(w);
    widgetSlots_[&w] = widgets_.size();
    widgets_.emplace_back(&w);
    // Widgets destroyed without leaving stay until the list has doubled since it was last compacted.
    if (widgets_.size() >= compactWidgetsAt_) CompactWidgets();
}

void UIPanel::RemoveWidget(UIWidget& w) { ForgetWidget(w); }

void UIPanel::ForgetWidget(const UIWidget& w) {
    auto it = widgetSlots_.find(&w);
    if (it == widgetSlots_.end()) return;
    // A slot of a destroyed widget whose address came back is still that widget's: emptied all the same.
    widgets_[it->second].reset();
    widgetSlots_.erase(it);
    // Compacts once more than half the slots are holes: of four slots, the third removal does it.
    // The cost of compacting is thus spread over many removals.
    if (++widgetHoles_ * 2 > widgets_.size()) CompactWidgets();
}

void UIPanel::CompactWidgets() {
    // Keeps the remaining order, which decides ties in widgets(). Positions shift, so the map is
    // rebuilt, which also drops entries of destroyed widgets.
    std::erase_if(widgets_, [](const engine::Ref<UIWidget>& r) { return !r; });
    widgetSlots_.clear();
    for (std::size_t i = 0; i < widgets_.size(); ++i) widgetSlots_[widgets_[i].get()] = i;
    widgetHoles_ = 0;
    // With 20 widgets left, the next forced compaction comes at 40 entries; short lists wait until
    // 16.
    compactWidgetsAt_ = std::max<std::size_t>(16, 2 * widgets_.size());
}

std::vector<UIPanel*> UIPanel::list() {
    std::vector<UIPanel*> out;
    for (const auto& p : Panels()) {
        if (p) out.push_back(p.get());
    }
    std::stable_sort(out.begin(), out.end(), [](const UIPanel* a, const UIPanel* b) {
        // Instance ids break ties, so the order does not depend on when panels were enabled.
        return a->depth() != b->depth() ? a->depth() < b->depth() : a->GetInstanceID() < b->GetInstanceID();
    });
    return out;
}

void UIPanel::OnEnable() {
    auto& panels = Panels();
    std::erase_if(panels, [](const engine::Ref<UIPanel>& p) { return !p; });
    panels.emplace_back(this);
    // Widgets made before this panel look again for the panel they belong to.
    for (UIWidget* w : gameObject().GetComponentsInChildren<UIWidget>(true)) {
        // Widgets whose nearest panel is another one, nested below this, are left alone.
        if (w->panel() != this && w->gameObject().GetComponentInParent<UIPanel>() == this) w->ParentHasChanged();
    }
}

void UIPanel::OnDisable() {
    std::erase_if(Panels(), [this](const engine::Ref<UIPanel>& p) { return !p || p.get() == this; });
}

void UIPanel::Bind(engine::TypeBuilder<UIPanel>& b) {
    b.Base<UIRect>()
        .AsComponent()
        .Property("depth", &UIPanel::depth, &UIPanel::set_depth)
        .Property("clipping", &UIPanel::clipping, &UIPanel::set_clipping)
        .ReadOnly("hasClipping", &UIPanel::hasClipping)
        .Property("baseClipRegion", &UIPanel::baseClipRegion, &UIPanel::set_baseClipRegion)
        .Property("clipOffset", &UIPanel::clipOffset, &UIPanel::set_clipOffset)
        .Property("clipSoftness", &UIPanel::clipSoftness, &UIPanel::set_clipSoftness)
        .ReadOnly("finalClipRegion", &UIPanel::finalClipRegion)
        .ReadOnly("drawCallClipRange", &UIPanel::drawCallClipRange)
        .ReadOnly("parentPanel", &UIPanel::parentPanel)
        .ReadOnly("clipCount", &UIPanel::clipCount)
        .ReadOnly("widgets", &UIPanel::widgets)
        .Method("AddWidget", &UIPanel::AddWidget)
        .Method("RemoveWidget", &UIPanel::RemoveWidget)
        .Method("IsVisible", engine::Overload<bool(Vector3) const>(&UIPanel::IsVisible))
        .Method("IsVisible", engine::Overload<bool(const UIWidget&) const>(&UIPanel::IsVisible))
        .Method("CalculateConstrainOffset", &UIPanel::CalculateConstrainOffset)
        .StaticReadOnly("list", [] { return UIPanel::list(); })
        .Enum<Clipping>("Clipping", {{"None", Clipping::None},
                                     {"TextureMask", Clipping::TextureMask},
                                     {"SoftClip", Clipping::SoftClip},
                                     {"ConstrainButDontClip", Clipping::ConstrainButDontClip}});
    // Bound apart from the chain above, since BindDelegate is a free function that takes the
    // builder.
    BindDelegate(b, "onClipMove", &UIPanel::onClipMove);
}

}  // namespace toolkit
