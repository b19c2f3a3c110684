#include "platform/sdks/SignInSdks.h"

#include <atomic>
#include <thread>

#include "platform/engine/Messages.h"
#include "platform/sdks/CustomerService.h"

namespace sdks {

void OutcomeScript::Push(const std::string& operation, Outcome outcome) {
    std::lock_guard lock(mutex_);
    queued_[operation].push_back(std::move(outcome));
}

Outcome OutcomeScript::Take(const std::string& operation, Outcome fallback) {
    std::lock_guard lock(mutex_);
    auto it = queued_.find(operation);
    if (it == queued_.end() || it->second.empty()) return fallback;
    Outcome next = std::move(it->second.front());
    it->second.pop_front();
    return next;
}

void OutcomeScript::Clear() {
    std::lock_guard lock(mutex_);
    queued_.clear();
}

namespace {

// Every answer comes in a later frame, as the real SDKs call back.
void Later(std::function<void()> answer) { engine::MainThreadDispatcher::Post(std::move(answer)); }

Outcome Success(std::string userId, std::string token, std::string name, std::string givenName = {}) {
    Outcome o;
    o.userId = std::move(userId);
    o.token = std::move(token);
    o.name = std::move(name);
    o.givenName = std::move(givenName);
    return o;
}

// ---- the social SDK's state ----

struct FacebookState {
    std::mutex mutex;
    bool initialising = false;
    bool loggedIn = false;
    std::optional<FacebookAccessToken> token;
    int serial = 0;
};

FacebookState& Fb() {
    static FacebookState state;
    return state;
}

FacebookLoginResult LoginResultOf(const Outcome& o, const std::string& fallbackUser) {
    FacebookLoginResult r;
    switch (o.answer) {
        case Answer::Success:
            r.RawResult = R"({"access_token":"<token>"})";
            r.AccessToken = FacebookAccessToken{o.userId.empty() ? fallbackUser : o.userId, o.token, 1893456000};
            break;
        case Answer::Cancel:
            r.Cancelled = true;
            r.RawResult = R"({"cancelled":true})";
            break;
        case Answer::Error: r.Error = o.error.empty() ? "unknown error" : o.error; break;
        default: break;  // an empty answer: no raw result, no token
    }
    return r;
}

}  // namespace

// ---- Facebook ----

void Facebook::Init(std::function<void()> onInit, std::function<void(bool)> onHideGame, const std::string& authResponse) {
    Record().Add("init", {authResponse});
    {
        std::lock_guard lock(Fb().mutex);
        Fb().initialising = true;
    }
    const Outcome o = Script().Take("init", {});
    if (o.answer == Answer::Never) return;
    (void)onHideGame;  // the stand-in never hides the game
    Later([onInit = std::move(onInit), ok = o.answer == Answer::Success] {
        {
            std::lock_guard lock(Fb().mutex);
            Fb().initialising = false;
        }
        // Initialised only once the callback's frame has come: events before it are not taken.
        AppEvents::SetInitialised(ok);
        if (onInit) onInit();
    });
}

bool Facebook::IsInitialized() { return AppEvents::Initialised(); }

bool Facebook::IsLoggedIn() {
    std::lock_guard lock(Fb().mutex);
    return Fb().loggedIn;
}

void Facebook::ActivateApp() { Record().Add("activateApp", {}); }

void Facebook::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) {
    Record().Add("logInWithReadPermissions", permissions);
    int serial;
    {
        std::lock_guard lock(Fb().mutex);
        serial = ++Fb().serial;
    }
    const Outcome o =
        Script().Take("login", Success("fb-user-" + std::to_string(serial), "fb-token-" + std::to_string(serial), "Facebook Player"));
    if (o.answer == Answer::Never) return;
    Later([o, callback = std::move(callback)] {
        const FacebookLoginResult r = LoginResultOf(o, "fb-user");
        if (r.AccessToken) {
            std::lock_guard lock(Fb().mutex);
            Fb().loggedIn = true;
            Fb().token = r.AccessToken;
        }
        if (callback) callback(&r);
    });
}

void Facebook::LogOut() {
    Record().Add("logOut", {});
    std::lock_guard lock(Fb().mutex);
    Fb().loggedIn = false;
    Fb().token.reset();
}

void Facebook::API(const std::string& path, const std::string& method, GraphCallback callback,
                   const std::map<std::string, std::string>& form) {
    std::vector<std::string> args{path, method};
    for (const auto& [k, v] : form) args.push_back(k + "=" + v);
    Record().Add("api", std::move(args));
    const Outcome o = Script().Take("graph", Success("", "", "Facebook Player"));
    if (o.answer == Answer::Never) return;
    Later([o, callback = std::move(callback)] {
        if (o.answer == Answer::Null) {
            if (callback) callback(nullptr);
            return;
        }
        FacebookGraphResult r;
        switch (o.answer) {
            case Answer::Success:
                r.RawResult = R"({"id":"me"})";
                r.ResultDictionary.emplace();
                if (!o.name.empty()) (*r.ResultDictionary)["name"] = o.name;
                (*r.ResultDictionary)["id"] = o.userId;
                break;
            case Answer::Cancel: r.Cancelled = true; r.RawResult = "{}"; break;
            case Answer::Error: r.Error = o.error.empty() ? "graph error" : o.error; break;
            default: break;
        }
        if (callback) callback(&r);
    });
}

void Facebook::ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                         const std::string& photoUrl, std::function<void(const FacebookGraphResult*)> callback) {
    Record().Add("shareLink", {contentUrl, title, description, photoUrl});
    const Outcome o = Script().Take("share", {});
    if (o.answer == Answer::Never) return;
    Later([o, callback = std::move(callback)] {
        FacebookGraphResult r;
        if (o.answer == Answer::Error) r.Error = o.error.empty() ? "share error" : o.error;
        else if (o.answer == Answer::Cancel) r.Cancelled = true;
        else r.RawResult = R"({"postId":"1"})";
        if (callback) callback(&r);
    });
}

void Facebook::RefreshCurrentAccessToken(LoginCallback callback) {
    Record().Add("refreshCurrentAccessToken", {});
    std::string user;
    {
        std::lock_guard lock(Fb().mutex);
        user = Fb().token ? Fb().token->UserId : "";
    }
    const Outcome o = Script().Take("refresh", Success(user, "fb-refreshed-token", ""));
    if (o.answer == Answer::Never) return;
    Later([o, user, callback = std::move(callback)] {
        const FacebookLoginResult r = LoginResultOf(o, user);
        if (r.AccessToken) {
            std::lock_guard lock(Fb().mutex);
            Fb().token = r.AccessToken;
        }
        if (callback) callback(&r);
    });
}

std::optional<FacebookAccessToken> Facebook::CurrentAccessToken() {
    std::lock_guard lock(Fb().mutex);
    return Fb().token;
}

void Facebook::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                           const std::vector<std::pair<std::string, std::string>>& parameters) {
    AppEvents::LogEvent(name, valueToSum.value_or(0), parameters);
}

void Facebook::LogPurchase(float price, const std::string& currency, const std::vector<std::pair<std::string, std::string>>& parameters) {
    AppEvents::LogPurchase(price, currency, parameters);
}

OutcomeScript& Facebook::Script() {
    static OutcomeScript script;
    return script;
}

Recorder& Facebook::Record() {
    static Recorder recorder;
    return recorder;
}

void Facebook::Reset() {
    {
        std::lock_guard lock(Fb().mutex);
        Fb().initialising = false;
        Fb().loggedIn = false;
        Fb().token.reset();
        Fb().serial = 0;
    }
    AppEvents::SetInitialised(false);
    AppEvents::Record().Clear();
    Script().Clear();
    Record().Clear();
}

// ---- Google Sign-In ----

bool GoogleSignInTask::IsCompleted() const {
    std::lock_guard lock(mutex_);
    return completed_;
}
bool GoogleSignInTask::IsFaulted() const {
    std::lock_guard lock(mutex_);
    return completed_ && outcome_.answer == Answer::Error;
}
bool GoogleSignInTask::IsCanceled() const {
    std::lock_guard lock(mutex_);
    return completed_ && outcome_.answer == Answer::Cancel;
}
std::vector<GoogleSignInFailure> GoogleSignInTask::InnerExceptions() const {
    std::lock_guard lock(mutex_);
    if (!completed_ || outcome_.answer != Answer::Error || outcome_.bareFault) return {};
    return {GoogleSignInFailure{outcome_.code, outcome_.error}};
}
std::string GoogleSignInTask::ExceptionText() const {
    std::lock_guard lock(mutex_);
    if (!completed_ || outcome_.answer != Answer::Error) return {};
    return "System.AggregateException: " + outcome_.error;
}
GoogleSignInUser GoogleSignInTask::Result() const {
    std::lock_guard lock(mutex_);
    if (!completed_ || outcome_.answer != Answer::Success) return {};
    return {outcome_.userId, outcome_.token, outcome_.name, outcome_.givenName};
}

void GoogleSignInTask::ContinueWith(std::function<void(const GoogleSignInTask&)> continuation) {
    {
        std::lock_guard lock(mutex_);
        if (!completed_) {
            continuations_.push_back(std::move(continuation));
            return;
        }
    }
    continuation(*this);
}

void GoogleSignInTask::Finish(Outcome outcome) {
    std::vector<std::function<void(const GoogleSignInTask&)>> waiting;
    {
        std::lock_guard lock(mutex_);
        if (completed_) return;
        completed_ = true;
        outcome_ = std::move(outcome);
        waiting.swap(continuations_);
    }
    for (auto& c : waiting) c(*this);
}

namespace {

struct GoogleState {
    std::mutex mutex;
    GoogleSignInConfiguration configuration;
    std::vector<std::thread> workers;
    // A process that ends with a sign-in still running waits for it rather than abort.
    ~GoogleState() {
        for (std::thread& t : workers)
            if (t.joinable()) t.join();
    }
};

GoogleState& Google() {
    static GoogleState state;
    return state;
}

}  // namespace

void GoogleSignIn::SetDefaultConfiguration(GoogleSignInConfiguration configuration) {
    Record().Add("setDefaultConfiguration", {configuration.WebClientId, configuration.RequestIdToken ? "idToken" : "",
                                             configuration.UseGameSignIn ? "gameSignIn" : ""});
    std::lock_guard lock(Google().mutex);
    Google().configuration = std::move(configuration);
}

GoogleSignInConfiguration GoogleSignIn::DefaultConfiguration() {
    std::lock_guard lock(Google().mutex);
    return Google().configuration;
}

std::shared_ptr<GoogleSignInTask> GoogleSignIn::SignIn() {
    Record().Add("signIn", {});
    auto task = std::make_shared<GoogleSignInTask>();
    Outcome o = Script().Take("signin", Success("g-user", "g-id-token", "Google Player", "Player"));
    if (o.answer == Answer::Never) return task;
    std::lock_guard lock(Google().mutex);
    Google().workers.emplace_back([task, o = std::move(o)]() mutable { task->Finish(std::move(o)); });
    return task;
}

void GoogleSignIn::SignOut() { Record().Add("signOut", {}); }

void GoogleSignIn::WaitForWorkers() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(Google().mutex);
        workers.swap(Google().workers);
    }
    for (std::thread& t : workers) t.join();
}

OutcomeScript& GoogleSignIn::Script() {
    static OutcomeScript script;
    return script;
}

Recorder& GoogleSignIn::Record() {
    static Recorder recorder;
    return recorder;
}

void GoogleSignIn::Reset() {
    WaitForWorkers();
    {
        std::lock_guard lock(Google().mutex);
        Google().configuration = {};
    }
    Script().Clear();
    Record().Clear();
}

// ---- LINE ----

namespace {

struct LineState {
    std::mutex mutex;
    std::string accessToken;
    std::optional<LineProfile> profile;
};

LineState& LineSdk() {
    static LineState state;
    return state;
}

LineError ErrorOf(const Outcome& o, const char* fallback) { return LineError{o.code, o.error.empty() ? fallback : o.error}; }

}  // namespace

void Line::Login(const std::vector<std::string>& scopes, ProfileCallback callback) {
    Record().Add("login", scopes);
    const Outcome o = Script().Take("login", Success("line-user", "line-access-token", "Line Player"));
    if (o.answer == Answer::Never) return;
    Later([o, callback = std::move(callback)] {
        if (o.answer != Answer::Success) {
            if (callback) callback(std::nullopt, ErrorOf(o, o.answer == Answer::Cancel ? "User cancelled" : "Login failed"));
            return;
        }
        LineProfile profile{o.userId, o.name};
        {
            std::lock_guard lock(LineSdk().mutex);
            LineSdk().accessToken = o.token;
            LineSdk().profile = profile;
        }
        if (callback) callback(profile, {});
    });
}

void Line::Logout(std::function<void(bool, const LineError&)> callback) {
    Record().Add("logout", {});
    const Outcome o = Script().Take("logout", {});
    if (o.answer == Answer::Never) return;
    Later([o, callback = std::move(callback)] {
        const bool ok = o.answer == Answer::Success;
        if (ok) {
            std::lock_guard lock(LineSdk().mutex);
            LineSdk().accessToken.clear();
            LineSdk().profile.reset();
        }
        if (callback) callback(ok, ok ? LineError{} : ErrorOf(o, "Logout failed"));
    });
}

std::string Line::CurrentAccessToken() {
    std::lock_guard lock(LineSdk().mutex);
    return LineSdk().accessToken;
}

void Line::GetProfile(ProfileCallback callback) {
    Record().Add("getProfile", {});
    std::optional<LineProfile> current;
    {
        std::lock_guard lock(LineSdk().mutex);
        current = LineSdk().profile;
    }
    Outcome fallback = current ? Success(current->UserId, "", current->DisplayName) : Outcome{};
    if (!current) {
        fallback.answer = Answer::Error;
        fallback.code = 401;
        fallback.error = "not logged in";
    }
    const Outcome o = Script().Take("profile", fallback);
    if (o.answer == Answer::Never) return;
    Later([o, callback = std::move(callback)] {
        if (o.answer != Answer::Success) {
            if (callback) callback(std::nullopt, ErrorOf(o, "Profile failed"));
            return;
        }
        if (!o.token.empty()) {
            std::lock_guard lock(LineSdk().mutex);
            LineSdk().accessToken = o.token;
        }
        if (callback) callback(LineProfile{o.userId, o.name}, {});
    });
}

OutcomeScript& Line::Script() {
    static OutcomeScript script;
    return script;
}

Recorder& Line::Record() {
    static Recorder recorder;
    return recorder;
}

void Line::Reset() {
    {
        std::lock_guard lock(LineSdk().mutex);
        LineSdk().accessToken.clear();
        LineSdk().profile.reset();
    }
    Script().Clear();
    Record().Clear();
}

// ---- Sign in with Apple ----

namespace {

std::atomic<bool> appleSupported{false};

AppleCredential CredentialOf(const Outcome& o) {
    return AppleCredential{o.userId, o.appleId, std::vector<uint8_t>(o.token.begin(), o.token.end()), o.name};
}

void AnswerCredential(const Outcome& o, AppleAuth::CredentialCallback onCredential, AppleAuth::ErrorCallback onError) {
    if (o.answer == Answer::Never) return;
    Later([o, onCredential = std::move(onCredential), onError = std::move(onError)] {
        if (o.answer == Answer::Success) {
            if (onCredential) onCredential(CredentialOf(o));
        } else if (onError) {
            onError(o.answer == Answer::Cancel ? 1001 : o.code);
        }
    });
}

}  // namespace

bool AppleAuth::IsCurrentPlatformSupported() { return appleSupported.load(); }
void AppleAuth::SetSupported(bool supported) { appleSupported.store(supported); }

void AppleAuth::GetCredentialState(const std::string& userId, std::function<void(AppleCredentialState)> onState, ErrorCallback onError) {
    Record().Add("getCredentialState", {userId});
    const Outcome o = Script().Take("state", {});
    if (o.answer == Answer::Never) return;
    Later([o, onState = std::move(onState), onError = std::move(onError)] {
        if (o.answer != Answer::Success) {
            if (onError) onError(o.code);
            return;
        }
        AppleCredentialState state = AppleCredentialState::Transferred;
        if (o.state == "authorized") state = AppleCredentialState::Authorized;
        else if (o.state == "revoked") state = AppleCredentialState::Revoked;
        else if (o.state == "notfound") state = AppleCredentialState::NotFound;
        if (onState) onState(state);
    });
}

void AppleAuth::QuickLogin(CredentialCallback onCredential, ErrorCallback onError) {
    Record().Add("quickLogin", {});
    AnswerCredential(Script().Take("quick", Success("apple-user", "apple-identity-token", "")), std::move(onCredential),
                     std::move(onError));
}

void AppleAuth::LoginWithAppleId(bool fullName, bool email, CredentialCallback onCredential, ErrorCallback onError) {
    Record().Add("loginWithAppleId", {fullName ? "fullName" : "", email ? "email" : ""});
    AnswerCredential(Script().Take("login", Success("apple-user", "apple-identity-token", "Apple Player")), std::move(onCredential),
                     std::move(onError));
}

OutcomeScript& AppleAuth::Script() {
    static OutcomeScript script;
    return script;
}

Recorder& AppleAuth::Record() {
    static Recorder recorder;
    return recorder;
}

void AppleAuth::Reset() {
    appleSupported.store(false);
    Script().Clear();
    Record().Clear();
}

}  // namespace sdks
