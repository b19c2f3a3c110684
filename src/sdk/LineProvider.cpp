/*
 * Signs the player in through the LINE SDK, either for a plain login or to bind a guest, and
 * passes the outcome to the shared Providers helpers. The SDK answers through callbacks, which
 * read the access token only once a profile has arrived. Those that work on behalf of this
 * provider carry a weak reference to alive_ and stop when it has expired. The login and the bind
 * share busy_, which the bind raises and either of them drops.
 */
#include <nlohmann/json.hpp>

#include "core/Debugger.h"
#include "platform/sdks/SignInSdks.h"
#include "sdk/ISDKAdapter.h"
#include "sdk/ProviderSupport.h"
#include "sdk/SDKTypes.h"
#include "sdk/SdkScripts.h"
#include "sdk/SignInProviders.h"

namespace Com::Vossa::Framework::Manager {

namespace {
constexpr int32_t kType = LoginPlatformType::Line;
const std::vector<std::string> kScopes{"profile", "openid"};
}  // namespace

void LineProvider::Login() {
    // A bind sign-in that never answered gives up its hold: this login does not wait on it.
    busy_.Drop();
    // The weak reference does not keep the provider alive. The callback must test it before it
    // touches any member, because the captured this may dangle by then.
    std::weak_ptr<bool> alive = alive_;
    sdks::Line::Login(kScopes, [this, alive](const std::optional<sdks::LineProfile>& profile, const sdks::LineError& error) {
        if (alive.expired()) return;
        if (!profile) {
            Debugger::Log("Login failed, reason: " + error.Message);
            Providers::Toast(error.Message);
            return;
        }
        Debugger::Log("Login OK. User display name: " + profile->DisplayName);
        const std::string token = sdks::Line::CurrentAccessToken();
        m_LoginJsonData = Providers::LoginRet(profile->UserId, token, profile->DisplayName, kType);
        Global_Line_SignIn::DisplayName = profile->DisplayName;
        // The account is remembered before the login is handed on; a failed sign-in returns above
        // and does neither.
        Providers::Remember(kType, profile->UserId, token, Global_Line_SignIn::DisplayName);
        Providers::HandLogin(m_LoginJsonData);
    });
}

void LineProvider::Logout() {
    sdks::Line::Logout([](bool ok, const sdks::LineError& error) {
        if (!ok) Debugger::Log("Line Logout error:" + error.Message);
        // The player asked to leave: the device forgets the account even when LINE could not be
        // told, so the next selection of LINE signs in afresh.
        Providers::ClearAccounts(kType);
    });
}

void LineProvider::quit() { ShowExitConfirmation(); }

// Calls done with either a profile and an empty text, or no profile and a JSON text holding the
// error's code and message. An empty done, or a provider already gone, ends the request silently.
void LineProvider::GetProfile(std::function<void(const std::optional<Profile>&, const std::string&)> done) {
    std::weak_ptr<bool> alive = alive_;
    sdks::Line::GetProfile([alive, done = std::move(done)](const std::optional<sdks::LineProfile>& profile, const sdks::LineError& error) {
        if (alive.expired() || !done) return;
        if (!profile) {
            done(std::nullopt, nlohmann::ordered_json{{"code", error.Code}, {"message", error.Message}}.dump());
            return;
        }
        done(Profile{profile->UserId, profile->DisplayName, sdks::Line::CurrentAccessToken()}, "");
    });
}

void LineProvider::loginWithGuestBind() {
    Debugger::Log("Line loginWithGuestBind");
    busy_.Raise();
    std::weak_ptr<bool> alive = alive_;
    sdks::Line::Login(kScopes, [this, alive](const std::optional<sdks::LineProfile>& profile, const sdks::LineError& error) {
        if (alive.expired()) return;
        // Dropped ahead of the profile test so that success and failure both release the hold.
        busy_.Drop();
        if (!profile) {
            Debugger::Log("Login failed, reason: " + error.Message);
            Providers::Toast(error.Message);
            Providers::ReportBind(0, "", "", error.Message);
            return;
        }
        const std::string userId = profile->UserId;
        const std::string token = sdks::Line::CurrentAccessToken();
        const std::string message = SdkScripts::Text("GlobalString.login_facebook_login_success");
        Global_Line_SignIn::DisplayName = profile->DisplayName;
        // Starts from an empty record, so nothing from an earlier bind is sent along.
        m_BindData = {};
        m_BindData.Set("openId", userId);
        m_BindData.Set("platform", "1");
        m_BindData.Set("accounttype", "8");
        m_BindData.Set("displayName", Global_Line_SignIn::DisplayName);
        m_BindData.Set("token", token);
        m_BindData.Set("extra", nlohmann::ordered_json{{"accounttype", "8"}}.dump());
        // The callback owns copies of the id, token and message, so it needs no member of the
        // provider when the bind is answered.
        Providers::SendBind(m_BindData, [alive, userId, token, message] {
            if (!alive.expired()) Providers::ReportBind(kType, userId, token, message);
        });
    });
}

}  // namespace Com::Vossa::Framework::Manager
