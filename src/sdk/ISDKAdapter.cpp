/*
 * Supplies the default behaviour that adapters inherit, and the exit dialog that providers share.
 * Outgoing purchases and shares are forwarded to the platform layer; answers come back through the
 * On...Back methods, which log them and then call OnRecharge or OnShare, quit, or show a message
 * box. Dialogs are built through a callback, so what they need is captured by value and a missing
 * box is handled there.
 */
#include "sdk/ISDKAdapter.h"

#include <filesystem>
#include <fstream>

#include "content/ResManager.h"
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "core/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture.h"
#include "sdk/NativeResults.h"
#include "sdk/SdkScripts.h"
#include "ui/MsgBox.h"
#include "ui/UIManager.h"

namespace Com::Vossa::Framework::Manager {

namespace {

using Utils::Platform;

// The exit question needs a way to refuse, so it uses this two-button box; plain messages use the
// one below.
constexpr const char* kOkCancel = "Prefabs/CommonPrefabs/MsgBox_Ok_Cancel.prefab";
constexpr const char* kOk = "Prefabs/CommonPrefabs/MsgBox_Ok.prefab";
constexpr int kTopDepth = static_cast<int>(UIManager::LayerDepth::Top);

}  // namespace

// beforeQuit may be empty. When set, it runs just before the application quits and is skipped if
// the player declines.
void ShowExitConfirmation(std::function<void()> beforeQuit) {
    UIManager* ui = ManagerLookup::Find<UIManager>();
    // Without a UI manager there is nobody to ask, so the application quits at once, still running
    // beforeQuit first.
    if (!ui) {
        if (beforeQuit) beforeQuit();
        engine::Application::Quit();
        return;
    }
    ui->CreateMsgBox(kOkCancel, kTopDepth, [beforeQuit](engine::GameObject* go) {
        MsgBox* box = go ? go->GetComponent<MsgBox>() : nullptr;
        if (!box) {
            // No dialog, no answer: the quit request ends here.
            GameHost::Get().SetPressedQuit(false);
            return;
        }
        box->SetTitle(SdkScripts::Text("GlobalString.exit_game"));
        box->Init(SdkScripts::Text("GlobalString.exit_game_confirm"), [beforeQuit](int32_t answer) {
            // Cleared for either answer, before the answer is examined, so declining also ends the
            // pending quit request.
            GameHost::Get().SetPressedQuit(false);
            if (answer != static_cast<int32_t>(MsgBoxRet::Ok)) return;
            if (beforeQuit) beforeQuit();
            engine::Application::Quit();
        });
    });
}

void ISDKAdapter::Purchase(int32_t rechargeType, const std::string& productID, const std::string& orderID,
                           const std::string& orderInfo) {
    Platform::Pay(rechargeType, productID, orderID, orderInfo);
}

void ISDKAdapter::Share(int32_t shareType, const std::string& text, const std::string& imgPath, const std::string& url) {
    // The three handled types forward only the image path and the link; text is not used. Any
    // other value does nothing.
    switch (static_cast<GlobalShareType>(shareType)) {
        case GlobalShareType::Facebook: Platform::facebookShare(imgPath, url); break;
        case GlobalShareType::Instagram: Platform::instagramShare(imgPath, url); break;
        case GlobalShareType::Line: Platform::lineShare(imgPath, url); break;
        default: break;
    }
}

void ISDKAdapter::ShareWithInnerPng(int32_t shareType, const std::string& text, const std::string& imgPath,
                                    const std::string& url) {
    Platform::ShareWithInnerPng(shareType, text, imgPath, url);
}

void ISDKAdapter::ShareForTexture2D(int32_t shareType, const std::string& text, engine::Texture2D* imgData,
                                    const std::string& url) {
    Platform::ShareForTexture2D(shareType, text, imgData, url);
}

// Only a result that is not a JSON object is dropped. A bad recharge type is logged and the
// payment is still delivered.
void ISDKAdapter::OnPayBack(const std::string& orderInfo) {
    bool badType = false;
    std::optional<CustomPayRet> ret = NativeResults::ReadPay(orderInfo, &badType);
    if (!ret) {
        Debugger::LogError("OnPayBack: the payment result is not a JSON object");
        return;
    }
    // The scripts still hear of the payment; the server's receipt check decides what it was.
    if (badType) Debugger::LogError("OnPayBack: rechargeType is not a number; delivered with type 0");
    // Logs only whether the extension data is present, not its content. It must stay ahead of the
    // move below, which empties ret.
    Debugger::Log("OnPayBack product:{0} order:{1} extension:{2}", false, ret->productID.value_or(""),
                  ret->orderID.value_or(""), ret->extraData ? "present" : "absent");
    if (OnRecharge) OnRecharge(std::make_shared<CustomPayRet>(std::move(*ret)));
}

void ISDKAdapter::OnShareBack(const std::string& ret) {
    Debugger::Log("OnShareBack ret:" + ret);
    // OnShare takes no arguments, so its listener learns that a share answer arrived but not what
    // it said.
    if (OnShare) OnShare();
}

// Quits whatever the text holds and shows no dialog of its own.
void ISDKAdapter::OnQuitBack(const std::string& ret) {
    Debugger::Log("OnQuitBack ret:" + ret);
    engine::Application::Quit();
}

void ISDKAdapter::OnMessageBoxBack(const std::string& message) {
    Debugger::Log("OnMessageBoxBack message:" + message, true);
    UIManager* ui = ManagerLookup::Find<UIManager>();
    if (!ui) return;
    // The message is copied into the callback because the box may be created after this method has
    // returned and its reference has ended.
    ui->CreateMsgBox(kOk, kTopDepth, [message](engine::GameObject* go) {
        MsgBox* box = go ? go->GetComponent<MsgBox>() : nullptr;
        if (!box) return;
        box->SetTitle("message");
        // The answer changes nothing; Ok is only logged.
        box->Init(message, [](int32_t answer) {
            if (answer == static_cast<int32_t>(MsgBoxRet::Ok)) Debugger::Log("OnMessageBoxBack message ok;", true);
        });
    });
}

}  // namespace Com::Vossa::Framework::Manager
