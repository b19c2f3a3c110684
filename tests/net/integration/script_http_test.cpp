// The scripts' HTTP requests on the managed road (pooled workers, a client per request) against
// the Python peer and nginx, heard by the scripts through "OnGeneralMsgCallBack". The native road,
// whose answers come back through the app's PlatformAdapter, is tested with the app.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameConfig.h"
#include "net/NetTestSupport.h"
#include "net/NetworkManager.h"
#include "net/integration/ScriptHttpTest.h"
#include "platform/engine/Engine.h"
#include "support/ConsoleCapture.h"
#include "support/HttpPeer.h"
#include "support/NginxServer.h"

using nettest::Hex;
using nettest::StepUntil;
using testsupport::HttpPeer;

namespace {

using nettest::ScriptHttpTest;

TEST_F(ScriptHttpTest, TheManagedRoadDeliversTheDecodedAnswerOrMinusOne) {
    GameConfig::androidNativeHttp = false;
    GameConfig::httpTimeout = 1;
    MakeScene();
    ASSERT_TRUE(testsupport::TestCertificates::Shared().ok());
    HttpPeer tls({.tls = &testsupport::TestCertificates::Shared().pair("trusted")});
    const int tlsPort = tls.port();
    ASSERT_TRUE(testsupport::NginxServer::Available()) << "nginx is not installed";
    testsupport::NginxServer nginx({{}, "    keepalive_timeout 0;\n"});
    nginx.Serve("hello.txt", "from nginx");

    struct Case {
        std::string url;
        std::string answer;
    } cases[] = {
        {Url("/answer?text=a%2Bb%2520c"), "a b c"},
        {Url("/answer?status=302&location=/echo&text=moved"), "moved"},
        {Url("/answer?status=404&text=nope"), "-1"},
        {Url("/answer?sleep=3&text=late"), "-1"},  // past the 1 s time-out
        {Url("/", testsupport::FreeLoopbackPort()), "-1"},
        {"file:///etc/hostname", "-1"},
        {"https://127.0.0.1:" + std::to_string(tlsPort) + "/answer?text=x", "-1"},  // an unknown CA
        {nginx.Url("/hello.txt"), "-1"},  // nginx refuses a POST to a static file (405)
    };
    std::vector<std::pair<int, std::string>> requests;
    int key = 1;
    for (const auto& c : cases) requests.emplace_back(key++, c.url);
    const std::vector<std::string> heard = Request(requests);
    ASSERT_EQ(heard.size(), std::size(cases));
    // Each answer under its own key, whatever order they finished in.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string want = std::to_string(i + 1) + "|" + Hex(cases[i].answer);
        EXPECT_NE(std::find(heard.begin(), heard.end(), want), heard.end()) << cases[i].url;
    }
    EXPECT_EQ(NetworkManager::RunningHttpWorkers(), 0);
}

TEST_F(ScriptHttpTest, EveryManagedRequestIsAPostWithTheScriptsBody) {
    GameConfig::androidNativeHttp = false;
    MakeScene();
    for (const std::string data : {"", "k=v&x=%41"}) {
        const auto heard = Request({{7, Url("/echo")}}, data);
        ASSERT_EQ(heard.size(), 1u);
        const std::string echo = nettest::Unhex(heard[0].substr(2));
        EXPECT_NE(echo.find("\"method\": \"POST\""), std::string::npos) << echo;
        EXPECT_NE(echo.find("\"body\": \"" + Hex(data) + "\""), std::string::npos) << echo;
    }
}

TEST_F(ScriptHttpTest, AFailureWarnsOnceWithoutTheQueryOrTheBody) {
    GameConfig::androidNativeHttp = false;
    MakeScene();
    testsupport::ConsoleCapture console;
    const std::string url = Url("/answer?status=500&token=s3cret", testsupport::FreeLoopbackPort());
    const auto heard = Request({{3, url}}, "password=hunter2");
    EXPECT_EQ(heard, std::vector<std::string>{"3|" + Hex("-1")});
    std::vector<std::string> warnings;
    for (const auto& line : console.Lines())
        if (line.text.find("Net Exception!") != std::string::npos) warnings.push_back(line.text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("url:" + url.substr(0, url.find('?')) + " data:16, exception:"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find("s3cret"), std::string::npos);
    EXPECT_EQ(warnings[0].find("hunter2"), std::string::npos);
}

// This process's threads, by id.
std::set<std::string> ProcessThreads() {
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(entry.path().filename());
    return ids;
}

TEST_F(ScriptHttpTest, RequestsOneAfterAnotherShareAWorkerAndRequestsAtOnceWaitForNoOther) {
    GameConfig::androidNativeHttp = false;
    MakeScene();
    Scripts();
    // This peer says when a request's head has arrived; it answers after the sleep the URL asks for.
    testsupport::PeerProcess reporting({"/usr/bin/python3", testsupport::PeerScript("http_peer.py"), "--report"});
    const int port = reporting.ReadPort();
    ASSERT_GT(port, 0);
    auto httpRequest = [&](int key, double sleep) {
        Scripts().SetValue("URL", engine::Variant(Url("/answer?text=ok&sleep=" + std::to_string(sleep), port)));
        Scripts().DoString("Com.Vossa.Framework.Utils.ioo.networkManager:HttpRequest(" + std::to_string(key) + ", URL, '')");
    };

    // The first request starts the pool's worker (and whatever else a process starts with its first
    // thread, e.g. a sanitizer's own); each later one, while in flight, may add no thread to those.
    std::set<std::string> before;
    std::set<std::string> serving;
    for (int key = 1; key <= 4; ++key) {
        Scripts().DoString("RECEIVED = {}");
        httpRequest(key, 0.2);
        ASSERT_TRUE(reporting.WaitFor("request POST"));
        if (key > 1)
            for (const std::string& id : ProcessThreads())
                if (!before.count(id)) serving.insert(id);
        ASSERT_TRUE(StepUntil([&] { return ReceivedCount() == 1; }));
        EXPECT_EQ(Received()[0], std::to_string(key) + "|" + Hex("ok"));
        if (key == 1) before = ProcessThreads();
    }
    EXPECT_TRUE(serving.empty()) << "requests one after another started " << serving.size() << " more threads";

    // Two at once: the second reaches the peer while the first still waits for its answer.
    Scripts().DoString("RECEIVED = {}");
    httpRequest(5, 2);
    httpRequest(6, 2);
    ASSERT_TRUE(reporting.WaitFor("request POST"));
    EXPECT_TRUE(reporting.WaitFor("request POST", 1.5)) << "the second request waited for the first";
    ASSERT_TRUE(StepUntil([&] { return ReceivedCount() == 2; }, 10));
    EXPECT_EQ(NetworkManager::RunningHttpWorkers(), 0);
}

}  // namespace
