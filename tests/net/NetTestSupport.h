#pragma once
// What the network suites share besides the loopback peers (support/Peers.h): stepping frames
// until something happened, and a scene with a game manager whose scripts record every network
// event they hear through "OnGeneralMsgCallBack". Here the game manager is core's stand-in
// (core/TestPorts.h); the app's tests of the network put the real one in.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "core/ScriptHost.h"
#include "core/TestPorts.h"
#include "net/NetEvent.h"
#include "net/NetworkManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/host/Activity.h"
#include "support/EngineFixture.h"
#include "support/Peers.h"

namespace nettest {

using testsupport::Hex;
using testsupport::PeerProcess;
using testsupport::Unhex;

// The scripts reach the network manager as in the game, through
// "Com.Vossa.Framework.Utils.ioo.networkManager". ioo is the app room's; the network room's test
// program registers this under its name instead (ProgramSetup.cpp), answering through the same
// lookup.
struct ScriptLookup {
    static Com::Vossa::Framework::Net::NetworkManager* networkManager() {
        return Com::Vossa::Framework::ManagerLookup::Find<Com::Vossa::Framework::Net::NetworkManager>();
    }
    static void Bind(engine::TypeBuilder<ScriptLookup>& b) { b.StaticReadOnly("networkManager", &ScriptLookup::networkManager); }
};

// Steps frames (virtual clock) until pred holds or the real time-out passes.
inline bool StepUntil(const std::function<bool()>& pred, double seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        engine::Engine::Step();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Steps frames for a while of real time (to show that nothing arrives).
inline void StepFor(double seconds) {
    StepUntil([] { return false; }, seconds);
}

// Boot scripts that record every network event as "key|hexpayload" or "key|hexpayload|sn".
inline const char* kRecordingInit = R"(
traceback = debug.traceback
for _, n in ipairs({"Vector3", "Vector2", "Vector4", "Quaternion", "Color", "Ray", "Bounds", "Raycast", "Touch"}) do
  _G[n] = { Get = function() end, New = function() end }
end
function Update() end
function LateUpdate() end
function FixedUpdate() end
function OnLevelWasLoaded() end
)";
inline const char* kRecordingStart = R"(
GameManager = {}
RECEIVED = {}
local function hex(s) return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end)) end
function OnGeneralMsgCallBack(key, payload, sn)
  local line = tostring(key) .. "|" .. hex(payload)
  if sn ~= nil then line = line .. "|" .. tostring(sn) end
  RECEIVED[#RECEIVED + 1] = line
  if ON_EVENT then ON_EVENT(key, payload, sn) end
end
network = {}
function network.Unload() UNLOADED = (UNLOADED or 0) + 1 end
)";

// A fresh engine with the scene "GameManager" (a game manager and the network manager) and the
// recording scripts; the network queues, the test receiver and the configuration start clean.
class NetTest : public testsupport::EngineTest {
protected:
    using NetworkManager = Com::Vossa::Framework::Net::NetworkManager;
    using ScriptHost = Com::Vossa::Framework::Manager::ScriptHost;

    // The game manager on the scene object: core's stand-in, on whose side the scripts come from
    // the app's Lua folder. The app's tests override both with the real ones.
    virtual void AddGameManager(engine::GameObject& go) { go.AddComponent<coretest::TestGameHost>(); }
    virtual bool OnTestSides() const { return true; }

    void SetUp() override {
        EngineTest::SetUp();
        if (OnTestSides()) scriptFiles_ = std::make_unique<coretest::LuaFolder>();
        Fresh();
        WriteAppFile("Lua/sys/Init.lua", kRecordingInit);
        WriteAppFile("Lua/sys/Start.lua", kRecordingStart);
    }
    void TearDown() override {
        NetworkManager::WaitForHttpWorkers();
        engine::Engine::Reset();
        Fresh();
        Debugger::SetGameManagerExists(false);
        Debugger::SetFullLogging(false);
        scriptFiles_.reset();
        EngineTest::TearDown();
    }
    static void Fresh() {
        host::Activity::Current().Reset();
        Com::Vossa::Framework::Net::NetEventQueues::Clear();
        NetworkManager::SetEventReceiver({});
        GameConfig::ResetToDefaults(false);
    }

    // The scene: "GameManager" with both managers; the script host is made on first use.
    NetworkManager& MakeScene() {
        auto& go = engine::GameObject::Create("GameManager");
        AddGameManager(go);
        network_ = go.AddComponent<NetworkManager>();
        return *network_;
    }
    ScriptHost& Scripts() { return *Com::Vossa::Framework::GameHost::Get().Scripts(); }
    // What the scripts heard, in order.
    std::vector<std::string> Received() {
        std::vector<std::string> out;
        for (const auto& v : Scripts().TableValues("RECEIVED").value_or(std::vector<engine::Variant>{})) out.push_back(v.ToText());
        return out;
    }
    size_t ReceivedCount() { return Received().size(); }

    NetworkManager* network_ = nullptr;
    std::unique_ptr<coretest::LuaFolder> scriptFiles_;
};

}  // namespace nettest
