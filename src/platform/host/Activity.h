#pragma once
// The simulated Android host activity: the object the framework calls by method name with boxed
// arguments, as on a device it calls the engine's current activity.
//
// - Queries answer in the call, typed as the caller asks (a known method asked for another result
//   type, or with other argument types, fails with HostError, as a Java call with the wrong
//   signature does; so does any method the device lists under "failing").
// - Requests never answer in the call: their answers are native messages (engine::SendMessage),
//   delivered on the main thread in a later frame, to the object and method that a "set...Callback"
//   call registered (or, for "readFile", that the call names).
// - A method the host does not know is recorded and answers nothing (no value), as on a device
//   whose plugin lacks it.
// Every call is recorded (method, arguments, result type asked for). The record and the host's
// state are guarded, so any thread may call, though the framework calls from the main thread.
//
// The device's answers come from DeviceConfig (the app's host.json, read at app start: see
// InstallAppStartHook).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Boxed.h"
#include "platform/host/DeviceConfig.h"
#include "platform/host/HttpPlugin.h"

namespace host {

// Makes every app start read the app's host.json into the current activity (an engine start-up
// hook); App::Setup installs it once per process (a second call changes nothing).
void InstallAppStartHook();

struct CallRecord {
    std::string method;
    std::vector<Boxed> args;
    ResultType result = ResultType::Void;
};

// What a "share" handed to the system's share sheet: the image is read when the intent is made,
// as the receiving app would read the file; empty when the file is missing.
struct ShareIntent {
    int32_t shareType = 0;
    std::string text;
    std::string imagePath;
    std::string url;
    std::vector<std::uint8_t> image;
};

class Activity {
public:
    // The engine's current activity: one for the process.
    static Activity& Current();

    Activity();
    ~Activity();
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    // The call itself. Returns no value for Void, for an unknown method, and for a known method
    // whose answer is null. Throws HostError as described above.
    std::optional<Boxed> Call(std::string_view method, std::vector<Boxed> args, ResultType result);

    void CallVoid(std::string_view method, std::vector<Boxed> args = {});
    std::optional<std::string> CallString(std::string_view method, std::vector<Boxed> args = {});
    std::optional<int32_t> CallInt(std::string_view method, std::vector<Boxed> args = {});
    std::optional<int64_t> CallLong(std::string_view method, std::vector<Boxed> args = {});
    std::optional<bool> CallBool(std::string_view method, std::vector<Boxed> args = {});

    // The record of calls, oldest first.
    std::vector<CallRecord> Calls() const;
    // The records of one method.
    std::vector<CallRecord> CallsOf(std::string_view method) const;
    void ClearCalls();
    // The share intents made, oldest first (forgotten by Reset).
    std::vector<ShareIntent> Shares() const;

    // Starts afresh with this device: running requests end unanswered, registered callbacks and
    // the record are forgotten, settings (time-out, DNS switch) return to their defaults.
    void Reset(DeviceConfig config = {});
    DeviceConfig config() const;
    // The package that "readFile" reads: the config's package, else the engine's app folder.
    std::filesystem::path PackagePath() const;

    // The host's own events (notch, safe area, a push token): sends text through the callback that
    // the named "set...Callback" method registered. False when none is registered.
    bool Notify(std::string_view callbackSetter, std::string text);

    // What the framework set.
    int httpTimeoutSeconds() const;
    bool httpDns() const;
    std::optional<HttpAnswerRoute> Callback(std::string_view callbackSetter) const;

    // Waits until every HTTP request has been answered (tests).
    void WaitIdle();

    // The default HTTP time-out until "setHttpTimeout" is called.
    static constexpr int kDefaultHttpTimeout = 5;

private:
    using Handler = std::function<std::optional<Boxed>(const std::vector<Boxed>& args)>;
    struct Method {
        std::vector<Boxed::Kind> params;
        ResultType result;
        Handler handler;
        // The "set...Callback" method whose registration this method answers through (empty: none).
        std::string route;
    };

    void DefineMethods();
    void Define(std::string name, std::vector<Boxed::Kind> params, ResultType result, Handler handler,
                std::string route = {});
    void Answer(const std::string& route, std::string text);
    std::filesystem::path PackagePathLocked() const;

    mutable std::mutex mutex_;
    std::map<std::string, Method, std::less<>> methods_;
    std::vector<CallRecord> calls_;
    std::vector<ShareIntent> shares_;
    DeviceConfig config_;
    std::map<std::string, HttpAnswerRoute, std::less<>> callbacks_;
    // Per method with a list of answers: how many calls it has answered.
    std::map<std::string, size_t, std::less<>> answered_;
    int httpTimeout_ = kDefaultHttpTimeout;
    bool httpDns_ = false;
    std::unique_ptr<HttpPlugin> http_;
};

}  // namespace host
