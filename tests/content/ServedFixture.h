#pragma once
// The hot-update suites with a content server: a tree published with the bundle tool and served by
// a real nginx on loopback, whose access log tells which files were asked for and how many at once.
#include <memory>

#include "support/NginxServer.h"
#include "content/UpdateFixture.h"

namespace updatetest {

using testsupport::NginxServer;

class ServedUpdateTest : public UpdateTest {
protected:
    void SetUp() override {
        if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
        UpdateTest::SetUp();
        server_ = std::make_unique<ContentTree>(root_ / "server");
    }
    void TearDown() override {
        if (!server_) return;
        UpdateTest::TearDown();
        nginx_.reset();
    }

    ContentTree& Server() { return *server_; }

    // (Re)starts nginx over the server tree and points the update at it.
    void Serve(const std::string& directives = {}) {
        nginx_.reset();
        nginx_ = std::make_unique<NginxServer>(NginxServer::Options{server_->root(), directives});
        Manager().SetUpdateUri(nginx_->BaseUrl());
    }
    NginxServer& Nginx() { return *nginx_; }
    std::vector<NginxServer::Access> Log() const { return nginx_->AccessLog(); }
    int Requests(const std::string& uri) const { return NginxServer::CountUri(Log(), uri); }
    // The content files asked for (not the list or signature), in order.
    std::vector<std::string> ContentRequests() const {
        std::vector<std::string> out;
        for (const auto& a : Log())
            if (a.uri != "/filesign" && a.uri != "/filelist") out.push_back(a.uri.substr(1));
        return out;
    }

    // Every file a record names has the MD5 the record gives, in the folder it names.
    void ExpectRecordsMatchFiles() {
        const auto record = ReadJson(UpdateFolder() / "updatedfiles.txt");
        for (auto it = record.begin(); it != record.end(); ++it) {
            if (!it.value().is_array()) continue;
            EXPECT_EQ(Md5(ReadFile(UpdateFolder() / it.key())), it.value()[0].get<std::string>()) << it.key();
        }
        const auto temp = ReadJson(TempUpdateFolder() / "filelist_tmp.txt");
        for (auto it = temp.begin(); it != temp.end(); ++it)
            EXPECT_EQ(Md5(ReadFile(TempUpdateFolder() / it.key())), it.value()[0].get<std::string>()) << it.key();
    }

    std::unique_ptr<ContentTree> server_;
    std::unique_ptr<NginxServer> nginx_;
};

}  // namespace updatetest
