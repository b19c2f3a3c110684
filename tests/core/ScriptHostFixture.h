#pragma once
// A fresh engine whose app folder is the script host's fixture app (tests/fixtures/scripthost), so
// that every script comes from its real Lua/ folder (read as the content room reads it without a
// resource manager); the host activity's record starts empty.
#include <memory>
#include <string>
#include <vector>

#include "core/Debugger.h"
#include "core/ScriptHost.h"
#include "core/TestPorts.h"
#include "platform/host/Activity.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

class ScriptHostTest : public testsupport::EngineTest {
protected:
    using ScriptHost = Com::Vossa::Framework::Manager::ScriptHost;
    using ScriptError = Com::Vossa::Framework::Manager::ScriptError;

    void SetUp() override {
        EngineTest::SetUp();
        engine::AppSettings settings;
        settings.appFolder = std::string(VOSSA_SOURCE_DIR) + "/tests/fixtures/scripthost";
        ResetEngine(settings);
        host::Activity::Current().ClearCalls();
        // As before the game manager exists: ordinary lines print.
        Debugger::SetGameManagerExists(false);
        Debugger::SetFullLogging(false);
    }
    void TearDown() override {
        Debugger::SetGameManagerExists(false);
        Debugger::SetFullLogging(false);
        EngineTest::TearDown();
    }

    static std::unique_ptr<ScriptHost> Boot(const std::string& name = "1") {
        auto host = std::make_unique<ScriptHost>(name);
        host->Start();
        return host;
    }

    // The texts the host activity's crash reporter received.
    static std::vector<std::string> CrashReports() {
        std::vector<std::string> reports;
        for (const auto& call : host::Activity::Current().CallsOf("firebaseCrash")) reports.push_back(call.args.at(0).AsString());
        return reports;
    }

    // The trace the fixture scripts keep, as texts.
    static std::vector<std::string> Trace(ScriptHost& host) {
        std::vector<std::string> out;
        for (const auto& v : host.TableValues("trace").value_or(std::vector<engine::Variant>{})) out.push_back(v.ToText());
        return out;
    }

    coretest::LuaFolder scripts_;

    static bool HasLine(const testsupport::ConsoleCapture& console, engine::LogType type, const std::string& fragment) {
        for (const auto& line : console.Lines()) {
            if (line.type == type && line.text.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
};
