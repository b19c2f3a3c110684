// The hot update's download and finish against nginx, with one worker and with three.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Util.h"
#include "content/ServedFixture.h"

using namespace updatetest;

namespace {

struct Mode {
    const char* name;
    bool concurrent;
};
const Mode kModes[] = {{"one worker", false}, {"three workers", true}};

class HotUpdateDownload : public ServedUpdateTest {
protected:
    // Built-in content of one file; the server adds `files` in this order of names.
    void PrepareServer(const std::vector<std::pair<std::string, std::string>>& files) {
        BuiltIn().Put("base.bytes", "base");
        BuiltIn().Publish();
        Server().Put("base.bytes", "base");
        for (const auto& [path, body] : files) Server().Put(path, body);
        Server().Publish();
    }
    // A fresh manager and scene (as a new process would have them), checked against the server.
    Report Restart(bool concurrent, const std::string& directives = {}) {
        engine::Engine::Reset(engine::Engine::settings());
        Manager().Reset();
        MakeScene(concurrent);
        if (!nginx_) Serve(directives);
        Manager().SetUpdateUri(Nginx().BaseUrl());
        InitManager();
        return Check();
    }
    void ExpectFinishedAsServer() {
        for (const auto& [path, md5] : Server().Files()) {
            if (path == "base.bytes") continue;
            EXPECT_EQ(Md5(ReadFile(UpdateFolder() / path)), md5) << path;
            EXPECT_TRUE(Manager().Exist(path)) << path;
        }
        EXPECT_EQ(ReadFile(UpdateFolder() / "filesign"), Server().Get("filesign"));
        EXPECT_EQ(ReadFile(UpdateFolder() / "filelist"), Server().Get("filelist"));
        const auto record = ReadJson(UpdateFolder() / "updatedfiles.txt");
        EXPECT_EQ(record["filesign"], "1");
        EXPECT_EQ(record["filelist"], "1");
        EXPECT_TRUE(fs::is_empty(TempUpdateFolder()));
        EXPECT_FALSE(fs::exists(dataFolder_ / "temp" / "update_finish" / "journal.json"));
        ExpectRecordsMatchFiles();
    }
};

TEST_F(HotUpdateDownload, ReportsProgressAndFinishes) {
        // The list is in name order, which is the download order.
    PrepareServer({{"a100.bytes", std::string(100, 'a')}, {"b/f200.bytes", std::string(200, 'b')}, {"c/d/f300.bytes", std::string(300, 'c')}});
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        ClearUpdateData();
        ASSERT_EQ(Restart(mode.concurrent).code, 3);
        const auto reports = Download();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().code, 100);
        EXPECT_FLOAT_EQ(reports.back().size, 0.01f);
        if (!mode.concurrent) {
            // The first file is not counted: 200 and 500 of 600 bytes.
            EXPECT_EQ((std::vector<int>{reports[0].code, reports.size() > 1 ? reports[1].code : -99}), (std::vector<int>{33, 83}));
            EXPECT_EQ(reports.size(), 3u);
        }
        for (size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_LT(reports[i].code, 100);
        ExpectFinishedAsServer();
        // The next check finds the signatures equal and asks for no list.
        const int lists = Requests("/filelist");
        EXPECT_EQ(Check().code, 0);
        EXPECT_EQ(Requests("/filelist"), lists);
    }
}

TEST_F(HotUpdateDownload, EmptyFilesNeitherFailNorDivideByZero) {
    // Nothing but empty files: the pending size is 0 bytes.
    PrepareServer({{"e1.bytes", ""}, {"e2.bytes", ""}, {"e3.bytes", ""}});
    ASSERT_EQ(Restart(false).code, 3);
    const auto reports = Download();
    std::vector<int> codes;
    for (const auto& r : reports) codes.push_back(r.code);
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 100}));
    ExpectFinishedAsServer();
}

TEST_F(HotUpdateDownload, NotFoundStopsAndKeepsWhatArrived) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 5; ++i) files.emplace_back("f" + std::to_string(i) + ".bytes", std::string(50 + i, 'x'));
    PrepareServer(files);
    const std::string missing = Server().Get("f3.bytes");
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        ClearUpdateData();
        Server().Remove("f3.bytes");
        ASSERT_EQ(Restart(mode.concurrent).code, 5);
        auto reports = Download();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().code, -2);
        EXPECT_FLOAT_EQ(reports.back().size, 0.01f);
        // What arrived before the stop is in the temp folder and its record.
        const auto temp = ReadJson(TempUpdateFolder() / "filelist_tmp.txt");
        if (!mode.concurrent) {
            EXPECT_EQ(temp.size(), 3u);
        }
        EXPECT_GE(temp.size(), 1u);
        EXPECT_FALSE(temp.contains("f3.bytes"));
        ExpectRecordsMatchFiles();
        EXPECT_FALSE(fs::exists(UpdateFolder() / "updatedfiles.txt"));

        // The rest stays pending: answered without the server, then fetched alone.
        Server().Put("f3.bytes", missing);
        const size_t requestsBefore = Log().size();
        const Report again = Check();
        EXPECT_EQ(again.code, static_cast<int>(5 - temp.size()));
        EXPECT_EQ(Log().size(), requestsBefore);
        reports = Download();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().code, 100);
        const auto all = ContentRequests();
        const std::vector<std::string> fetched(all.end() - static_cast<std::ptrdiff_t>(5 - temp.size()), all.end());
        for (auto it = temp.begin(); it != temp.end(); ++it)
            EXPECT_EQ(std::count(fetched.begin(), fetched.end(), it.key()), 0) << it.key() << " fetched again";
        ExpectFinishedAsServer();
    }
}

TEST_F(HotUpdateDownload, StopCarriesOverARestart) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 4; ++i) files.emplace_back("f" + std::to_string(i) + ".bytes", std::string(60 + i, 'y'));
    PrepareServer(files);
    const std::string missing = Server().Get("f2.bytes");
    Server().Remove("f2.bytes");
    ASSERT_EQ(Restart(false).code, 4);
    ASSERT_EQ(Download().back().code, -2);
    Server().Put("f2.bytes", missing);
    // A new process: the two files in the temp folder count as local, so only two are queued.
    EXPECT_EQ(Restart(false).code, 2);
    ASSERT_EQ(Download().back().code, 100);
    const auto fetched = ContentRequests();
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), std::string("f0.bytes")), 1);
    ExpectFinishedAsServer();
}

TEST_F(HotUpdateDownload, CarriedOverFilesAreInstalledWhenNothingIsLeftToFetch) {
    PrepareServer({{"a.bytes", "first"}, {"sub/b.bytes", "second"}});
    // A crash came after the last file was fetched and recorded, before the finishing step.
    nlohmann::json temp = nlohmann::json::object();
    for (const char* rel : {"a.bytes", "sub/b.bytes"}) {
        WriteFile(TempUpdateFolder() / rel, Server().Get(rel));
        temp[rel] = {Md5(Server().Get(rel)), Server().Get(rel).size()};
    }
    WriteFile(TempUpdateFolder() / "filelist_tmp.txt", temp.dump());
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        EXPECT_EQ(Restart(mode.concurrent).code, 2);
        const auto reports = Download();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().code, 100);
        EXPECT_TRUE(ContentRequests().empty());
        ExpectFinishedAsServer();
        // Back to the crashed state for the other mode.
        ClearUpdateData();
        for (const char* rel : {"a.bytes", "sub/b.bytes"}) WriteFile(TempUpdateFolder() / rel, Server().Get(rel));
        WriteFile(TempUpdateFolder() / "filelist_tmp.txt", temp.dump());
    }
}

TEST_F(HotUpdateDownload, BadFileFailsAfterItsAttempts) {
    struct Case {
        const char* name;
        const char* path;
        std::function<void(ContentTree&, const std::string& path)> spoil;
    };
    // The list as published, with one size changed.
    auto listWithSize = [](ContentTree& t, const std::string& path, std::int64_t size) {
        nlohmann::json list = nlohmann::json::object();
        for (const auto& [rel, md5] : t.Files()) list[rel] = {md5, rel == path ? size : static_cast<std::int64_t>(t.Get(rel).size())};
        t.PublishRawList(list.dump(), "signature of a list with a wrong size");
    };
    const Case cases[] = {
        // The served file differs from the list.
        {"corrupted", "bad.bytes", [](ContentTree& t, const std::string& path) { t.Put(path, std::string(20000, 'Z')); }},
        // It trickles too slowly.
        {"stalled", "slow/stall.bytes", {}},
        // Its bytes have the listed MD5 but not the listed size.
        {"listed size differs", "sized.bytes", [&](ContentTree& t, const std::string& path) { listWithSize(t, path, 20001); }},
    };
    for (const Case& c : cases) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(std::string(c.name) + ", " + mode.name);
            ClearUpdateData();
            fs::remove_all(Server().root());
            PrepareServer({{"ok.bytes", "fine"}, {c.path, std::string(20000, 'z')}});
            if (c.spoil) c.spoil(Server(), c.path);
            nginx_.reset();
            ASSERT_EQ(Restart(mode.concurrent, "location /slow/ { limit_rate 1k; }").code, 2);
            Manager().SetStallTimeout(1, 50 * 1024);
            const auto reports = Download();
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.back().code, -1);
            EXPECT_FLOAT_EQ(reports.back().size, 0.01f);
            // One worker tries a file three times in a row; a concurrent worker retries it three times.
            EXPECT_EQ(Requests(std::string("/") + c.path), mode.concurrent ? 4 : 3);
            EXPECT_FALSE(fs::exists(TempUpdateFolder() / c.path));
            ExpectRecordsMatchFiles();
        }
    }
}

TEST_F(HotUpdateDownload, AFileGoneBeforeTheFinishIsFetchedAgainNotReportedInstalled) {
    // The paced file arrives about a second after the others.
    PrepareServer({{"a.bytes", "first"}, {"b.bytes", "second"}, {"paced/c.bytes", std::string(10000, 'c')}});
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        ClearUpdateData();
        ASSERT_EQ(Restart(mode.concurrent, "location /paced/ { limit_rate 8k; }").code, 3);
        Recorder r;
        Manager().BeginHotUpdate(r.Callback());
        // A fetched file leaves the temp update folder before the finish (another cleaner, say).
        ASSERT_TRUE(StepUntil([&] { return fs::exists(TempUpdateFolder() / "a.bytes") || r.HasFinal(); }));
        ASSERT_FALSE(r.HasFinal()) << "the paced file is still on its way";
        fs::remove(TempUpdateFolder() / "a.bytes");
        ASSERT_TRUE(StepUntil([&] { return r.HasFinal(); }));
        EXPECT_EQ(r.reports.back().code, -4);
        EXPECT_FALSE(Manager().Exist("a.bytes"));
        EXPECT_FALSE(fs::exists(UpdateFolder() / "updatedfiles.txt"));
        ExpectRecordsMatchFiles();

        // It is pending again, and the next download fetches it alone and installs everything.
        EXPECT_EQ(Check().code, 1);
        const size_t before = ContentRequests().size();
        EXPECT_EQ(Download().back().code, 100);
        const auto fetched = ContentRequests();
        EXPECT_EQ(std::vector<std::string>(fetched.begin() + static_cast<std::ptrdiff_t>(before), fetched.end()),
                  std::vector<std::string>{"a.bytes"});
        ExpectFinishedAsServer();
    }
}

TEST_F(HotUpdateDownload, WriteFailureStops) {
    PrepareServer({{"a.bytes", "first"}, {"sub/b.bytes", "second"}});
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        ClearUpdateData();
        ASSERT_EQ(Restart(mode.concurrent).code, 2);
        WriteFile(TempUpdateFolder() / "sub", "a file where a folder must be");
        const auto reports = Download();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().code, -3);
        EXPECT_FLOAT_EQ(reports.back().size, 0.01f);
        EXPECT_FALSE(fs::exists(UpdateFolder() / "updatedfiles.txt"));
    }
}

TEST_F(HotUpdateDownload, NeverMoreThanThreeRequestsInFlight) {
    // nginx lets a second's worth through at once, then paces by whole seconds: each file takes
    // about a second, so the access log shows the workers' requests side by side.
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 9; ++i) files.emplace_back("paced/f" + std::to_string(i) + ".bytes", std::string(10000, static_cast<char>('a' + i)));
    PrepareServer(files);
    ASSERT_EQ(Restart(true, "location /paced/ { limit_rate 8k; }").code, 9);
    ASSERT_EQ(Download().back().code, 100);
    EXPECT_EQ(NginxServer::MaxInFlight(Log()), 3);
    ExpectFinishedAsServer();
}

TEST_F(HotUpdateDownload, SecondBeginWhileRunningIsAnsweredOnceWithAFailure) {
    PrepareServer({{"a.bytes", "a"}, {"b.bytes", "b"}, {"c.bytes", "c"}});
    ASSERT_EQ(Restart(true).code, 3);
    Recorder first, second;
    Manager().BeginHotUpdate(first.Callback());
    Manager().BeginHotUpdate(second.Callback());
    EXPECT_EQ(second.Codes(), std::vector<int>{-1}) << "answered before the call returns";
    ASSERT_TRUE(StepUntil([&] { return first.HasFinal(); }));
    EXPECT_EQ(first.reports.back().code, 100);
    for (int i = 0; i < 5; ++i) engine::Engine::Step();
    EXPECT_EQ(second.Codes(), std::vector<int>{-1}) << "and never again";
    auto fetched = ContentRequests();
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::string>{"a.bytes", "b.bytes", "c.bytes"}));
}

}  // namespace
