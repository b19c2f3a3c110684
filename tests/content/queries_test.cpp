// The hot update without a server: what Init loads, the per-path queries, the batched on-demand
// records, the completion of an interrupted finishing step, and the calls that need no download.
#include <gtest/gtest.h>

#include "content/HotUpdateFinish.h"
#include "core/Util.h"
#include "platform/engine/PlayerPrefs.h"
#include "support/ConsoleCapture.h"
#include "content/UpdateFixture.h"

using namespace updatetest;
using ResType = UpdateManager::ResType;
using Com::Vossa::Framework::Utils::Util;

namespace {

// Exercises the update manager on staged folders: a built-in content tree, an update folder with
// its record, and a temp folder with leftovers. The tests write those files first and call
// InitManager afterwards, because Init is what loads the record, takes over intact temp entries
// and completes an interrupted finish. Queries and record changes then run against that loaded
// state, and the results are read back both through the manager and from updatedfiles.txt. The
// second fixture builds two content trees with different config versions to check which
// hot-updated copies an upgrade removes.
class UpdateQueries : public UpdateTest {
protected:
    // Publishes built-in content with three paths flagged 1, one flagged 2 and a.bytes without a
    // flag. InitManager is left to the tests, since they have to put their records and leftovers
    // on disk before it runs.
    void SetUp() override {
        UpdateTest::SetUp();
        ContentTree builtIn = BuiltIn();
        builtIn.Put("a.bytes", "plain file");
        builtIn.Put("dyn.bytes", "on demand");
        builtIn.Put("dyn2.bytes", "on demand, old record");
        builtIn.Put("dyn3.bytes", "on demand, not fetched");
        builtIn.Put("pkg.bytes", "in the package");
        builtIn.Publish({"dyn.bytes=1", "dyn2.bytes=1", "dyn3.bytes=1", "pkg.bytes=2"});
        MakeScene();
    }
    // Builds the entry from the built-in bytes, so a record made with it agrees with the built-in
    // file: "on demand" with flag 1 gives [md5, 9, 1]. Without a flag the array has two elements.
    nlohmann::json Entry(const std::string& rel, std::optional<int> flag = std::nullopt) {
        const std::string bytes = BuiltIn().Get(rel);
        nlohmann::json e = {Md5(bytes), bytes.size()};
        if (flag) e.push_back(*flag);
        return e;
    }
    void WriteRecord(const nlohmann::json& record) { WriteFile(UpdateFolder() / "updatedfiles.txt", record.dump()); }
};

TEST_F(UpdateQueries, InitLoadsTheRecordAndOnlyIntactTempEntries) {
    WriteRecord({{"a.bytes", Entry("a.bytes")}});
    // An unfinished update left four files behind; only intact ones count as the local version.
    WriteFile(TempUpdateFolder() / "t1.bytes", "fetched");
    WriteFile(TempUpdateFolder() / "t3.bytes", "changed");  // same size as listed, other bytes
    WriteFile(TempUpdateFolder() / "a.bytes", "newer a");
    // All four entries give size 7, and "changed" is also 7 bytes long, so t3.bytes can be
    // rejected only by its md5. t2.bytes is listed but has no file.
    nlohmann::json temp = {
        {"t1.bytes", {Md5("fetched"), 7}},
        {"t2.bytes", {Md5("missing"), 7}},
        {"t3.bytes", {Md5("fetched"), 7}},
        {"a.bytes", {Md5("newer a"), 7}},
    };
    WriteFile(TempUpdateFolder() / "filelist_tmp.txt", temp.dump());

    InitManager();
    EXPECT_TRUE(Manager().Exist("a.bytes"));
    EXPECT_FALSE(Manager().Exist("A.bytes"));  // no case change
    // dyn.bytes is in the built-in list but not in the record: Exist answers from what was
    // recorded, not from what is listed.
    EXPECT_FALSE(Manager().Exist("dyn.bytes"));
    // t1.bytes is in no built-in list, so this answer comes from its temp entry. The two rejected
    // entries below get the same answer as an unlisted path.
    EXPECT_EQ(Manager().ExistsInPackage("t1.bytes"), ResType::Origin_Or_Mvp);
    EXPECT_EQ(Manager().ExistsInPackage("t2.bytes"), ResType::Null_Or_ManualDownloadedRes);
    EXPECT_EQ(Manager().ExistsInPackage("t3.bytes"), ResType::Null_Or_ManualDownloadedRes);
    // The version is remembered for the next start.
    EXPECT_FALSE(Util::GetString("appver", false).empty());
}

TEST_F(UpdateQueries, TornRecordReadsEmpty) {
    // The text breaks off inside the first string of the array, so it is not valid JSON. Init has
    // to carry on with an empty record.
    WriteFile(UpdateFolder() / "updatedfiles.txt", R"({"a.bytes": [")");
    InitManager();
    EXPECT_FALSE(Manager().Exist("a.bytes"));
    // Losing the record does not affect this query, because a.bytes is still in the built-in list.
    EXPECT_EQ(Manager().ExistsInPackage("a.bytes"), ResType::Origin_Or_Mvp);
}

TEST_F(UpdateQueries, PerPathAnswers) {
    // dyn3.bytes is left out on purpose: it shares flag 1 with dyn.bytes, so the differing latest
    // answers come from the record alone. a.bytes is left out too and still counts as current,
    // because it has no flag.
    WriteRecord({{"dyn.bytes", Entry("dyn.bytes", 1)}, {"dyn2.bytes", Md5(BuiltIn().Get("dyn2.bytes"))}, {"pkg.bytes", Entry("pkg.bytes", 2)}});
    InitManager();
    struct Case {
        const char* path;
        ResType inPackage;
        bool dyn;
        bool latest;
    };
    const Case cases[] = {
        {"a.bytes", ResType::Origin_Or_Mvp, false, true},     // no flag: always current
        {"dyn.bytes", ResType::DynRes, true, true},            // fetched on demand, recorded with its entry
        {"dyn2.bytes", ResType::DynRes, true, true},           // recorded as an md5 text (older records)
        {"dyn3.bytes", ResType::DynRes, true, false},          // not fetched yet
        {"pkg.bytes", ResType::Origin_Or_Mvp, false, true},    // flag 2
        {"unlisted.bytes", ResType::Null_Or_ManualDownloadedRes, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Manager().ExistsInPackage(c.path), c.inPackage);
        EXPECT_EQ(Manager().IsDynRes(c.path), c.dyn);
        EXPECT_EQ(Manager().CheckFileIsLastest(c.path), c.latest);
    }
    // A stale on-demand copy is not current.
    WriteRecord({{"dyn.bytes", {"0123", 9, 1}}});
    // Init has to run again to load the rewritten record. Its size 9 and flag 1 match the built-in
    // dyn.bytes, so the false answer below rests on the md5 alone.
    InitManager();
    EXPECT_FALSE(Manager().CheckFileIsLastest("dyn.bytes"));
}

TEST_F(UpdateQueries, UnlistedPathAsksWithoutALogLine) {
    InitManager();
    ::Debugger::SetFullLogging(true);
    // Full logging is on, and the pkg.bytes query does leave its line; that makes the absence of a
    // line for nothing.bytes a real result and not the effect of switched-off logging.
    testsupport::ConsoleCapture capture;
    EXPECT_EQ(Manager().ExistsInPackage("nothing.bytes"), ResType::Null_Or_ManualDownloadedRes);
    EXPECT_EQ(Manager().ExistsInPackage("pkg.bytes"), ResType::Origin_Or_Mvp);
    ::Debugger::SetFullLogging(false);
    EXPECT_FALSE(capture.Contains("nothing.bytes"));
    EXPECT_TRUE(capture.Contains("ExistsInPackage dyn_flag:2, relPath:pkg.bytes"));
}

TEST_F(UpdateQueries, OnDemandRecordsAreWrittenInBatches) {
    InitManager();
    const fs::path record = UpdateFolder() / "updatedfiles.txt";
    // Five in one frame: written by the next tick.
    for (const char* p : {"dyn.bytes", "dyn2.bytes", "dyn3.bytes", "a.bytes", "pkg.bytes"}) Manager().RecordUpdatedFile(p);
    // Recording changes memory first; the file appears with the engine step that follows.
    EXPECT_FALSE(fs::exists(record));
    engine::Engine::Step();
    ASSERT_TRUE(fs::exists(record));
    EXPECT_EQ(ReadJson(record).size(), 5u);
    EXPECT_EQ(ReadJson(record)["dyn.bytes"], Entry("dyn.bytes", 1));

    // One alone waits about DynCacheMaxTime (5 s).
    fs::remove(record);
    // Empties the table in memory as well. Deleting the file alone would leave the five earlier
    // paths to be written again, and the count of 1 below would not hold.
    Manager().ClearUpdatedList();
    Manager().RecordUpdatedFile("dyn.bytes");
    Manager().RecordUpdatedFile("unlisted.bytes");  // ignored
    // 4.5 s is short of the 5 s wait and the further 1.0 s makes 5.5 s, so the write has to fall
    // between the two checks.
    engine::Engine::Advance(4.5);
    EXPECT_FALSE(fs::exists(record));
    engine::Engine::Advance(1.0);
    ASSERT_TRUE(fs::exists(record));
    EXPECT_EQ(ReadJson(record).size(), 1u);
    EXPECT_TRUE(Manager().Exist("dyn.bytes"));
    EXPECT_FALSE(Manager().Exist("unlisted.bytes"));
}

TEST_F(UpdateQueries, ClearDynUpdateResRemovesOnlyFlaggedRecords) {
    WriteFile(UpdateFolder() / "dyn.bytes", BuiltIn().Get("dyn.bytes"));
    // The record sends "filesign" and "filelist" to the update folder: they must be there.
    WriteFile(UpdateFolder() / "filesign", BuiltIn().Get("filesign"));
    WriteFile(UpdateFolder() / "filelist", BuiltIn().Get("filelist"));
    // The six records differ in flag and in being listed. dyn.bytes and pkg.bytes, flagged 1 and 2
    // in the filelist copied above, are to go. gone.bytes carries flag 1 in its own record but is
    // in no list, and it stays, so the record's flag alone does not decide.
    WriteRecord({{"filesign", "1"}, {"filelist", "1"}, {"a.bytes", Entry("a.bytes")}, {"dyn.bytes", Entry("dyn.bytes", 1)},
                 {"pkg.bytes", Entry("pkg.bytes", 2)}, {"gone.bytes", {"00", 1, 1}}});
    InitManager();
    Manager().ClearDynUpdateRes();
    const auto record = ReadJson(UpdateFolder() / "updatedfiles.txt");
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    // The keys are expected in alphabetical order, not in the order in which the record was
    // written.
    EXPECT_EQ(keys, (std::vector<std::string>{"a.bytes", "filelist", "filesign", "gone.bytes"}));
    EXPECT_FALSE(Manager().Exist("dyn.bytes"));
    EXPECT_TRUE(fs::exists(UpdateFolder() / "dyn.bytes"));  // the file stays on disk
}

TEST_F(UpdateQueries, InitCompletesAnInterruptedFinish) {
    namespace hu = Com::Vossa::Framework::Manager::hotupdate;
    // old.bytes is recorded but takes no part in the plan; its entry has to outlive the finish.
    WriteRecord({{"old.bytes", {Md5("old"), 3}}});
    WriteFile(UpdateFolder() / "old.bytes", "old");
    // x.bytes is on disk without a record entry, so the finish has to overwrite an existing file
    // and also add the entry for it.
    WriteFile(UpdateFolder() / "x.bytes", "stale x");
    hu::FinishPlan plan;
    for (const auto& [rel, body] : std::map<std::string, std::string>{{"x.bytes", "new x"}, {"sub/y.bytes", "new y"}, {"z.bytes", "new z"}}) {
        WriteFile(TempUpdateFolder() / rel, body);
        plan.moves.emplace_back(rel, hu::FileListEntry{Md5(body), static_cast<std::int64_t>(body.size()), std::nullopt});
    }
    plan.installServerFiles = true;
    const std::string sign = "server signature bundle", list = "server list bundle";
    // The journal gets the source folder, the target folder and a folder of its own, all with a
    // trailing slash.
    hu::FinishJournal journal(TempUpdateFolder().string() + "/", UpdateFolder().string() + "/",
                              (dataFolder_ / "temp" / "update_finish").string() + "/");
    std::string error;
    // Commit stores the plan together with both server files but moves nothing yet: the fetched
    // files are still in the temp folder when the rename below takes one of them.
    ASSERT_TRUE(journal.Commit(plan, std::vector<std::uint8_t>(sign.begin(), sign.end()),
                               std::vector<std::uint8_t>(list.begin(), list.end()), &error))
        << error;
    // The crash came after the first move.
    fs::create_directories(UpdateFolder() / "sub");
    // std::map iterates in key order, so the plan's moves are sub/y.bytes, x.bytes, z.bytes, and
    // this is the first of them. The finish then meets a move whose source is gone and whose
    // target is already in place, and has to go on with the other two.
    fs::rename(TempUpdateFolder() / "sub" / "y.bytes", UpdateFolder() / "sub" / "y.bytes");

    InitManager();
    EXPECT_FALSE(journal.Pending());
    for (const auto& [rel, body] : std::map<std::string, std::string>{{"x.bytes", "new x"}, {"sub/y.bytes", "new y"}, {"z.bytes", "new z"}}) {
        EXPECT_EQ(ReadFile(UpdateFolder() / rel), body) << rel;
        EXPECT_TRUE(Manager().Exist(rel)) << rel;
    }
    EXPECT_TRUE(Manager().Exist("old.bytes"));
    EXPECT_EQ(ReadFile(UpdateFolder() / "filesign"), sign);
    EXPECT_EQ(ReadFile(UpdateFolder() / "filelist"), list);
    const auto record = ReadJson(UpdateFolder() / "updatedfiles.txt");
    EXPECT_EQ(record["filesign"], "1");
    EXPECT_EQ(record["x.bytes"][0], Md5("new x"));
    // is_empty holds only if no entry is left, so the emptied "sub" folder has to be gone as well.
    EXPECT_TRUE(fs::is_empty(TempUpdateFolder()));
}

TEST_F(UpdateQueries, BeginHotUpdateWithoutDownloadsAnswersOnce) {
    InitManager();
    // Nothing pending: one 100, no record touched.
    auto reports = Download();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, 100);
    // The predicate is never true, so this just runs frames up to the limit; the checks below then
    // see the disk some frames after the answer, not at that instant.
    StepUntil([] { return false; }, 0.1);
    EXPECT_FALSE(fs::exists(UpdateFolder() / "updatedfiles.txt"));
    EXPECT_FALSE(fs::exists(UpdateFolder() / "filesign"));
    EXPECT_FALSE(Manager().IsUpdating());
}

TEST_F(UpdateQueries, HotUpdateOffAnswersAtOnce) {
    // SetUp has already built a scene with the hot update on, so the engine and the manager are
    // both reset before the scene is built again with it off.
    engine::Engine::Reset(engine::Engine::settings());
    Manager().Reset();
    MakeScene(true, /*hotUpdate=*/false);
    InitManager();
    Recorder check;
    Manager().CheckUpdate(check.Callback());
    // No engine step lies between the call and this check, so the callback must have run inside
    // CheckUpdate. The same goes for BeginHotUpdate below.
    ASSERT_EQ(check.reports.size(), 1u);
    EXPECT_EQ(check.reports[0].code, 0);
    Recorder update;
    Manager().BeginHotUpdate(update.Callback());
    ASSERT_EQ(update.Codes(), std::vector<int>{100});
    EXPECT_FALSE(Manager().IsUpdating());
}

}  // namespace

namespace {

// After an upgrade that brings newer built-in content, hot-updated copies older than it go.
class UpgradeCleanUp : public UpdateTest {
protected:
    // An enciphered config script bundle declaring this resource version.
    void WriteConfig(const fs::path& folder, int version) {
        // The version is part of the file names, so the two calls in Prepare, for example with 3
        // and 2, do not overwrite each other's script and plain bundle.
        const fs::path script = root_ / ("config" + std::to_string(version) + ".lua");
        WriteFile(script, "Config = {}\nRESOURCE_VERSION = " + std::to_string(version) + "\nreturn Config\n");
        const fs::path plain = root_ / ("config" + std::to_string(version) + ".plain");
        const fs::path out = folder / "lua/sys/config.lua.bytes";
        fs::create_directories(out.parent_path());
        // The order matters: the encrypt step reads the plain bundle that this step writes.
        ASSERT_EQ(RunProgram({Bundletool(), "pack", plain.string(), "config.lua.bytes=" + script.string()}), 0);
        ASSERT_EQ(RunProgram({Bundletool(), "encrypt", plain.string(), out.string(), "lua/sys/config.lua.bytes"}), 0);
    }
    // Built-in content at builtInVersion; the update folder holds an older a.bytes and the
    // config at updateVersion, all recorded.
    void Prepare(int builtInVersion, int updateVersion) {
        ContentTree builtIn = BuiltIn();
        builtIn.Put("a.bytes", "a as built in");
        builtIn.Put("b.bytes", "b");
        WriteConfig(builtIn.root(), builtInVersion);
        // Publish comes after all files are in place, the config included, so that the list covers
        // them.
        builtIn.Publish();
        ContentTree current(UpdateFolder());
        current.Put("a.bytes", "a hot-updated earlier");
        current.Put("b.bytes", "b");
        WriteConfig(current.root(), updateVersion);
        current.Publish();
        // Both inner pairs begin with a string, so nlohmann builds an object here and not an array
        // of arrays. The file entries are added to it by key below.
        nlohmann::json record = {{"filesign", "1"}, {"filelist", "1"}};
        for (const char* rel : {"a.bytes", "b.bytes", "lua/sys/config.lua.bytes"}) {
            const std::string bytes = current.Get(rel);
            record[rel] = {Md5(bytes), bytes.size()};
        }
        WriteFile(UpdateFolder() / "updatedfiles.txt", record.dump());
        MakeScene();
        InitManager();
    }
};

TEST_F(UpgradeCleanUp, NewerBuiltInContentDropsOlderCopies) {
    Prepare(3, 2);
    EXPECT_EQ(Manager().GetSvnNumInConfigLua(true), 3);
    EXPECT_EQ(Manager().GetSvnNumInConfigLua(false), 2);
    // The result is true in the other test as well, where nothing is removed, so it does not tell
    // whether copies were dropped.
    EXPECT_TRUE(Manager().ClearAssetsFromApks());
    EXPECT_FALSE(Manager().Exist("a.bytes"));
    EXPECT_FALSE(fs::exists(UpdateFolder() / "a.bytes"));
    EXPECT_FALSE(Manager().Exist("lua/sys/config.lua.bytes"));
    // Both trees hold "b" here, so a newer built-in version alone does not drop a copy; its
    // content has to differ too.
    EXPECT_TRUE(Manager().Exist("b.bytes"));  // the same in both
    EXPECT_FALSE(ReadJson(UpdateFolder() / "updatedfiles.txt").contains("a.bytes"));
}

TEST_F(UpgradeCleanUp, OlderOrEqualBuiltInContentKeepsEverything) {
    // a.bytes differs between the trees just as in the test above. With built-in version 2 against
    // 3 it is kept, so the versions are compared before any content counts.
    Prepare(2, 3);
    EXPECT_TRUE(Manager().ClearAssetsFromApks());
    EXPECT_TRUE(Manager().Exist("a.bytes"));
    EXPECT_TRUE(fs::exists(UpdateFolder() / "a.bytes"));
}

}  // namespace
