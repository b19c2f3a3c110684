#pragma once
// A widget showing one sprite of an atlas, by names. Filled sprites show fillAmount (0..1) of
// themselves in the fill direction; the rest is data that the screens read back.
#include <string>

#include "platform/toolkit/UIWidget.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UISprite : public UIWidget {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3, Advanced = 4 };
    enum class FillDirection { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    enum class Flip { Nothing = 0, Horizontally = 1, Vertically = 2, Both = 3 };

    std::string atlas;
    const std::string& spriteName() const { return spriteName_; }
    void set_spriteName(const std::string& name);
    Type type = Type::Simple;
    FillDirection fillDirection = FillDirection::Radial360;
    float fillAmount() const { return fillAmount_; }
    void set_fillAmount(float v);
    bool invert = false;
    Flip flip = Flip::Nothing;

    static void Bind(engine::TypeBuilder<UISprite>& b);

private:
    std::string spriteName_;
    float fillAmount_ = 1;
};

}  // namespace toolkit
