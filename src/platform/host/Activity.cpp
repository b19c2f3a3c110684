#include "platform/host/Activity.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/engine/Application.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Messages.h"
#include "platform/host/Browser.h"
#include "platform/host/Notifications.h"
#include "platform/host/Package.h"

namespace host {

namespace {

using K = Boxed::Kind;

std::string Signature(std::string_view method, const std::vector<K>& params, ResultType result) {
    std::string s(ResultTypeName(result));
    s += ' ';
    s += method;
    s += '(';
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) s += ", ";
        s += Boxed::KindName(params[i]);
    }
    s += ')';
    return s;
}

std::vector<K> KindsOf(const std::vector<Boxed>& args) {
    std::vector<K> kinds;
    kinds.reserve(args.size());
    for (const Boxed& a : args) kinds.push_back(a.kind());
    return kinds;
}

}  // namespace

void InstallAppStartHook() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::Engine::AddAppStartHook([](const engine::AppSettings& settings, std::string* error) {
            DeviceConfig config;
            if (!LoadDeviceConfig(settings.appFolder, config, error)) return false;
            if (config.screen) engine::Screen::SetResolution(config.screen->width, config.screen->height);
            Activity::Current().Reset(std::move(config));
            return true;
        });
    });
}

// ---- Boxed ----

std::string_view ResultTypeName(ResultType type) {
    switch (type) {
        case ResultType::Void: return "void";
        case ResultType::String: return "string";
        case ResultType::Int32: return "int";
        case ResultType::Int64: return "long";
        case ResultType::Bool: return "bool";
    }
    return "?";
}

std::string_view Boxed::KindName(Kind kind) {
    switch (kind) {
        case Kind::Int: return "int";
        case Kind::Bool: return "bool";
        case Kind::String: return "string";
        case Kind::Long: return "long";
    }
    return "?";
}

int32_t Boxed::AsInt() const {
    if (auto* v = std::get_if<int32_t>(&value_)) return *v;
    throw HostError("boxed value is not an int");
}
bool Boxed::AsBool() const {
    if (auto* v = std::get_if<bool>(&value_)) return *v;
    throw HostError("boxed value is not a bool");
}
const std::string& Boxed::AsString() const {
    if (auto* v = std::get_if<std::string>(&value_)) return *v;
    throw HostError("boxed value is not a string");
}
int64_t Boxed::AsLong() const {
    if (auto* v = std::get_if<int64_t>(&value_)) return *v;
    throw HostError("boxed value is not a long");
}

std::string Boxed::ToText() const {
    switch (kind()) {
        case Kind::Int: return std::to_string(AsInt());
        case Kind::Bool: return AsBool() ? "true" : "false";
        case Kind::String: return "\"" + AsString() + "\"";
        case Kind::Long: return std::to_string(AsLong()) + "L";
    }
    return {};
}

// ---- Activity ----

Activity& Activity::Current() {
    static Activity activity;
    return activity;
}

Activity::Activity() : http_(std::make_unique<HttpPlugin>()) { DefineMethods(); }

Activity::~Activity() { http_->AbortAll(); }

void Activity::Define(std::string name, std::vector<K> params, ResultType result, Handler handler, std::string route) {
    methods_[std::move(name)] = Method{std::move(params), result, std::move(handler), std::move(route)};
}

void Activity::DefineMethods() {
    auto text = [](auto get) -> Handler {
        return [get](const std::vector<Boxed>&) -> std::optional<Boxed> { return Boxed(get()); };
    };
    auto nothing = [](const std::vector<Boxed>&) -> std::optional<Boxed> { return std::nullopt; };
    const ResultType S = ResultType::String, V = ResultType::Void;

    // Queries.
    Define("getUUID", {}, S, text([this] { return config_.uuid; }));
    Define("getIMEI", {}, S, text([this] { return config_.imei; }));
    Define("getAndroidID", {}, S, text([this] { return config_.androidId; }));
    Define("getMacAddress", {}, S, text([this] { return config_.macAddress; }));
    Define("getDeviceName", {}, S,
           text([this] { return config_.deviceName.value_or(engine::SystemInfo::deviceModel()); }));
    Define("getDeviceType", {}, S, text([this] { return config_.deviceType; }));
    Define("getAppVersion", {}, S, text([this] { return config_.appVersion.value_or(engine::Application::version()); }));
    Define("getExternalTempPath", {}, S, text([this] { return config_.externalTempPath; }));
    Define("getTempPath", {}, S,
           text([this] { return config_.tempPath.value_or(engine::Application::temporaryCachePath()); }));
    Define("getExternalPersistentPath", {}, S, text([this] { return config_.externalPersistentPath; }));
    Define("getPersistentPath", {}, S,
           text([this] { return config_.persistentPath.value_or(engine::Application::persistentDataPath()); }));
    Define("getSafeArea", {}, S, text([this] { return config_.safeArea; }));
    Define("getAvailableInternalSpace", {}, ResultType::Int64,
           [this](const std::vector<Boxed>&) { return std::optional<Boxed>(Boxed::Long(config_.availableInternalSpace)); });
    Define("isAppInstalled", {K::String}, ResultType::Bool, [this](const std::vector<Boxed>& a) {
        return std::optional<Boxed>(Boxed(config_.installedApps.count(a[0].AsString()) > 0));
    });
    Define("isApkDebugable", {}, ResultType::Bool,
           [this](const std::vector<Boxed>&) { return std::optional<Boxed>(Boxed(config_.debuggable)); });
    Define("getSysVersion", {}, ResultType::Int32,
           [this](const std::vector<Boxed>&) { return std::optional<Boxed>(Boxed(config_.sysVersion)); });
    Define("getAppBuild", {}, ResultType::Int32,
           [this](const std::vector<Boxed>&) { return std::optional<Boxed>(Boxed(config_.appBuild)); });

    // Where answers go.
    for (const char* setter :
         {"setHttpCallback", "setGetADIDCallback", "setInitCallback", "setLoginCallback", "setGoogleGameServicesCallback",
          "setGotUserInfoCallback", "setLogoutCallback", "setSwitchAccountCallback", "setQuitCallback", "setPayCallback",
          "setRequestProductBack", "setShareCallback", "setMessageBoxCallback", "setNotchCallback", "setSafeAreaCallback",
          "setRegistrationTokenCallback"}) {
        std::string name = setter;
        Define(
            name, {K::String, K::String}, V,
            [this, name](const std::vector<Boxed>& a) -> std::optional<Boxed> {
                callbacks_[name] = HttpAnswerRoute{a[0].AsString(), a[1].AsString()};
                return std::nullopt;
            },
            name);
    }

    // Requests with a later answer.
    Define("readFile", {K::String, K::String, K::String}, S, [this](const std::vector<Boxed>& a) -> std::optional<Boxed> {
        const std::string& name = a[0].AsString();
        std::string why;
        std::optional<std::string> contents = ReadPackageFile(PackagePathLocked(), name, &why);
        if (contents) {
            engine::SendMessage(a[1].AsString(), a[2].AsString(), name + "|" + *contents);
        } else {
            engine::Console::Write(engine::LogType::Warning, "host readFile " + name + ": " + why);
        }
        return Boxed("");
    });
    Define(
        "httpRequest", {K::String, K::String, K::String}, V,
        [this](const std::vector<Boxed>& a) -> std::optional<Boxed> {
            auto route = callbacks_.find("setHttpCallback");
            // Without a callback the answer has nowhere to go; the request is not made.
            if (route != callbacks_.end())
                http_->Start(a[0].AsString(), a[1].AsString(), a[2].AsString(), httpTimeout_, route->second,
                             config_.caFile.string());
            return std::nullopt;
        },
        "setHttpCallback");
    Define("getADIDRequest", {}, V, nothing, "setGetADIDCallback");
    Define("getRegistrationToken", {}, V, nothing, "setRegistrationTokenCallback");
    Define("login", {}, V, nothing, "setLoginCallback");
    Define("logout", {}, V, nothing, "setLogoutCallback");
    Define("switchAccount", {}, V, nothing, "setSwitchAccountCallback");
    Define("requestProducts", {K::String}, V, nothing, "setRequestProductBack");
    Define("pay", {K::Int, K::String, K::String, K::String}, V, nothing, "setPayCallback");
    Define(
        "share", {K::Int, K::String, K::String, K::String}, V,
        [this](const std::vector<Boxed>& a) -> std::optional<Boxed> {
            ShareIntent intent{a[0].AsInt(), a[1].AsString(), a[2].AsString(), a[3].AsString(), {}};
            std::ifstream in(intent.imagePath, std::ios::binary);
            if (!intent.imagePath.empty() && in)
                intent.image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            shares_.push_back(std::move(intent));
            return std::nullopt;
        },
        "setShareCallback");
    for (const char* m : {"facebookShare", "instagramShare", "lineShare"})
        Define(m, {K::String, K::String}, V, nothing, "setShareCallback");
    Define("quit", {}, V, nothing, "setQuitCallback");
    for (const char* m : {"googleGameServicesSignIn", "googleGamesServicesSignInSilently", "googleGamesServicesSignOut",
                          "showAchievementPanel"})
        Define(m, {}, V, nothing, "setGoogleGameServicesCallback");
    Define("unlockAchievement", {K::String}, V, nothing, "setGoogleGameServicesCallback");
    Define("incrementAchievement", {K::String, K::Int}, V, nothing, "setGoogleGameServicesCallback");

    // Requests without an answer.
    Define("setHttpTimeout", {K::Int}, V, [this](const std::vector<Boxed>& a) -> std::optional<Boxed> {
        httpTimeout_ = a[0].AsInt();
        return std::nullopt;
    });
    Define("setHttpDNS", {K::Bool}, V, [this](const std::vector<Boxed>& a) -> std::optional<Boxed> {
        httpDns_ = a[0].AsBool();
        return std::nullopt;
    });
    for (const char* m : {"doRealName", "checkUpdate", "setResLoaded", "openUserCenter", "removeSplash", "updateApp",
                          "googleSignIn", "googleBind", "googleSilentSignIn", "googleSignOut", "googleRevokeAccess",
                          "googleQueryInventory"})
        Define(m, {}, V, nothing);
    for (const char* m : {"setUserInfo", "setSdkUserInfo", "firebaseCrash", "gooleConsume"}) Define(m, {K::String}, V, nothing);
    Define("setSettingVisible", {K::Bool}, V, nothing);
    Define("launchAppDetail", {K::String, K::String}, V, nothing);
    Define("openSchemeURL", {K::String, K::String, K::String, K::String}, V, nothing);
    Define("firebaseLogEvent", {K::String, K::String, K::String}, V, nothing);
}

std::optional<Boxed> Activity::Call(std::string_view method, std::vector<Boxed> args, ResultType result) {
    std::lock_guard lock(mutex_);
    calls_.push_back(CallRecord{std::string(method), args, result});
    auto it = methods_.find(method);
    if (it == methods_.end()) return std::nullopt;
    const Method& m = it->second;
    if (config_.failing.count(std::string(method))) throw HostError(std::string(method) + " failed on this device");
    if (KindsOf(args) != m.params || result != m.result) {
        throw HostError("no method " + Signature(method, KindsOf(args), result) + "; the host has " +
                        Signature(method, m.params, m.result));
    }
    std::optional<Boxed> value = m.handler(args);
    if (!m.route.empty()) {
        if (auto list = config_.answerLists.find(std::string(method)); list != config_.answerLists.end()) {
            size_t& next = answered_[list->first];
            Answer(m.route, list->second[std::min(next, list->second.size() - 1)]);
            ++next;
        } else if (auto scripted = config_.answers.find(std::string(method)); scripted != config_.answers.end()) {
            Answer(m.route, scripted->second);
        } else if (method == "getADIDRequest") {
            Answer(m.route, config_.adid);
        } else if (method == "getRegistrationToken") {
            Answer(m.route, config_.registrationToken);
        }
    }
    if (result == ResultType::Void) return std::nullopt;
    return value;
}

void Activity::Answer(const std::string& route, std::string text) {
    auto it = callbacks_.find(route);
    if (it == callbacks_.end()) return;
    engine::SendMessage(it->second.object, it->second.method, std::move(text));
}

void Activity::CallVoid(std::string_view method, std::vector<Boxed> args) { Call(method, std::move(args), ResultType::Void); }

std::optional<std::string> Activity::CallString(std::string_view method, std::vector<Boxed> args) {
    auto v = Call(method, std::move(args), ResultType::String);
    if (!v) return std::nullopt;
    return v->AsString();
}

std::optional<int32_t> Activity::CallInt(std::string_view method, std::vector<Boxed> args) {
    auto v = Call(method, std::move(args), ResultType::Int32);
    if (!v) return std::nullopt;
    return v->AsInt();
}

std::optional<int64_t> Activity::CallLong(std::string_view method, std::vector<Boxed> args) {
    auto v = Call(method, std::move(args), ResultType::Int64);
    if (!v) return std::nullopt;
    return v->AsLong();
}

std::optional<bool> Activity::CallBool(std::string_view method, std::vector<Boxed> args) {
    auto v = Call(method, std::move(args), ResultType::Bool);
    if (!v) return std::nullopt;
    return v->AsBool();
}

std::vector<CallRecord> Activity::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<CallRecord> Activity::CallsOf(std::string_view method) const {
    std::lock_guard lock(mutex_);
    std::vector<CallRecord> out;
    for (const CallRecord& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

std::vector<ShareIntent> Activity::Shares() const {
    std::lock_guard lock(mutex_);
    return shares_;
}

void Activity::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void Activity::Reset(DeviceConfig config) {
    // Outside the lock: a finishing request may still be sending its answer.
    http_->AbortAll();
    std::lock_guard lock(mutex_);
    calls_.clear();
    shares_.clear();
    callbacks_.clear();
    answered_.clear();
    httpTimeout_ = kDefaultHttpTimeout;
    httpDns_ = false;
    Orientation::SetDevice(config.deviceOrientation);
    Orientation::SetScreen(config.screenOrientation);
    config_ = std::move(config);
    Browser::Clear();
    Notifications::Current().Reset();
}

DeviceConfig Activity::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

std::filesystem::path Activity::PackagePath() const {
    std::lock_guard lock(mutex_);
    return PackagePathLocked();
}

std::filesystem::path Activity::PackagePathLocked() const {
    if (!config_.package.empty()) return config_.package;
    return engine::Application::dataPath();
}

bool Activity::Notify(std::string_view callbackSetter, std::string text) {
    std::lock_guard lock(mutex_);
    auto it = callbacks_.find(callbackSetter);
    if (it == callbacks_.end()) return false;
    engine::SendMessage(it->second.object, it->second.method, std::move(text));
    return true;
}

int Activity::httpTimeoutSeconds() const {
    std::lock_guard lock(mutex_);
    return httpTimeout_;
}

bool Activity::httpDns() const {
    std::lock_guard lock(mutex_);
    return httpDns_;
}

std::optional<HttpAnswerRoute> Activity::Callback(std::string_view callbackSetter) const {
    std::lock_guard lock(mutex_);
    auto it = callbacks_.find(callbackSetter);
    if (it == callbacks_.end()) return std::nullopt;
    return it->second;
}

void Activity::WaitIdle() { http_->WaitIdle(); }

}  // namespace host
