/*
 * Turns the screen size and the scaling settings into a UI height, from which the width, the pixel
 * ratio and the object's scale all follow. Nothing is cached: activeHeight reads the screen anew
 * on each call, and Update reapplies the scale, so a resized screen or a changed setting takes
 * effect by the next update. Enabling and disabling keep a shared list of roots up to date.
 */
#include "platform/toolkit/UIRoot.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"

namespace toolkit {

namespace {

std::vector<engine::Ref<UIRoot>>& Roots() {
    static std::vector<engine::Ref<UIRoot>> roots;
    return roots;
}

float ScreenAspect() {
    const int h = engine::Screen::height();
    // A screen without height counts as square, which avoids a division by zero.
    return h > 0 ? static_cast<float>(engine::Screen::width()) / static_cast<float>(h) : 1.0f;
}

}  // namespace

int UIRoot::activeHeight() const {
    Scaling style = scalingStyle;
    if (style == Scaling::ConstrainedOnMobiles) style = engine::Application::isMobilePlatform() ? Scaling::Constrained : Scaling::Flexible;
    if (style == Scaling::Flexible) {
        // std::clamp needs its lower limit not to exceed the upper one, so a maximum below the
        // minimum is raised to it. With limits 320 and 1536, a 2160 pixel high screen gives 1536.
        const int lo = std::max(1, minimumHeight);
        return std::clamp(engine::Screen::height(), lo, std::max(lo, maximumHeight));
    }
    const float aspect = ScreenAspect();
    const int byWidth = static_cast<int>(std::lround(static_cast<float>(manualWidth) / aspect));
    const int byHeight = manualHeight;
    int h = byHeight;
    if (fitWidth && fitHeight) {
        // On a 1024 x 768 screen a manual size of 1280 x 720 gives byWidth 960 and byHeight 720;
        // taking 960 makes the active width 1280, so both manual dimensions fit.
        h = std::max(byWidth, byHeight);
    } else if (fitWidth) {
        h = byWidth;
    }
    // Never below 1, because UpdateScale divides by this height.
    return std::max(1, h);
}

int UIRoot::activeWidth() const { return static_cast<int>(std::lround(static_cast<float>(activeHeight()) * ScreenAspect())); }

float UIRoot::pixelSizeAdjustment() const {
    const int screen = engine::Screen::height();
    // An active height of 720 on a 1080 pixel high screen gives about 0.667, so 30 screen pixels
    // are 20 UI pixels.
    return screen > 0 ? static_cast<float>(activeHeight()) / static_cast<float>(screen) : 1.0f;
}

float UIRoot::GetPixelSizeAdjustment(const engine::GameObject* go) {
    const UIRoot* root = go ? go->GetComponentInParent<UIRoot>() : nullptr;
    return root ? root->pixelSizeAdjustment() : 1.0f;
}

void UIRoot::UpdateScale() {
    const float s = 2.0f / static_cast<float>(activeHeight());
    transform().localScale = {s, s, s};
}

std::vector<UIRoot*> UIRoot::list() {
    std::vector<UIRoot*> out;
    for (auto& r : Roots()) {
        if (r) out.push_back(r.get());
    }
    return out;
}

void UIRoot::OnEnable() {
    auto& roots = Roots();
    // Entries whose reference has become empty are dropped here as well as in OnDisable; list()
    // skips them in between.
    std::erase_if(roots, [](const engine::Ref<UIRoot>& r) { return !r; });
    roots.emplace_back(this);
    UpdateScale();
}

void UIRoot::OnDisable() {
    std::erase_if(Roots(), [this](const engine::Ref<UIRoot>& r) { return !r || r.get() == this; });
}

void UIRoot::Update() { UpdateScale(); }

void UIRoot::Bind(engine::TypeBuilder<UIRoot>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("scalingStyle", &UIRoot::scalingStyle)
        .Property("manualWidth", &UIRoot::manualWidth)
        .Property("manualHeight", &UIRoot::manualHeight)
        .Property("minimumHeight", &UIRoot::minimumHeight)
        .Property("maximumHeight", &UIRoot::maximumHeight)
        .Property("fitWidth", &UIRoot::fitWidth)
        .Property("fitHeight", &UIRoot::fitHeight)
        .ReadOnly("activeHeight", &UIRoot::activeHeight)
        .ReadOnly("activeWidth", &UIRoot::activeWidth)
        .ReadOnly("pixelSizeAdjustment", &UIRoot::pixelSizeAdjustment)
        .StaticMethod("GetPixelSizeAdjustment", [](engine::GameObject* go) { return UIRoot::GetPixelSizeAdjustment(go); })
        .StaticReadOnly("list", [] { return UIRoot::list(); })
        .Method("UpdateScale", &UIRoot::UpdateScale)
        .Enum<Scaling>("Scaling", {{"Flexible", Scaling::Flexible},
                                   {"Constrained", Scaling::Constrained},
                                   {"ConstrainedOnMobiles", Scaling::ConstrainedOnMobiles}});
}

}  // namespace toolkit
