#include "sdk/GlobalProviders.h"

#include "core/Debugger.h"
#include "sdk/ISDKAdapter.h"

namespace Com::Vossa::Framework::Manager {

namespace {

GlobalProviders& Installed() {
    static GlobalProviders factories;
    return factories;
}

// A provider this build does not have: every sign-in is logged and goes nowhere.
template <class I>
class MissingProvider : public I {
public:
    explicit MissingProvider(const char* name) : name_(name) {}
    void ShowSDK(bool) override {}
    void HideSDK() override {}
    void Login() override { Say("Login"); }
    void Logout() override { Say("Logout"); }
    void SwitchAccount() override { Logout(); }
    void quit() override { ShowExitConfirmation(); }
    void DoRealName() override {}

protected:
    void Say(const char* what) const { Debugger::Log("{0} {1}: this provider is not part of this build", false, name_, what); }

private:
    const char* name_;
};

class MissingFacebook final : public MissingProvider<IFacebookProvider> {
public:
    MissingFacebook() : MissingProvider("Facebook") {}
    void BindSignIn() override { Say("BindSignIn"); }
    void RefreshAccessToken(std::function<void(bool)> done) override {
        Say("RefreshAccessToken");
        if (done) done(false);
    }
};

class MissingGoogle final : public MissingProvider<IGoogleProvider> {
public:
    MissingGoogle() : MissingProvider("Google") {}
    void BindSignIn() override { Say("BindSignIn"); }
    void OnNativeBindResult(const std::string&) override { Say("OnNativeBindResult"); }
    void OnLoginErrorBack(const std::string&) override { Say("OnLoginErrorBack"); }
};

class MissingGameCenter final : public MissingProvider<IGameCenterProvider> {
public:
    MissingGameCenter() : MissingProvider("GameCenter") {}
    void OnBindResult(const std::string&) override { Say("OnBindResult"); }
    void OnLoginErrorBack(const std::string&) override { Say("OnLoginErrorBack"); }
};

class MissingLine final : public MissingProvider<ILineProvider> {
public:
    MissingLine() : MissingProvider("Line") {}
    void BindSignIn() override { Say("BindSignIn"); }
    void GetProfile(std::function<void(const std::optional<Profile>&, const std::string&)> done) override {
        Say("GetProfile");
        if (done) done(std::nullopt, R"({"message":"no LINE SDK in this build"})");
    }
};

class MissingApple final : public MissingProvider<IAppleProvider> {
public:
    MissingApple() : MissingProvider("Apple") {}
    void BindSignIn() override { Say("BindSignIn"); }
    void AutoLogin() override { Say("AutoLogin"); }
    void Update() override {}
};

template <class I, class Missing>
std::unique_ptr<I> Make(const std::function<std::unique_ptr<I>()>& factory) {
    if (factory)
        if (std::unique_ptr<I> made = factory()) return made;
    return std::make_unique<Missing>();
}

}  // namespace

void GlobalProviders::Install(GlobalProviders factories) { Installed() = std::move(factories); }
std::unique_ptr<IFacebookProvider> GlobalProviders::MakeFacebook() { return Make<IFacebookProvider, MissingFacebook>(Installed().facebook); }
std::unique_ptr<IGoogleProvider> GlobalProviders::MakeGoogle() { return Make<IGoogleProvider, MissingGoogle>(Installed().google); }
std::unique_ptr<IGameCenterProvider> GlobalProviders::MakeGameCenter() {
    return Make<IGameCenterProvider, MissingGameCenter>(Installed().gameCenter);
}
std::unique_ptr<ILineProvider> GlobalProviders::MakeLine() { return Make<ILineProvider, MissingLine>(Installed().line); }
std::unique_ptr<IAppleProvider> GlobalProviders::MakeApple() { return Make<IAppleProvider, MissingApple>(Installed().apple); }

}  // namespace Com::Vossa::Framework::Manager
