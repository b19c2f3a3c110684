// The host's background download service against a real nginx: downloads on its own worker,
// records that outlive the process (Restart reads them as a new process would), and injected
// failures and stuck states.
#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "platform/host/BackgroundDownloadService.h"
#include "platform/host/HostTest.h"
#include "support/Files.h"
#include "support/NginxServer.h"

namespace {

using host::BackgroundDownloadService;
using host::Boxed;
using host::ResultType;
using testsupport::NginxServer;
namespace fs = std::filesystem;

// Runs the download service against a local nginx and compares the files on disk with the bytes
// served. The first fixture works in the test process, where one shared service is reset around
// each test and progress is seen by polling in real time. The second fixture starts this same test
// binary again as a child, with environment variables that select the child's branch of the test
// body. The parent then reads the child's exit code, its files, the server's log or a system call
// trace.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xff);
    return out;
}

class BackgroundDownload : public hosttest::HostTest {
protected:
    void SetUp() override {
        // The skip leaves SetUp before anything is built, and serverRoot_ stays empty. TearDown
        // runs even then and uses that to know there is nothing to undo.
        if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
        HostTest::SetUp();
        Service().Reset();
        serverRoot_ = root_ / "server";
        // 3 MiB, enough to last about three seconds at the rate limit the restart test sets.
        body_ = RandomBytes(3 << 20, 5);
        testsupport::Put(serverRoot_ / "pack.zip", body_);
    }
    void TearDown() override {
        if (serverRoot_.empty()) return;
        // Undoes SetUp in reverse: the service is reset while its server still runs, and the base
        // class comes last.
        Service().Reset();
        nginx_.reset();
        HostTest::TearDown();
    }
    static BackgroundDownloadService& Service() { return BackgroundDownloadService::Instance(); }
    void Serve(const std::string& directives = {}) { nginx_ = std::make_unique<NginxServer>(NginxServer::Options{serverRoot_, directives}); }

    // Goes through the service's entry for calls by name. The result is optional, and the helpers
    // below read it unchecked, so they suit only methods that return a value.
    std::optional<Boxed> Call(const char* method, std::vector<Boxed> args, ResultType type) {
        return Service().CallStatic(activity(), method, args, type);
    }
    std::int64_t Download(const std::string& url, const fs::path& to) {
        return Call("download", {url, to.string(), "Game", "downloading"}, ResultType::Int64)->AsLong();
    }
    int State(std::int64_t id) { return Call("getDownloadState", {Boxed::Long(id)}, ResultType::Int32)->AsInt(); }
    std::int64_t Bytes(std::int64_t id) { return Call("getDownloadedBytes", {Boxed::Long(id)}, ResultType::Int64)->AsLong(); }
    // The service reports progress as text, and std::stof throws if that text is not a number.
    float Progress(std::int64_t id) { return std::stof(Call("getDownloadProgress", {Boxed::Long(id)}, ResultType::String)->AsString()); }
    // Checks the condition before the time, so it is tested at least once even with a limit of 0.
    // The steady clock keeps the limit right when the system time changes.
    static bool WaitFor(const std::function<bool()>& pred, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    fs::path serverRoot_;
    std::string body_;
    std::unique_ptr<NginxServer> nginx_;
};

TEST_F(BackgroundDownload, DownloadsOnItsOwnWithoutAnyFrameAndReportsSuccess) {
    Serve();
    // The zips folder does not exist yet; the service has to create it.
    const fs::path target = root_ / "zips" / "pack.zip";
    const std::int64_t id = Download(nginx_->Url("/pack.zip"), target);
    EXPECT_GE(id, 0);
    ASSERT_TRUE(WaitFor([&] { return State(id) == BackgroundDownloadService::Successful; }));
    EXPECT_EQ(testsupport::Slurp(target), body_);
    EXPECT_EQ(Bytes(id), static_cast<std::int64_t>(body_.size()));
    EXPECT_FLOAT_EQ(Progress(id), 1.0f);
    EXPECT_EQ(Call("getDownloadOperation", {nginx_->Url("/pack.zip")}, ResultType::Int64)->AsLong(), id);
    // -1 means that no download is known for the URL, which is why a valid id must be at least 0.
    EXPECT_EQ(Call("getDownloadOperation", {nginx_->Url("/other.zip")}, ResultType::Int64)->AsLong(), -1);
}

// A new process finds the record and goes on from the file's length; the result is the source.
TEST_F(BackgroundDownload, ARestartMidDownloadResumesTheRecordFromTheFilesLength) {
    Serve("limit_rate 1m;");
    const fs::path target = root_ / "zips" / "pack.zip";
    const std::string url = nginx_->Url("/pack.zip");
    const std::int64_t id = Download(url, target);
    // Waits until over 512 KiB of the 3 MiB have come, so there is a part to keep and a larger
    // rest still to fetch.
    ASSERT_TRUE(WaitFor([&] { return Bytes(id) > 512 * 1024; }));
    Service().Restart();
    // The file is measured and compared before the service is asked again, because the first
    // question after a restart picks up the record and lets the file grow.
    const auto held = fs::file_size(target);
    ASSERT_LT(held, body_.size());
    EXPECT_EQ(testsupport::Slurp(target), body_.substr(0, held));
    EXPECT_EQ(Call("getDownloadOperation", {url}, ResultType::Int64)->AsLong(), id);
    ASSERT_TRUE(WaitFor([&] { return State(id) == BackgroundDownloadService::Successful; }, 30));
    EXPECT_EQ(testsupport::Slurp(target), body_);
    const auto log = nginx_->SettledAccessLog();
    ASSERT_EQ(log.size(), 2u);
    // 206 is the status for a partial answer. A 200 would mean the file was fetched from its start
    // again.
    EXPECT_EQ(log[1].status, 206);
    EXPECT_LE(log[1].bytes, body_.size() - held);
}

TEST_F(BackgroundDownload, InjectedFailuresAndStuckStatesAreWhatTheCallerSees) {
    Serve();
    Service().SetFailing(true);
    const std::int64_t failed = Download(nginx_->Url("/pack.zip"), root_ / "a.zip");
    ASSERT_TRUE(WaitFor([&] { return State(failed) == BackgroundDownloadService::Failed; }));
    // The setting stays on until it is changed, so it is cleared before the next download, which
    // has to fail for its own reason.
    Service().SetFailing(false);
    // A missing file fails too, and writes no error page into the target.
    const std::int64_t missing = Download(nginx_->Url("/none.zip"), root_ / "b.zip");
    ASSERT_TRUE(WaitFor([&] { return State(missing) == BackgroundDownloadService::Failed; }));
    // file_size throws when there is no file, so this also requires that the target was created.
    EXPECT_EQ(fs::file_size(root_ / "b.zip"), 0u);

    Service().SetStuck(true);
    const std::int64_t stuck = Download(nginx_->Url("/pack.zip"), root_ / "c.zip");
    // The state is expected not to change, so there is nothing to poll for. The pause gives the
    // worker time to make a wrong move.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(State(stuck), BackgroundDownloadService::Pending);
    EXPECT_EQ(Bytes(stuck), 0);
    Call("cancelDownload", {Boxed::Long(stuck)}, ResultType::Void);
    // The failed and the cancelled download have the same URL. After the cancel the lookup finds
    // the failed one, so a cancel drops one record and leaves the other.
    EXPECT_EQ(Call("getDownloadOperation", {nginx_->Url("/pack.zip")}, ResultType::Int64)->AsLong(), failed);
    EXPECT_THROW(Call("noSuchMethod", {}, ResultType::Void), host::HostError);
}

}  // namespace

namespace {

using testsupport::NginxServer;

// An unset variable reads as an empty one, since a std::string must not be built from a null
// pointer.
std::string EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class BackgroundDownloadRecords : public hosttest::HostTest {
protected:
    // A child's end: 0 once the download has succeeded, 3 when it does not within 20 s.
    [[noreturn]] void ExitWhenDone(std::int64_t id) {
        // 4000 rounds of 5 ms make the 20 s. A negative id, meaning no record was found, skips the
        // loop and ends with 3 at once. _Exit runs no destructors and no TearDown, so the files
        // stay as they are for the parent to read.
        for (int i = 0; id >= 0 && i < 4000; ++i) {
            if (BackgroundDownloadService::Instance().CallStatic(activity(), "getDownloadState", {Boxed::Long(id)}, ResultType::Int32)->AsInt() ==
                BackgroundDownloadService::Successful)
                std::_Exit(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::_Exit(3);
    }
};

// Seen from outside the process: every write of the record file syncs the new file before it
// takes the record's name, and syncs the folder after.
TEST_F(BackgroundDownloadRecords, EachRecordIsSyncedBeforeItsRenameAndTheFolderAfter) {
    // The child's branch has to come first and never returns. Without it the child would go on to
    // start a child of its own.
    if (!EnvValue("VOSSA_BGDOWNLOAD_CHILD").empty()) {
        // The child works in a folder the parent chose, so the parent can look into it after the
        // child has ended.
        ResetEngine({.dataFolder = EnvValue("VOSSA_BGDOWNLOAD_DATA")});
        auto& service = BackgroundDownloadService::Instance();
        service.Reset();
        const auto id = service.CallStatic(activity(), "download", {EnvValue("VOSSA_BGDOWNLOAD_URL"), EnvValue("VOSSA_BGDOWNLOAD_DATA") + "/p.zip", "t", "d"},
                                           ResultType::Int64)->AsLong();
        ExitWhenDone(id);
    }
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    const fs::path server = root_ / "server", data = root_ / "child-data", trace = root_ / "trace.txt";
    testsupport::Put(server / "p.zip", std::string(300000, 'p'));
    fs::create_directories(data);
    NginxServer nginx({server, {}});
    // -f follows the worker thread, and -y prints the path behind each file descriptor, which the
    // search below relies on. The link to the running program is resolved here, because inside the
    // command /proc/self would be another process.
    const std::string cmd = "VOSSA_BGDOWNLOAD_CHILD=1 VOSSA_BGDOWNLOAD_DATA=" + data.string() + " VOSSA_BGDOWNLOAD_URL=" + nginx.Url("/p.zip") +
                            " /usr/bin/strace -f -qq -y -o " + trace.string() + " -e trace=fsync,rename,renameat,renameat2 " +
                            fs::read_symlink("/proc/self/exe").string() +
                            " --gtest_filter=BackgroundDownloadRecords.EachRecordIsSyncedBeforeItsRenameAndTheFolderAfter > /dev/null 2>&1";
    // strace passes on the child's exit code, so 0 means that the download succeeded.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(testsupport::Slurp(data / "p.zip"), std::string(300000, 'p'));
    std::istringstream lines(testsupport::Slurp(trace));
    const std::string record = (data / "bgdownloads.json").string();
    int renames = 0;
    // Two flags follow the order: a sync of the temporary file sets the first, a rename uses it up
    // and sets the second, and a sync of the folder clears the second. In a correct run each
    // rename finds the first set and the second clear.
    bool tempSynced = false, awaitingFolderSync = false;
    for (std::string line; std::getline(lines, line);) {
        // The path ends in ".tmp>" here because -y puts it in angle brackets, while a rename shows
        // it in quotes.
        if (line.find("fsync(") != std::string::npos && line.find(record + ".tmp>") != std::string::npos) tempSynced = true;
        // The bracket right after the folder's path keeps syncs of files inside that folder from
        // matching.
        if (line.find("fsync(") != std::string::npos && line.find("<" + data.string() + ">") != std::string::npos) awaitingFolderSync = false;
        if (line.find("rename") != std::string::npos && line.find(record + ".tmp\"") != std::string::npos) {
            EXPECT_TRUE(tempSynced) << line;
            EXPECT_FALSE(awaitingFolderSync) << "the folder was not synced after the previous rename";
            tempSynced = false;
            awaitingFolderSync = true;
            ++renames;
        }
    }
    // The loop checks a folder sync only when the next rename comes, so the last one needs its own
    // check.
    EXPECT_FALSE(awaitingFolderSync) << "the folder was not synced after the last rename";
    // Written when the download starts, runs and ends.
    EXPECT_GE(renames, 2);
}

// A real restart: the first process is killed at its fifth write into the file; the next one
// finds the record when it first asks the service and finishes the download from the file's length.
TEST_F(BackgroundDownloadRecords, ADownloadKilledWithItsProcessIsFinishedByTheNextProcess) {
    const std::string role = EnvValue("VOSSA_BGKILL_ROLE");
    if (!role.empty()) {
        ResetEngine({.dataFolder = EnvValue("VOSSA_BGDOWNLOAD_DATA")});
        auto& service = BackgroundDownloadService::Instance();
        const std::string url = EnvValue("VOSSA_BGDOWNLOAD_URL");
        std::int64_t id = -1;
        if (role == "first") {
            // At 512 KiB a second the 2 MiB take about four seconds, so the process is still far
            // from done when the kill comes.
            service.SetRateLimit(512 * 1024);
            id = service.CallStatic(activity(), "download", {url, EnvValue("VOSSA_BGDOWNLOAD_DATA") + "/p.zip", "t", "d"}, ResultType::Int64)->AsLong();
        } else {
            // The second process never calls download. It knows only the URL, and if the record
            // were lost it would get -1 and end with 3.
            id = service.CallStatic(activity(), "getDownloadOperation", {url}, ResultType::Int64)->AsLong();
        }
        ExitWhenDone(id);
    }
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    const fs::path server = root_ / "server", data = root_ / "child-data";
    std::string body(2 << 20, '\0');
    // The shift changes the pattern every 512 bytes: k = 0 gives 0, k = 512 gives 1. Without it
    // the bytes would repeat every 256, and a part joined at the wrong offset could look right.
    for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<char>((k * 131) ^ (k >> 9));
    testsupport::Put(server / "p.zip", body);
    fs::create_directories(data);
    NginxServer nginx({server, {}});
    // The closing space separates these assignments from the role and the command that each run
    // appends.
    const std::string env = "VOSSA_BGDOWNLOAD_DATA=" + data.string() + " VOSSA_BGDOWNLOAD_URL=" + nginx.Url("/p.zip") + " ";
    const std::string self = fs::read_symlink("/proc/self/exe").string() +
                             " --gtest_filter=BackgroundDownloadRecords.ADownloadKilledWithItsProcessIsFinishedByTheNextProcess > /dev/null 2>&1";
    // -P limits the trace to calls on p.zip, so the fifth write counted is one into that file and
    // not into the record or a log.
    const int killed = std::system((env + "VOSSA_BGKILL_ROLE=first /usr/bin/strace -f -qq -o /dev/null -P " + (data / "p.zip").string() +
                                    " -e trace=write -e inject=write:signal=SIGKILL:when=5 " + self).c_str());
    ASSERT_NE(killed, 0) << "the first process ended before its kill";
    const std::string held = testsupport::Slurp(data / "p.zip");
    // A child that gave up with 3 would also pass the check above, so the length has to show that
    // some, but not all, of the body had arrived.
    ASSERT_GT(held.size(), 0u);
    ASSERT_LT(held.size(), body.size());
    EXPECT_EQ(held, body.substr(0, held.size()));
    ASSERT_EQ(std::system((env + "VOSSA_BGKILL_ROLE=next " + self).c_str()), 0);
    EXPECT_EQ(testsupport::Slurp(data / "p.zip"), body);
    const auto log = nginx.SettledAccessLog();
    // One request from each process: the second neither started over nor needed another try.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].status, 206);
    // Exact, because the file could not grow once its process was dead. With 65536 bytes held, the
    // server sends the other 2031616.
    EXPECT_EQ(log[1].bytes, body.size() - held.size());
}

}  // namespace
