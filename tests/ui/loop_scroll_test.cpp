// The recycling list on a real clipped panel and scroll view: positions and the live window of
// indices after each step of a scroll walk, against a model of the list written from the layout
// table; the pool's bound; appending, renaming, scrolling to a key, missing templates.
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Transform.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIScrollView.h"
#include "platform/toolkit/UIWidget.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"
#include "ui/UILoopScrollView.h"

using Dir = UILoopScrollView::EDir;
using engine::Vector3;

namespace {

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("k" + std::to_string(i));
    return keys;
}

// What the list should show, from the layout table and the recycling rules, kept apart from the
// component: a window [first, first + live) that moves on as whole rows pass.
struct Model {
    Dir dir;
    int columns, count, live;
    float cell, head;
    int first = 0;

    bool vertical() const { return dir == Dir::Up_to_Down || dir == Dir::Down_to_Up; }
    // Distance moved towards later keys for a panel at p.
    float Distance(Vector3 p) const {
        switch (dir) {
            case Dir::Down_to_Up: return p.y;
            case Dir::Up_to_Down: return -p.y;
            case Dir::Right_to_Left: return -p.x;
            case Dir::Left_to_Right: return p.x;
        }
        return 0;
    }
    void Move(float before, float after) {
        if (after == before) return;
        float d = after;
        if (head > 0) d = d <= head ? 0 : d - head;
        const int row = static_cast<int>(d / cell);
        const int k = live / columns;
        const int last = first + live - 1;
        if (after > before) {
            if (row > first / columns) first = std::max(first, std::min(row * columns, count - live));
        } else if (last / columns > row + k - 1) {
            first = std::min(first, std::max(0, (row + k) * columns - live));
        }
    }
    Vector3 Position(int i, bool topPivot) const {
        const float r = static_cast<float>(i / columns), c = static_cast<float>(i % columns);
        const float across = 100.f * c;
        switch (dir) {
            case Dir::Left_to_Right: return {-(head + cell * r), topPivot ? -across : across, 0};
            case Dir::Right_to_Left: return {head + cell * r, topPivot ? -across : across, 0};
            case Dir::Up_to_Down: return {across, head + cell * r, 0};
            case Dir::Down_to_Up: return {across, -(head + cell * r), 0};
        }
        return {};
    }
};

class LoopScroll : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        item_ = std::make_unique<engine::Prefab>("Item.prefab", nlohmann::json{{"name", "Item"}, {"components", {{{"type", "UIWidget"}}}}});
        head_ = std::make_unique<engine::Prefab>(
            "Head.prefab", nlohmann::json{{"name", "Head"}, {"components", {{{"type", "UIWidget"}, {"fields", {{"width", 80}, {"height", 80}}}}}}});
    }

    // A 500 × 500 soft-clipped view with 100-pixel cells, built inactive so that the list wakes
    // with its fields set.
    UILoopScrollView& Build(Dir dir, int columns, bool head, bool withTemplate = true) {
        engine::GameObject& go = engine::GameObject::Create("List");
        go.SetActive(false);
        panel_ = go.AddComponent<toolkit::UIPanel>();
        panel_->set_clipping(toolkit::Clipping::SoftClip);
        panel_->set_baseClipRegion({0, 0, 500, 500});
        panel_->set_clipSoftness({0, 0});
        view_ = go.AddComponent<toolkit::UIScrollView>();
        view_->contentPivot = toolkit::Pivot::TopLeft;
        UILoopScrollView& list = *go.AddComponent<UILoopScrollView>();
        list.dir = dir;
        list.maxColum = columns;
        list.isShowHead = head;
        if (withTemplate) list.itemPrefab = item_.get();
        list.headPrefab = head_.get();
        list.itemParent = &engine::GameObject::Create("Grid", &go);
        list.cellWidth = 100;
        list.cellHeight = 100;
        list.OnItemInit = [this](engine::GameObject*, int32_t index) { calls_.push_back(index); };
        go.SetActive(true);
        return list;
    }

    std::unique_ptr<engine::Prefab> item_, head_;
    toolkit::UIPanel* panel_ = nullptr;
    toolkit::UIScrollView* view_ = nullptr;
    std::vector<int32_t> calls_;
};

TEST_F(LoopScroll, WindowAndPositionsFollowAScrollWalkInEveryDirection) {
    // Steps along the direction that reveals later keys (negative: back), with jumps far down.
    const std::vector<float> walk = {30, 50, 180, 250, -120, 40, 995, -70, 12000, -11800, 99999, -3, -99999, 333, -333};
    for (Dir dir : {Dir::Left_to_Right, Dir::Right_to_Left, Dir::Up_to_Down, Dir::Down_to_Up}) {
        for (bool head : {false, true}) {
            for (int columns : {1, 3}) {
                SCOPED_TRACE(testing::Message() << "dir " << static_cast<int>(dir) << " head " << head << " columns " << columns);
                ResetEngine();
                calls_.clear();
                const int count = 1000;
                UILoopScrollView& list = Build(dir, columns, head);
                list.Init(Keys(count));
                Model model{dir, columns, count, (5 + 1) * columns, 100, head ? 80.f : 0.f};
                ASSERT_EQ(list.initCount, model.live);
                const bool vertical = model.vertical();
                // Unit move towards later keys in the panel's space.
                const Vector3 unit = dir == Dir::Down_to_Up ? Vector3{0, 1, 0}
                                     : dir == Dir::Up_to_Down ? Vector3{0, -1, 0}
                                     : dir == Dir::Right_to_Left ? Vector3{-1, 0, 0}
                                                                 : Vector3{1, 0, 0};
                float at = 0;
                for (std::size_t s = 0; s <= walk.size(); ++s) {
                    if (s > 0) {
                        float step = walk[s - 1];
                        // Keep the walk inside the list and at or after its start.
                        step = std::max(step, -at);
                        const float before = at;
                        at += step;
                        view_->MoveRelative({unit.x * step, unit.y * step, 0});
                        model.Move(before, at);
                    }
                    SCOPED_TRACE(testing::Message() << "step " << s << " at " << at);
                    const auto& items = list.GetItemList();
                    ASSERT_EQ(static_cast<int>(items.size()), model.live);
                    EXPECT_EQ(list.firstItem->index, model.first);
                    for (int i = 0; i < model.live; ++i) {
                        EXPECT_EQ(items[static_cast<std::size_t>(i)]->index, model.first + i);
                        const Vector3 p = items[static_cast<std::size_t>(i)]->obj->transform().localPosition;
                        EXPECT_EQ(p, model.Position(model.first + i, !vertical)) << "item " << model.first + i;
                        EXPECT_EQ(items[static_cast<std::size_t>(i)]->obj->name(), "k" + std::to_string(model.first + i));
                    }
                    EXPECT_LE(static_cast<int>(list.itemLoop.size()), columns * 6);
                }
                // Jumps fill each live item once instead of once per row passed.
                EXPECT_LT(calls_.size(), 60u * static_cast<std::size_t>(model.live));
            }
        }
    }
}

TEST_F(LoopScroll, HeadShiftsTheRowsAndTheDistance) {
    UILoopScrollView& list = Build(Dir::Down_to_Up, 1, true);
    list.Init(Keys(100));
    EXPECT_EQ(list.headItem.obj->transform().localPosition, (Vector3{0, 0, 0}));
    EXPECT_EQ(list.GetItemList()[0]->obj->transform().localPosition, (Vector3{0, -80, 0}));
    view_->MoveRelative({0, 50, 0});
    EXPECT_EQ(list.firstItem->index, 0);  // within the head
    view_->MoveRelative({0, 130, 0});     // 180 in all: counts as 100
    EXPECT_EQ(list.firstItem->index, 1);
}

TEST_F(LoopScroll, AppendFillsOnlyFreeLiveSlots) {
    struct Case {
        int before, added, newItems;
    };
    for (const Case c : {Case{2, 3, 3}, Case{20, 3, 0}}) {
        SCOPED_TRACE(c.before);
        ResetEngine();
        calls_.clear();
        UILoopScrollView& list = Build(Dir::Down_to_Up, 1, false);
        list.Init(Keys(c.before));
        const int objects = list.itemObjectCount();
        calls_.clear();
        std::vector<std::string> more;
        for (int i = 0; i < c.added; ++i) more.push_back("new" + std::to_string(i));
        list.Append(more);
        EXPECT_EQ(list.itemObjectCount() - objects, c.newItems);
        std::vector<int32_t> expected;
        for (int i = 0; i < c.newItems; ++i) expected.push_back(c.before + i);
        EXPECT_EQ(calls_, expected);
        for (int i = 0; i < c.newItems; ++i) EXPECT_EQ(list.GetItemList()[static_cast<std::size_t>(c.before + i)]->name, "new" + std::to_string(i));
        EXPECT_EQ(list.dataDict.at("new0"), c.before);
    }
}

TEST_F(LoopScroll, RenamedKeyKeepsItsIndexAndCanBeScrolledTo) {
    UILoopScrollView& list = Build(Dir::Down_to_Up, 1, false);
    list.Init(Keys(100));
    list.ChangeItemName("k1", "one");
    EXPECT_EQ(list.dataDict.count("k1"), 0u);
    EXPECT_EQ(list.dataDict.at("one"), 1);
    EXPECT_EQ(list.dataList[1], "one");
    EXPECT_NE(list.itemParent->FindChild("one"), nullptr);
    list.ChangeItemName("absent", "x");  // nothing
    EXPECT_EQ(list.dataDict.count("x"), 0u);

    // Key 1 is fully visible: done on the next frame without moving. Key 40 lies below.
    int done = 0;
    list.ScrollTo("one", [&] { ++done; });
    EXPECT_EQ(done, 0);
    engine::Engine::Step();
    engine::Engine::Step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(panel_->transform().localPosition, (Vector3{0, 0, 0}));
    list.ChangeItemName("k40", "forty");
    list.ScrollTo("forty", [&] { ++done; });
    ASSERT_TRUE(testsupport::StepUntil([&] { return done == 2; }, 5));
    EXPECT_GT(panel_->transform().localPosition.y, 3000.f);
    testsupport::ConsoleCapture console;
    list.ScrollTo("nothing", [&] { ++done; });
    engine::Engine::Step();
    engine::Engine::Step();
    EXPECT_EQ(done, 3);
    EXPECT_TRUE(console.Contains("scroll error: no item:nothing"));
}

TEST_F(LoopScroll, MissingItemTemplateIsAnErrorLineAndNoItems) {
    testsupport::ConsoleCapture console;
    UILoopScrollView& list = Build(Dir::Down_to_Up, 1, false, false);
    list.Init(Keys(10));
    EXPECT_TRUE(list.GetItemList().empty());
    EXPECT_TRUE(console.Contains("LoopScrollView itemPrefab is null  layer:"));
    view_->MoveRelative({0, 500, 0});  // nothing to move
    EXPECT_TRUE(list.GetItemList().empty());
}

TEST_F(LoopScroll, BoundsReachTheWholeVirtualList) {
    UILoopScrollView& list = Build(Dir::Down_to_Up, 1, false);
    list.Init(Keys(100));
    toolkit::Bounds b{{0, -550, 0}, {100, 50, 0}, false};
    EXPECT_FALSE(list.AdjustBounds(b));  // at the start: left alone
    EXPECT_EQ(b.min.y, -550.f);
    view_->MoveRelative({0, 1000, 0});
    ASSERT_EQ(list.firstItem->index, 10);
    toolkit::Bounds c{{0, -1550, 0}, {100, -950, 0}, false};
    EXPECT_TRUE(list.AdjustBounds(c));
    EXPECT_EQ(c.max.y, -950.f + 1000.f);
    EXPECT_EQ(c.min.y, -1550.f - 100.f * 84);
}

TEST_F(LoopScroll, RefreshesReuseThePoolAndCatchUpWithTheCurrentPosition) {
    UILoopScrollView& list = Build(Dir::Down_to_Up, 2, false);
    list.Init(Keys(100));
    const int made = list.itemObjectCount();
    EXPECT_EQ(made, 12);
    for (int round = 0; round < 3; ++round) {
        list.ResetWithoutPos();
        EXPECT_LE(static_cast<int>(list.itemLoop.size()), 2 * 6);
        list.Init(Keys(round == 1 ? 3 : 100));
    }
    // Twelve live items each time, taken from the pool: no more objects than the first Init made.
    EXPECT_EQ(list.itemObjectCount(), made);

    view_->MoveRelative({0, 1000, 0});
    ASSERT_EQ(list.firstItem->index, 20);
    list.RefreshWithCurPos(Keys(100));
    EXPECT_EQ(list.firstItem->index, 20);
    EXPECT_EQ(list.GetItemList().back()->index, 31);
    EXPECT_EQ(list.posAdptFrame, 1);
    engine::Engine::Step();
    engine::Engine::Step();
    EXPECT_EQ(list.posAdptFrame, -1);
}

}  // namespace
