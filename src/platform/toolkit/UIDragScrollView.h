#pragma once
// Put on scrolled content (items with widgets): its presses and drags move the scroll view.
#include "platform/engine/Component.h"
#include "platform/toolkit/SceneLink.h"
#include "platform/toolkit/UIEvents.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIScrollView;

class UIDragScrollView : public engine::Component, public UIEventReceiver {
public:
    // The nearest scroll view on the object or above it when not set.
    SceneLink<UIScrollView> scrollView;

    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;

    static void Bind(engine::TypeBuilder<UIDragScrollView>& b);

private:
    UIScrollView* Target();
};

}  // namespace toolkit
