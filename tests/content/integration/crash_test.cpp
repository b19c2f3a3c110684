// Crash safety of the hot update: a child process running an update of 500 files is killed with
// SIGKILL at 20 moments, during the downloads and during the finishing step. After each kill no
// record is torn; a new process starts, every file the records name has the MD5 they give, and
// a second update converges to the server's tree.
//
// The children are this test program again, running one of the disabled tests below with their
// settings in the environment.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
        gm.forceLog = true;  // every line, so the markers below see the finishing step's journal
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
int RunUpdate(bool markers) {
    auto& m = UpdateManager::Instance();
    Recorder check;
    m.CheckUpdate(check.Callback());
    if (!Frames([&] { return !check.reports.empty(); })) return 2;
    if (check.reports[0].code < 0) return 3;
    if (check.reports[0].code == 0) return 0;
    int sink = -1;
    if (markers) {
        sink = engine::Console::AddSink([](engine::LogType, std::string_view line) {
            if (line.find("HotUpdate download finished!") != std::string_view::npos) Marker("finishing");
            if (line.find("HotUpdate finish journaled") != std::string_view::npos) Marker("journaled");
        });
    }
    int final = 0;
    m.BeginHotUpdate([&](int code, float, float) {
        if (markers) Marker("progress " + std::to_string(code));
        if (code >= 100 || code < 0) final = code == 100 ? 100 : code;
    });
    const bool ended = Frames([&] { return final != 0; });
    if (sink >= 0) engine::Console::RemoveSink(sink);
    return ended && final == 100 ? 0 : 4;
}

TEST(UpdateCrashChild, DISABLED_Update) {
    StartApp(Env("VOSSA_UPDATE_CONCURRENT") == "1");
    Marker("started");
    const int rc = RunUpdate(true);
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

    const int rc = RunUpdate(false);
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

struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string buffer;
};

Child Spawn(const std::string& test, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=UpdateCrashChild.DISABLED_" + test};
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
    if (posix_spawn(&c.pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// The child's next marker line ("" when it ended or the time ran out).
std::string NextMarker(Child& c, double seconds = 120) {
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

int Wait(Child& c) {
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class UpdateCrash : public ServedUpdateTest {};

TEST_F(UpdateCrash, KilledAtAnyMomentTheUpdateRecoversAndConverges) {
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

    auto environment = [&](const fs::path& data, bool concurrent) {
        return std::vector<std::string>{"VOSSA_UPDATE_APP=" + appFolder_.string(), "VOSSA_UPDATE_DATA=" + data.string(),
                                        "VOSSA_UPDATE_URL=" + Nginx().BaseUrl(), "VOSSA_UPDATE_SERVER=" + Server().root().string(),
                                        std::string("VOSSA_UPDATE_CONCURRENT=") + (concurrent ? "1" : "0")};
    };
    // How long the finishing step takes here (its syncs dominate), before and after its journal,
    // so that the kills inside it spread over both parts.
    double beforeJournal = 0, afterJournal = 0;
    {
        const fs::path data = root_ / "calibration";
        fs::create_directories(data);
        Child child = Spawn("Update", environment(data, true));
        ASSERT_GT(child.pid, 0);
        using Clock = std::chrono::steady_clock;
        Clock::time_point finishing{}, journaled{};
        for (std::string m; !(m = NextMarker(child)).empty();) {
            if (m == "finishing") finishing = Clock::now();
            if (m == "journaled") journaled = Clock::now();
            if (m.starts_with("done")) {
                EXPECT_EQ(m, "done 0");
                beforeJournal = std::chrono::duration<double>(journaled - finishing).count();
                afterJournal = std::chrono::duration<double>(Clock::now() - journaled).count();
                break;
            }
        }
        Wait(child);
        ASSERT_GT(beforeJournal, 0);
        ASSERT_GT(afterJournal, 0);
    }

    int duringDownload = 0, duringFinish = 0;
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path data = root_ / ("data" + std::to_string(run));
        fs::create_directories(data);
        const auto env = environment(data, run % 2 == 0);

        // 10 kills spread over the downloads; 5 over the finishing step before its journal is
        // committed, 5 after.
        Child child = Spawn("Update", env);
        ASSERT_GT(child.pid, 0);
        const int atPercent = 5 + run * 10;
        const char* marker = run < 10 ? nullptr : run < 15 ? "finishing" : "journaled";
        const double part = run < 15 ? beforeJournal : afterJournal;
        const auto delay = std::chrono::duration<double>(marker ? part * ((run - 10) % 5 + 0.5) / 5 : 0);
        bool killed = false;
        for (std::string m; !(m = NextMarker(child)).empty();) {
            if (m.starts_with("done")) break;
            const bool progress = m.starts_with("progress ");
            if ((!marker && progress && std::stoi(m.substr(9)) >= atPercent) || (marker && m == marker)) {
                std::this_thread::sleep_for(delay);
                kill(child.pid, SIGKILL);
                killed = true;
                break;
            }
        }
        Wait(child);
        EXPECT_TRUE(killed) << "the child ended before its kill";

        // No record is torn.
        for (const fs::path& r : {data / "update" / "updatedfiles.txt", data / "temp" / "update" / "filelist_tmp.txt",
                                  data / "temp" / "update_finish" / "journal.json"}) {
            if (fs::exists(r)) {
                EXPECT_TRUE(nlohmann::json::parse(ReadFile(r), nullptr, false).is_object()) << r;
            }
        }
        if (fs::exists(data / "temp" / "update_finish" / "journal.json")) {
            ++duringFinish;
        } else if (!fs::exists(data / "update" / "updatedfiles.txt")) {
            ++duringDownload;
        }

        Child verify = Spawn("Verify", env);
        ASSERT_GT(verify.pid, 0);
        std::string last, m;
        while (!(m = NextMarker(verify)).empty()) {
            if (m.starts_with("bad ")) ADD_FAILURE() << m;
            last = m;
        }
        EXPECT_EQ(Wait(verify), 0) << last;
        EXPECT_EQ(last, "verified 0");
    }
    // The kills did land in both phases.
    EXPECT_GE(duringDownload, 8);
    EXPECT_GE(duringFinish, 3);
    RecordProperty("killed_during_download", duringDownload);
    RecordProperty("killed_during_finish", duringFinish);
    std::cout << "kills during downloads: " << duringDownload << ", during the finishing step: " << duringFinish
              << " (it takes " << beforeJournal * 1000 << " ms to its journal and " << afterJournal * 1000 << " ms after it here)\n";
}

}  // namespace
