/*
 * Makes the sign-in providers, taking an installed factory's product first and the real class
 * otherwise.
 */
#include "sdk/GlobalProviders.h"

#include "sdk/SignInProviders.h"

namespace Com::Vossa::Framework::Manager {

namespace {

// A function-local static is built on first use, so Install does not depend on the initialisation
// order of other files.
GlobalProviders& Installed() {
    static GlobalProviders factories;
    return factories;
}

template <class I, class Real>
std::unique_ptr<I> Make(const std::function<std::unique_ptr<I>()>& factory) {
    // An empty factory and one that returns null both fall through to the real provider, so
    // callers never get null.
    if (factory)
        if (std::unique_ptr<I> made = factory()) return made;
    return std::make_unique<Real>();
}

}  // namespace

// Replaces the whole set: a factory left out goes back to the real provider.
void GlobalProviders::Install(GlobalProviders factories) { Installed() = std::move(factories); }
std::unique_ptr<IFacebookProvider> GlobalProviders::MakeFacebook() { return Make<IFacebookProvider, FacebookProvider>(Installed().facebook); }
std::unique_ptr<IGoogleProvider> GlobalProviders::MakeGoogle() { return Make<IGoogleProvider, GoogleProvider>(Installed().google); }
std::unique_ptr<IGameCenterProvider> GlobalProviders::MakeGameCenter() {
    return Make<IGameCenterProvider, GameCenterProvider>(Installed().gameCenter);
}
std::unique_ptr<ILineProvider> GlobalProviders::MakeLine() { return Make<ILineProvider, LineProvider>(Installed().line); }
std::unique_ptr<IAppleProvider> GlobalProviders::MakeApple() { return Make<IAppleProvider, AppleProvider>(Installed().apple); }

}  // namespace Com::Vossa::Framework::Manager
