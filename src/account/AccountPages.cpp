#include "account/AccountPages.h"

#include <cmath>
#include <regex>

#include "account/AccountBridge.h"
#include "account/AccountUI.h"
#include "account/AuthSystem.h"
#include "account/EventHandler.h"
#include "account/Extensions.h"
#include "account/KeyChain.h"
#include "account/Localize.h"
#include "account/SDKConfig.h"
#include "account/SDKCore.h"
#include "account/VossaHTTP.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Utf8.h"
#include "platform/uikit/Widgets.h"

namespace Vossa::EngineSDK {

namespace {

const std::regex kEmail(R"(^.+@\w+\..+$)");
const std::regex kPhone(R"(^1\d{10}$)");
const std::regex kCode(R"(^\d+$)");

Extension::IKeyChain* KeyChain() {
    Core::AuthSystem* auth = SDK::Auth();
    return auth ? auth->keychain().get() : nullptr;
}

void OpenInBrowser(const std::string& url) {
    SDK* sdk = SDK::Live();
    if (sdk && sdk->browser) sdk->browser->OpenURL(url);
}

// A stored password goes into a field masked.
void PlaceStoredPassword(uikit::InputField& field, const std::string& password) {
    field.set_contentType(uikit::InputField::ContentType::Password);
    field.set_text(password);
}

}  // namespace

// ---- login page ----

void LoginPage::Awake() {
    const std::pair<const char*, void (LoginPage::*)()> handlers[] = {
        {"Login", &LoginPage::Login},
        {"OnCancel", &LoginPage::OnCancel},
        {"ForgotPasswordByPhone", &LoginPage::ForgotPasswordByPhone},
        {"ForgotPasswordByEmail", &LoginPage::ForgotPasswordByEmail},
        {"ModifyPassword", &LoginPage::ModifyPassword},
    };
    for (const auto& [name, fn] : handlers) RegisterMessage(name, [this, fn](const std::string&) { (this->*fn)(); });
}

void LoginPage::OnEnable() {
    Extension::IKeyChain* keychain = KeyChain();
    if (Extension::innerAuth* recent = keychain ? keychain->getRecentUsedAccount(2) : nullptr) {
        if (uikit::InputField* a = account.Get(*this)) a->set_text(recent->OpenID);
        if (uikit::InputField* p = password.Get(*this)) PlaceStoredPassword(*p, recent->KeyString);
    }
    Unsubscribe();
    onLogin_ = Core::AuthSystem::OnLogin().Add([this](const std::string& nid, const std::string& session) { OnLogin(nid, session); });
}

void LoginPage::Start() {
    if (uikit::Dropdown* list = accountList.Get(*this)) {
        if (engine::Application::isMobilePlatform()) {
            list->gameObject().SetActive(false);
        } else {
            RefreshAccountOptions();
            list->onValueChanged.Add([this](int i) { OnSelectAccount(i); });
        }
    }
    username_cannot_be_empty = EventHandler::ScriptText("GlobalString.username_cannot_be_empty", Localize::username_cannot_be_empty());
    password_cannot_be_empty = EventHandler::ScriptText("GlobalString.password_cannot_be_empty", Localize::password_cannot_be_empty());
}

void LoginPage::Unsubscribe() {
    if (onLogin_) Core::AuthSystem::OnLogin().Remove(onLogin_);
    onLogin_ = 0;
}

void LoginPage::RefreshAccountOptions() {
    uikit::Dropdown* list = accountList.Get(*this);
    if (!list) return;
    Extension::IKeyChain* keychain = KeyChain();
    if (!keychain) {
        list->gameObject().SetActive(false);
        return;
    }
    list->ClearOptions();
    std::vector<std::string> labels;
    for (const Extension::innerAuth* record : keychain->InHouseAccounts()) labels.push_back(record->OpenID);
    list->AddOptions(labels);
}

void LoginPage::OnSelectAccount(int i) {
    Extension::IKeyChain* keychain = KeyChain();
    uikit::Dropdown* list = accountList.Get(*this);
    if (!keychain || !list || i < 0 || i >= static_cast<int>(list->options.size())) return;
    const std::string label = list->options[i].text;
    if (uikit::InputField* a = account.Get(*this)) a->set_text(label);
    Extension::innerAuth* record = keychain->getAccount(2, label);
    if (record && (record->type == 1 || record->type == 2))
        if (uikit::InputField* p = password.Get(*this)) PlaceStoredPassword(*p, record->KeyString);
}

void LoginPage::Login() {
    uikit::InputField* a = account.Get(*this);
    uikit::InputField* p = password.Get(*this);
    if (!a || !p) return;
    if (a->text().empty()) {
        MessageTip::CreateTips(username_cannot_be_empty, &gameObject());
        a->ActivateInputField();
        return;
    }
    if (p->text().empty()) {
        MessageTip::CreateTips(password_cannot_be_empty, &gameObject());
        p->ActivateInputField();
        return;
    }
    if (Core::AuthSystem* auth = SDK::Auth()) auth->Login(2, a->text(), p->text());
}

void LoginPage::Close() {
    AccountBridge::SDKManager().SetClickEmailLogin(false);
    engine::Destroy(gameObject());
}

void LoginPage::OnCancel() { Close(); }
void LoginPage::OnLogin(const std::string&, const std::string&) { Close(); }

void LoginPage::ForgotPasswordByPhone() { OpenInBrowser(Core::SDKConfig::forgetPasswordPageByPhone()); }

void LoginPage::ForgotPasswordByEmail() {
    Core::SDKCore* c = Core::SDKCore::Instance();
    if (c && c->http()) OpenInBrowser(c->http()->getCompleteUrl(Core::SDKConfig::forgetPasswordPageByEmail()));
}

void LoginPage::ModifyPassword() {
    Core::SDKCore* c = Core::SDKCore::Instance();
    if (c && c->http()) OpenInBrowser(c->http()->getCompleteUrl(Core::SDKConfig::modifyPasswordPage()));
}

// ---- what the registration pages share ----

std::size_t RegisterPage::Utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (char32_t c : toolkit::DecodeUtf8(text)) units += c > 0xFFFF ? 2 : 1;
    return units;
}

void RegisterPage::Awake() {
    SDK* sdk = SDK::Live();
    if (sdk && sdk->realNameStatus != 0)
        if (engine::GameObject* panel = realNamePanel.Get(*this)) panel->SetActive(true);
    RegisterMessage("OnClickServicePolicy", [this](const std::string&) { OnClickServicePolicy(); });
    RegisterMessage("Destroy", [this](const std::string&) { Destroy(); });
}

void RegisterPage::OnEnable() { Subscribe(); }

void RegisterPage::Subscribe() {
    if (onRegister_) Core::AuthSystem::OnRegister().Remove(onRegister_);
    onRegister_ = Core::AuthSystem::OnRegister().Add(
        [this](int32_t pType, const std::string& username, const std::string& pw) { OnRegister(pType, username, pw); });
}

void RegisterPage::Unsubscribe() {
    if (onRegister_) Core::AuthSystem::OnRegister().Remove(onRegister_);
    onRegister_ = 0;
}

void RegisterPage::Toast(const std::string& text) { MessageTip::CreateTips(text, &gameObject()); }

void RegisterPage::Focus(toolkit::SceneLink<uikit::InputField>& field) {
    if (uikit::InputField* f = field.Get(*this)) f->ActivateInputField();
}

std::string RegisterPage::TextOf(toolkit::SceneLink<uikit::InputField>& field) {
    uikit::InputField* f = field.Get(*this);
    return f ? f->text() : std::string();
}

void RegisterPage::UpperCaseIDNumber() {
    uikit::InputField* f = inputIDCardNumber.Get(*this);
    if (!f) return;
    std::string id = f->text();
    for (char& c : id)
        if (c == 'x') c = 'X';
    f->set_text(id);
}

bool RegisterPage::CheckAgreement() {
    uikit::Toggle* toggle = toggleAgreement.Get(*this);
    if (toggle && toggle->isOn()) return true;
    if (MessageBoxConfirm* box = MessageBoxConfirm::CreateMessageBox(Localize::need_read_agreement(), &gameObject())) {
        engine::Ref<RegisterPage> self(this);
        box->OnConfirm.Add([self] {
            if (self) self->OnClickServicePolicy();
        });
    }
    return false;
}

bool RegisterPage::CheckPasswordLength() {
    const std::size_t length = Utf16Length(TextOf(inputPassword));
    if (length >= MIN_PASSWORD_LENGTH && length <= MAX_PASSWORD_LENGTH) return true;
    Toast(Localize::Format(Localize::correct_password_format(),
                           {std::to_string(MIN_PASSWORD_LENGTH), std::to_string(MAX_PASSWORD_LENGTH)}));
    Focus(inputPassword);
    return false;
}

bool RegisterPage::CheckConfirmPassword() {
    if (TextOf(inputPassword) == TextOf(inputPasswordConfim)) return true;
    Toast(Localize::Format(Localize::password_not_equal(), {}));
    Focus(inputPassword);
    return false;
}

bool RegisterPage::CheckRealnameInfo() {
    SDK* sdk = SDK::Live();
    const int32_t status = sdk ? sdk->realNameStatus : 1;
    const std::string name = TextOf(inputRealname);
    const std::string id = TextOf(inputIDCardNumber);
    if (status != 1 && name.empty() && id.empty()) return true;
    if (!name.empty() && SDKUIUtils::IsIDNumberValidate(id)) return true;
    Toast(name.empty() ? Localize::need_realname() : Localize::need_idcard());
    return false;
}

void RegisterPage::OnClickServicePolicy() { OpenInBrowser(Localize::service_policy_url()); }

void RegisterPage::Destroy() { engine::Destroy(gameObject()); }

void RegisterPage::OnRegister(int32_t, const std::string&, const std::string&) { Destroy(); }

// ---- e-mail ----

void RegisterPageByEmail::Awake() {
    RegisterPage::Awake();
    RegisterMessage("RegisterByEmail", [this](const std::string&) { RegisterByEmail(); });
}

bool RegisterPageByEmail::CheckEmail() {
    if (std::regex_match(TextOf(inputEmail), kEmail)) return true;
    Toast(Localize::correct_email());
    return false;
}

void RegisterPageByEmail::RegisterByEmail() {
    UpperCaseIDNumber();
    if (!CheckAgreement() || !CheckEmail() || !CheckPasswordLength() || !CheckConfirmPassword() || !CheckRealnameInfo()) return;
    registerEmail();
}

void RegisterPageByEmail::registerEmail() {
    Core::AuthSystem* auth = SDK::Auth();
    if (!auth) return;
    const std::string email = TextOf(inputEmail);
    auth->Register(email, TextOf(inputPassword), email, TextOf(inputRealname), TextOf(inputIDCardNumber));
}

// ---- phone ----

void RegisterPageByPhone::Awake() {
    RegisterPage::Awake();
    RegisterMessage("RegisterByPhone", [this](const std::string&) { RegisterByPhone(); });
    RegisterMessage("SendPhoneVerifyCode", [this](const std::string&) { SendPhoneVerifyCode(); });
}

void RegisterPageByPhone::Subscribe() {
    RegisterPage::Subscribe();
    if (onSendPhoneCode_) Core::AuthSystem::OnSendPhoneCode().Remove(onSendPhoneCode_);
    onSendPhoneCode_ = Core::AuthSystem::OnSendPhoneCode().Add([this] { AuthSystem_OnSendPhoneCode(); });
}

void RegisterPageByPhone::Unsubscribe() {
    RegisterPage::Unsubscribe();
    if (onSendPhoneCode_) Core::AuthSystem::OnSendPhoneCode().Remove(onSendPhoneCode_);
    onSendPhoneCode_ = 0;
}

bool RegisterPageByPhone::CheckPhoneFormat() {
    const std::string phone = TextOf(inputPhoneNumber);
    if (!phone.empty() && std::regex_match(phone, kPhone)) return true;
    Toast(phone.empty() ? Localize::phonenumber_is_empty() : Localize::phonenumber_is_wrong());
    Focus(inputPhoneNumber);
    return false;
}

bool RegisterPageByPhone::CheckPhoneVerifyCode() {
    if (std::regex_match(TextOf(inputVerifyCode), kCode)) return true;
    Toast(Localize::verify_code_is_wrong());
    return false;
}

void RegisterPageByPhone::RegisterByPhone() {
    UpperCaseIDNumber();
    if (!CheckAgreement() || !CheckPhoneFormat() || !CheckPhoneVerifyCode() || !CheckPasswordLength() ||
        !CheckConfirmPassword() || !CheckRealnameInfo())
        return;
    if (Core::AuthSystem* auth = SDK::Auth())
        auth->RegisterByPhone(TextOf(inputPhoneNumber), TextOf(inputPassword), TextOf(inputVerifyCode), TextOf(inputRealname),
                              TextOf(inputIDCardNumber));
}

void RegisterPageByPhone::SendPhoneVerifyCode() {
    uikit::Button* button = sendVerifycodeButton.Get(*this);
    if (!button || !button->IsInteractable() || !CheckPhoneFormat()) return;
    if (Core::AuthSystem* auth = SDK::Auth()) auth->SendPhoneCode(TextOf(inputPhoneNumber));
}

void RegisterPageByPhone::AuthSystem_OnSendPhoneCode() {
    sendMsgCD = engine::Time::realtimeSinceStartup() + kCoolDownSeconds;
}

void RegisterPageByPhone::Update() {
    const double left = sendMsgCD - engine::Time::realtimeSinceStartup();
    uikit::Button* button = sendVerifycodeButton.Get(*this);
    uikit::Text* desc = VerifyCodeButtonDesc.Get(*this);
    const bool resting = left > 0;
    if (desc) {
        desc->text = resting ? Localize::Format(Localize::verify_code_sended(), {std::to_string(static_cast<int64_t>(std::trunc(left)))})
                             : Localize::send_verify_code();
        desc->color = resting ? uikit::Color::grey() : uikit::Color::white();
    }
    if (button) button->interactable = !resting;
}

// ---- types ----

void LoginPage::Bind(engine::TypeBuilder<LoginPage>& b) {
    b.Base<engine::Component>().AsComponent().Hidden();
    toolkit::BindLink(b, "account", &LoginPage::account);
    toolkit::BindLink(b, "password", &LoginPage::password);
    toolkit::BindLink(b, "accountList", &LoginPage::accountList);
}

void RegisterPage::Bind(engine::TypeBuilder<RegisterPage>& b) {
    b.Base<engine::Component>().Hidden();
    toolkit::BindLink(b, "inputPassword", &RegisterPage::inputPassword);
    toolkit::BindLink(b, "inputPasswordConfim", &RegisterPage::inputPasswordConfim);
    toolkit::BindLink(b, "inputRealname", &RegisterPage::inputRealname);
    toolkit::BindLink(b, "inputIDCardNumber", &RegisterPage::inputIDCardNumber);
    toolkit::BindLink(b, "toggleAgreement", &RegisterPage::toggleAgreement);
    toolkit::BindLink(b, "realNamePanel", &RegisterPage::realNamePanel);
}

void RegisterPageByEmail::Bind(engine::TypeBuilder<RegisterPageByEmail>& b) {
    b.Base<RegisterPage>().AsComponent().Hidden();
    toolkit::BindLink(b, "inputEmail", &RegisterPageByEmail::inputEmail);
}

void RegisterPageByPhone::Bind(engine::TypeBuilder<RegisterPageByPhone>& b) {
    b.Base<RegisterPage>().AsComponent().Hidden();
    toolkit::BindLink(b, "inputPhoneNumber", &RegisterPageByPhone::inputPhoneNumber);
    toolkit::BindLink(b, "inputVerifyCode", &RegisterPageByPhone::inputVerifyCode);
    toolkit::BindLink(b, "sendVerifycodeButton", &RegisterPageByPhone::sendVerifycodeButton);
    toolkit::BindLink(b, "VerifyCodeButtonDesc", &RegisterPageByPhone::VerifyCodeButtonDesc);
}

}  // namespace Vossa::EngineSDK
