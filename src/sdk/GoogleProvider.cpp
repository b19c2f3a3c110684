/*
 * Runs Google sign-in for two purposes, a plain login and binding a guest account. Both start in
 * StartSignIn, which brings the SDK's answer to the main thread and picks the finishing method. A
 * login is remembered and handed on through the Providers helpers; a bind goes through SendBind,
 * which either sends the request or reports failure. Results from the native side enter
 * separately, through OnLoginErrorBack and googleLoginGuestBindCallback. The display name is
 * shared through a static in Global_Google_SignIn_Config.
 */
#include <regex>

#include <nlohmann/json.hpp>

#include "core/Debugger.h"
#include "platform/engine/Messages.h"
#include "platform/sdks/SignInSdks.h"
#include "sdk/ISDKAdapter.h"
#include "sdk/ProviderSupport.h"
#include "sdk/SDKTypes.h"
#include "sdk/SdkScripts.h"
#include "sdk/SignInProviders.h"

namespace Com::Vossa::Framework::Manager {

namespace {

constexpr int32_t kType = LoginPlatformType::Google;
using Json = nlohmann::ordered_json;

// A text member of a result: null or missing gives the empty text.
std::string TextOf(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

GoogleProvider::GoogleProvider() {
    webClientId = Global_Google_SignIn_Config::WebClientId;
    // A malformed id only draws a warning; it is still passed to the SDK at sign-in.
    if (!webClientId.empty() && !IsClientIdForm(webClientId))
        Debugger::LogWarning("Google Sign-In: the web client id setting does not have the client-id form");
    login_google_error = SdkScripts::Text("GlobalString.login_google_error");
    login_google_cancelled = SdkScripts::Text("GlobalString.login_google_cancelled");
}

GoogleProvider::~GoogleProvider() { *alive_ = false; }

// Requires digits, a hyphen, exactly 32 lower-case letters or digits, and the fixed host suffix; a
// middle part of 31 characters fails. The expression is static because building a regex is costly.
bool GoogleProvider::IsClientIdForm(const std::string& id) {
    static const std::regex kForm(R"(^[0-9]+-[0-9a-z]{32}\.apps\.googleusercontent\.com$)");
    return std::regex_match(id, kForm);
}

void GoogleProvider::StartSignIn(bool forBind) {
    sdks::GoogleSignIn::SetDefaultConfiguration({webClientId, true, false});
    // Numbers the attempts so that only the newest one counts. If a login takes 1 and a bind then
    // takes 2, the late answer to 1 finds signIn_ at 2 and is dropped.
    const uint64_t mine = ++signIn_;
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<sdks::GoogleSignInTask> task = sdks::GoogleSignIn::SignIn();
    // The task may end on the SDK's worker: nothing of its end runs there but the hand-over.
    task->ContinueWith([this, alive, mine, forBind](const sdks::GoogleSignInTask& ended) {
        // The closure holds the task through shared_from_this, so the task stays alive until the
        // main thread has read it.
        engine::MainThreadDispatcher::Post([this, alive, mine, forBind, task = ended.shared_from_this()] {
            // Expiry must be tested first, since signIn_ may not be read once the provider is
            // gone.
            if (alive.expired() || mine != signIn_) return;
            if (forBind) OnGuestBindAuthenticationFinished(*task);
            else OnAuthenticationFinished(*task);
        });
    });
}

void GoogleProvider::Login() {
    // A login replaces a bind sign-in that never answered: its late native result is no bind.
    Global_Google_SignIn_Config::IsGoogleSignInWithGuestBind = false;
    StartSignIn(false);
}

// Prefers the first inner failure, which carries the SDK's status and message; the task's general
// exception text is the fallback.
std::string GoogleProvider::FaultMessage(const sdks::GoogleSignInTask& task) const {
    const std::vector<sdks::GoogleSignInFailure> inner = task.InnerExceptions();
    if (!inner.empty()) {
        Debugger::Log("OnAuthenticationFinished Error stat: " + std::to_string(inner.front().Status) + ", msg:" + inner.front().Message);
        return inner.front().Message;
    }
    Debugger::Log("OnAuthenticationFinished Unexpected Exception: " + task.ExceptionText());
    return task.ExceptionText();
}

void GoogleProvider::OnAuthenticationFinished(const sdks::GoogleSignInTask& task) {
    if (task.IsFaulted()) {
        Providers::Toast(login_google_error + FaultMessage(task));
        return;
    }
    if (task.IsCanceled()) {
        Providers::Toast(login_google_cancelled);
        return;
    }
    // The result is read only after the fault and cancel cases have returned, because only a
    // completed sign-in has a user.
    const sdks::GoogleSignInUser user = task.Result();
    const std::string json = Providers::LoginRet(user.UserId, user.IdToken, user.DisplayName, kType);
    // Kept beyond this call: SendBind puts this name in its form, and the adapter's extraLoginRet
    // stores it with a native "GoogleSignIn" result.
    Global_Google_SignIn_Config::GoogleDisplayName = user.DisplayName;
    Debugger::Log("GoogleSignInUser result DisplayName:" + user.DisplayName + ", GivenName:" + user.GivenName);
    Providers::Remember(kType, user.UserId, user.IdToken, user.DisplayName);
    Providers::HandLogin(json);
}

void GoogleProvider::OnLoginErrorBack(const std::string& ret) {
    // Reset before parsing, so that even an unreadable answer ends a pending bind.
    Global_Google_SignIn_Config::IsGoogleSignInWithGuestBind = false;
    Debugger::Log("Global_Google_SignIn.OnLoginErrorBack: " + ret);
    const Json j = Json::parse(ret, nullptr, false);
    if (!j.is_object() || !j.contains("GoogleErrorCode")) return;
    const Json& code = j["GoogleErrorCode"];
    // The code may come as text or as a number. Both "-5" and -5 become "-5" and show the
    // cancelled text; 10 shows the error text followed by "10".
    const std::string text = code.is_string() ? code.get<std::string>() : code.dump();
    Providers::Toast(text == "-5" ? login_google_cancelled : login_google_error + text);
}

void GoogleProvider::loginWithGuestBind() {
    // Marks the sign-in as a bind before it starts; the task's end, a native error or a plain
    // Login clears the mark.
    Global_Google_SignIn_Config::IsGoogleSignInWithGuestBind = true;
    StartSignIn(true);
}

void GoogleProvider::SendBind(int32_t platform, const std::string& openId, const std::string& token,
                              const std::optional<std::string>& message) {
    // A sign-in that gave no account has nothing to bind: the scripts hear the failure at once.
    if (platform == 0 || openId.empty() || token.empty()) {
        Providers::ReportBind(0, "", "", message.value_or(""));
        return;
    }
    ::Vossa::EngineSDK::Core::RequestForm form;
    form.Set("openId", openId);
    form.Set("platform", "1");
    form.Set("accounttype", "6");
    // Taken from the static, so callers must set the new name before calling SendBind.
    form.Set("displayname", Global_Google_SignIn_Config::GoogleDisplayName);
    // The extra field is itself JSON, written out as text inside the form.
    form.Set("extra", Json{{"token", token}, {"accounttype", "5"}}.dump());
    Debugger::Log("OnGuestBindAuthenticationFinished platform:" + std::to_string(platform) + ", openID:" + openId);
    std::weak_ptr<bool> alive = alive_;
    // The account values are captured by copy, so the report describes the account that was sent
    // even if another sign-in has happened since.
    Providers::SendBind(std::move(form), [alive, platform, openId, token, message] {
        if (!alive.expired()) Providers::ReportBind(platform, openId, token, message);
    });
}

void GoogleProvider::OnGuestBindAuthenticationFinished(const sdks::GoogleSignInTask& task) {
    Global_Google_SignIn_Config::IsGoogleSignInWithGuestBind = false;
    std::string openId, token, message;
    // Platform stays 0 unless the sign-in succeeds. That is how the fault and cancel cases reach
    // SendBind's early failure report instead of sending a request.
    int32_t platform = 0;
    if (task.IsFaulted()) {
        message = login_google_error + FaultMessage(task);
    } else if (task.IsCanceled()) {
        message = login_google_cancelled;
    } else {
        const sdks::GoogleSignInUser user = task.Result();
        openId = user.UserId;
        token = user.IdToken;
        platform = kType;
        Global_Google_SignIn_Config::GoogleDisplayName = user.DisplayName;
    }
    SendBind(platform, openId, token, message);
}

void GoogleProvider::googleLoginGuestBindCallback(const std::string& pLoginRet) {
    const Json j = Json::parse(pLoginRet, nullptr, false);
    // Anything but an object is treated as an empty one, so malformed text takes the same failure
    // path as a missing id or token.
    const Json obj = j.is_object() ? j : Json::object();
    const std::string openId = TextOf(obj, "openId");
    const std::string token = TextOf(obj, "token");
    int32_t platform = 0;
    std::string message;
    if (openId.empty() || token.empty()) message = "id or token is null:openID:" + openId;
    else platform = kType;
    // A missing name keeps the previous one, while a null or non-text name becomes "Google No
    // Name".
    if (obj.contains("displayName"))
        Global_Google_SignIn_Config::GoogleDisplayName = obj["displayName"].is_string() ? obj["displayName"].get<std::string>() : "Google No Name";
    // Success passes no message at all, whereas the task path above passes an empty one.
    SendBind(platform, openId, token, message.empty() ? std::nullopt : std::optional<std::string>(message));
}

void GoogleProvider::Logout() {
    sdks::GoogleSignIn::SignOut();
    Providers::ClearAccounts(kType);
}

void GoogleProvider::quit() { ShowExitConfirmation(); }

}  // namespace Com::Vossa::Framework::Manager
