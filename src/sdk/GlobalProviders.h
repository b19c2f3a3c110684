#pragma once
// The outside sign-in providers as the outside-provider adapter and the SDK manager reach them.
// Each provider implements GlobalSDKInterface plus the few steps that only it has. A factory
// installed here (tests) replaces a provider; without one the adapter gets the providers of
// SignInProviders.h over the SDK stand-ins. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Com::Vossa::Framework::Manager {

class GlobalSDKInterface {
public:
    virtual ~GlobalSDKInterface() = default;
    virtual void ShowSDK(bool allowAutoLogin) = 0;
    virtual void HideSDK() = 0;
    virtual void Login() = 0;
    virtual void Logout() = 0;
    virtual void SwitchAccount() = 0;
    virtual void quit() = 0;
    virtual void DoRealName() = 0;
};

class IFacebookProvider : public GlobalSDKInterface {
public:
    // The sign-in for a guest bind (entrance 5).
    virtual void BindSignIn() = 0;
    // Asks the SDK to refresh the current access token; done(true) when the answer carries one.
    virtual void RefreshAccessToken(std::function<void(bool gotToken)> done) = 0;
};

class IGoogleProvider : public GlobalSDKInterface {
public:
    virtual void BindSignIn() = 0;
    // A native login result while the bind flag was set.
    virtual void OnNativeBindResult(const std::string& loginRetJson) = 0;
    virtual void OnLoginErrorBack(const std::string& loginErrorJson) = 0;
};

class IGameCenterProvider : public GlobalSDKInterface {
public:
    // The bind is signed in natively; this marks the next native login result as its answer.
    virtual void BindSignIn() = 0;
    virtual void OnBindResult(const std::string& loginRetJson) = 0;
    virtual void OnLoginErrorBack(const std::string& loginErrorJson) = 0;
};

class ILineProvider : public GlobalSDKInterface {
public:
    struct Profile {
        std::string userId, displayName, accessToken;
    };
    virtual void BindSignIn() = 0;
    // The current user's profile, or the error as JSON text.
    virtual void GetProfile(std::function<void(const std::optional<Profile>& profile, const std::string& errorJson)> done) = 0;
};

class IAppleProvider : public GlobalSDKInterface {
public:
    virtual void BindSignIn() = 0;
    // The automatic login: a check of the stored credential.
    virtual void AutoLogin() = 0;
    // The per-frame step.
    virtual void Update() = 0;
};

// What the providers keep for the whole process: display names of the current sign-ins and the
// bind flags.
struct Global_FacebookSDK {
    static inline bool FacebookLoginWithPublic = false;
    static inline std::string FacebookDisplayName = "Facebook No Name";
};
struct Global_Google_SignIn_Config {
    static constexpr int32_t SignNothing = 0;
    static constexpr int32_t SignIn = 1;
    static constexpr int32_t SilentSignIn = 2;
    static constexpr int32_t SignInSuccess = 0;
    static constexpr int32_t SignInError_ClientNotFound = 1;
    static constexpr int32_t SignInError_ReceiveCodeError = 2;
    static constexpr int32_t SignInError_ServerError = 3;
    static constexpr int32_t SignOutSuccess = 0;
    static constexpr int32_t SignOutError_ClientNotFound = 1;
    static constexpr int32_t LOGIN_SUCCESS = 100;
    static constexpr int32_t LOGIN_FAIL = 101;
    static inline bool IsGoogleSignInWithGuestBind = false;
    static inline std::string GoogleDisplayName = "Google No Name";
    // The OAuth web client id of the game's project: a setting (host.json's sdks.google.webClientId).
    static inline std::string WebClientId;
};
struct Global_GameCenterSDK {
    static inline std::string GameCenterDisplayName = "GameCenter No Name";
    static inline bool isGameCenterBind = false;
};
struct Global_Line_SignIn {
    static inline std::string DisplayName = "Line No Name";
};
struct Global_Apple_SignIn {
    static inline std::string DisplayName = "Apple SignIn";
};

// Where the adapter gets its providers from. A factory left empty gives the real provider.
struct GlobalProviders {
    std::function<std::unique_ptr<IFacebookProvider>()> facebook;
    std::function<std::unique_ptr<IGoogleProvider>()> google;
    std::function<std::unique_ptr<IGameCenterProvider>()> gameCenter;
    std::function<std::unique_ptr<ILineProvider>()> line;
    std::function<std::unique_ptr<IAppleProvider>()> apple;

    // Used by every adapter made afterwards; {} restores the real providers.
    static void Install(GlobalProviders factories);
    static std::unique_ptr<IFacebookProvider> MakeFacebook();
    static std::unique_ptr<IGoogleProvider> MakeGoogle();
    static std::unique_ptr<IGameCenterProvider> MakeGameCenter();
    static std::unique_ptr<ILineProvider> MakeLine();
    static std::unique_ptr<IAppleProvider> MakeApple();
};

}  // namespace Com::Vossa::Framework::Manager
