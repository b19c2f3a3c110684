#pragma once
// The root of a UI: it decides how many UI pixels the screen's height stands for (the active
// height) and scales its object by 2 / active height, so that the UI's world space runs from -1 to
// 1 vertically whatever the screen.
//
// Active height by scaling style:
// - Flexible: the screen height, kept within minimumHeight..maximumHeight.
// - Constrained: from the manual size and the fit flags, with a = screen width / screen height:
//   fit height only (or neither flag): manualHeight; fit width only: manualWidth / a (rounded);
//   both: whichever of the two fits the whole manual area on the screen (the larger one).
// - ConstrainedOnMobiles: Constrained on phones, Flexible in the editor.
// The active width is active height × a (rounded). pixelSizeAdjustment = active height / screen
// height: UI pixels per screen pixel.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

enum class Scaling { Flexible = 0, Constrained = 1, ConstrainedOnMobiles = 2 };

class UIRoot : public engine::Component {
public:
    Scaling scalingStyle = Scaling::Constrained;
    int manualWidth = 1280;
    int manualHeight = 720;
    int minimumHeight = 320;
    int maximumHeight = 1536;
    bool fitWidth = false;
    bool fitHeight = true;

    int activeHeight() const;
    int activeWidth() const;
    float pixelSizeAdjustment() const;
    // Of the UI root above (or on) go; 1 without one.
    static float GetPixelSizeAdjustment(const engine::GameObject* go);

    // Sets the object's scale from the active height; done at enable time and every frame.
    void UpdateScale();

    // Enabled roots, in the order they were enabled.
    static std::vector<UIRoot*> list();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<UIRoot>& b);
};

}  // namespace toolkit
