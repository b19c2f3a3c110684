#pragma once
// A long list of text keys on a clipped, scrollable panel, shown with only as many item objects as
// fit the visible area plus one row. Items that leave at one end are used again for the keys that
// enter at the other, and the item callback fills each for its key. Optional head item, several
// items per row, four directions, appending, renaming, an animated scroll to a key; it widens the
// scroll view's content bounds to the whole virtual list.
//
// The live items always hold consecutive key indices, front (lowest) first; a pool keeps at most
// maxColum · 6 spare items, further ones are destroyed. A scroll that passes more rows than there
// are live items moves the window at once, filling each item once for its new key.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Callbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Resources.h"
#include "platform/toolkit/Geometry.h"
#include "platform/toolkit/UICenterOnChild.h"
#include "platform/toolkit/UIScrollView.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {
class UIPanel;
class UIWidget;
}  // namespace toolkit

class LoopScrollViewItem : public engine::Object {
public:
    engine::Ref<engine::GameObject> obj;
    engine::Ref<toolkit::UIWidget> widget;
    int32_t index = -1;
    std::string name;

    static void Bind(engine::TypeBuilder<LoopScrollViewItem>& b);
};

class UILoopScrollView : public engine::Component, public toolkit::ScrollBoundsAdjuster, public toolkit::CenterPagingList {
public:
    enum class EDir { Left_to_Right = 0, Right_to_Left = 1, Up_to_Down = 2, Down_to_Up = 3 };

    EDir dir = EDir::Down_to_Up;
    engine::Ref<engine::Prefab> itemPrefab;
    engine::Ref<engine::Prefab> headPrefab;
    bool isShowHead = false;
    float itemScale = 1;
    std::vector<std::string> dataList;
    std::map<std::string, int32_t> dataDict;
    engine::Ref<toolkit::UIPanel> panel;
    engine::Ref<toolkit::UIScrollView> scrollView;
    engine::Ref<engine::GameObject> itemParent;
    int32_t maxColum = 1;
    toolkit::Vector3 itemStartPos;
    float cellWidth = 100;
    float cellHeight = 100;
    Com::Vossa::Framework::ObjectDelegate OnItemInit;

    std::vector<LoopScrollViewItem*> itemList;
    LoopScrollViewItem* firstItem = nullptr;
    LoopScrollViewItem* lastItem = nullptr;
    LoopScrollViewItem headItem;
    std::deque<LoopScrollViewItem*> itemLoop;
    toolkit::Vector3 initPos;
    float lastX = 0;
    float lastY = 0;
    int32_t dataCount = 0;
    int32_t initCount = -1;
    toolkit::Vector2 v2HeadItem;
    int32_t posAdptFrame = -1;
    std::string scrollToData;
    Com::Vossa::Framework::Callback scrollToCallback;

    void Init(const std::vector<std::string>& datas);
    void Refresh(const std::vector<std::string>& datas);
    void Reset();
    void RefreshWithCurPos(const std::vector<std::string>& datas);
    void ResetWithoutPos();
    void Append(const std::vector<std::string>& datas);
    void ChangeItemName(const std::string& name, const std::string& newName);
    const std::vector<LoopScrollViewItem*>& GetItemList() const { return itemList; }
    void ScrollTo(const std::string& data, Com::Vossa::Framework::Callback cb);
    bool AdjustBounds(toolkit::Bounds& bounds) override;
    // The live items' objects in list order, for a centring component paging through them.
    std::vector<engine::GameObject*> PagingItems() const override {
        std::vector<engine::GameObject*> out;
        for (const LoopScrollViewItem* item : itemList)
            if (item) out.push_back(item->obj.get());
        return out;
    }
    void SetStartPosition();
    void PrintItemsList() const;

    // The layout position of key index i (see the direction's table).
    toolkit::Vector3 ItemPosition(int32_t i) const;
    // Item objects made so far and not destroyed (live, pooled and the head).
    int32_t itemObjectCount() const { return static_cast<int32_t>(items_.size()); }

    void OnMove(toolkit::UIPanel* moved);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<UILoopScrollView>& b);

private:
    bool Vertical() const { return dir == EDir::Up_to_Down || dir == EDir::Down_to_Up; }
    float HeadSize() const;
    void ComputeInitCount();
    LoopScrollViewItem* GetItem();
    engine::GameObject* MakeObject(const engine::Prefab* prefab, const char* what);
    void PoolItem(LoopScrollViewItem* item);
    void InitItem(LoopScrollViewItem& item, int32_t index, const std::string& key);
    void Place(LoopScrollViewItem& item, int32_t index);
    void Fill(LoopScrollViewItem& item, int32_t index);
    void Rebase(int32_t first);
    void StartScroll();
    void CompleteScroll();
    std::string LayerName();
    engine::GameObject& Parent();

    // Every item record this list made; items whose object went are dropped with it.
    std::vector<std::unique_ptr<LoopScrollViewItem>> items_;
    bool scrollPending_ = false;
    int scrollFrame_ = 0;  // the frame ScrollTo was called in; the scroll starts in a later one
};
