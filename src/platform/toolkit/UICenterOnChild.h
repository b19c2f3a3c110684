#pragma once
// Centres the scroll view above it on the child of its object nearest to the centre point: the
// world position of PanelCenter when set, else the centre of the panel's corners. It springs the
// panel there once after each rest: at its first frame, then every frame in which no drag is in
// progress and the recentring after the last drag has not been done. A drag start suppresses it,
// the drag's end allows it again, so momentum after the release does not recentre twice.
//
// Paging: with a positive nextPageThreshold, while a touch is held and a child is centred, a drag
// along the movement axis beyond the threshold steps to the next or previous child: from the grid's
// sorted child list when a sorting grid is on the object, else from the live items of a recycling
// list on the object or above it (CenterPagingList), in list order. Past either end the step stays
// at the end.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIScrollView;

// A list whose live items a centring component pages through, in list order.
class CenterPagingList {
public:
    virtual ~CenterPagingList() = default;
    virtual std::vector<engine::GameObject*> PagingItems() const = 0;
};

class UICenterOnChild : public engine::Component {
public:
    float springStrength = 8;
    float nextPageThreshold = 0;
    engine::Ref<engine::Transform> PanelCenter;
    EventDelegate onFinished;
    // Runs with the child each centring springs to, when the spring starts.
    Delegate<engine::GameObject*> onCenter;
    bool drag = false;
    bool once = false;

    engine::GameObject* centeredObject() const { return centered_.get(); }
    void Recenter();
    void CenterOn(engine::Transform* target);
    void OnDargStart();
    void OnDragFinished();

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<UICenterOnChild>& b);

private:
    void SetUp();
    Vector3 CentreWorld() const;
    engine::Transform* PageFrom(engine::Transform* closest) const;

    engine::Ref<UIScrollView> scrollView_;
    engine::Ref<engine::GameObject> centered_;
    EventDelegate::Token finishedToken_ = 0, startToken_ = 0;
};

}  // namespace toolkit
