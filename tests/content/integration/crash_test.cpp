// Crash safety of the hot update, seen from outside the process through strace:
//   - the order of the finishing step's system calls: each file synced, and its folders, before
//     the journal that vouches for it is renamed into place; the folders the files moved into
//     synced before the record; every record synced before its rename; the signature last;
//   - a child running an update of 500 files is killed with SIGKILL at 20 system calls chosen in
//     advance (strace's fault injection): 10 file renames during the downloads, 5 syncs of the
//     finishing step before its journal and 5 after. After each kill no record is torn; a new
//     process starts, every file the records name has the MD5 they give, and a second update
//     converges to the server's tree.
//
// The children are this test program again, running one of the disabled tests below with their
// settings in the environment.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>

#include "platform/engine/Console.h"
#include "content/ServedFixture.h"

extern char** environ;

using namespace updatetest;

namespace {

constexpr int kFiles = 500;
constexpr int kKills = 20;

// ---- the child side ----

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void Marker(const std::string& line) {
    const std::string text = "@@" + line + "\n";
    [[maybe_unused]] ssize_t n = write(1, text.data(), text.size());
}

// The app as a device starts it: engine, host, the "GameManager" scene, the records.
void StartApp(bool concurrent) {
    engine::AppSettings settings;
    settings.appFolder = Env("VOSSA_UPDATE_APP");
    settings.dataFolder = Env("VOSSA_UPDATE_DATA");
    engine::Console::SetEcho(false);
    engine::Engine::Reset(settings);
    host::Activity::Current().Reset();
    static contenttest::ContentSide content;
    contenttest::AddGameHost(engine::GameObject::Create("GameManager"), [&](coretest::TestGameHost& gm) {
        gm.useConcurrentHotUpdate = concurrent;
    });
    UpdateManager::Instance().SetUpdateUri(Env("VOSSA_UPDATE_URL"));
    UpdateManager::Instance().Init({});
}

bool Frames(const std::function<bool()>& until, double seconds = 120) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!until()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::Engine::Step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Check and download; 0 when the update finished.
int RunUpdate() {
    auto& m = UpdateManager::Instance();
    Recorder check;
    m.CheckUpdate(check.Callback());
    if (!Frames([&] { return !check.reports.empty(); })) return 2;
    if (check.reports[0].code < 0) return 3;
    if (check.reports[0].code == 0) return 0;
    int final = 0;
    m.BeginHotUpdate([&](int code, float, float) {
        if (code >= 100 || code < 0) final = code == 100 ? 100 : code;
    });
    const bool ended = Frames([&] { return final != 0; });
    return ended && final == 100 ? 0 : 4;
}

TEST(UpdateCrashChild, DISABLED_Update) {
    StartApp(Env("VOSSA_UPDATE_CONCURRENT") == "1");
    Marker("started");
    const int rc = RunUpdate();
    Marker("done " + std::to_string(rc));
    engine::Engine::Reset();
    std::_Exit(rc);
}

// After a crash: the records agree with the files, then an update converges to the server.
TEST(UpdateCrashChild, DISABLED_Verify) {
    StartApp(true);
    const fs::path data = Env("VOSSA_UPDATE_DATA");
    const fs::path update = data / "update";
    int bad = 0;
    auto complain = [&](const std::string& what) {
        Marker("bad " + what);
        ++bad;
    };
    auto record = nlohmann::json::parse(ReadFile(update / "updatedfiles.txt"), nullptr, false);
    if (fs::exists(update / "updatedfiles.txt") && !record.is_object()) complain("updatedfiles.txt does not read");
    if (record.is_object()) {
        for (auto it = record.begin(); it != record.end(); ++it) {
            if (!it.value().is_array()) continue;
            if (Md5(ReadFile(update / it.key())) != it.value()[0]) complain("update/" + it.key());
            if (!UpdateManager::Instance().Exist(it.key())) complain("not loaded: " + it.key());
        }
    }
    auto temp = nlohmann::json::parse(ReadFile(data / "temp" / "update" / "filelist_tmp.txt"), nullptr, false);
    if (temp.is_object())
        for (auto it = temp.begin(); it != temp.end(); ++it)
            if (Md5(ReadFile(data / "temp" / "update" / it.key())) != it.value()[0]) complain("temp/update/" + it.key());

    const int rc = RunUpdate();
    if (rc != 0) complain("the second update ended with " + std::to_string(rc));
    // Converged: every server file is in the update folder, recorded with the server's md5.
    const ContentTree server(Env("VOSSA_UPDATE_SERVER"));
    record = nlohmann::json::parse(ReadFile(update / "updatedfiles.txt"), nullptr, false);
    for (const auto& [path, md5] : server.Files()) {
        if (path == "base.bytes") continue;
        if (Md5(ReadFile(update / path)) != md5) complain("not converged: " + path);
        if (!record.is_object() || !record.contains(path) || record[path][0] != md5) complain("not recorded: " + path);
    }
    if (ReadFile(update / "filesign") != server.Get("filesign")) complain("filesign differs");
    if (ReadFile(update / "filelist") != server.Get("filelist")) complain("filelist differs");
    Marker("verified " + std::to_string(bad));
    engine::Engine::Reset();
    std::_Exit(bad == 0 ? 0 : 1);
}

// ---- the parent side ----

constexpr const char* kStrace = "/usr/bin/strace";

struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string buffer;
};

// Runs one of the child tests, under `wrapper` (a program and its arguments) when one is given.
Child Spawn(const std::string& test, const std::vector<std::string>& env, const std::vector<std::string>& wrapper = {}) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // By its real path: under strace, /proc/self/exe would name strace.
    std::vector<std::string> args = wrapper;
    args.insert(args.end(), {fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
                             "--gtest_filter=UpdateCrashChild.DISABLED_" + test});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// The child's next marker line ("" when it ended or the time ran out).
std::string NextMarker(Child& c, double seconds = 240) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        for (size_t at; (at = c.buffer.find('\n')) != std::string::npos;) {
            std::string line = c.buffer.substr(0, at);
            c.buffer.erase(0, at + 1);
            if (line.starts_with("@@")) return line.substr(2);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return {};
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(c.out, buf, sizeof buf);
        if (n <= 0) return {};
        c.buffer.append(buf, static_cast<size_t>(n));
    }
}

// Reads the child's markers to its end; its wait status and its last marker.
std::pair<int, std::string> Finish(Child& c, const std::function<void(const std::string&)>& each = {}) {
    std::string last;
    for (std::string m; !(m = NextMarker(c)).empty(); last = m)
        if (each) each(m);
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.out);
    return {status, last};
}

bool ExitedWith0(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// One system call of a trace written by `strace -f -y -o`.
struct Call {
    int tid = 0;
    std::string name;
    std::vector<std::string> paths;  // the file descriptor's path (-y), then the quoted paths
    size_t entry = 0;                // trace lines at which it began and ended
    size_t exit = 0;
};

std::vector<Call> ReadTrace(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Call> calls;
    std::map<int, size_t> unfinished;  // thread -> its call that has not ended yet
    size_t at = 0;
    for (std::string line; std::getline(in, line); ++at) {
        // "TID name(args) = result", "TID name(args <unfinished ...>", "TID <... name resumed>...".
        std::size_t pos = 0;
        while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) ++pos;
        if (pos == 0) continue;
        const int tid = std::stoi(line.substr(0, pos));
        while (pos < line.size() && line[pos] == ' ') ++pos;
        const std::string_view rest = std::string_view(line).substr(pos);
        if (rest.starts_with("<... ")) {
            if (auto it = unfinished.find(tid); it != unfinished.end()) {
                calls[it->second].exit = at;
                unfinished.erase(it);
            }
            continue;
        }
        const std::size_t open = rest.find('(');
        if (open == std::string_view::npos || open == 0 ||
            !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(open), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
            continue;  // signals and exits
        Call call;
        call.tid = tid;
        call.name = std::string(rest.substr(0, open));
        call.entry = call.exit = at;
        const std::string_view args = rest.substr(open + 1);
        // A descriptor with its path (-y): "5</a/b>".
        if (!args.empty() && std::isdigit(static_cast<unsigned char>(args[0]))) {
            const std::size_t lt = args.find('<'), gt = args.find('>');
            if (lt != std::string_view::npos && gt != std::string_view::npos && lt < gt) call.paths.emplace_back(args.substr(lt + 1, gt - lt - 1));
        }
        // Quoted paths, backslash escapes kept.
        for (std::size_t q = args.find('"'); q != std::string_view::npos; q = args.find('"', q + 1)) {
            std::size_t end = q + 1;
            while (end < args.size() && args[end] != '"') end += args[end] == '\\' ? 2 : 1;
            call.paths.emplace_back(args.substr(q + 1, end - q - 1));
            q = end;
        }
        if (args.ends_with("<unfinished ...>")) unfinished[tid] = calls.size();
        calls.push_back(std::move(call));
    }
    return calls;
}

// The calls of one update traced in a child, with their paths relative to its data folder.
class Trace {
public:
    Trace(const fs::path& file, const fs::path& data) : calls_(ReadTrace(file)) {
        for (const fs::path& root : {fs::weakly_canonical(data), data}) roots_.push_back(root.string());
    }

    // A path of the trace relative to the data folder; "" outside it.
    std::string InData(const std::string& path) const {
        for (const auto& root : roots_) {
            if (!path.starts_with(root + "/")) continue;
            std::string rel = fs::path(path.substr(root.size() + 1)).lexically_normal().generic_string();
            while (rel.ends_with('/')) rel.pop_back();
            return rel;
        }
        return {};
    }
    // Renames inside the data folder, in order.
    std::vector<const Call*> Renames() const {
        std::vector<const Call*> out;
        for (const auto& c : calls_)
            if (c.name.starts_with("rename") && c.paths.size() >= 2 && !InData(c.paths.back()).empty()) out.push_back(&c);
        return out;
    }
    const Call* RenameTo(const std::string& rel) const {
        const Call* found = nullptr;
        for (const Call* c : Renames())
            if (InData(c->paths.back()) == rel) found = c;
        return found;
    }
    // Whether `rel` was synced after line `after` and done before line `before`.
    bool SyncedBetween(const std::string& rel, size_t after, size_t before) const {
        for (const auto& c : calls_)
            if ((c.name == "fsync" || c.name == "fdatasync") && !c.paths.empty() && c.entry > after && c.exit < before &&
                InData(c.paths.front()) == rel)
                return true;
        return false;
    }
    // The syncs of each thread, and how many of them began before line `before`.
    std::map<int, int> Syncs(size_t before = std::numeric_limits<size_t>::max()) const {
        std::map<int, int> out;
        for (const auto& c : calls_)
            if (c.name == "fsync" && c.entry < before) ++out[c.tid];
        return out;
    }
    const std::vector<Call>& calls() const { return calls_; }

private:
    std::vector<Call> calls_;
    std::vector<std::string> roots_;
};

// The folders that hold `rel`, from its own up to the top of `under` ("temp/update/d3/f.bytes"
// under "temp/update": "temp/update/d3", "temp/update").
std::vector<std::string> FoldersOf(const std::string& rel, const std::string& under) {
    std::vector<std::string> out;
    for (fs::path p = fs::path(rel).parent_path(); !p.empty() && p.generic_string().starts_with(under); p = p.parent_path())
        out.push_back(p.generic_string());
    return out;
}

// Updates in children under strace.
class TracedUpdateTest : public ServedUpdateTest {
protected:
    void SetUp() override {
        if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
        ServedUpdateTest::SetUp();
    }

    std::vector<std::string> Environment(const fs::path& data, bool concurrent) {
        return {"VOSSA_UPDATE_APP=" + appFolder_.string(), "VOSSA_UPDATE_DATA=" + data.string(), "VOSSA_UPDATE_URL=" + Nginx().BaseUrl(),
                "VOSSA_UPDATE_SERVER=" + Server().root().string(), std::string("VOSSA_UPDATE_CONCURRENT=") + (concurrent ? "1" : "0")};
    }

    // A whole update in a child under strace, tracing `calls` into `trace`.
    void TracedUpdate(const fs::path& data, bool concurrent, const fs::path& trace,
                      const std::string& calls = "fsync,fdatasync,rename,renameat,renameat2") {
        fs::create_directories(data);
        Child child = Spawn("Update", Environment(data, concurrent), {kStrace, "-f", "-qq", "-y", "-s", "4096", "-e", "trace=" + calls, "-o", trace.string()});
        ASSERT_GT(child.pid, 0);
        const auto [status, last] = Finish(child);
        ASSERT_TRUE(ExitedWith0(status)) << last;
    }
};

// A large file streams to its staging file: written off the main thread, its write-back started
// every few MiB while it downloads, and synced before it is renamed into the temp update folder.
class UpdateStreaming : public TracedUpdateTest {
protected:
    static constexpr std::size_t kBigBytes = 40u << 20;

    void SetUp() override {
        TracedUpdateTest::SetUp();
        if (!server_) return;
        BuiltIn().Put("base.bytes", "base");
        BuiltIn().Publish();
        Server().Put("base.bytes", "base");
        std::mt19937 rng(11);
        std::string body(kBigBytes, '\0');
        for (auto& ch : body) ch = static_cast<char>(rng());
        Server().Put("big/big.bytes", body);
        Server().Publish();
        Serve();
    }
};

TEST_F(UpdateStreaming, ALargeFileIsWrittenBackWhileItDownloadsOffTheMainThreadAndSyncedBeforeItsRename) {
    for (const bool concurrent : {false, true}) {
        SCOPED_TRACE(concurrent ? "three workers" : "one worker");
        const fs::path data = root_ / (std::string("stream") + (concurrent ? "3" : "1"));
        const fs::path file = data.string() + ".trace";
        ASSERT_NO_FATAL_FAILURE(TracedUpdate(data, concurrent, file, "write,sync_file_range,fdatasync,rename"));
        const Trace trace(file, data);
        const Call* fetched = trace.RenameTo("temp/update/big/big.bytes");
        ASSERT_TRUE(fetched);
        const std::string staging = trace.InData(fetched->paths[fetched->paths.size() - 2]);
        // The process's first thread runs the frames; strace names it first.
        const int mainThread = trace.calls().empty() ? 0 : trace.calls().front().tid;
        std::uint64_t mainThreadWrites = 0, writeBacks = 0;
        bool syncedBeforeRename = false;
        for (const Call& c : trace.calls()) {
            if (c.paths.empty() || trace.InData(c.paths.front()) != staging || c.entry > fetched->entry) continue;
            if (c.name == "write" && c.tid == mainThread) ++mainThreadWrites;
            if (c.name == "sync_file_range") ++writeBacks;
            if (c.name == "fdatasync") syncedBeforeRename = true;
        }
        EXPECT_EQ(mainThreadWrites, 0u);
        EXPECT_GE(writeBacks, 3u);
        EXPECT_TRUE(syncedBeforeRename);
        fs::remove_all(data);
    }
}

class UpdateCrash : public TracedUpdateTest {
protected:
    void SetUp() override {
        TracedUpdateTest::SetUp();
        if (!server_) return;
        BuiltIn().Put("base.bytes", "base");
        BuiltIn().Publish();
        Server().Put("base.bytes", "base");
        std::mt19937 rng(7);
        for (int i = 0; i < kFiles; ++i) {
            std::string body(1000 + rng() % 7000, '\0');
            for (auto& ch : body) ch = static_cast<char>(rng());
            Server().Put("d" + std::to_string(i % 25) + "/f" + std::to_string(i) + ".bytes", body);
        }
        Server().Publish();
        Serve();
    }
};

TEST_F(UpdateCrash, TheFinishSyncsEachFileBeforeItsJournalAndInstallsTheSignatureLast) {
    const fs::path data = root_ / "order";
    ASSERT_NO_FATAL_FAILURE(TracedUpdate(data, true, root_ / "order.trace"));
    const Trace trace(root_ / "order.trace", data);

    const Call* journal = trace.RenameTo("temp/update_finish/journal.json");
    const Call* list = trace.RenameTo("update/filelist");
    const Call* record = trace.RenameTo("update/updatedfiles.txt");
    const Call* sign = trace.RenameTo("update/filesign");
    ASSERT_TRUE(journal && list && record && sign);

    // The last rename into each folder or below it, before the journal and after it.
    std::map<std::string, size_t> lastInto;
    for (const Call* r : trace.Renames())
        for (const auto& folder : FoldersOf(trace.InData(r->paths.back()), ""))
            lastInto[folder] = std::max(lastInto[folder], r->exit);
    int files = 0;
    for (const auto& [path, md5] : Server().Files()) {
        if (path == "base.bytes") continue;
        SCOPED_TRACE(path);
        ++files;
        const Call* fetched = trace.RenameTo("temp/update/" + path);
        const Call* moved = trace.RenameTo("update/" + path);
        ASSERT_TRUE(fetched && moved);
        // The file's bytes and its name in the temp update folder before the journal vouches for it.
        EXPECT_TRUE(trace.SyncedBetween("temp/update/" + path, fetched->exit, journal->entry));
        for (const auto& folder : FoldersOf("temp/update/" + path, "temp/update"))
            EXPECT_TRUE(trace.SyncedBetween(folder, lastInto[folder], journal->entry)) << folder;
        // Moved after the journal; its new name synced before the record sends lookups to it.
        EXPECT_GT(moved->entry, journal->exit);
        for (const auto& folder : FoldersOf("update/" + path, "update"))
            EXPECT_TRUE(trace.SyncedBetween(folder, moved->exit, record->entry)) << folder;
    }
    EXPECT_EQ(files, kFiles);
    // Every record reaches the device before its rename.
    for (const Call* r : trace.Renames()) {
        const std::string from = trace.InData(r->paths[r->paths.size() - 2]);
        if (from.ends_with(".tmp")) {
            EXPECT_TRUE(trace.SyncedBetween(from, 0, r->entry)) << from;
        }
    }
    // The file list, then the record, then the signature, after everything else.
    EXPECT_LT(list->exit, record->entry);
    for (const Call* r : trace.Renames())
        if (r != sign) {
            EXPECT_LT(r->exit, sign->entry) << trace.InData(r->paths.back()) << " renamed after the signature";
        }
}

TEST_F(UpdateCrash, KilledAtChosenSystemCallsTheUpdateRecoversAndConverges) {
    // Where the syncs of the finishing step fall, per mode: strace counts a system call per thread,
    // and the finishing step's syncs are all on its worker thread.
    struct Counts {
        int otherThreadSyncs = 0;    // the most syncs of any other thread
        int syncsBeforeJournal = 0;  // the worker's, up to the journal's rename
        int finishSyncs = 0;         // the worker's, in all
        int fileRenames = 0;         // renames into the temp update folder, the downloads' thread
    };
    Counts counts[2];
    for (const bool concurrent : {false, true}) {
        SCOPED_TRACE(concurrent ? "three workers" : "one worker");
        const fs::path data = root_ / (std::string("counts") + (concurrent ? "3" : "1"));
        const fs::path file = root_ / (std::string("counts") + (concurrent ? "3" : "1") + ".trace");
        ASSERT_NO_FATAL_FAILURE(TracedUpdate(data, concurrent, file));
        const Trace trace(file, data);
        const Call* journal = trace.RenameTo("temp/update_finish/journal.json");
        ASSERT_TRUE(journal);
        Counts& c = counts[concurrent];
        c.syncsBeforeJournal = trace.Syncs(journal->entry)[journal->tid];
        for (const auto& [tid, n] : trace.Syncs()) {
            if (tid == journal->tid) c.finishSyncs = n;
            else c.otherThreadSyncs = std::max(c.otherThreadSyncs, n);
        }
        for (const Call* r : trace.Renames())
            if (r->tid != journal->tid && trace.InData(r->paths.back()).starts_with("temp/update/")) ++c.fileRenames;
        ASSERT_GE(c.fileRenames, kFiles);
        ASSERT_GE(c.syncsBeforeJournal - c.otherThreadSyncs, 5);
        ASSERT_GE(c.finishSyncs - c.syncsBeforeJournal, 5);
        std::cout << (concurrent ? "three workers" : "one worker") << ": " << c.fileRenames << " file renames, the finishing step's "
                  << c.finishSyncs << " syncs (" << c.syncsBeforeJournal << " before its journal), at most " << c.otherThreadSyncs
                  << " on any other thread\n";
        fs::remove_all(data);
    }

    enum class Phase { Download, BeforeJournal, AfterJournal };
    for (int run = 0; run < kKills; ++run) {
        const bool concurrent = run % 2 == 0;
        const Counts& c = counts[concurrent];
        // 10 kills at file renames spread over the downloads; 5 at the finishing step's syncs
        // before its journal is in place, 5 after.
        const Phase phase = run < 10 ? Phase::Download : run < 15 ? Phase::BeforeJournal : Phase::AfterJournal;
        const int k = run < 10 ? run : (run - 10) % 5;
        int nth = 0;
        std::string call = "fsync";
        switch (phase) {
            case Phase::Download:
                call = "rename";
                nth = 1 + k * (kFiles - 1) / 9;
                break;
            case Phase::BeforeJournal:
                nth = c.otherThreadSyncs + 1 + k * (c.syncsBeforeJournal - c.otherThreadSyncs - 1) / 4;
                break;
            case Phase::AfterJournal:
                nth = c.syncsBeforeJournal + 1 + k * (c.finishSyncs - c.syncsBeforeJournal - 1) / 4;
                break;
        }
        SCOPED_TRACE("run " + std::to_string(run) + ": SIGKILL at " + call + " " + std::to_string(nth) + (concurrent ? ", three workers" : ", one worker"));
        const fs::path data = root_ / ("data" + std::to_string(run));
        fs::create_directories(data);
        const auto env = Environment(data, concurrent);

        Child child = Spawn("Update", env,
                            {kStrace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                             "-e", "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(nth)});
        ASSERT_GT(child.pid, 0);
        const auto [status, last] = Finish(child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended before its kill: " << last;

        // No record is torn.
        const fs::path journal = data / "temp" / "update_finish" / "journal.json";
        for (const fs::path& r : {data / "update" / "updatedfiles.txt", data / "temp" / "update" / "filelist_tmp.txt", journal}) {
            if (fs::exists(r)) {
                EXPECT_TRUE(nlohmann::json::parse(ReadFile(r), nullptr, false).is_object()) << r;
            }
        }
        // The kill fell where it was meant to.
        EXPECT_EQ(fs::exists(journal), phase == Phase::AfterJournal);
        if (phase != Phase::AfterJournal) {
            EXPECT_FALSE(fs::exists(data / "update" / "updatedfiles.txt"));
        }

        Child verify = Spawn("Verify", env);
        ASSERT_GT(verify.pid, 0);
        const auto [verified, verdict] = Finish(verify, [](const std::string& m) {
            if (m.starts_with("bad ")) ADD_FAILURE() << m;
        });
        EXPECT_TRUE(ExitedWith0(verified)) << verdict;
        EXPECT_EQ(verdict, "verified 0");
        fs::remove_all(data);
    }
}

}  // namespace
