#pragma once
// A fresh engine on the device platform (built-in folder APP!assets/ = APP/StreamingAssets) with a
// "GameManager" object carrying the bundle and resource managers, the content room's side of
// ContentAccess, and helpers that write bundle files into the built-in folder.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/BundleManager.h"
#include "content/ContentBundles.h"
#include "content/ContentPorts.h"
#include "content/ResManager.h"
#include "core/Debugger.h"
#include "platform/engine/GameObject.h"
#include "support/EngineFixture.h"

class ContentTest : public testsupport::EngineTest {
protected:
    using BundleManager = Com::Vossa::Framework::Manager::BundleManager;
    using ResManager = Com::Vossa::Framework::Manager::ResManager;
    using Bytes = testsupport::Bytes;

    void TearDown() override {
        Debugger::SetGameManagerExists(false);
        EngineTest::TearDown();
    }

    std::filesystem::path Streaming() const { return appFolder_ / "StreamingAssets"; }

    // A plain bundle whose main asset is a text asset named like the path's file name.
    void WriteBundle(const std::string& path, const std::string& text = "text") const {
        const auto slash = path.find_last_of('/');
        testsupport::Put(Streaming() / path, testsupport::TextBundle(slash == std::string::npos ? path : path.substr(slash + 1), text));
    }
    void WriteManifest(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) const {
        testsupport::Put(Streaming() / "StreamingAssets", testsupport::ManifestBundle(bundles));
    }

    // The managers, made and initialised on first use (after the files are written).
    BundleManager& Bundles() {
        if (!bundles_) {
            engine::GameObject& go = engine::GameObject::Create("GameManager");
            bundles_ = go.AddComponent<BundleManager>();
            bundles_->Init();
            resources_ = go.AddComponent<ResManager>();
            resources_->Init();
        }
        return *bundles_;
    }
    ResManager& Resources() {
        Bundles();
        return *resources_;
    }

    BundleManager* bundles_ = nullptr;
    ResManager* resources_ = nullptr;
    contenttest::ContentSide content_;
};
