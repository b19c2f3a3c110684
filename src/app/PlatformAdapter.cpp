/*
 * Takes string messages that arrive by name from the platform host and passes each to the code
 * that handles it. The constructor ties the names to handlers, and a handler that needs a manager
 * looks it up through ioo when the message arrives, so nothing is queued for a manager that does
 * not exist yet. Two kinds of message are taken apart here first: file replies, cut at a
 * separator, and HTTP replies, cut at three text markers and then routed by their tag. Awake
 * resets the file replies, keeps the object across scene loads and loads the configuration before
 * Start begins the start-up wait.
 */
#include "app/PlatformAdapter.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "account/VossaHTTP.h"
#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "core/PlatformUtilManager.h"
#include "core/ReadFileReplies.h"
#include "app/GameManager.h"
#include "app/ioo.h"
#include "net/NetworkManager.h"
#include "sdk/Global_GoogleGameServices.h"
#include "sdk/SDKManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"
#include "ui/UIManager.h"

namespace {

using Com::Vossa::Framework::Net::LuaBytes;
using Com::Vossa::Framework::Net::NetworkManager;

// The markers stand in the message in this order. "HttpRetCode:0HttpRetData:{}HttpExtData:12"
// splits into code "0", data "{}" and tag "12".
constexpr std::string_view kCodeMarker = "HttpRetCode:";
constexpr std::string_view kDataMarker = "HttpRetData:";
constexpr std::string_view kTagMarker = "HttpExtData:";

// The whole text must be one decimal number that fits 32 bits. "12" and "-1" pass; "", "+1", "
// 12", "12a" and an overflowing number give nullopt.
std::optional<int32_t> ParseInt32(std::string_view text) {
    int32_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [p, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || p != end || begin == end) return std::nullopt;
    return value;
}

// The three views point into the message that was split, so they hold only while that string
// lives. Anything passed on must first be copied into a std::string.
struct HttpAnswer {
    std::string_view code;
    std::string_view data;
    std::string_view tag;
};

// Code up to the first data marker, tag after the last tag marker, the data in between.
std::optional<HttpAnswer> SplitHttpAnswer(std::string_view message) {
    const size_t code = message.find(kCodeMarker);
    if (code == std::string_view::npos) return std::nullopt;
    const size_t codeStart = code + kCodeMarker.size();
    // The search starts behind the code marker, so a data marker earlier in the message is not
    // taken for the real one.
    const size_t data = message.find(kDataMarker, codeStart);
    if (data == std::string_view::npos) return std::nullopt;
    const size_t dataStart = data + kDataMarker.size();
    // Searching from the end keeps a body whole even when it contains the tag marker itself; in
    // return, a tag can never contain that marker.
    const size_t tag = message.rfind(kTagMarker);
    // A tag marker ahead of the data would make the unsigned length tag - dataStart wrap round.
    // Equal positions are allowed and mean empty data.
    if (tag == std::string_view::npos || tag < dataStart) return std::nullopt;
    return HttpAnswer{message.substr(codeStart, data - codeStart), message.substr(dataStart, tag - dataStart),
                      message.substr(tag + kTagMarker.size())};
}

using Com::Vossa::Framework::Manager::SDKManager;
using Com::Vossa::Framework::Utils::ioo;

// The manager is fetched anew for each message, so no pointer is kept that could outlive it.
void ToSDKManager(void (SDKManager::*handler)(const std::string&), const std::string& text) {
    if (SDKManager* sdk = ioo::sdkManager()) (sdk->*handler)(text);
}

}  // namespace

PlatformAdapter::PlatformAdapter() {
    RegisterMessage("OnReadFileBack", [this](const std::string& m) { OnReadFileBack(m); });
    RegisterMessage("OnHttpBack", [this](const std::string& m) { OnHttpBack(m); });
    RegisterMessage("OnInitBack", [this](const std::string& m) { OnInitBack(m); });
    RegisterMessage("OnLoginBack", [this](const std::string& m) { OnLoginBack(m); });
    RegisterMessage("OnGotUserInfoBack", [this](const std::string& m) { OnGotUserInfoBack(m); });
    RegisterMessage("OnLogoutBack", [this](const std::string& m) { OnLogoutBack(m); });
    RegisterMessage("OnSwitchAccountBack", [this](const std::string& m) { OnSwitchAccountBack(m); });
    RegisterMessage("OnPayBack", [this](const std::string& m) { OnPayBack(m); });
    RegisterMessage("OnRequestProductBack", [this](const std::string& m) { OnRequestProductBack(m); });
    RegisterMessage("OnShareBack", [this](const std::string& m) { OnShareBack(m); });
    RegisterMessage("OnQuitBack", [this](const std::string& m) { OnQuitBack(m); });
    RegisterMessage("OnNotchBack", [this](const std::string& m) { OnNotchBack(m); });
    RegisterMessage("OnSafeAreaChangedBack", [this](const std::string& m) { OnSafeAreaChangedBack(m); });
    RegisterMessage("OnGetRegistrationTokenBack", [this](const std::string& m) { OnGetRegistrationTokenBack(m); });
    // The host answers Play Games requests here; the bridge is static, so it needs no manager.
    RegisterMessage("OnGoogleGameServicesCallback",
                    [](const std::string& m) { Com::Vossa::Framework::Manager::Global_GoogleGameServices::OnGoogleGameServicesCallback(m); });
    // Registered with the host, but nothing here handles them: taken and dropped quietly.
    for (const char* unhandled : {"OnGetADIDBack", "OnMessageBoxBack"})
        RegisterMessage(unhandled, [](const std::string&) {});
}

void PlatformAdapter::OnReadFileBack(const std::string& message) {
    // Only the first '|' separates, so the content may hold more of them: "a.txt|x|y" gives the
    // name "a.txt" and the content "x|y". With no '|' the name becomes the whole message, which is
    // then logged before the error.
    const size_t split = message.find('|');
    const std::string name = message.substr(0, split);
    Debugger::Log("OnReadFileBack: " + name);
    if (split == std::string::npos) {
        Debugger::LogError("error! OnReadFileBack no spliter '|' !!!");
        return;
    }
    if (!Com::Vossa::Framework::ReadFileReplies::Deliver(name, message.substr(split + 1)))
        Debugger::LogError("OnReadFileBack not find:" + name);
}

void PlatformAdapter::OnHttpBack(const std::string& message) {
    // The veil goes whatever the answer.
    if (Com::Vossa::Framework::Manager::UIManager* ui = Com::Vossa::Framework::Utils::ioo::uiManager()) ui->HideLoading();
    std::optional<HttpAnswer> answer = SplitHttpAnswer(message);
    if (!answer) return;

    // An unreadable code stays -1 and counts as a failure, so the requester still gets an answer
    // instead of waiting on.
    int32_t code = -1;
    if (std::optional<int32_t> parsed = ParseInt32(answer->code)) {
        code = *parsed;
    } else {
        Debugger::LogError("retCode error! " + std::string(answer->code));
    }

    // This test has to come before the number check, which would reject such a tag. This route
    // receives the code and the data together, on failure too.
    if (answer->tag.starts_with("vossasdk")) {
        Vossa::EngineSDK::Core::VossaHTTP::OnBack(code, std::string(answer->data), std::string(answer->tag));
        return;
    }
    std::optional<int32_t> key = ParseInt32(answer->tag);
    if (!key) {
        Debugger::LogError("msgId error! " + std::string(answer->tag));
        return;
    }
    // The event carries a single payload: for code 0 the body as bytes, otherwise the code as
    // text. A reply with code 404 and tag "12" queues "404" under key 12, and its body is dropped.
    NetworkManager::AddEvent(*key, code == 0 ? LuaBytes::FromBytes(std::string(answer->data))
                                             : LuaBytes::FromText(std::to_string(code)));
}

// Unlike the forwards below, this one logs the text, even when there is no SDK manager to take it.
void PlatformAdapter::OnInitBack(const std::string& text) {
    Debugger::Log("OnInitBack " + text);
    if (SDKManager* sdk = ioo::sdkManager()) sdk->OnInitBack(text);
}

// The SDK manager's handlers of the same names; without it the messages are dropped.
void PlatformAdapter::OnLoginBack(const std::string& text) { ToSDKManager(&SDKManager::OnLoginBack, text); }
void PlatformAdapter::OnGotUserInfoBack(const std::string& text) { ToSDKManager(&SDKManager::OnGotUserInfoBack, text); }
void PlatformAdapter::OnLogoutBack(const std::string& text) { ToSDKManager(&SDKManager::OnLogoutBack, text); }
void PlatformAdapter::OnSwitchAccountBack(const std::string& text) { ToSDKManager(&SDKManager::OnSwitchAccountBack, text); }
void PlatformAdapter::OnPayBack(const std::string& text) { ToSDKManager(&SDKManager::OnPayBack, text); }
void PlatformAdapter::OnRequestProductBack(const std::string& text) { ToSDKManager(&SDKManager::OnRequestProductBack, text); }
void PlatformAdapter::OnShareBack(const std::string& text) { ToSDKManager(&SDKManager::OnShareBack, text); }
void PlatformAdapter::OnQuitBack(const std::string& text) { ToSDKManager(&SDKManager::OnQuitBack, text); }

// The platform utility manager's handlers of the same names; without it the messages are dropped.
void PlatformAdapter::OnNotchBack(const std::string& text) {
    if (auto* utils = Com::Vossa::Framework::Utils::ioo::platformUtilManager()) utils->OnNotchBack(text);
}
void PlatformAdapter::OnSafeAreaChangedBack(const std::string& text) {
    if (auto* utils = Com::Vossa::Framework::Utils::ioo::platformUtilManager()) utils->OnSafeAreaChangedBack(text);
}

// The token goes to the GameManager, not the SDK manager, and is dropped when there is none.
void PlatformAdapter::OnGetRegistrationTokenBack(const std::string& token) {
    if (auto* gm = Com::Vossa::Framework::Utils::ioo::gameManager()) gm->setDeviceToken(token);
}

void PlatformAdapter::Awake() {
    Com::Vossa::Framework::ReadFileReplies::Clear();
    // Host messages are handled by this object, so it must survive a change of scene to go on
    // receiving them.
    engine::DontDestroyOnLoad(gameObject());
    GameConfig::Load();
}

void PlatformAdapter::Start() { StartupWait(); }

void PlatformAdapter::Bind(engine::TypeBuilder<PlatformAdapter>& b) { b.Base<engine::Component>().AsComponent().Hidden(); }
