#pragma once
// The account UI: the "SDKMain" object made from a built-in UI template, its chooser, dialogs,
// toasts and keyed texts, and the small helpers its pages share. SDK starts the account client,
// shows and hides the chooser, logs in automatically from the key chain, runs the guest login,
// makes the pages under its mount point and shows the busy indicator while requests run.
//
// Once DestroyPrefab has torn it down, nothing but an explicit SDK::Instance makes it again: a
// reply, toast or page that comes late finds no UI (SDK::Live is null) and does without it.
// Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Variant.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/SceneLink.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace uikit {
class Text;
}

namespace Vossa::EngineSDK {

namespace Core {
class SDKCore;
class AuthSystem;
}  // namespace Core
namespace Extension {
class IBrowser;
}

class LoginPage;
class RegisterPageByEmail;
class RegisterPageByPhone;
class MessageBoxConfirm;
class MessageTip;

class SDK : public engine::Component {
public:
    static constexpr const char* kTemplate = "SDKMain";

    // The live account UI, made from its template when there is none.
    static SDK* Instance();
    // The live account UI, or null; never makes one.
    static SDK* Live();

    std::shared_ptr<Extension::IBrowser> browser;
    engine::Ref<Core::SDKCore> core;
    // Template names of the pages, the dialog and the toast.
    std::string LoginPagePrefab = "SDKLoginPage";
    std::string RegisterPageByEmailPrefab = "SDKRegisterPageByEmail";
    std::string RegisterPageByPhonePrefab = "SDKRegisterPageByPhone";
    std::string MessageBoxConfirmPrefab = "SDKMessageBoxConfirm";
    std::string MessageTipPrefab = "SDKMessageTip";
    toolkit::SceneLink<engine::GameObject> SelectRegisterPage;
    // Cleared by Logout for the rest of the process.
    static inline bool isAutoLogin = true;
    // 1: name and ID number required; 0: the real-name panel stays hidden and the fields are
    // optional; any other value: the panel shows and the fields are optional.
    int32_t realNameStatus = 1;
    toolkit::SceneLink<engine::GameObject> MountPoint;
    toolkit::SceneLink<engine::GameObject> Loading;
    toolkit::SceneLink<engine::GameObject> allowGuestGroup;
    toolkit::SceneLink<engine::GameObject> notAllowGuestGroup;
    toolkit::SceneLink<engine::GameObject> main;
    nlohmann::json gameconfigs;
    bool initialized = false;

    void Init();
    void Show(bool enableAutoLogin);
    void Hide();
    void Login() { Show(true); }
    void Logout() { isAutoLogin = false; }
    void TryAutoLogin();
    void OnGuestClick();
    void OpenRegisterPage();
    LoginPage* CreateLoginPage();
    RegisterPageByEmail* CreateRegisterPageByEmail();
    RegisterPageByPhone* CreateRegisterPageByPhone();
    MessageBoxConfirm* CreateMessageBox();
    MessageTip* CreateTips();
    void OnHttpTaskChanged(int32_t taskCount);
    void DestroyPrefab();
    // While it lives, Show(true) does not log in (the chooser's register button shows the UI
    // through the SDK manager's automatic road).
    struct NoAutoLogin {
        NoAutoLogin();
        ~NoAutoLogin();
    };

    // The engine's name of the running platform.
    static std::string PlatformName();
    // The flows of the live account client, or null.
    static Core::AuthSystem* Auth();

    void Awake() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<SDK>& b);

private:
    engine::GameObject* Make(const std::string& templateName);
    uint64_t hideOnLogin_ = 0;
    uint64_t taskChanged_ = 0;
    static inline int noAutoLogin_ = 0;
};

class SDKChooser : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void onClickFacebook() { Outside(51); }
    void onClickGoogle() { Outside(52); }
    void onClickGameCenter() { Outside(53); }
    void onClickGuestLogin() { Outside(1); }
    void onClickLine() { Outside(55); }
    void onClickApple() { Outside(56); }
    void onClickVossaLogin();
    void onClickRegister();
    static void Bind(engine::TypeBuilder<SDKChooser>& b);

private:
    void Outside(int32_t type);
};

class MessageBoxConfirm : public engine::Component {
public:
    toolkit::SceneLink<uikit::Text> ConfirmText;
    toolkit::SceneLink<uikit::Text> CancelText;
    toolkit::SceneLink<uikit::Text> Description;
    toolkit::Delegate<> OnConfirm;
    toolkit::Delegate<> OnCancel;
    toolkit::Delegate<bool> OnReturn;

    // Null when the account UI is gone. Without a parent: the canvas of the account UI, when it
    // has one. Button texts default to the scripts' "GlobalString.default_confirm" / "_cancel".
    static MessageBoxConfirm* CreateMessageBox(const std::string& text, engine::GameObject* parent,
                                               const std::optional<std::string>& confirm = std::nullopt,
                                               const std::optional<std::string>& cancel = std::nullopt);
    void OnClickConfirm();
    void OnClickCancel();
    void OnClickAnyButton(bool confirmed);

    void Awake() override;
    void OnDisable() override;
    static void Bind(engine::TypeBuilder<MessageBoxConfirm>& b);
};

class MessageTip : public engine::Component {
public:
    toolkit::SceneLink<uikit::Text> msg;
    engine::Vector3 startPosistion{0, -60, 0};
    engine::Vector3 endPosition{0, 0, 0};
    float moveDuration = 0.5f;
    float constantDuration = 2.0f;
    double initTime = 0;

    // Null when the account UI is gone; the parent rule of MessageBoxConfirm.
    static MessageTip* CreateTips(const std::string& text, engine::GameObject* parent);

    void Awake() override;
    // After every other per-frame work: the move, then the end.
    void LateUpdate() override;
    static void Bind(engine::TypeBuilder<MessageTip>& b);
};

class LocalizeHelper : public engine::Component {
public:
    std::string LocalizeIndex;
    void Awake() override;
    static void Bind(engine::TypeBuilder<LocalizeHelper>& b);
};

class SDKUIUtils {
public:
    static constexpr int IDChecksumMap[11] = {1, 0, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    // The resident ID number's check character (ISO 7064 MOD 11-2 over the first 17 digits).
    static bool IsIDNumberValidate(const std::optional<std::string>& idnumber);
    // Starts with "G_", letters in any case.
    static bool isGuestAccount(const std::string& account);
    // 100-ns ticks since 0001-01-01, taken as they are (no time-zone change), to Unix seconds.
    static int64_t ToUnixTimestamp(int64_t ticks);
    // On root: waits until condition holds once, then calls callback(state).
    static engine::RoutineHandle WaitFor(engine::Component& root, std::function<bool()> condition,
                                         std::function<void(const engine::Variant&)> callback, engine::Variant state);
};

// Installs the account UI as the SDK manager's facade and as the account client's UI side.
void InstallAccountUI();

}  // namespace Vossa::EngineSDK
