/*
 * Passes presses and drags on to a scroll view, looking it up through Target for each event and
 * skipping a disabled one.
 */
#include "platform/toolkit/UIDragScrollView.h"

#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIScrollView.h"

namespace toolkit {

UIScrollView* UIDragScrollView::Target() {
    if (UIScrollView* s = scrollView.Get(*this)) return s;
    // The search result is stored in the link for later events. A link with a path is not replaced
    // by a search, even while it does not resolve.
    if (!scrollView.HasPath()) scrollView = gameObject().GetComponentInParent<UIScrollView>();
    return scrollView.get();
}

void UIDragScrollView::OnPress(bool pressed) {
    if (UIScrollView* s = Target(); s && s->enabled()) s->Press(pressed);
}

void UIDragScrollView::OnDrag(Vector2 delta) {
    if (UIScrollView* s = Target(); s && s->enabled()) s->Drag(delta);
}

void UIDragScrollView::Bind(engine::TypeBuilder<UIDragScrollView>& b) {
    b.Base<engine::Component>().AsComponent();
    BindLink(b, "scrollView", &UIDragScrollView::scrollView);
}

}  // namespace toolkit
