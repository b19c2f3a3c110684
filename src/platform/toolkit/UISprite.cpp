/*
 * Holds a sprite's display settings and reports changes of its name and fill amount to the widget
 * base. Both setters return early when the value stays the same, so repeated assignments cause no
 * needless MarkAsChanged. The other settings are plain fields without such a setter.
 */
#include "platform/toolkit/UISprite.h"
#include "platform/engine/TypeBuilder.h"

namespace toolkit {

void UISprite::set_spriteName(const std::string& name) {
    if (name == spriteName_) return;
    spriteName_ = name;
    MarkAsChanged();
}

void UISprite::set_fillAmount(float v) {
    // Clamping comes before the comparison, so 1.5 assigned to a full sprite becomes 1 and counts
    // as no change.
    v = Clamp01(v);
    if (v == fillAmount_) return;
    fillAmount_ = v;
    MarkAsChanged();
}

// Scripts reach the name and the fill amount through their setters, so assignments from there are
// compared and marked in the same way.
void UISprite::Bind(engine::TypeBuilder<UISprite>& b) {
    b.Base<UIWidget>()
        .AsComponent()
        .Property("atlas", &UISprite::atlas)
        .Property("spriteName", [](UISprite& s) { return s.spriteName(); }, [](UISprite& s, std::string n) { s.set_spriteName(n); })
        .Property("type", &UISprite::type)
        .Property("fillDirection", &UISprite::fillDirection)
        .Property("fillAmount", &UISprite::fillAmount, &UISprite::set_fillAmount)
        .Property("invert", &UISprite::invert)
        .Property("flip", &UISprite::flip)
        .Enum<Type>("Type", {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Tiled", Type::Tiled}, {"Filled", Type::Filled}, {"Advanced", Type::Advanced}})
        .Enum<FillDirection>("FillDirection", {{"Horizontal", FillDirection::Horizontal},
                                               {"Vertical", FillDirection::Vertical},
                                               {"Radial90", FillDirection::Radial90},
                                               {"Radial180", FillDirection::Radial180},
                                               {"Radial360", FillDirection::Radial360}})
        .Enum<Flip>("Flip", {{"Nothing", Flip::Nothing}, {"Horizontally", Flip::Horizontally}, {"Vertically", Flip::Vertically}, {"Both", Flip::Both}});
}

}  // namespace toolkit
