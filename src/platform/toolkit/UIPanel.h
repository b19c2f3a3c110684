#pragma once
// A panel: the group its widgets draw in, ordered among other panels by depth, optionally clipping
// its content to a region.
//
// The clip region is given in the panel's own space as baseClipRegion (centre x, centre y, width,
// height) and shifted by clipOffset: finalClipRegion = (cx + offset.x, cy + offset.y, w, h). Scrolling
// moves the panel's object one way and the clip offset the other, so the visible area stays where it
// is while the content moves (UIScrollView, SpringPanel). Every change of the offset or the base
// region raises onClipMove at once. Softness is the width of the faded border inside the region.
//
// Without clipping the panel covers the UI area: the active size of the UI root above it (or the
// screen when there is none), centred on the root.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/UIRect.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIDrawCall;
class UIWidget;

enum class Clipping { None = 0, TextureMask = 1, SoftClip = 2, ConstrainButDontClip = 3 };

class UIPanel : public UIRect {
public:
    float alpha() const override { return alpha_; }
    void set_alpha(float a) override { alpha_ = Clamp01(a); }

    int depth() const { return depth_; }
    void set_depth(int d) { depth_ = d; }

    Clipping clipping() const { return clipping_; }
    void set_clipping(Clipping c) { clipping_ = c; }
    // TextureMask or SoftClip: content outside the region is cut off.
    bool hasClipping() const { return clipping_ == Clipping::SoftClip || clipping_ == Clipping::TextureMask; }
    // Also ConstrainButDontClip: the region still bounds scrolling.
    bool constrainsContent() const { return hasClipping() || clipping_ == Clipping::ConstrainButDontClip; }

    Vector4 baseClipRegion() const { return baseClipRegion_; }
    void set_baseClipRegion(Vector4 r);
    Vector2 clipOffset() const { return clipOffset_; }
    void set_clipOffset(Vector2 o);
    Vector2 clipSoftness() const { return clipSoftness_; }
    void set_clipSoftness(Vector2 s) { clipSoftness_ = {s.x < 0 ? 0 : s.x, s.y < 0 ? 0 : s.y}; }

    // In the panel's space; the UI area (see above) when the panel does not constrain its content.
    Vector4 finalClipRegion() const;
    // (centre x, centre y, half width, half height) of the final clip region, as clipped shaders
    // take it.
    Vector4 drawCallClipRange() const;

    Corners localCorners() const override;
    Corners worldCorners() const override;

    // The nearest panel on an ancestor object.
    UIPanel* parentPanel() const;
    // Clipping panels from this one up to the top, this one included.
    int clipCount() const;

    // Whether a world point lies inside the clip region (always true without clipping).
    bool IsVisible(Vector3 worldPos) const;
    // Whether any part of the widget's rectangle lies inside the clip region.
    bool IsVisible(const UIWidget& w) const;
    // The offset (in the panel's space) that moves content spanning min..max inside the clip
    // region less its softness. Content larger than the region is moved only so far that it still
    // covers the region; content inside needs no move (0, 0).
    Vector2 CalculateConstrainOffset(Vector2 min, Vector2 max) const;

    // Widgets that belong to this panel, by depth (creation order among equal depths).
    std::vector<UIWidget*> widgets() const;
    void AddWidget(UIWidget& w);
    void RemoveWidget(UIWidget& w);

    // Enabled panels of the scene by depth (creation order among equal depths).
    static std::vector<UIPanel*> list();

    Delegate<UIPanel*> onClipMove;

    // Batches the widgets, by depth, into draw calls of consecutive widgets that share material,
    // texture and shader; render queues count up from startingRenderQueue. Effect widgets
    // (exactly UIEffect) get none: they render through their own renderer.
    void FillAllDrawCalls();
    const std::vector<std::unique_ptr<UIDrawCall>>& drawCalls() const { return drawCalls_; }
    int startingRenderQueue = 3000;

    void OnEnable() override;
    void OnDisable() override;

    UIPanel();
    ~UIPanel() override;

    static void Bind(engine::TypeBuilder<UIPanel>& b);

private:
    Vector4 UIArea() const;
    void ForgetWidget(const UIWidget& w);
    void CompactWidgets();

    float alpha_ = 1;
    int depth_ = 0;
    Clipping clipping_ = Clipping::None;
    Vector4 baseClipRegion_{0, 0, 300, 200};
    Vector2 clipOffset_;
    Vector2 clipSoftness_{4, 4};
    // In the order added; a removed widget leaves an empty handle until the list is compacted.
    std::vector<engine::Ref<UIWidget>> widgets_;
    // Where each listed widget sits in widgets_, so that adding and removing one is no search.
    std::unordered_map<const UIWidget*, std::size_t> widgetSlots_;
    std::size_t widgetHoles_ = 0;
    std::size_t compactWidgetsAt_ = 16;
    std::vector<std::unique_ptr<UIDrawCall>> drawCalls_;
};

}  // namespace toolkit
