#pragma once
// The outside sign-in providers as the outside-provider adapter and the SDK manager reach them.
// Each provider implements GlobalSDKInterface plus the few steps that only it has; the provider
// builds install a factory per provider here. Until one is installed, a logged stand-in answers:
// it signs nobody in, and its quit is the exit confirmation. Main thread.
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
    static inline std::string FacebookDisplayName;
};
struct Global_Google_SignIn_Config {
    static inline std::string GoogleDisplayName;
    static inline bool IsGoogleSignInWithGuestBind = false;
};
struct Global_GameCenterSDK {
    static inline std::string GameCenterDisplayName;
    static inline bool isGameCenterBind = false;
};
struct Global_Line_SignIn {
    static inline std::string DisplayName;
};
struct Global_Apple_SignIn {
    static inline std::string DisplayName;
};

// Where the adapter gets its providers from. A factory left empty gives the logged stand-in.
struct GlobalProviders {
    std::function<std::unique_ptr<IFacebookProvider>()> facebook;
    std::function<std::unique_ptr<IGoogleProvider>()> google;
    std::function<std::unique_ptr<IGameCenterProvider>()> gameCenter;
    std::function<std::unique_ptr<ILineProvider>()> line;
    std::function<std::unique_ptr<IAppleProvider>()> apple;

    // Used by every adapter made afterwards; {} restores the stand-ins.
    static void Install(GlobalProviders factories);
    static std::unique_ptr<IFacebookProvider> MakeFacebook();
    static std::unique_ptr<IGoogleProvider> MakeGoogle();
    static std::unique_ptr<IGameCenterProvider> MakeGameCenter();
    static std::unique_ptr<ILineProvider> MakeLine();
    static std::unique_ptr<IAppleProvider> MakeApple();
};

}  // namespace Com::Vossa::Framework::Manager
