#pragma once
// The in-house account's login page and its two registration pages (e-mail, phone), made by SDK
// under its mount point. Each checks its fields in a fixed order, shows the first failure as a toast
// (the agreement as a confirm dialog) and calls the matching flow of AuthSystem; nothing is sent
// while a check fails. Passwords are counted in UTF-16 units; a stored password placed in a field
// is masked there, and no field's text is ever logged. Main thread.
#include <cstdint>
#include <limits>
#include <string>

#include "platform/engine/Component.h"
#include "platform/toolkit/SceneLink.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace uikit {
class Button;
class Dropdown;
class InputField;
class Text;
class Toggle;
}  // namespace uikit

namespace Vossa::EngineSDK {

class LoginPage : public engine::Component {
public:
    toolkit::SceneLink<uikit::InputField> account;
    toolkit::SceneLink<uikit::InputField> password;
    toolkit::SceneLink<uikit::Dropdown> accountList;
    std::string username_cannot_be_empty;
    std::string password_cannot_be_empty;

    void Login();
    void OnCancel();
    void OnSelectAccount(int i);
    void RefreshAccountOptions();
    void ForgotPasswordByPhone();
    void ForgotPasswordByEmail();
    void ModifyPassword();
    void OnLogin(const std::string& nid, const std::string& session);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override { Unsubscribe(); }
    void OnDestroy() override { Unsubscribe(); }
    static void Bind(engine::TypeBuilder<LoginPage>& b);

private:
    void Unsubscribe();
    void Close();
    uint64_t onLogin_ = 0;
};

// What both registration pages share.
class RegisterPage : public engine::Component {
public:
    static constexpr int MIN_PASSWORD_LENGTH = 6;
    static constexpr int MAX_PASSWORD_LENGTH = 20;

    toolkit::SceneLink<uikit::InputField> inputPassword;
    toolkit::SceneLink<uikit::InputField> inputPasswordConfim;
    toolkit::SceneLink<uikit::InputField> inputRealname;
    toolkit::SceneLink<uikit::InputField> inputIDCardNumber;
    toolkit::SceneLink<uikit::Toggle> toggleAgreement;
    toolkit::SceneLink<engine::GameObject> realNamePanel;

    bool CheckAgreement();
    bool CheckPasswordLength();
    bool CheckConfirmPassword();
    bool CheckRealnameInfo();
    void OnClickServicePolicy();
    void Destroy();
    void OnRegister(int32_t pType, const std::string& username, const std::string& password);

    // UTF-16 code units of a UTF-8 text.
    static std::size_t Utf16Length(const std::string& text);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { Unsubscribe(); }
    void OnDestroy() override { Unsubscribe(); }
    static void Bind(engine::TypeBuilder<RegisterPage>& b);

protected:
    void Toast(const std::string& text);
    void Focus(toolkit::SceneLink<uikit::InputField>& field);
    std::string TextOf(toolkit::SceneLink<uikit::InputField>& field);
    // The ID number with every "x" made "X", written back into its field.
    void UpperCaseIDNumber();
    virtual void Subscribe();
    virtual void Unsubscribe();

private:
    uint64_t onRegister_ = 0;
};

class RegisterPageByEmail : public RegisterPage {
public:
    toolkit::SceneLink<uikit::InputField> inputEmail;

    void RegisterByEmail();
    bool CheckEmail();
    void registerEmail();
    void Awake() override;
    static void Bind(engine::TypeBuilder<RegisterPageByEmail>& b);
};

class RegisterPageByPhone : public RegisterPage {
public:
    // Until when the code button rests, in real seconds since start-up (a monotonic clock); shared
    // by every phone page for the life of the process.
    static inline double sendMsgCD = -std::numeric_limits<double>::infinity();
    static constexpr double kCoolDownSeconds = 60;

    toolkit::SceneLink<uikit::InputField> inputPhoneNumber;
    toolkit::SceneLink<uikit::InputField> inputVerifyCode;
    toolkit::SceneLink<uikit::Button> sendVerifycodeButton;
    toolkit::SceneLink<uikit::Text> VerifyCodeButtonDesc;

    void RegisterByPhone();
    void SendPhoneVerifyCode();
    void AuthSystem_OnSendPhoneCode();
    bool CheckPhoneFormat();
    bool CheckPhoneVerifyCode();

    void Awake() override;
    void Update() override;
    static void Bind(engine::TypeBuilder<RegisterPageByPhone>& b);

protected:
    void Subscribe() override;
    void Unsubscribe() override;

private:
    uint64_t onSendPhoneCode_ = 0;
};

}  // namespace Vossa::EngineSDK
