#pragma once
// Layout components that templates attach to the toolkit's panels, grids and scroll views:
// - UIWrapGrid, UISimpleWrapContent: switch off the children of a scrolled container that are far
//   outside the visible area;
// - UIFreeSizeGrid: spreads its children evenly across the widget on its object;
// - UIFreeSizePanel: fits a clipped panel between anchor widgets;
// - UIScaleOnCenterChild: scales children by their distance from a centre point;
// - ObjectReference: named references set in the template.
// Main thread only; each runs on the engine's callbacks of its object.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Variant.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {
class UIGrid;
class UIPanel;
class UIScrollView;
class UIWidget;
}  // namespace toolkit

// When a layout component does its work: once at its first frame, or every frame.
enum class UpdateCondition { OnStart = 0, OnUpdate = 1, OnLateUpdate = 2, OnFixedUpdate = 3 };

class UIWrapGrid : public engine::Component {
public:
    engine::Ref<engine::Transform> mTrans;
    engine::Ref<toolkit::UIPanel> mPanel;
    engine::Ref<toolkit::UIScrollView> mScroll;
    bool mHorizontal = false;
    std::vector<engine::Ref<engine::Transform>> mChildren;
    engine::Ref<toolkit::UIGrid> mGrid;
    float extraGap = 100;

    // Finds the panel, scroll view and grid again, sorts the children by name and culls.
    void Init();
    void OnMove(toolkit::UIPanel* panel);
    void Cull();

    void Start() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<UIWrapGrid>& b);

private:
    void Subscribe();

    engine::Ref<toolkit::UIPanel> movePanel_;
    toolkit::Delegate<toolkit::UIPanel*>::Token moveToken_ = 0;
    engine::Ref<toolkit::UIGrid> repositionGrid_;
    toolkit::EventDelegate::Token repositionToken_ = 0;
};

class UISimpleWrapContent : public engine::Component {
public:
    engine::Ref<toolkit::UIScrollView> scrollView;
    float distance = 500;
    engine::Ref<toolkit::UIPanel> panel;

    void Cull(toolkit::UIPanel* moved);

    void Awake() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<UISimpleWrapContent>& b);

private:
    engine::Ref<toolkit::UIPanel> movePanel_;
    toolkit::Delegate<toolkit::UIPanel*>::Token moveToken_ = 0;
};

class UIFreeSizeGrid : public engine::Component {
public:
    enum class EDirect { Horizontal = 0, Vertical = 1 };

    engine::Ref<toolkit::UIWidget> mWidget;
    UpdateCondition update = UpdateCondition::OnUpdate;
    EDirect direct = EDirect::Horizontal;

    void Layout();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<UIFreeSizeGrid>& b);

private:
    std::vector<engine::Transform*> children_;
    toolkit::EventDelegate::Token sizeToken_ = 0;
};

class UIFreeSizePanel : public engine::Component {
public:
    engine::Ref<toolkit::UIPanel> mPanel;
    bool controlVertical = true;
    engine::Ref<toolkit::UIWidget> upper;
    float upperPivot = 0;
    engine::Ref<toolkit::UIWidget> lower;
    float lowerPivot = 1;
    bool controlHorizontal = false;
    engine::Ref<toolkit::UIWidget> left;
    float leftPivot = 1;
    engine::Ref<toolkit::UIWidget> right;
    float rightPivot = 0;
    UpdateCondition update = UpdateCondition::OnUpdate;

    // Logs "Resize: " + the object's name, then fits.
    void Resize();
    void Fit();

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<UIFreeSizePanel>& b);
};

class UIScaleOnCenterChild : public engine::Component {
public:
    engine::Ref<engine::Transform> uiPanel;
    engine::Ref<engine::Transform> center;
    float scaleDist = 150;
    float remoteScale = 1;
    float scale = 2;
    toolkit::Vector3 centerPos;
    bool isDragOrMoving = false;

    void Scale();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<UIScaleOnCenterChild>& b);

private:
    engine::Ref<toolkit::UIPanel> movePanel_;
    toolkit::Delegate<toolkit::UIPanel*>::Token moveToken_ = 0;
    engine::Ref<toolkit::UIScrollView> scroll_;
    toolkit::EventDelegate::Token dragToken_ = 0, stopToken_ = 0;
};

class ObjectReference : public engine::Component {
public:
    static constexpr const char* DefaultGroupName = "Default Group";

    struct Item {
        std::string name;
        engine::Ref<engine::Object> target;
        std::string context;
    };
    struct Group {
        std::string name;
        std::vector<Item> items;
        // Built on first use; the last item of a name wins.
        std::optional<std::map<std::string, engine::Ref<engine::Object>>> map;
    };

    std::vector<Group> groups{Group{DefaultGroupName, {}, std::nullopt}};
    // What a template writes: [{name, items = [{name, target, context}]}], targets as paths from
    // this object (see toolkit/SceneLink.h). Taken into groups on the first lookup, when the whole
    // tree exists.
    engine::Variant templateGroups;

    engine::Object* GetTargetByName(const std::string& name, const std::string& groupName = {});
    int Count(const std::string& groupName = {});
    // By 1-based index; null outside 1..Count.
    engine::Object* GetTarget(int idx, const std::string& groupName = {});
    std::optional<std::string> GetName(int idx, const std::string& groupName = {});
    // Null outside 1..Count and for an empty context.
    std::optional<std::string> GetContext(int idx, const std::string& groupName = {});
    // The group's name-to-target map, or null.
    const std::map<std::string, engine::Ref<engine::Object>>* GetGroup(const std::string& name);

    // The T components of parent and all its descendants, parent first and depth first.
    template <class T>
    static std::vector<T*>& FindChild(engine::GameObject* parent, std::vector<T*>& list);

    static void Bind(engine::TypeBuilder<ObjectReference>& b);

private:
    void TakeTemplateGroups();
    Group* Find(const std::string& groupName);
    const Item* At(int idx, const std::string& groupName);
};

template <class T>
std::vector<T*>& ObjectReference::FindChild(engine::GameObject* parent, std::vector<T*>& list) {
    if (!parent) return list;
    for (const auto& c : parent->components())
        if (auto* t = dynamic_cast<T*>(c.get())) list.push_back(t);
    const engine::Transform& tr = parent->transform();
    for (int i = 0; i < tr.childCount(); ++i) FindChild(&tr.GetChild(i)->gameObject(), list);
    return list;
}
