#pragma once
// Stand-ins of the outside sign-in SDKs: the social SDK (login, graph lookup, share, token
// refresh), Google Sign-In, LINE and Sign in with Apple. None of them talks to a network: each
// answer is scripted (a test, or the app's host.json through the SDK room) and arrives on the main
// thread in a later frame, never inside the call. Google's sign-in task ends on a worker thread of
// its own, as the real one may; whoever waits on it hands its end to the main thread.
// An operation with nothing scripted answers with its default success.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdks/Recorder.h"

namespace sdks {

// One scripted answer. Success carries the fields (an empty one stays empty); Null is an answer
// without a result object; Never leaves the caller waiting for good.
enum class Answer { Success, Cancel, Error, Empty, Null, Never };

struct Outcome {
    Answer answer = Answer::Success;
    std::string userId;
    std::string token;
    std::string name;
    std::string givenName;
    std::string error;  // the error text or message
    int32_t code = 0;   // an error or status code
    // Google: a fault without an inner sign-in failure (an unexpected exception).
    bool bareFault = false;
    // Apple: the credential state ("authorized", "revoked", "notfound", anything else) and whether
    // the credential is an Apple ID one.
    std::string state = "authorized";
    bool appleId = true;
};

// Answers queued per operation name, oldest first.
class OutcomeScript {
public:
    void Push(const std::string& operation, Outcome outcome);
    // The next scripted answer, or the fallback when none is queued.
    Outcome Take(const std::string& operation, Outcome fallback);
    void Clear();

private:
    std::mutex mutex_;
    std::map<std::string, std::deque<Outcome>> queued_;
};

// ---- the social SDK ----

struct FacebookAccessToken {
    std::string UserId;
    std::string TokenString;
    int64_t ExpirationTime = 0;  // seconds since the epoch
};

struct FacebookLoginResult {
    std::string Error;
    bool Cancelled = false;
    std::string RawResult;
    std::optional<FacebookAccessToken> AccessToken;
};

struct FacebookGraphResult {
    std::string Error;
    bool Cancelled = false;
    std::string RawResult;
    std::optional<std::map<std::string, std::string>> ResultDictionary;
};

class Facebook {
public:
    using LoginCallback = std::function<void(const FacebookLoginResult*)>;
    using GraphCallback = std::function<void(const FacebookGraphResult*)>;

    // Scripted operations: "init", "login", "graph", "share", "refresh".
    static void Init(std::function<void()> onInit, std::function<void(bool isGameShown)> onHideGame,
                     const std::string& authResponse);
    static bool IsInitialized();
    static bool IsLoggedIn();
    static void ActivateApp();
    static void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback);
    static void LogOut();
    static void API(const std::string& path, const std::string& method, GraphCallback callback,
                    const std::map<std::string, std::string>& form);
    static void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                          const std::string& photoUrl, std::function<void(const FacebookGraphResult*)> callback);
    static void RefreshCurrentAccessToken(LoginCallback callback);
    static std::optional<FacebookAccessToken> CurrentAccessToken();
    static void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const std::vector<std::pair<std::string, std::string>>& parameters);
    static void LogPurchase(float price, const std::string& currency,
                            const std::vector<std::pair<std::string, std::string>>& parameters);

    static OutcomeScript& Script();
    // Calls made (tokens are recorded only as "<token>").
    static Recorder& Record();
    // Not initialised, logged out, nothing scripted, nothing recorded.
    static void Reset();
};

// ---- Google Sign-In ----

struct GoogleSignInConfiguration {
    std::string WebClientId;
    bool RequestIdToken = false;
    bool UseGameSignIn = false;
};

struct GoogleSignInUser {
    std::string UserId;
    std::string IdToken;
    std::string DisplayName;
    std::string GivenName;
};

struct GoogleSignInFailure {
    int32_t Status = 0;
    std::string Message;
};

// Ends once, on the worker thread that runs the sign-in; a continuation added after the end runs
// at once on the adding thread.
class GoogleSignInTask : public std::enable_shared_from_this<GoogleSignInTask> {
public:
    bool IsCompleted() const;
    bool IsFaulted() const;
    bool IsCanceled() const;
    std::vector<GoogleSignInFailure> InnerExceptions() const;
    std::string ExceptionText() const;
    GoogleSignInUser Result() const;
    void ContinueWith(std::function<void(const GoogleSignInTask&)> continuation);

    // The SDK's side.
    void Finish(Outcome outcome);

private:
    mutable std::mutex mutex_;
    bool completed_ = false;
    Outcome outcome_;
    std::vector<std::function<void(const GoogleSignInTask&)>> continuations_;
};

class GoogleSignIn {
public:
    static void SetDefaultConfiguration(GoogleSignInConfiguration configuration);
    static GoogleSignInConfiguration DefaultConfiguration();
    // Scripted operation "signin". The task ends on a new worker thread.
    static std::shared_ptr<GoogleSignInTask> SignIn();
    static void SignOut();
    // Joins every worker started so far.
    static void WaitForWorkers();
    static OutcomeScript& Script();
    static Recorder& Record();
    static void Reset();
};

// ---- LINE ----

struct LineProfile {
    std::string UserId;
    std::string DisplayName;
};

struct LineError {
    int32_t Code = 0;
    std::string Message;
};

class Line {
public:
    using ProfileCallback = std::function<void(const std::optional<LineProfile>& profile, const LineError& error)>;

    // Scripted operations: "login", "logout", "profile".
    static void Login(const std::vector<std::string>& scopes, ProfileCallback callback);
    static void Logout(std::function<void(bool ok, const LineError& error)> callback);
    static std::string CurrentAccessToken();
    static void GetProfile(ProfileCallback callback);
    static OutcomeScript& Script();
    static Recorder& Record();
    static void Reset();
};

// ---- Sign in with Apple ----

enum class AppleCredentialState { Revoked, Authorized, NotFound, Transferred };

struct AppleCredential {
    std::string User;
    bool IsAppleIdCredential = true;
    std::vector<uint8_t> IdentityToken;
    std::string FullName;  // formatted with the default style; empty after the first authorisation
};

class AppleAuth {
public:
    using CredentialCallback = std::function<void(const AppleCredential&)>;
    using ErrorCallback = std::function<void(int32_t code)>;

    // A simulated Android device has no such service unless the script says so.
    static bool IsCurrentPlatformSupported();
    static void SetSupported(bool supported);
    // Scripted operations: "state", "quick", "login".
    static void GetCredentialState(const std::string& userId, std::function<void(AppleCredentialState)> onState,
                                   ErrorCallback onError);
    static void QuickLogin(CredentialCallback onCredential, ErrorCallback onError);
    static void LoginWithAppleId(bool fullName, bool email, CredentialCallback onCredential, ErrorCallback onError);
    static OutcomeScript& Script();
    static Recorder& Record();
    static void Reset();
};

}  // namespace sdks
