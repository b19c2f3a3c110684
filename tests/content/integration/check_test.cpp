// The update check against nginx: what the diff queues, what equal signatures ask for, and every
// way the server's files can be refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "core/Util.h"
#include "content/ServedFixture.h"

using namespace updatetest;
using Com::Vossa::Framework::Utils::Util;

namespace {

// The fixture works on two trees, BuiltIn() for the content shipped with the app and Server() for
// what nginx hands out. Both are filled and published, then MakeScene(), Serve() and InitManager()
// run before Check(). The code a check reports is the number of files it queued, 0 when nothing is
// needed and -1 when it fails; a finished download ends with 100.
class UpdateCheck : public ServedUpdateTest {
protected:
    // The key holds the app version, so the remembered recheck belongs to one version. The tests
    // read it with a default of 0, so an absent key counts as not done yet.
    std::string RecheckKey() const { return "recheck_ver" + engine::Application::version() + ".1"; }
};

TEST_F(UpdateCheck, DiffQueuesByDigestAndFlags) {
    ContentTree local = BuiltIn();
    // Each body is derived from the file's name, so the server's copies of same, dynlocal and
    // onesided below get equal digests and only their flags can set them apart.
    for (const char* f : {"same.bytes", "changed.bytes", "dynchanged.bytes", "dynlocal.bytes", "onesided.bytes"})
        local.Put(f, std::string("v1 of ") + f);
    local.Publish({"dynlocal.bytes=1", "onesided.bytes=1"});
    for (const char* f : {"same.bytes", "dynlocal.bytes", "onesided.bytes"}) Server().Put(f, std::string("v1 of ") + f);
    Server().Put("changed.bytes", "v2 of changed");
    Server().Put("dynchanged.bytes", "v2 of dynchanged");
    Server().Put("new.bytes", "new file");
    Server().Put("newdyn.bytes", "new on-demand file");
    // The server gives onesided.bytes no flag while the local tree has 1, so there is no pair to
    // compare and it stays out. dynlocal.bytes goes from 1 to 0 and is queued despite its equal
    // digest.
    Server().Publish({"dynchanged.bytes=1", "dynlocal.bytes=0", "newdyn.bytes=1"});
    MakeScene(false);
    Serve();
    InitManager();

    const Report r = Check();
    // changed: other md5; dynlocal: equal md5, both flagged, flags differ; new: not local.
    // dynchanged and newdyn are fetched on demand; onesided is flagged on one side only.
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(Requests("/filelist"), 1);
    auto reports = Download();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().code, 100);
    auto fetched = ContentRequests();
    // Sorted because the order of the requests is not under test.
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::string>{"changed.bytes", "dynlocal.bytes", "new.bytes"}));
}

TEST_F(UpdateCheck, EqualSignaturesNeverAskForTheList) {
    for (const char* f : {"a.bytes", "b.bytes"}) {
        BuiltIn().Put(f, f);
        Server().Put(f, f);
    }
    BuiltIn().Publish();
    Server().Publish();
    MakeScene();
    Serve();
    InitManager();

    // First run of this build: the recheck finds nothing missing and remembers that.
    EXPECT_EQ(Util::GetInt(RecheckKey(), false, 0), 0);
    Report r = Check();
    EXPECT_EQ(r.code, 0);
    // The flag is written by the check itself when nothing is missing; no download is needed for
    // it.
    EXPECT_EQ(Util::GetInt(RecheckKey(), false, 0), 1);
    // From then on: (0, 0, 0) at once after the signature.
    r = Check();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.size, 0.0f);
    // One request per check: a remembered recheck still asks for the signature and saves only the
    // work after it.
    EXPECT_EQ(Requests("/filesign"), 2);
    EXPECT_EQ(Requests("/filelist"), 0);
}

// With equal signatures, the recheck holds the installed list against the built-in files and the
// record. x is v1 in the app, v2 in the list and absent from the record, so it is queued; y
// matches its built-in copy and is not.
TEST_F(UpdateCheck, RecheckRefetchesWhatTheRecordLacks) {
    // A previous update installed the server's list, but its record lost x.bytes.
    BuiltIn().Put("x.bytes", "x v1");
    BuiltIn().Put("y.bytes", "y v1");
    BuiltIn().Publish();
    Server().Put("x.bytes", "x v2");
    Server().Put("y.bytes", "y v1");
    Server().Publish();
    // Installing the server's own signature makes the two sides equal, which leads the check into
    // the recheck and not the diff.
    WriteFile(UpdateFolder() / "filesign", Server().Get("filesign"));
    WriteFile(UpdateFolder() / "filelist", Server().Get("filelist"));
    WriteFile(UpdateFolder() / "updatedfiles.txt", R"({"filesign": "1", "filelist": "1"})");
    MakeScene(false);
    Serve();
    InitManager();

    Report r = Check();
    EXPECT_EQ(r.code, 1);
    // The recheck reads the list already in the update folder, so none is requested.
    EXPECT_EQ(Requests("/filelist"), 0);
    const std::string signBefore = ReadFile(UpdateFolder() / "filesign");
    auto reports = Download();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().code, 100);
    EXPECT_EQ(ContentRequests(), std::vector<std::string>{"x.bytes"});
    EXPECT_EQ(ReadFile(UpdateFolder() / "x.bytes"), "x v2");
    EXPECT_EQ(ReadFile(UpdateFolder() / "filesign"), signBefore);  // a recheck installs no server files
    // Here the recheck found a file missing, and the flag is read only after the download that
    // repaired it.
    EXPECT_EQ(Util::GetInt(RecheckKey(), false, 0), 1);
    EXPECT_TRUE(Manager().Exist("x.bytes"));
}

TEST_F(UpdateCheck, ChecksAfterAFinishCompareWithWhatWasInstalled) {
    BuiltIn().Put("a.bytes", "a v1");
    BuiltIn().Put("b.bytes", "b v1");
    BuiltIn().Publish();
    Server().Put("a.bytes", "a v2");
    Server().Put("b.bytes", "b v1");
    Server().Publish();
    MakeScene(false);
    Serve();
    InitManager();
    ASSERT_EQ(Check().code, 1);
    ASSERT_EQ(Download().back().code, 100);

    // Same process, same server: the first check of this build rechecks and finds all there.
    EXPECT_EQ(Check().code, 0);
    EXPECT_EQ(Util::GetInt(RecheckKey(), false, 0), 1);
    // A new server version changes b only: a, installed already, is not fetched again.
    Server().Put("b.bytes", "b v2");
    // Publishing again brings the signature and list in line with b's new bytes. With the old
    // signature in place the check would not ask for the list.
    Server().Publish();
    EXPECT_EQ(Check().code, 1);
    ASSERT_EQ(Download().back().code, 100);
    // The requests add up over both downloads: a from the first, b from the second. A second fetch
    // of a would show as a third entry.
    EXPECT_EQ(ContentRequests(), (std::vector<std::string>{"a.bytes", "b.bytes"}));
    EXPECT_EQ(ReadFile(UpdateFolder() / "b.bytes"), "b v2");
}

TEST_F(UpdateCheck, RefusedServerFilesFailTheCheck) {
    BuiltIn().Put("a.bytes", "a");
    BuiltIn().Publish();
    MakeScene();
    // One way to spoil a good server tree: serve edits the tree after it was published, and
    // serverDown also takes nginx away.
    struct Case {
        const char* name;
        std::function<void(ContentTree&)> serve;
        bool serverDown = false;
    };
    // Readable and different from the built-in signature, so these cases get past the signature
    // and fail on the list.
    const std::string goodSign = "signature 2";
    const Case cases[] = {
        {"no signature", [](ContentTree& t) { t.Remove("filesign"); }},
        {"signature is no bundle", [](ContentTree& t) { t.Put("filesign", "<html>error page</html>"); }},
        {"signature bundle without its text",
         [](ContentTree& t) {
             // A well-formed bundle whose single entry has another name, so reading the bundle
             // succeeds and finding the signature in it does not.
             auto b = engine::bundle::Write({{"other", engine::AssetKind::Text, {'x'}}});
             t.Put("filesign", std::string(b.begin(), b.end()));
         }},
        {"signature bundle cut short", [](ContentTree& t) { t.Put("filesign", t.Get("filesign").substr(0, 40)); }},
        {"no file list", [](ContentTree& t) { t.Remove("filelist"); }},
        {"file list is no bundle", [](ContentTree& t) { t.Put("filelist", "VOSSAnot really a bundle"); }},
        {"file list is no JSON object", [&](ContentTree& t) { t.PublishRawList(R"(["a.bytes"])", goodSign); }},
        {"malformed entry", [&](ContentTree& t) { t.PublishRawList(R"({"a.bytes": ["00", "big"]})", goodSign); }},
        {"absolute path", [&](ContentTree& t) { t.PublishRawList(R"({"/tmp/evil.bytes": ["00", 1]})", goodSign); }},
        {"backslash", [&](ContentTree& t) { t.PublishRawList(R"({"a\\..\\evil.bytes": ["00", 1]})", goodSign); }},
        {"record file name", [&](ContentTree& t) { t.PublishRawList(R"({"updatedfiles.txt": ["00", 1]})", goodSign); }},
        {"record file behind a dot", [&](ContentTree& t) { t.PublishRawList(R"({"./updatedfiles.txt": ["00", 1]})", goodSign); }},
        {"temp record behind a dot", [&](ContentTree& t) { t.PublishRawList(R"({"./filelist_tmp.txt": ["00", 1]})", goodSign); }},
        {"record file before a NUL", [&](ContentTree& t) { t.PublishRawList(R"({"updatedfiles.txt\u0000": ["00", 1]})", goodSign); }},
        {"control character", [&](ContentTree& t) { t.PublishRawList(R"({"a\u0007.bytes": ["00", 1]})", goodSign); }},
        {"server down", [](ContentTree&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh tree, or the edits of the case before would still be
        // served.
        fs::remove_all(Server().root());
        // The changed file would give code 1 if the case's edit were ignored, so -1 can come only
        // from the refusal.
        Server().Put("a.bytes", "a changed");
        Server().Publish();
        c.serve(Server());
        Serve();
        if (c.serverDown) nginx_.reset();
        // Drops the manager's state from the previous case before it gets a new address and is
        // initialised again.
        Manager().Reset();
        Manager().SetUpdateUri(c.serverDown ? "http://127.0.0.1:1/" : Nginx().BaseUrl());
        InitManager();
        const Report r = Check();
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.size, 0.0f);
        EXPECT_EQ(Manager().PendingCount(), 0u);
    }
}

TEST_F(UpdateCheck, EscapingPathIsRefusedAndNothingLeavesTheDataFolder) {
    BuiltIn().Put("a.bytes", "a");
    BuiltIn().Publish();
    Server().Put("a.bytes", "a changed");
    // From the temp update folder, three levels up is beside the data folder.
    const std::string name = "evil-" + std::to_string(getpid()) + ".bytes";
    // The temp update folder is temp/update in the data folder, so the three steps up lead to
    // temp, to the data folder and to its parent. The process id in the name keeps parallel runs
    // apart.
    const fs::path escaped = dataFolder_.parent_path() / name;
    // The file is really served, so a missing copy on disk cannot be explained by a failed
    // request.
    Server().Put(name, "payload");
    const std::string a = Server().Get("a.bytes");
    // Both entries carry correct digests and sizes (7 is the length of "payload"), which leaves
    // the path as the only ground for refusal. One bad entry refuses the whole list, a.bytes
    // included.
    const std::string list = nlohmann::json({{"a.bytes", {Md5(a), a.size()}}, {"../../../" + name, {Md5("payload"), 7}}}).dump();
    Server().PublishRawList(list, "signature with an escaping path");
    MakeScene();
    Serve();
    InitManager();

    const Report r = Check();
    EXPECT_EQ(r.code, -1);
    auto reports = Download();  // nothing is pending
    // A download with nothing pending still answers, with a single finished report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, 100);
    EXPECT_TRUE(ContentRequests().empty());
    EXPECT_FALSE(fs::exists(escaped));
    for (const auto& e : fs::recursive_directory_iterator(dataFolder_)) EXPECT_NE(e.path().filename(), name);
    EXPECT_FALSE(fs::exists(UpdateFolder() / "updatedfiles.txt"));
}

TEST_F(UpdateCheck, PendingListIsAnsweredWithoutTheServer) {
    BuiltIn().Put("keep.bytes", "k");
    BuiltIn().Publish();
    Server().Put("keep.bytes", "k");
    Server().Put("one.bytes", std::string(1000, '1'));
    Server().Put("two.bytes", std::string(1500, '2'));
    Server().Put("three.bytes", std::string(2500, '3'));
    Server().Publish();
    MakeScene();
    Serve();
    InitManager();
    Report r = Check();
    EXPECT_EQ(r.code, 3);
    const size_t requests = Log().size();
    r = Check();
    EXPECT_EQ(r.code, 3);
    // The three files add up to 5000 bytes, and this small total is reported as 0.01, not 0.
    EXPECT_FLOAT_EQ(r.size, 0.01f);
    EXPECT_EQ(r.speed, 0.0f);
    // Not even the signature is requested while a list is pending.
    EXPECT_EQ(Log().size(), requests);
}

TEST_F(UpdateCheck, SecondCheckWhileOneRunsIsRefused) {
    BuiltIn().Put("a.bytes", "a");
    BuiltIn().Publish();
    Server().Put("a.bytes", "a2");
    Server().Publish();
    MakeScene();
    Serve();
    InitManager();
    Recorder first, second;
    Manager().CheckUpdate(first.Callback());
    Manager().CheckUpdate(second.Callback());
    // No frame has been stepped yet, so the refusal arrives inside the CheckUpdate call itself.
    ASSERT_EQ(second.Codes(), std::vector<int>{-1});
    ASSERT_TRUE(StepUntil([&] { return !first.reports.empty(); }));
    EXPECT_EQ(first.Codes(), std::vector<int>{1});
    // The refused check sent no request of its own and left the running one undisturbed.
    EXPECT_EQ(Requests("/filesign"), 1);
    // Once it answered, checks run again (answered from the pending list).
    EXPECT_EQ(Check().code, 1);
}

}  // namespace
