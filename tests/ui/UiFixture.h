#pragma once
// A fresh engine with the scene the UI stack expects: a UI root tagged "MainGui" with a UI camera
// and the layer parent tagged "Gui"; a "GameManager" object carrying the game, bundle, resource and
// UI managers; layer templates written as real bundles into the built-in folder; script tables
// that append every call they receive to the global list LOG. The game manager is core's stand-in
// (content/ContentPorts.h), with the content room's side of ContentAccess; the app's tests put
// the real ones in.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/BundleManager.h"
#include "content/BundleUtils.h"
#include "content/ContentBundles.h"
#include "content/ContentPorts.h"
#include "content/ResManager.h"
#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "core/ScriptHost.h"
#include "core/TestPorts.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIRoot.h"
#include "support/EngineFixture.h"
#include "ui/UIManager.h"

namespace uitest {

using Com::Vossa::Framework::Manager::BundleManager;
using Com::Vossa::Framework::Manager::ResManager;
using Com::Vossa::Framework::Manager::ScriptHost;
using Com::Vossa::Framework::Manager::UIManager;
using json = nlohmann::json;

// The scripts reach the UI manager as in the game, through "Com.Vossa.Framework.Utils.ioo.uiManager".
// ioo is the app room's; the UI room's test program registers this under its name instead
// (ProgramSetup.cpp), answering through the same lookup.
struct ScriptLookup {
    static UIManager* uiManager() { return Com::Vossa::Framework::ManagerLookup::Find<UIManager>(); }
    static void Bind(engine::TypeBuilder<ScriptLookup>& b) { b.StaticReadOnly("uiManager", &ScriptLookup::uiManager); }
};

// A layer template: a root panel at rootDepth, a child panel at childDepth, a button "Btn".
inline json LayerTree(const std::string& name, int rootDepth = 10, std::vector<int> childDepths = {}) {
    json children = json::array();
    int i = 0;
    for (int d : childDepths) children.push_back({{"name", "Panel" + std::to_string(i++)}, {"components", {{{"type", "UIPanel"}, {"fields", {{"depth", d}}}}}}});
    children.push_back({{"name", "Btn"}, {"components", {{{"type", "UIButton"}}}}});
    return {{"name", name}, {"components", {{{"type", "UIPanel"}, {"fields", {{"depth", rootDepth}}}}}}, {"children", children}};
}

// A message box: MsgBox on the root, "lblTitle", "lblContent", an inactive "BlackBg".
inline json MsgBoxTree(const std::string& name) {
    return {{"name", name},
            {"components", {{{"type", "UIPanel"}, {"fields", {{"depth", 0}}}}, {{"type", "Com.Vossa.Framework.MsgBox"}, {"fields", {{"blackBg", "BlackBg"}}}}}},
            {"children",
             {{{"name", "lblTitle"}, {"components", {{{"type", "UILabel"}}}}},
              {{"name", "lblContent"}, {"components", {{{"type", "UILabel"}}}}},
              {{"name", "BlackBg"}}}}};
}

// The message root: veil with spinner, both blockers (the manual one with a stuck guard), toasts.
inline json MsgRootTree() {
    return {{"name", "Msg"},
            {"tag", "Msg"},
            {"children",
             {{{"name", "LoadingPanel"}, {"active", false}, {"children", {{{"name", "Spinner"}}}}},
              {{"name", "DisablePanel"}, {"active", false}},
              {{"name", "ManualDisablePanel"}, {"active", false}, {"components", {{{"type", "Com.Vossa.Framework.Utils.StuckChecker"}}}}},
              {{"name", "MsgPanel"}, {"active", false}, {"components", {{{"type", "Com.Vossa.Framework.MsgTips"}}}}}}}};
}

// A toast: alpha and position tweens of 1 s on the root; type 0 and type 1 templates.
inline json MsgTipTree() {
    auto type = [](const std::string& n) {
        return json{{"name", n},
                    {"active", false},
                    {"children",
                     {{{"name", "lblMsg"}, {"components", {{{"type", "UILabel"}, {"fields", {{"overflowMethod", 2}, {"fontSize", 20}}}}}}},
                      {{"name", "sprBg"}, {"components", {{{"type", "UISprite"}}}}}}}};
    };
    return {{"name", "MsgTip"},
            {"components",
             {{{"type", "TweenAlpha"}, {"enabled", false}, {"fields", {{"from", 1}, {"to", 0}, {"duration", 1.0}}}},
              {{"type", "TweenPosition"}, {"enabled", false}, {"fields", {{"duration", 0.2}}}},
              {{"type", "Com.Vossa.Framework.MsgTip"}, {"fields", {{"alphaTween", "."}, {"posTween", "."}}}}}},
            {"children", {type("type0"), type("type1")}}};
}

class UiTest : public testsupport::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        if (OnTestSides()) content_ = std::make_unique<contenttest::ContentSide>();
        GameConfig::ResetToDefaults(false);
        engine::GameObject& root = engine::GameObject::Create("UI Root");
        root.set_tag("MainGui");
        root.AddComponent<toolkit::UIRoot>();
        engine::GameObject::Create("Camera", &root).AddComponent<toolkit::UICamera>();
        engine::GameObject::Create("GUI", &root).set_tag("Gui");
        WriteAppFile("Resources/Prefabs/CommonPrefabs/MsgTip.prefab", MsgTipTree().dump());
        AddTemplate("Prefabs/CommonPrefabs/Msg.prefab", MsgRootTree());
    }
    void TearDown() override {
        engine::Engine::Reset();
        Debugger::SetGameManagerExists(false);
        Debugger::SetFullLogging(false);
        content_.reset();
        EngineTest::TearDown();
    }

    // The game manager on the scene object: core's stand-in, pumping the update as the game
    // manager does. The app's tests override both with the real ones.
    virtual void AddGameManager(engine::GameObject& go) { gm_ = &contenttest::AddGameHost(go); }
    virtual bool OnTestSides() const { return true; }

    // Call before Boot: the bundle of a template path.
    void AddTemplate(const std::string& path, const json& tree) {
        const std::string bundle = engine::bundle::Lower(Com::Vossa::Framework::Utils::BundleUtils::ResPath(path));
        const std::string asset = bundle.substr(bundle.find_last_of('/') + 1);
        testsupport::Put(appFolder_ / "StreamingAssets" / bundle,
                                engine::bundle::Write({{asset, engine::AssetKind::Prefab, testsupport::ToBytes(tree.dump())}}));
        bundles_.push_back({bundle, {}});
    }

    // The managers, the script host and the logging script tables.
    void Boot(const std::vector<std::string>& tables = {}) {
        testsupport::Put(appFolder_ / "StreamingAssets" / "StreamingAssets", testsupport::ManifestBundle(bundles_));
        engine::GameObject& go = engine::GameObject::Create("GameManager");
        AddGameManager(go);
        bm_ = go.AddComponent<BundleManager>();
        bm_->Init();
        go.AddComponent<ResManager>()->Init();
        ui_ = go.AddComponent<UIManager>();
        std::string lua = R"LUA(
LOG = {}
GameManager = GameManager or {}
function GameManager.OnWillInit(pop) LOG[#LOG + 1] = "WillInit(" .. tostring(pop) .. ")" end
function MakeLayer(name)
  local t = {}
  for _, f in ipairs({"OnInit", "Start", "OnShow", "OnHide", "OnRefresh", "OnEscapeKeyDown", "Destroy"}) do
    t[f] = function() LOG[#LOG + 1] = name .. "." .. f end
  end
  _G[name] = t
end
)LUA";
        for (const auto& t : tables) lua += "MakeLayer('" + t + "')\n";
        Host().DoString(lua);
    }

    ScriptHost& Host() { return *Com::Vossa::Framework::GameHost::Get().Scripts(); }

    // The log since the last call, as one line.
    std::string TakeLog() {
        std::string out;
        if (auto values = Host().TableValues("LOG"))
            for (const auto& v : *values) out += (out.empty() ? "" : " ") + v.ToText();
        Host().DoString("LOG = {}");
        return out;
    }

    engine::GameObject* Open(const std::string& name, bool pop) {
        engine::GameObject* got = nullptr;
        ui_->CreateLayer("Prefabs/Layers/" + name + ".prefab", pop, [&](engine::GameObject* go) { got = go; });
        for (int i = 0; i < 3 && !got; ++i) engine::Engine::Step();
        return got;
    }

    std::vector<std::pair<std::string, std::vector<std::string>>> bundles_;
    coretest::TestGameHost* gm_ = nullptr;  // the stand-in, when it is the one
    std::unique_ptr<contenttest::ContentSide> content_;
    BundleManager* bm_ = nullptr;
    UIManager* ui_ = nullptr;
};

}  // namespace uitest
