/*
 * Describes the account UI as JSON object trees and builds live objects from them on request.
 * Small helpers make nodes, components and common widgets, and one function per screen puts them
 * together. The trees are tied to the components by strings alone: a component's fields hold child
 * paths for its scene links, and a button's method is the message name a component registers.
 * InstantiateTemplate prefers an application resource of the same name and otherwise builds from
 * the map in BuiltIn.
 */
#include "account/AccountTemplates.h"

#include <map>

#include <nlohmann/json.hpp>

#include "core/Debugger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"

namespace Vossa::EngineSDK {

namespace {

using Json = nlohmann::json;

// The common shape of every object here. The JSON library turns a braced list into an object only
// when each element is a pair starting with a string, so these fields become an object while a
// list of nodes stays an array. "active" is written only to switch a node off.
Json Node(const std::string& name, Json components = Json::array(), Json children = Json::array(), bool active = true) {
    Json n = {{"name", name}, {"layer", 5}, {"components", std::move(components)}, {"children", std::move(children)}};
    if (!active) n["active"] = false;
    return n;
}
Json Comp(const std::string& type, Json fields = Json::object()) { return {{"type", type}, {"fields", std::move(fields)}}; }
// A text widget, filled from a keyed text when key is given.
Json Label(const std::string& name, const std::string& key = {}) {
    // Without a key no LocalizeHelper is added and the text waits for code to fill it, as with the
    // dialog's Description and the toast's msg.
    Json c = Json::array({Comp("UIKit.Text")});
    if (!key.empty()) c.push_back(Comp("Vossa.EngineSDK.LocalizeHelper", {{"LocalizeIndex", key}}));
    return Node(name, c);
}
// The caption child is called "Text" in each button, which is what links such as "btnConfirm/Text"
// and "btnSendCode/Text" depend on.
Json Button(const std::string& name, const std::string& method, const std::string& key = {}) {
    return Node(name, {Comp("UIKit.Button", {{"method", method}})}, Json::array({Label("Text", key)}));
}
Json Input(const std::string& name, bool password = false) {
    // textComponent names the child made on the next line, so the two strings must change
    // together.
    return Node(name, {Comp("UIKit.InputField", {{"textComponent", "Text"}, {"contentType", password ? 1 : 0}})},
                Json::array({Label("Text")}));
}
Json Toggle(const std::string& name, const std::string& key) {
    // Starts off, so the agreement is not taken as read until the user ticks it.
    return Node(name, {Comp("UIKit.Toggle", {{"isOn", false}})}, Json::array({Label("Label", key)}));
}

// Both guest groups are in the tree and SDK::Awake leaves one of them active. They may repeat
// button names because paths include the group, as in "main/allowGuest".
Json Main() {
    Json chooser = Node("main", Json::array(),
                        {Node("IOS", Json::array(), {Button("btnApple", "onClickApple"), Button("btnGameCenter", "onClickGameCenter", "ui_gamecenter_login")}),
                         Node("allowGuest", Json::array(),
                              {Button("btnGuest", "onClickGuestLogin", "ui_guest_login"), Button("btnFacebook", "onClickFacebook", "ui_facebook_login"),
                               Button("btnGoogle", "onClickGoogle", "ui_google_login"), Button("btnLine", "onClickLine")}),
                         Node("notAllowGuest", Json::array(),
                              {Button("btnFacebook", "onClickFacebook", "ui_facebook_login"), Button("btnGoogle", "onClickGoogle", "ui_google_login"),
                               Button("btnLine", "onClickLine")}),
                         Button("btnVossaLogin", "onClickVossaLogin", "ui_account_login"),
                         Button("btnRegister", "onClickRegister", "ui_account_register"),
                         Button("btnRealNameRegister", "OpenRegisterPage", "ui_register_title")});
    // Inactive from the start; SDK::OpenRegisterPage activates it once the real-name status has
    // arrived.
    Json select = Node("SelectRegisterPage", Json::array(),
                       {Label("Title", "ui_register_select_title"), Button("btnByEmail", "CreateRegisterPageByEmail", "ui_register_by_email"),
                        Button("btnByPhone", "CreateRegisterPageByPhone", "ui_register_by_phone")},
                       false);
    // The SDK fields are paths below this root and must match the node names. MountPoint receives
    // the pages, dialogs and toasts made by SDK::Make, and Loading stays inactive until HTTP tasks
    // run.
    return Node("SDKMain",
                {Comp("UIKit.Canvas"), Comp("UIKit.CanvasScaler", {{"matchWidthOrHeight", 0.5}}),
                 Comp("Vossa.EngineSDK.SDK", {{"MountPoint", "MountPoint"}, {"Loading", "Loading"}, {"allowGuestGroup", "main/allowGuest"},
                                              {"notAllowGuestGroup", "main/notAllowGuest"}, {"main", "main"},
                                              {"SelectRegisterPage", "SelectRegisterPage"}}),
                 Comp("Vossa.EngineSDK.SDKChooser")},
                {chooser, select, Node("MountPoint"), Node("Loading", Json::array(), Json::array(), false)});
}

// The three fields fill the links that LoginPage declares, and the button methods carry the names
// of its member functions.
Json LoginPage() {
    return Node("SDKLoginPage",
                {Comp("Vossa.EngineSDK.LoginPage", {{"account", "account"}, {"password", "password"}, {"accountList", "accountList"}})},
                {Label("Title", "ui_login_title"), Label("AccountDesc", "ui_login_id"), Input("account"), Label("PasswordDesc", "ui_login_password"),
                 Input("password", true), Node("accountList", {Comp("UIKit.Dropdown", {{"captionText", "Label"}})}, Json::array({Label("Label")})),
                 Button("btnLogin", "Login", "ui_account_login"), Button("btnCancel", "OnCancel", "default_cancel"),
                 Button("btnForgotByPhone", "ForgotPasswordByPhone", "ui_forgetpass_by_phone"),
                 Button("btnForgotByEmail", "ForgotPasswordByEmail", "ui_forgetpass_by_email"), Button("btnModifyPassword", "ModifyPassword")});
}

// Shared by both registration pages and inactive at first. Its name and those of its two inputs
// are repeated as paths in CommonRegisterFields.
Json RealNamePanel() {
    return Node("realNamePanel", Json::array(),
                {Label("Title", "ui_need_realname"), Label("RealnameDesc", "ui_realname_desc"), Input("inputRealname"),
                 Label("IDCardDesc", "ui_idcard_number_desc"), Input("inputIDCardNumber")},
                false);
}

// Adds the links declared in RegisterPage to those of one page. The argument must be a JSON
// object, since indexing an array by a string throws.
Json CommonRegisterFields(Json fields) {
    fields["inputPassword"] = "inputPassword";
    fields["inputPasswordConfim"] = "inputPasswordConfim";
    fields["inputRealname"] = "realNamePanel/inputRealname";
    fields["inputIDCardNumber"] = "realNamePanel/inputIDCardNumber";
    fields["toggleAgreement"] = "toggleAgreement";
    fields["realNamePanel"] = "realNamePanel";
    return fields;
}

Json RegisterByEmail() {
    return Node("SDKRegisterPageByEmail", {Comp("Vossa.EngineSDK.RegisterPageByEmail", CommonRegisterFields({{"inputEmail", "inputEmail"}}))},
                {Label("Title", "ui_register_by_email"), Label("EmailDesc", "ui_email_desc"), Input("inputEmail"),
                 Label("PasswordDesc", "ui_password_desc"), Input("inputPassword", true), Label("ConfirmDesc", "ui_password_confirm_desc"),
                 Input("inputPasswordConfim", true), RealNamePanel(), Toggle("toggleAgreement", "ui_agreement_read"),
                 Button("btnPolicy", "OnClickServicePolicy"), Button("btnSubmit", "RegisterByEmail", "ui_submit_register"),
                 Button("btnClose", "Destroy", "default_cancel")});
}

Json RegisterByPhone() {
    // sendVerifycodeButton and VerifyCodeButtonDesc point at the same button and its caption, so
    // the page can reach the widget and its text separately.
    return Node("SDKRegisterPageByPhone",
                {Comp("Vossa.EngineSDK.RegisterPageByPhone",
                      CommonRegisterFields({{"inputPhoneNumber", "inputPhoneNumber"},
                                            {"inputVerifyCode", "inputVerifyCode"},
                                            {"sendVerifycodeButton", "btnSendCode"},
                                            {"VerifyCodeButtonDesc", "btnSendCode/Text"}}))},
                {Label("Title", "ui_register_by_phone"), Label("PhoneDesc", "ui_phonenumber_desc"), Input("inputPhoneNumber"),
                 Label("CodeDesc", "ui_verify_code_desc"), Input("inputVerifyCode"), Button("btnSendCode", "SendPhoneVerifyCode", "send_verify_code"),
                 Label("PasswordDesc", "ui_password_desc"), Input("inputPassword", true), Label("ConfirmDesc", "ui_password_confirm_desc"),
                 Input("inputPasswordConfim", true), RealNamePanel(), Toggle("toggleAgreement", "ui_agreement_read"),
                 Button("btnPolicy", "OnClickServicePolicy"), Button("btnSubmit", "RegisterByPhone", "ui_submit_register"),
                 Button("btnClose", "Destroy", "default_cancel")});
}

// ConfirmText and CancelText lead to the captions inside the buttons. These have no key because
// MessageBoxConfirm::CreateMessageBox sets them for each dialog.
Json MessageBox() {
    return Node("SDKMessageBoxConfirm",
                {Comp("Vossa.EngineSDK.MessageBoxConfirm",
                      {{"Description", "Description"}, {"ConfirmText", "btnConfirm/Text"}, {"CancelText", "btnCancel/Text"}})},
                {Label("Description"), Button("btnConfirm", "OnClickConfirm"), Button("btnCancel", "OnClickCancel")});
}

Json Tip() {
    // Lists of numbers stay JSON arrays, the form in which MessageTip::Bind takes its positions.
    // The toast thus rises from y = -60 to y = 0.
    return Node("SDKMessageTip",
                {Comp("Vossa.EngineSDK.MessageTip", {{"msg", "msg"}, {"startPosistion", {0, -60, 0}}, {"endPosition", {0, 0, 0}}})},
                {Label("msg")});
}

const std::map<std::string, Json>& BuiltIn() {
    // Built at the first request and constant afterwards, so each later instantiation only reads
    // it. A key must equal the name callers ask for.
    static const std::map<std::string, Json> templates = {
        {"SDKMain", Main()},
        {"SDKLoginPage", LoginPage()},
        {"SDKRegisterPageByEmail", RegisterByEmail()},
        {"SDKRegisterPageByPhone", RegisterByPhone()},
        {"SDKMessageBoxConfirm", MessageBox()},
        {"SDKMessageTip", Tip()},
    };
    return templates;
}

}  // namespace

engine::GameObject* InstantiateTemplate(const std::string& name, engine::GameObject* parent) {
    // An application resource wins, but when it resolves and yields no prefab the built-in tree is
    // still tried.
    if (engine::Resources::Resolve(name)) {
        if (engine::Prefab* prefab = engine::Resources::LoadPrefab(name)) return engine::Instantiate(*prefab, parent);
    }
    const auto& templates = BuiltIn();
    const auto it = templates.find(name);
    // Also the ordinary outcome for a language variant such as "SDKMain_en" that the application
    // doesn't supply; SDK::Instance then asks for the plain name.
    if (it == templates.end()) {
        Debugger::LogWarning("No account UI template '" + name + "'");
        return nullptr;
    }
    engine::GameObject& go = engine::BuildObjectTree(it->second, parent);
    // The tree carries the plain name, so the suffix is added after building.
    go.set_name(name + "(Clone)");
    return &go;
}

}  // namespace Vossa::EngineSDK
