#pragma once
// The scripts' HTTP requests against the Python HTTP peer (tests/peers/http_peer.py), made from the
// scripts in one frame, and what the scripts heard of them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "net/NetTestSupport.h"
#include "support/HttpPeer.h"

namespace nettest {

// A NetTest with the HTTP peer running.
class ScriptHttpTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        peer_ = std::make_unique<testsupport::HttpPeer>();
        port_ = peer_->port();
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        NetTest::TearDown();
        peer_.reset();
    }
    std::string Url(const std::string& path, int port = 0) const {
        return "http://127.0.0.1:" + std::to_string(port ? port : port_) + path;
    }
    // Makes the requests from the scripts in one frame and waits for every answer.
    std::vector<std::string> Request(const std::vector<std::pair<int, std::string>>& requests, const std::string& data = "") {
        Scripts().DoString("RECEIVED = {}");
        for (const auto& [key, url] : requests) {
            Scripts().SetValue("URL", engine::Variant(url));
            Scripts().SetValue("DATA", engine::Variant(data));
            Scripts().DoString("Com.Vossa.Framework.Utils.ioo.networkManager:HttpRequest(" + std::to_string(key) + ", URL, DATA)");
        }
        EXPECT_TRUE(StepUntil([&] { return ReceivedCount() >= requests.size(); }, 10));
        return Received();
    }

    std::unique_ptr<testsupport::HttpPeer> peer_;
    int port_ = 0;
};

}  // namespace nettest
