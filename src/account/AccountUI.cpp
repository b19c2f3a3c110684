/*
 * Runs the account UI: the SDK root object, its chooser, the confirm dialog, the toast, keyed
 * texts and the facade through which other code reaches them. InstallAccountUI hands out the
 * facade, whose Instance and Init create the root when there is none, while its other calls act
 * only on a live one. SDK::Init must run before logins can work, because it makes the core and
 * gives it the key chain. Pages and dialogs are made from templates under the mount point, and
 * gInstance is the one shared reference to the root.
 */
#include "account/AccountUI.h"

#include <algorithm>
#include <cctype>

#include "account/AccountBridge.h"
#include "account/AccountFacade.h"
#include "account/AccountPages.h"
#include "account/AccountTemplates.h"
#include "account/AuthSystem.h"
#include "account/EventHandler.h"
#include "account/Extensions.h"
#include "account/KeyChainForEngine.h"
#include "account/Localize.h"
#include "account/SDKConfig.h"
#include "account/SDKCore.h"
#include "account/VossaHTTP.h"
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/Platform.h"
#include "core/ScriptHost.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/uikit/Widgets.h"

namespace Vossa::EngineSDK {

namespace {

// Set in SDK::Awake and cleared in OnDestroy or DestroyPrefab. Read it through SDK::Live, which
// also rejects an object already waiting to be destroyed.
engine::Ref<SDK> gInstance;

// The object of the account UI's canvas, or null (a dialog or toast then sits at the scene's root).
engine::GameObject* CanvasOf(SDK& sdk) {
    uikit::Canvas* canvas = sdk.gameObject().GetComponentInChildren<uikit::Canvas>(true);
    return canvas ? &canvas->gameObject() : nullptr;
}

void MoveUnder(engine::GameObject& go, engine::GameObject* parent) {
    if (go.parent() != parent) go.SetParent(parent);
}

}  // namespace

// ---- SDK ----

SDK* SDK::Live() { return gInstance && !gInstance->IsPendingDestroy() ? gInstance.get() : nullptr; }

// Returns the live UI or makes it. With language tag "en" it asks for "SDKMain_en" and then for
// "SDKMain"; without a tag only the plain name is tried. The result is null when no template could
// be built.
SDK* SDK::Instance() {
    if (SDK* live = Live()) return live;
    const std::string tag = Com::Vossa::Framework::GameHost::Get().LanguageTag();
    const std::string name = tag.empty() ? kTemplate : std::string(kTemplate) + "_" + tag;
    engine::GameObject* go = InstantiateTemplate(name, nullptr);
    if (!go && !tag.empty()) go = InstantiateTemplate(kTemplate, nullptr);
    if (!go) return nullptr;
    if (SDK* sdk = go->GetComponent<SDK>()) gInstance = engine::Ref<SDK>(sdk);
    return Live();
}

// Null until the core and its auth system exist. The pointer is borrowed from the core, so callers
// must not keep it beyond the core's life.
Core::AuthSystem* SDK::Auth() {
    Core::SDKCore* c = Core::SDKCore::Instance();
    return c && c->authSystem() ? c->authSystem().get() : nullptr;
}

std::string SDK::PlatformName() {
    switch (engine::Application::platform()) {
        case engine::PlatformKind::Android: return "Android";
        case engine::PlatformKind::IOS: return "IPhonePlayer";
        default: return "LinuxEditor";
    }
}

// Registers this object first, so that Live already finds it while the rest of the set-up runs. It
// ends hidden, with the HTTP counter watched; nothing shows until Show is called.
void SDK::Awake() {
    browser = std::make_shared<Extension::BrowserForEngine>();
    gInstance = engine::Ref<SDK>(this);
    const bool android = engine::Application::platform() == engine::PlatformKind::Android;
    // Exactly one group is meant to be visible: the one with the guest button everywhere but on
    // Android, the other one there.
    if (engine::GameObject* g = allowGuestGroup.Get(*this)) g->SetActive(!android);
    if (engine::GameObject* g = notAllowGuestGroup.Get(*this)) g->SetActive(android);
    const int width = engine::Screen::width();
    // The width test prevents a division by zero, and the casts keep the fraction: 720 / 1280 is
    // 0.5625, where whole numbers would give 0. Screens no taller in proportion than TargetHWRate
    // are scaled by height.
    if (width > 0 && Core::SDKConfig::TargetHWRate >= static_cast<float>(engine::Screen::height()) / static_cast<float>(width))
        if (auto* scaler = gameObject().GetComponent<uikit::CanvasScaler>()) scaler->matchWidthOrHeight = 1;
    gameObject().AddComponent<EventHandler>();
    Hide();
    taskChanged_ = Core::VossaHTTP::onHttpTaskChanged().Add([this](int32_t count) { OnHttpTaskChanged(count); });
}

void SDK::OnDestroy() {
    Debugger::Log("SDK OnDestroy");
    // A newer root may have taken over the reference in its Awake, so only its own entry is
    // cleared.
    if (gInstance.get() == this) gInstance = nullptr;
    // Both handlers capture this and sit in events that outlive the object; left there, they would
    // call into a destroyed one.
    if (hideOnLogin_) Core::AuthSystem::OnLogin().Remove(hideOnLogin_);
    Core::VossaHTTP::onHttpTaskChanged().Remove(taskChanged_);
    hideOnLogin_ = taskChanged_ = 0;
}

// Prepares the core once per root; DestroyPrefab resets the flag. The key chain is set before the
// flag, so an initialized SDK has somewhere to read stored accounts from.
void SDK::Init() {
    if (initialized) {
        Debugger::Log("SDK Init, initialized is true, so return directly");
        return;
    }
    // Widgets need an event system for their input, but the host scene may already have one, and
    // that one is kept.
    if (!uikit::EventSystem::current()) {
        engine::GameObject& es = engine::GameObject::Create("EventSystem");
        es.AddComponent<uikit::EventSystem>();
        es.AddComponent<uikit::StandaloneInputModule>();
    }
    Core::SDKCore* c = Core::SDKCore::Initialize();
    c->SetDeviceInfo(std::make_shared<Extension::DeviceInfoForEngine>());
    c->authSystem()->set_keychain(std::make_shared<Extension::KeyChainForEngine>());
    core = engine::Ref<Core::SDKCore>(c);
    // Removes an earlier handler before adding the new one, so a login hides the UI once.
    if (hideOnLogin_) Core::AuthSystem::OnLogin().Remove(hideOnLogin_);
    hideOnLogin_ = Core::AuthSystem::OnLogin().Add([this](const std::string&, const std::string&) { Hide(); });
    initialized = true;
}

// A counter rather than a flag, so nested scopes work: automatic login returns only when the last
// of them has ended.
SDK::NoAutoLogin::NoAutoLogin() { ++noAutoLogin_; }
SDK::NoAutoLogin::~NoAutoLogin() { --noAutoLogin_; }

// Three conditions must agree before an automatic login starts: the lasting isAutoLogin, the
// caller's argument and no open NoAutoLogin scope. The chooser becomes visible in either case.
void SDK::Show(bool enableAutoLogin) {
    if (engine::GameObject* m = main.Get(*this); m && !m->activeSelf()) m->SetActive(true);
    if (isAutoLogin && enableAutoLogin && noAutoLogin_ == 0) TryAutoLogin();
}

void SDK::Hide() {
    engine::GameObject* m = main.Get(*this);
    if (!m || !m->activeSelf()) return;
    m->SetActive(false);
    Debugger::Log("SDK Hide");
}

void SDK::TryAutoLogin() {
    TryAutoLoginFromKeyChain([this] { OnGuestClick(); });
}

void SDK::OnGuestClick() {
    std::string error;
    if (!GuestLoginFromKeyChain(&error)) MessageTip::CreateTips(error, nullptr);
}

// Asks for the common configuration, then chooses a path. A listed application version goes
// straight to the e-mail page with status 0; otherwise the real-name status is queried and the
// choice between e-mail and phone appears. A failed first answer also leads to that query.
void SDK::OpenRegisterPage() {
    // A reference instead of this, because both answers arrive later and have to be able to see
    // that the object is gone.
    engine::Ref<SDK> self(this);
    AccountBridge::SDKManager().RequestCommonConfig([self](const nlohmann::json& answer) {
        // The UI may have gone while the request ran: a late answer opens nothing.
        if (!self || self->IsPendingDestroy()) return;
        SDK& sdk = *self;
        Debugger::Log("OnRequestCommonConfig");
        bool ok = false;
        if (answer.is_object()) {
            const auto ret = answer.find("ret");
            // The server's success code is accepted as the text "0" or the integer 0; other types
            // count as failure.
            if (ret != answer.end())
                ok = ret->is_string() ? ret->get<std::string>() == "0" : ret->is_number_integer() && ret->get<int64_t>() == 0;
        }
        if (ok) {
            sdk.gameconfigs = answer.value("keys", nlohmann::json());
            const bool listed_platform = engine::Application::platform() == engine::PlatformKind::IOS || engine::Application::isEditor();
            if (!sdk.gameconfigs.is_null() && listed_platform && sdk.gameconfigs.is_array()) {
                for (const nlohmann::json& item : sdk.gameconfigs) {
                    if (!item.is_object()) continue;
                    const auto key = item.find("key");
                    const auto value = item.find("value");
                    if (key == item.end() || value == item.end() || !key->is_string() || !value->is_string()) continue;
                    if (key->get<std::string>() != "realnameWhiteVersionList") continue;
                    const std::string list = value->get<std::string>();
                    // Compares each entry between '#' signs as a whole. For "1.0#1.2" the first
                    // pass takes characters 0 to 2 and sets from to 4; the second finds no further
                    // '#', takes "1.2" and ends. A version "1" therefore doesn't match "1.0".
                    for (size_t from = 0;;) {
                        const size_t at = list.find('#', from);
                        if (list.substr(from, at == std::string::npos ? std::string::npos : at - from) == engine::Application::version()) {
                            sdk.realNameStatus = 0;
                            // False, so that showing the chooser on the way to registration
                            // doesn't start an automatic login.
                            sdk.Show(false);
                            sdk.CreateRegisterPageByEmail();
                            return;
                        }
                        if (at == std::string::npos) break;
                        from = at + 1;
                    }
                }
            }
        }
        Core::AuthSystem* auth = Auth();
        if (!auth) return;
        auth->QueryRealConfig(PlatformName(), "0", [self](int32_t status) {
            if (!self || self->IsPendingDestroy()) return;
            self->realNameStatus = status;
            self->Show(false);
            if (engine::GameObject* panel = self->SelectRegisterPage.Get(*self)) panel->SetActive(true);
        });
    });
}

// Falls back to the SDK object itself when there is no mount point, so a page is not left outside
// the UI.
engine::GameObject* SDK::Make(const std::string& templateName) {
    engine::GameObject* mount = MountPoint.Get(*this);
    return InstantiateTemplate(templateName, mount ? mount : &gameObject());
}

LoginPage* SDK::CreateLoginPage() {
    engine::GameObject* go = Make(LoginPagePrefab);
    AccountBridge::SDKManager().SetClickEmailLogin(true);
    return go ? go->GetComponent<LoginPage>() : nullptr;
}

RegisterPageByEmail* SDK::CreateRegisterPageByEmail() {
    engine::GameObject* go = Make(RegisterPageByEmailPrefab);
    return go ? go->GetComponent<RegisterPageByEmail>() : nullptr;
}

RegisterPageByPhone* SDK::CreateRegisterPageByPhone() {
    engine::GameObject* go = Make(RegisterPageByPhonePrefab);
    return go ? go->GetComponent<RegisterPageByPhone>() : nullptr;
}

MessageBoxConfirm* SDK::CreateMessageBox() {
    engine::GameObject* go = Make(MessageBoxConfirmPrefab);
    return go ? go->GetComponent<MessageBoxConfirm>() : nullptr;
}

MessageTip* SDK::CreateTips() {
    engine::GameObject* go = Make(MessageTipPrefab);
    return go ? go->GetComponent<MessageTip>() : nullptr;
}

// Driven by the number of running HTTP tasks: the indicator appears with the first and goes when
// the count is back at zero.
void SDK::OnHttpTaskChanged(int32_t taskCount) {
    if (engine::GameObject* loading = Loading.Get(*this)) loading->SetActive(taskCount > 0);
}

// Takes the core down before the UI. The reference is cleared before the last call, which destroys
// this object, so nothing may touch a member after it.
void SDK::DestroyPrefab() {
    initialized = false;
    gameObject().SetActive(false);
    if (core) engine::DestroyImmediate(core->gameObject());
    core = nullptr;
    if (gInstance.get() == this) gInstance = nullptr;
    engine::DestroyImmediate(gameObject());
}

// ---- the chooser ----

void SDKChooser::Awake() {
    // Names under which the template's buttons reach this component. They must equal the method
    // strings in the SDKMain template, or a click finds no handler.
    const std::pair<const char*, void (SDKChooser::*)()> handlers[] = {
        {"onClickFacebook", &SDKChooser::onClickFacebook},     {"onClickGoogle", &SDKChooser::onClickGoogle},
        {"onClickGameCenter", &SDKChooser::onClickGameCenter}, {"onClickGuestLogin", &SDKChooser::onClickGuestLogin},
        {"onClickLine", &SDKChooser::onClickLine},             {"onClickApple", &SDKChooser::onClickApple},
        {"onClickVossaLogin", &SDKChooser::onClickVossaLogin}, {"onClickRegister", &SDKChooser::onClickRegister},
    };
    for (const auto& [name, fn] : handlers) RegisterMessage(name, [this, fn](const std::string&) { (this->*fn)(); });
    // The facade's own operations bound in the chooser.
    RegisterMessage("OpenRegisterPage", [](const std::string&) {
        if (SDK* sdk = SDK::Live()) sdk->OpenRegisterPage();
    });
    RegisterMessage("CreateRegisterPageByEmail", [](const std::string&) {
        if (SDK* sdk = SDK::Live()) sdk->CreateRegisterPageByEmail();
    });
    RegisterMessage("CreateRegisterPageByPhone", [](const std::string&) {
        if (SDK* sdk = SDK::Live()) sdk->CreateRegisterPageByPhone();
    });
}

void SDKChooser::Start() {
    if (engine::GameObject* apple = gameObject().FindChild("main/IOS/btnApple")) apple->SetActive(false);
}

void SDKChooser::Outside(int32_t type) {
    AccountBridge::SDKManager().trackEvent(Core::SDKConfig::loginEventToken(), "Logging", "1");
    AccountBridge::SDKManager().chooseSDK(type, true);
}

void SDKChooser::onClickVossaLogin() { AccountBridge::SDKManager().chooseSDK(2, true); }

void SDKChooser::onClickRegister() {
    {
        // Lasts just for the chooseSDK call: a Show reached from it then starts no automatic
        // login, which would compete with the registration page opened below.
        SDK::NoAutoLogin registering;
        AccountBridge::SDKManager().chooseSDK(2, false);
    }
    if (SDK* sdk = SDK::Live()) sdk->CreateRegisterPageByEmail();
}

// ---- the confirm dialog ----

MessageBoxConfirm* MessageBoxConfirm::CreateMessageBox(const std::string& text, engine::GameObject* parent,
                                                       const std::optional<std::string>& confirm,
                                                       const std::optional<std::string>& cancel) {
    SDK* sdk = SDK::Live();
    MessageBoxConfirm* box = sdk ? sdk->CreateMessageBox() : nullptr;
    if (!box) {
        Debugger::Log("CreateMessageBox: the account UI is gone");
        return nullptr;
    }
    // The dialog is made under the mount point and then moved to the requested parent, or to the
    // canvas by default. sdk cannot be null here, since box came from it.
    MoveUnder(box->gameObject(), parent ? parent : CanvasOf(*sdk));
    if (uikit::Text* t = box->Description.Get(*box)) t->text = text;
    // Only a missing caption takes the localized default; an empty string given by the caller is
    // used as it is.
    if (uikit::Text* t = box->ConfirmText.Get(*box))
        t->text = confirm ? *confirm : EventHandler::ScriptText("GlobalString.default_confirm", Localize::default_confirm());
    if (uikit::Text* t = box->CancelText.Get(*box))
        t->text = cancel ? *cancel : EventHandler::ScriptText("GlobalString.default_cancel", Localize::default_cancel());
    return box;
}

void MessageBoxConfirm::Awake() {
    RegisterMessage("OnClickConfirm", [this](const std::string&) { OnClickConfirm(); });
    RegisterMessage("OnClickCancel", [this](const std::string&) { OnClickCancel(); });
}

// Listeners run in a fixed order: the button's own event, then OnReturn with the answer, and only
// then is the dialog destroyed.
void MessageBoxConfirm::OnClickConfirm() {
    OnConfirm.Invoke();
    OnClickAnyButton(true);
}

void MessageBoxConfirm::OnClickCancel() {
    OnCancel.Invoke();
    OnClickAnyButton(false);
}

void MessageBoxConfirm::OnClickAnyButton(bool confirmed) {
    OnReturn.Invoke(confirmed);
    engine::Destroy(gameObject());
}

// Releases the listeners and whatever they captured once the dialog goes out of use. A dialog
// enabled again has to be given its listeners anew.
void MessageBoxConfirm::OnDisable() {
    OnConfirm.Clear();
    OnCancel.Clear();
    OnReturn.Clear();
}

// ---- the toast ----

MessageTip* MessageTip::CreateTips(const std::string& text, engine::GameObject* parent) {
    SDK* sdk = SDK::Live();
    MessageTip* tip = sdk ? sdk->CreateTips() : nullptr;
    if (!tip) {
        Debugger::Log("CreateTips: the account UI is gone: " + text);
        return nullptr;
    }
    MoveUnder(tip->gameObject(), parent ? parent : CanvasOf(*sdk));
    if (uikit::Text* t = tip->msg.Get(*tip)) t->text = text;
    return tip;
}

void MessageTip::Awake() {
    // Real time since start-up, so the toast's life doesn't depend on the game's time scale.
    initTime = engine::Time::realtimeSinceStartup();
    transform().localPosition = startPosistion;
}

// Moves the toast in a straight line and ends its life. Both durations count from Awake, so
// constantDuration includes the movement. Half-way through moveDuration t is 0.5, and a path from
// y = -60 to 0 gives y = -30.
void MessageTip::LateUpdate() {
    const double elapsed = engine::Time::realtimeSinceStartup() - initTime;
    if (elapsed < moveDuration) {
        const float t = static_cast<float>(elapsed / moveDuration);
        transform().localPosition = {startPosistion.x + (endPosition.x - startPosistion.x) * t,
                                     startPosistion.y + (endPosition.y - startPosistion.y) * t,
                                     startPosistion.z + (endPosition.z - startPosistion.z) * t};
    }
    if (elapsed > constantDuration) engine::Destroy(gameObject());
}

// ---- keyed texts ----

void LocalizeHelper::Awake() {
    if (LocalizeIndex.empty()) return;
    const std::string text = Localize::Text(LocalizeIndex);
    // A missing text is logged and the widget keeps what it had, so an unknown key doesn't blank
    // the label.
    if (text.empty()) {
        Debugger::LogError("Can not find localization string named:" + LocalizeIndex);
        return;
    }
    if (auto* widget = gameObject().GetComponent<uikit::Text>()) widget->text = text;
}

// ---- utilities ----

bool SDKUIUtils::IsIDNumberValidate(const std::optional<std::string>& idnumber) {
    if (!idnumber || idnumber->size() != 18) return false;
    const std::string& id = *idnumber;
    for (size_t i = 0; i < 17; ++i)
        if (id[i] < '0' || id[i] > '9') return false;
    const char last = id[17];
    if (!((last >= '0' && last <= '9') || last == 'x' || last == 'X')) return false;
    int a = 0;
    // Doubling at each step gives the last digit the weight 2, the one before it 4, and so on,
    // modulo 11. Digits ending in 12 after zeros give 2 and then 2 * (2 + 2) = 8. The result stays
    // within 0 to 10, the index range the map has to cover.
    for (size_t i = 0; i < 17; ++i) a = (2 * (a + (id[i] - '0'))) % 11;
    const int check = last == 'x' || last == 'X' ? 10 : last - '0';
    return check == IDChecksumMap[a];
}

bool SDKUIUtils::isGuestAccount(const std::string& account) {
    // Accepts "G_1" and "g_1". The length test protects both index reads, and the cast is needed
    // because toupper is undefined for negative char values.
    return account.size() >= 2 && std::toupper(static_cast<unsigned char>(account[0])) == 'G' && account[1] == '_';
}

// Ticks are 100 nanoseconds, so 10,000,000 make a second. The division drops the fraction:
// 19,999,999 ticks after the epoch give 1.
int64_t SDKUIUtils::ToUnixTimestamp(int64_t ticks) { return (ticks - Extension::KeyChainForEngine::kUnixEpochTicks) / 10000000; }

namespace {
// The parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once it has been suspended.
engine::Routine WaitThenCall(std::function<bool()> condition, std::function<void(const engine::Variant&)> callback,
                             engine::Variant state) {
    co_await engine::WaitUntil{condition};
    if (callback) callback(state);
}
}  // namespace

engine::RoutineHandle SDKUIUtils::WaitFor(engine::Component& root, std::function<bool()> condition,
                                          std::function<void(const engine::Variant&)> callback, engine::Variant state) {
    return root.StartRoutine(WaitThenCall(std::move(condition), std::move(callback), std::move(state)));
}

// ---- the ports' side ----

namespace {

// One object serves both ports. Calls on a missing UI do nothing, and those that go through the
// private Live also leave a log line.
class AccountUIFacade final : public IAccountFacade, public IAccountUI {
public:
    engine::GameObject* Instance() override {
        SDK* sdk = SDK::Instance();
        return sdk ? &sdk->gameObject() : nullptr;
    }
    void Init() override {
        if (SDK* sdk = SDK::Instance()) sdk->Init();
    }
    void Show(bool enableAutoLogin) override {
        if (SDK* sdk = Live()) sdk->Show(enableAutoLogin);
    }
    void Hide() override {
        if (SDK* sdk = SDK::Live()) sdk->Hide();
    }
    void Login() override { Show(true); }
    // Only stops later automatic logins; the UI and the core stay as they are.
    void Logout() override { SDK::isAutoLogin = false; }
    void OnGuestClick() override {
        if (SDK* sdk = Live()) sdk->OnGuestClick();
    }
    void CreateLoginPage() override {
        if (SDK* sdk = Live()) sdk->CreateLoginPage();
    }
    void DestroyPrefab() override {
        if (SDK* sdk = SDK::Live()) sdk->DestroyPrefab();
    }
    void SetBrowser(std::shared_ptr<Extension::IBrowser> browser) override {
        if (SDK* sdk = SDK::Live()) sdk->browser = std::move(browser);
    }
    void CreateTips(const std::string& text) override { MessageTip::CreateTips(text, nullptr); }

private:
    static SDK* Live() {
        SDK* sdk = SDK::Live();
        if (!sdk) Debugger::Log("SDK: the account UI is gone; Instance makes it again");
        return sdk;
    }
};

}  // namespace

void InstallAccountUI() {
    // Static, because both ports are given its address and use it after this function has
    // returned.
    static AccountUIFacade facade;
    AccountFacade::Install(&facade);
    AccountBridge::SetUI(&facade);
}

// ---- types ----

void SDK::Bind(engine::TypeBuilder<SDK>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Hidden()
        .Property("LoginPagePrefab", &SDK::LoginPagePrefab)
        .Property("RegisterPageByEmailPrefab", &SDK::RegisterPageByEmailPrefab)
        .Property("RegisterPageByPhonePrefab", &SDK::RegisterPageByPhonePrefab)
        .Property("MessageBoxConfirmPrefab", &SDK::MessageBoxConfirmPrefab)
        .Property("MessageTipPrefab", &SDK::MessageTipPrefab)
        .Property("realNameStatus", &SDK::realNameStatus);
    // The link names are the field keys of the SDK component in the SDKMain template; a name
    // changed on one side leaves its link unfilled.
    toolkit::BindLink(b, "SelectRegisterPage", &SDK::SelectRegisterPage);
    toolkit::BindLink(b, "MountPoint", &SDK::MountPoint);
    toolkit::BindLink(b, "Loading", &SDK::Loading);
    toolkit::BindLink(b, "allowGuestGroup", &SDK::allowGuestGroup);
    toolkit::BindLink(b, "notAllowGuestGroup", &SDK::notAllowGuestGroup);
    toolkit::BindLink(b, "main", &SDK::main);
}

void SDKChooser::Bind(engine::TypeBuilder<SDKChooser>& b) { b.Base<engine::Component>().AsComponent().Hidden(); }

void MessageBoxConfirm::Bind(engine::TypeBuilder<MessageBoxConfirm>& b) {
    b.Base<engine::Component>().AsComponent().Hidden();
    toolkit::BindLink(b, "ConfirmText", &MessageBoxConfirm::ConfirmText);
    toolkit::BindLink(b, "CancelText", &MessageBoxConfirm::CancelText);
    toolkit::BindLink(b, "Description", &MessageBoxConfirm::Description);
}

namespace {
std::vector<float> AsList(const engine::Vector3& v) { return {v.x, v.y, v.z}; }
// A list that doesn't have exactly three numbers gives the zero vector instead of reading past its
// end.
engine::Vector3 FromList(const std::vector<float>& v) {
    return v.size() == 3 ? engine::Vector3{v[0], v[1], v[2]} : engine::Vector3{};
}
}  // namespace

void MessageTip::Bind(engine::TypeBuilder<MessageTip>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Hidden()
        .Property("moveDuration", &MessageTip::moveDuration)
        .Property("constantDuration", &MessageTip::constantDuration)
        .Property(
            "startPosistion", [](MessageTip& t) { return AsList(t.startPosistion); },
            [](MessageTip& t, std::vector<float> v) { t.startPosistion = FromList(v); })
        .Property(
            "endPosition", [](MessageTip& t) { return AsList(t.endPosition); },
            [](MessageTip& t, std::vector<float> v) { t.endPosition = FromList(v); });
    toolkit::BindLink(b, "msg", &MessageTip::msg);
}

void LocalizeHelper::Bind(engine::TypeBuilder<LocalizeHelper>& b) {
    b.Base<engine::Component>().AsComponent().Hidden().Property("LocalizeIndex", &LocalizeHelper::LocalizeIndex);
}

}  // namespace Vossa::EngineSDK
