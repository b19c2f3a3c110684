// The resource manager's script files where no manager is up: the app's Lua folder (the script
// host's fixture app, tests/fixtures/scripthost), and nothing outside it.
#include <string>

#include <gtest/gtest.h>

#include "content/ResManager.h"
#include "support/EngineFixture.h"

namespace {

class ResManagerLua : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::AppSettings settings;
        settings.appFolder = std::string(VOSSA_SOURCE_DIR) + "/tests/fixtures/scripthost";
        ResetEngine(settings);
    }
};

TEST_F(ResManagerLua, LoadLuaBytesReadsTheAppsLuaFolderOnly) {
    using Com::Vossa::Framework::Manager::ResManager;
    EXPECT_TRUE(ResManager::LoadLuaBytes("sys/Init"));
    EXPECT_TRUE(ResManager::LoadLuaBytes("sys/Init.lua"));
    EXPECT_EQ(ResManager::LoadLuaBytes("a/b.lua"), ResManager::LoadLuaBytes("a/b"));
    for (const char* name : {"../secret.lua", "../secret", "a/../../secret.lua", "/etc/hostname", "", "sys", "none"}) {
        EXPECT_FALSE(ResManager::LoadLuaBytes(name)) << name;
    }
}

}  // namespace
