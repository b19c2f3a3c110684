// The account UI without the service: the resident ID check, the toast's path over time, the
// registration pages' check order, what a late use finds once the UI is torn down, the chooser's
// calls into the SDK manager.
#include <random>

#include "account/AccountUiTest.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "support/ConsoleCapture.h"
#include "platform/engine/Transform.h"

namespace {

using namespace accounttest;
using Vossa::EngineSDK::AccountBridge;
using Vossa::EngineSDK::AccountFacade;

using Vossa::EngineSDK::MessageTip;
using Vossa::EngineSDK::RegisterPageByEmail;
using Vossa::EngineSDK::RegisterPageByPhone;
using Vossa::EngineSDK::SDK;
using Vossa::EngineSDK::SDKUIUtils;

// The check character written out from the standard's weights (2^(17-i) mod 11), independent of the
// code's running remainder.
char CheckCharacter(const std::string& first17) {
    // The powers of two repeat modulo 11 after ten places, so the last seven weights equal the
    // first seven. The rightmost digit has weight 2.
    static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (first17[i] - '0') * kWeights[i];
    // For 11010519491231002 the sum is 167, which leaves 2, and (12 - 2) % 11 = 10 gives X. The
    // outer modulo matters when the sum leaves 1 or 0: 11 becomes 0 and 12 becomes 1.
    const int check = (12 - sum % 11) % 11;
    return check == 10 ? 'X' : static_cast<char>('0' + check);
}

TEST(IDNumber, AgreesWithTheWeightedChecksumOverGeneratedNumbers) {
    // A fixed seed makes a failing number come up again on the next run with the same standard
    // library.
    std::mt19937 random(20261229);
    std::uniform_int_distribution<int> digit(0, 9);
    int tens = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string first17;
        for (int i = 0; i < 17; ++i) first17 += static_cast<char>('0' + digit(random));
        const char right = CheckCharacter(first17);
        tens += right == 'X';
        // All eleven possible check characters are tried, plus the lowercase x, so a number has
        // one accepted ending, or two when the right one is X.
        for (char c : std::string("0123456789Xx")) {
            const bool expected = std::toupper(c) == right;
            EXPECT_EQ(SDKUIUtils::IsIDNumberValidate(first17 + c), expected) << first17 << c;
        }
    }
    // About one number in eleven should end in X. With none among them, the X branch would have
    // gone untested while the loop above still passed.
    EXPECT_GT(tens, 0) << "the generated numbers never needed the check character X";
}

TEST(IDNumber, RefusesWhatIsNotEighteenDigits) {
    const std::string valid = "11010519491231002X";
    ASSERT_TRUE(SDKUIUtils::IsIDNumberValidate(valid));
    // Besides wrong lengths, the cases put a letter in the first place, an X in the seventeenth
    // and a Y at the end. The full-width digit makes 18 characters but 20 bytes. Its literal is
    // split because a hex escape would otherwise swallow the digits that follow it.
    const std::optional<std::string> cases[] = {
        std::nullopt, "", valid.substr(0, 17), valid + "1", "1101051949123100XX", "a1010519491231002X",
        " 11010519491231002X", "11010519491231002Y", "\xef\xbc\x91" "1010519491231002X",  // a full-width 1
    };
    for (const auto& id : cases) EXPECT_FALSE(SDKUIUtils::IsIDNumberValidate(id)) << id.value_or("<none>");
}

// The guest prefix is G and an underscore in either case, and it must stand at the very start: G1
// lacks the underscore and xG_ has it too late.
TEST(SDKUIUtilsTest, GuestAccountsAndTimestamps) {
    EXPECT_TRUE(SDKUIUtils::isGuestAccount("G_1"));
    EXPECT_TRUE(SDKUIUtils::isGuestAccount("g_1"));
    EXPECT_FALSE(SDKUIUtils::isGuestAccount("G1"));
    EXPECT_FALSE(SDKUIUtils::isGuestAccount("xG_"));
    // The large constant is the input that answers 0. The 15,000,000,000 units added to it come to
    // 1500 seconds, so one second is ten million units.
    EXPECT_EQ(SDKUIUtils::ToUnixTimestamp(621355968000000000LL + 15'000'000'000LL), 1500);
}

class AccountUi : public AccountUiTest {};

TEST_F(AccountUi, TheToastMovesForHalfASecondThenRestsAndEndsAfterTwo) {
    SDK& sdk = StartUI();
    MessageTip* tip = MessageTip::CreateTips("hello", nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->gameObject().parent(), &sdk.gameObject()) << "without a parent: under the UI's canvas";
    // The Ref turns false once the toast is destroyed, which the bare pointer cannot tell. The
    // loop therefore reads through tip only in rows that expect it alive, after the assertion has
    // confirmed it.
    engine::Ref<MessageTip> alive(tip);
    // Elapsed real time after each step, and the height (start -60, end 0) or the end.
    struct Row {
        double at;
        float y;
        bool alive;
    };
    const Row rows[] = {{0.1, -48, true}, {0.25, -30, true}, {0.45, -6, true}, {0.6, -6, true},
                        {1.0, -6, true},  {1.95, -6, true},  {2.05, 0, false}};
    double now = 0;
    for (const Row& row : rows) {
        // Step takes the time to advance, not the time to reach, so it is given the difference
        // from the row before: 0.15 for the second row.
        engine::Engine::Step(row.at - now);
        now = row.at;
        ASSERT_EQ(static_cast<bool>(alive), row.alive) << "at " << row.at;
        if (row.alive) {
            EXPECT_NEAR(tip->transform().localPosition.y, row.y, 0.01) << "at " << row.at;
        }
    }
}

// Taking away the canvas component while the UI object lives separates the two conditions: a live
// SDK alone does not make it the parent.
TEST_F(AccountUi, ADialogOrToastWithoutACanvasSitsAtTheSceneRoot) {
    SDK& sdk = StartUI();
    // Destroyed at once and not at a later frame, because the toast on the next line must already
    // find no canvas.
    engine::DestroyImmediate(*sdk.gameObject().GetComponent<uikit::Canvas>());
    MessageTip* tip = MessageTip::CreateTips("hello", nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->gameObject().parent(), nullptr);
    auto* box = Vossa::EngineSDK::MessageBoxConfirm::CreateMessageBox("sure?", nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->gameObject().parent(), nullptr);
    // No button captions were passed in, so the dialog shows the localized defaults.
    EXPECT_EQ(box->ConfirmText.Get(*box)->text, Localize::default_confirm());
    EXPECT_EQ(box->CancelText.Get(*box)->text, Localize::default_cancel());
}

// Live answers without building anything, whereas Instance builds the UI when there is none. The
// late calls must go by the first, or a message arriving after the tear-down would bring the whole
// UI back.
TEST_F(AccountUi, ALateUseAfterTheTearDownDoesNotRebuildTheUI) {
    SDK& sdk = StartUI();
    sdk.DestroyPrefab();
    engine::Engine::Step();
    ASSERT_EQ(SDK::Live(), nullptr);
    // A toast of the default handler, a dialog, the adapter's show and login page: no UI comes back.
    AccountBridge::UI().CreateTips("late");
    EXPECT_EQ(Vossa::EngineSDK::MessageBoxConfirm::CreateMessageBox("late", nullptr), nullptr);
    AccountFacade::Get().Show(true);
    AccountFacade::Get().CreateLoginPage();
    AccountFacade::Get().OnGuestClick();
    // A frame passes before looking, so that a rebuild put off to the next frame would be caught
    // as well.
    engine::Engine::Step();
    EXPECT_EQ(SDK::Live(), nullptr);
    // Searched by name too, since an object could exist in the scene without being registered as
    // the live one.
    EXPECT_EQ(engine::GameObject::Find("SDKMain(Clone)"), nullptr);
    // The recorder starts at false, so true here would mean that a late call still got through to
    // SetClickEmailLogin.
    EXPECT_FALSE(bridge_.clickEmailLogin);
    // Only Instance makes it again.
    ASSERT_NE(AccountFacade::Get().Instance(), nullptr);
    EXPECT_NE(SDK::Live(), nullptr);
}

TEST_F(AccountUi, TheChooserSendsTheLoginAttemptBeforeEachOutsideLogin) {
    // The recorder joins token, key and value, which is why the rows below expect "abc123
    // Logging=1".
    core::SDKConfig::set_loginEventToken("abc123");
    SDK& sdk = StartUI();
    struct Row {
        const char* button;
        int32_t type;
        bool event;
    };
    // Type 2, the in-house login, is the one row without an event. The guest login is counted like
    // the outside ones.
    const Row rows[] = {{"main/allowGuest/btnFacebook", 51, true}, {"main/allowGuest/btnGoogle", 52, true},
                        {"main/IOS/btnGameCenter", 53, true},      {"main/allowGuest/btnGuest", 1, true},
                        {"main/allowGuest/btnLine", 55, true},     {"main/btnVossaLogin", 2, false}};
    for (const Row& row : rows) {
        // The recorder gathers over the whole test. Emptied here, its lists hold the calls of this
        // row's press alone.
        bridge_.chosen.clear();
        bridge_.events.clear();
        sdk.Show(false);
        engine::GameObject* button = sdk.gameObject().FindChild(row.button);
        ASSERT_NE(button, nullptr) << row.button;
        // On Android the guest group is hidden: its buttons are pressed as code would press them.
        button->SetActive(true);
        // An object is active in the scene only if its parents are too, so the chain is switched
        // on up to the root before the click.
        for (engine::GameObject* p = button->parent(); p; p = p->parent()) p->SetActive(true);
        ASSERT_TRUE(uikit::EventSystem::Click(*button)) << row.button;
        ASSERT_EQ(bridge_.chosen.size(), 1u) << row.button;
        // The second value is the force flag: a press on the chooser asks for a fresh login
        // whichever button it was.
        EXPECT_EQ(bridge_.chosen[0], std::make_pair(row.type, true)) << row.button;
        EXPECT_EQ(bridge_.events, row.event ? std::vector<std::string>{"abc123 Logging=1"} : std::vector<std::string>{})
            << row.button;
    }
}

// Exactly one of the two groups is to be shown. Their states are set by Show, and the frame in
// between lets the change settle before they are read.
TEST_F(AccountUi, OnAndroidOnlyTheNoGuestButtonsShowAndAppleIsHidden) {
    SDK& sdk = StartUI();
    sdk.Show(false);
    engine::Engine::Step();
    EXPECT_FALSE(sdk.allowGuestGroup.Get(sdk)->activeSelf());
    EXPECT_TRUE(sdk.notAllowGuestGroup.Get(sdk)->activeSelf());
    EXPECT_FALSE(sdk.gameObject().FindChild("main/IOS/btnApple")->activeSelf());
    EXPECT_TRUE(sdk.main.Get(sdk)->activeSelf());
    // Hide switches off the main group but leaves the UI object alive, so the group can still be
    // read afterwards.
    sdk.Hide();
    EXPECT_FALSE(sdk.main.Get(sdk)->activeSelf());
}

TEST_F(AccountUi, ALandscapeOrSquatScreenScalesByHeight) {
    struct Row {
        int width, height;
        float match;  // the template's 0.5 stays on a tall screen
    };
    // A portrait screen of 1080 by 1920 (height 1.78 times the width) still scales by height,
    // while 1080 by 2400 (2.22 times) keeps the template's value. The rows place the limit between
    // these two ratios.
    const Row rows[] = {{1920, 1080, 1}, {1080, 1920, 1}, {1080, 2400, 0.5f}, {1000, 1000, 1}};
    for (const Row& row : rows) {
        // Set before Instance, since the scaler's match is checked on a UI newly built for this
        // size.
        engine::Screen::SetResolution(row.width, row.height);
        SDK* sdk = SDK::Instance();
        ASSERT_NE(sdk, nullptr);
        EXPECT_FLOAT_EQ(sdk->gameObject().GetComponent<uikit::CanvasScaler>()->matchWidthOrHeight, row.match)
            << row.width << "x" << row.height;
        // Removed within the row, so that the next one builds its UI under its own resolution
        // instead of finding this one.
        sdk->DestroyPrefab();
    }
}

TEST_F(AccountUi, AKeyedTextThatIsMissingLeavesTheWidgetAndSaysSo) {
    testsupport::ConsoleCapture console;
    engine::GameObject& go = engine::GameObject::Create("Label", nullptr);
    // Kept inactive while it is put together, so that the helper first runs with its key and the
    // widget's text already in place. The same holds for the second label.
    go.SetActive(false);
    go.AddComponent<uikit::Text>()->text = "as built";
    go.AddComponent<Vossa::EngineSDK::LocalizeHelper>()->LocalizeIndex = "no_such_key";
    go.SetActive(true);
    EXPECT_EQ(go.GetComponent<uikit::Text>()->text, "as built");
    EXPECT_TRUE(console.Contains("Can not find localization string named:no_such_key"));
    engine::GameObject& known = engine::GameObject::Create("Known", nullptr);
    known.SetActive(false);
    known.AddComponent<uikit::Text>();
    known.AddComponent<Vossa::EngineSDK::LocalizeHelper>()->LocalizeIndex = "ui_login_title";
    known.SetActive(true);
    EXPECT_EQ(known.GetComponent<uikit::Text>()->text, Localize::ui_login_title());
}

TEST_F(AccountUi, TheBusyIndicatorShowsWhileRequestsRun) {
    SDK& sdk = StartUI();
    engine::GameObject* loading = sdk.Loading.Get(sdk);
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->activeSelf());
    // The count goes 0, 1, 2, 1, 0. The indicator must survive the first decrease, as one request
    // is still running, and go out only at zero. No frame is stepped, so it has to follow the
    // count at once.
    core::VossaHTTP::ModifyTaskCount(1);
    EXPECT_TRUE(loading->activeSelf());
    core::VossaHTTP::ModifyTaskCount(1);
    core::VossaHTTP::ModifyTaskCount(-1);
    EXPECT_TRUE(loading->activeSelf());
    core::VossaHTTP::ModifyTaskCount(-1);
    EXPECT_FALSE(loading->activeSelf());
}

TEST_F(AccountUi, InTheEditorAWhiteListedVersionOpensTheEmailPageWithoutTheRealName) {
    // The platform and version are replaced before StartUI, so the UI is built with them in force.
    ResetEngine({.platform = engine::PlatformKind::Editor, .version = "1.0.0"});
    SDK& sdk = StartUI();
    struct Row {
        nlohmann::json value;
        bool listed;
    };
    const Row rows[] = {{"1.0.0", true}, {"0.9#1.0.0", true}, {"1.0.0.1#1.0", false}, {"", false}, {nullptr, false}, {"1.0.0#", true}};
    for (const Row& row : rows) {
        // Pages left by an earlier row would make this one look opened, so they are removed first.
        for (auto* page : engine::GameObject::FindObjectsOfType<RegisterPageByEmail>()) engine::DestroyImmediate(page->gameObject());
        // Set again for each row, because a listed version changes the status to 0.
        sdk.realNameStatus = 1;
        bridge_.commonConfig = {{"ret", "0"},
                                {"keys", nlohmann::json::array({nlohmann::json{{"key", "realnameWhiteVersionList"}, {"value", row.value}}})}};
        const int32_t before = core::VossaHTTP::TaskCount();
        sdk.OpenRegisterPage();
        const bool opened = !engine::GameObject::FindObjectsOfType<RegisterPageByEmail>().empty();
        EXPECT_EQ(opened, row.listed) << row.value;
        EXPECT_EQ(sdk.realNameStatus, row.listed ? 0 : 1) << row.value;
        // A listed version opens the page from the configuration alone and starts no request. In
        // the other rows the rise in the count is the sign that the service was asked.
        EXPECT_EQ(core::VossaHTTP::TaskCount() > before, !row.listed) << "otherwise the service is asked: " << row.value;
        EXPECT_EQ(sdk.gameconfigs, bridge_.commonConfig["keys"]);
        // The request has to fail and its answer be handled in the following frames before the
        // next row starts, or it could alter that row's pages, status or count.
        core::VossaHTTP::WaitForWorkers();
        for (int i = 0; i < 3; ++i) engine::Engine::Step();
    }
}

TEST_F(AccountUi, OnTheDesktopTheAccountListHoldsOnlyInHouseAccounts) {
    ResetEngine({.platform = engine::PlatformKind::Editor});
    SDK& sdk = StartUI();
    // Stored after StartUI, which points keychain_ at the key chain the UI really uses, and before
    // the login page is made, which builds its list from these records.
    keychain_->setAccount(2, "amy@example.com", "amy-password", std::nullopt);
    keychain_->setAccount(52, "google-id", "provider-token", std::nullopt);
    keychain_->setAccount(1, "G_one", "guest-password", std::string("G_one"));
    keychain_->setRecentLoginAccount(52, "google-id", "provider-token", std::nullopt);
    keychain_->setRecentLoginGoogleGameSevices(true);
    Vossa::EngineSDK::LoginPage* page = sdk.CreateLoginPage();
    engine::Engine::Step();
    auto* list = page->accountList.Get(*page);
    ASSERT_TRUE(list->gameObject().activeSelf());
    std::vector<std::string> labels;
    for (const auto& o : list->options) labels.push_back(o.text);
    // The record stored last comes first. The type 52 account is left out although it is also the
    // recent login.
    EXPECT_EQ(labels, (std::vector<std::string>{"G_one", "amy@example.com"}));
    auto& password = Field(*page, "password");
    // The prefilled password belongs to the type 2 account, even though the guest G_one heads the
    // list.
    EXPECT_EQ(password.text(), "amy-password") << "the newest in-house account";

    ASSERT_TRUE(uikit::EventSystem::Choose(*list, 1));
    EXPECT_EQ(Field(*page, "account").text(), "amy@example.com");
    // The password already held this value, so it is the account field that shows the choice took
    // effect here. The choice of entry 0 below changes both fields.
    EXPECT_EQ(password.text(), "amy-password");
    // A stored password is masked wherever the field came from.
    password.set_contentType(uikit::InputField::ContentType::Standard);
    ASSERT_TRUE(uikit::EventSystem::Choose(*list, 0));
    EXPECT_EQ(Field(*page, "account").text(), "G_one");
    EXPECT_EQ(password.text(), "guest-password");
    // The field was just switched to plain text, so the mask shows that choosing an account turns
    // hiding on again. "guest-password" has 14 characters, hence 14 stars.
    EXPECT_EQ(password.DisplayedText(), std::string(14, '*'));
    // A record gone since the list was made leaves the password as it was.
    keychain_->DeleteAccountRecord("amy@example.com");
    ASSERT_TRUE(uikit::EventSystem::Choose(*list, 1));
    EXPECT_EQ(Field(*page, "account").text(), "amy@example.com");
    EXPECT_EQ(password.text(), "guest-password");
}

TEST_F(AccountUi, OnAPhoneTheAccountListIsHiddenAndEmpty) {
    SDK& sdk = StartUI();
    // An account of the listed kind is stored on purpose: the list is empty because of the
    // platform, not for want of records.
    keychain_->setAccount(2, "amy@example.com", "amy-password", std::nullopt);
    Vossa::EngineSDK::LoginPage* page = sdk.CreateLoginPage();
    engine::Engine::Step();
    auto* list = page->accountList.Get(*page);
    EXPECT_FALSE(list->gameObject().activeSelf());
    EXPECT_TRUE(list->options.empty());
}

TEST_F(AccountUi, TheLoginPageAsksForEmptyFieldsAndSendsNothing) {
    SDK& sdk = StartUI();
    Vossa::EngineSDK::LoginPage* page = sdk.CreateLoginPage();
    engine::Engine::Step();
    struct Row {
        std::string account, password, toast, focused;
    };
    // With both fields empty the account is asked for first. The focus goes to the field that the
    // toast complains about.
    const Row rows[] = {{"", "", Localize::username_cannot_be_empty(), "account"},
                        {"", "pw", Localize::username_cannot_be_empty(), "account"},
                        {"amy", "", Localize::password_cannot_be_empty(), "password"}};
    for (const Row& row : rows) {
        ClearToasts();
        Field(*page, "account").set_text(row.account);
        Field(*page, "password").set_text(row.password);
        ASSERT_TRUE(Press(*page, "btnLogin"));
        // Compared as a whole list, so a second toast for the other empty field would fail the
        // row.
        EXPECT_EQ(Toasts(), std::vector<std::string>{row.toast});
        EXPECT_EQ(uikit::EventSystem::current()->currentSelectedGameObject()->name(), row.focused);
        EXPECT_EQ(core::VossaHTTP::TaskCount(), 0);
    }
}

// ---- the registration pages' checks ----

// A registration page's fields as typed; empty ones are left alone.
struct Form {
    // Apart from the empty first field, which each table fills in, these defaults pass the checks
    // of both pages. A row therefore changes just what it wants to break.
    bool agreed = true;
    std::string first;  // the e-mail or the phone number
    std::string code = "123456";
    std::string password = "secret1";
    std::string confirm = "secret1";
    std::string name = "Li Lei";
    std::string id = "11010519491231002X";
};

class RegisterChecks : public AccountUiTest {
protected:
    // Fills either page from one Form. An input that the page lacks is skipped without a word,
    // while a missing agreement toggle throws in Child and fails the test.
    template <class Page>
    void Fill(Page& page, const Form& f) {
        auto set = [&](const char* path, const std::string& text) {
            if (engine::GameObject* go = page.gameObject().FindChild(path)) go->GetComponent<uikit::InputField>()->set_text(text);
        };
        // Decided at compile time by the page's type: the first value is an e-mail address on one
        // page and a phone number on the other, which alone has a verification code.
        if constexpr (std::is_same_v<Page, RegisterPageByEmail>) set("inputEmail", f.first);
        else {
            set("inputPhoneNumber", f.first);
            set("inputVerifyCode", f.code);
        }
        set("inputPassword", f.password);
        set("inputPasswordConfim", f.confirm);
        set("realNamePanel/inputRealname", f.name);
        set("realNamePanel/inputIDCardNumber", f.id);
        // The word template is needed because Child is called with a page of the template's type,
        // so the compiler cannot yet know that GetComponent is a template.
        Child(page, "toggleAgreement").template GetComponent<uikit::Toggle>()->set_isOn(f.agreed);
    }
    // What the submission showed: "dialog:<text>", "toast:<text>" or "" for none.
    std::string Shown() {
        // A dialog wins over toasts, so a toast shown along with one is not reported here.
        const auto dialogs = Dialogs();
        if (!dialogs.empty()) return "dialog:" + dialogs[0]->Description.Get(*dialogs[0])->text;
        const auto toasts = Toasts();
        // The suffix matches no expected text, so a submission that shows two toasts fails its row
        // even when the newest is the right one.
        return toasts.empty() ? "" : "toast:" + toasts.back() + (toasts.size() > 1 ? " (and more)" : "");
    }
};

std::string PasswordFormat() { return Localize::Format(Localize::correct_password_format(), {"6", "20"}); }

// Rows with one fault show that a check exists, and rows with several show its place: agreement,
// e-mail, password length, confirmation, then name and ID.
TEST_F(RegisterChecks, TheEmailPageStopsAtTheFirstFailingCheck) {
    SDK& sdk = StartUI();
    struct Row {
        const char* what;
        int32_t realNameStatus;
        Form form;
        std::string shown;
    };
    // Starts from a form with a valid address and applies the row's change. The agreement row
    // replaces the whole form, which also empties the address again, so several later checks would
    // fail too.
    auto f = [](auto change) {
        Form form;
        form.first = "lena@example.com";
        change(form);
        return form;
    };
    // Status 1 demands a name. Status 0 lets name and ID both be empty, yet still rejects a wrong
    // ID given with a name. Under status 2 an ID without a name is refused. The wrong ID ends in 1
    // where its digits call for X.
    const Row rows[] = {
        {"agreement off, everything else wrong too", 1, f([](Form& x) { x = Form{.agreed = false, .password = "1"}; }),
         "dialog:" + Localize::need_read_agreement()},
        {"no e-mail", 1, f([](Form& x) { x.first = ""; }), "toast:" + Localize::correct_email()},
        {"no domain dot", 1, f([](Form& x) { x.first = "lena@example"; }), "toast:" + Localize::correct_email()},
        {"bad e-mail and bad password", 1, f([](Form& x) { x.first = "lena"; x.password = "1"; }), "toast:" + Localize::correct_email()},
        {"5 characters", 1, f([](Form& x) { x.password = x.confirm = "12345"; }), "toast:" + PasswordFormat()},
        {"6 characters", 1, f([](Form& x) { x.password = x.confirm = "123456"; }), ""},
        {"20 characters", 1, f([](Form& x) { x.password = x.confirm = std::string(20, 'a'); }), ""},
        {"21 characters", 1, f([](Form& x) { x.password = x.confirm = std::string(21, 'a'); }), "toast:" + PasswordFormat()},
        // Four characters outside the basic plane are eight UTF-16 units.
        {"4 astral characters", 1, f([](Form& x) { x.password = x.confirm = "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"; }), ""},
        {"11 astral characters", 1, f([](Form& x) {
             // Eleven such characters are 22 units, above the limit of 20, although a count of
             // characters would let them pass.
             x.password.clear();
             for (int i = 0; i < 11; ++i) x.password += "\xF0\x9F\x98\x80";
             x.confirm = x.password;
         }), "toast:" + PasswordFormat()},
        {"short password and a different confirmation", 1, f([](Form& x) { x.password = "12345"; x.confirm = "x"; }), "toast:" + PasswordFormat()},
        {"confirmation differs", 1, f([](Form& x) { x.confirm = "secret2"; }), "toast:" + Localize::password_not_equal()},
        {"no name, status 1", 1, f([](Form& x) { x.name = x.id = ""; }), "toast:" + Localize::need_realname()},
        {"no name, status 0", 0, f([](Form& x) { x.name = x.id = ""; }), ""},
        {"ID without name, status 2", 2, f([](Form& x) { x.name = ""; }), "toast:" + Localize::need_realname()},
        {"name with a wrong ID", 0, f([](Form& x) { x.id = "110105194912310021"; }), "toast:" + Localize::need_idcard()},
        {"lowercase x passes", 1, f([](Form& x) { x.id = "11010519491231002x"; }), ""},
    };
    for (const Row& row : rows) {
        ClearToasts();
        sdk.realNameStatus = row.realNameStatus;
        RegisterPageByEmail* page = sdk.CreateRegisterPageByEmail();
        ASSERT_NE(page, nullptr);
        Fill(*page, row.form);
        // Read anew in each row and compared as a rise, because no frames are run here and
        // requests of earlier rows may still be counted.
        const int32_t before = core::VossaHTTP::TaskCount();
        page->RegisterByEmail();
        EXPECT_EQ(Shown(), row.shown) << row.what;
        // The page writes the capital X back into its own field, so the lowercase row can be
        // checked there without seeing the request.
        EXPECT_EQ(Field(*page, "realNamePanel/inputIDCardNumber").text().find('x'), std::string::npos) << "sent with X: " << row.what;
        // A failing check sends nothing; one that passes them all sends the registration.
        EXPECT_EQ(core::VossaHTTP::TaskCount() > before, row.shown.empty()) << row.what;
        // The page is destroyed only after the workers are done with the request it started.
        core::VossaHTTP::WaitForWorkers();
        engine::DestroyImmediate(page->gameObject());
    }
}

TEST_F(RegisterChecks, ThePhonePageStopsAtTheFirstFailingCheck) {
    SDK& sdk = StartUI();
    auto f = [](auto change) {
        Form form;
        form.first = "13800138000";
        change(form);
        return form;
    };
    struct Row {
        const char* what;
        Form form;
        std::string shown;
        const char* focused;  // the field given the focus, or ""
    };
    // The number and password checks move the focus to their field, and a differing confirmation
    // sends it to the first password field. The code and ID checks leave it alone. The two rows
    // with a second fault fix the order of number, code and password.
    const Row rows[] = {
        {"agreement off", f([](Form& x) { x.agreed = false; x.first = ""; }), "dialog:" + Localize::need_read_agreement(), ""},
        {"no number", f([](Form& x) { x.first = ""; }), "toast:" + Localize::phonenumber_is_empty(), "inputPhoneNumber"},
        {"10 digits", f([](Form& x) { x.first = "1380013800"; }), "toast:" + Localize::phonenumber_is_wrong(), "inputPhoneNumber"},
        {"11 digits not starting with 1", f([](Form& x) { x.first = "23800138000"; }), "toast:" + Localize::phonenumber_is_wrong(), "inputPhoneNumber"},
        {"bad number and bad code", f([](Form& x) { x.first = "2"; x.code = "a"; }), "toast:" + Localize::phonenumber_is_wrong(), "inputPhoneNumber"},
        {"code with a letter", f([](Form& x) { x.code = "12a4"; }), "toast:" + Localize::verify_code_is_wrong(), ""},
        {"no code", f([](Form& x) { x.code = ""; }), "toast:" + Localize::verify_code_is_wrong(), ""},
        {"bad code and short password", f([](Form& x) { x.code = "x"; x.password = "1"; }), "toast:" + Localize::verify_code_is_wrong(), ""},
        {"short password", f([](Form& x) { x.password = x.confirm = "12345"; }), "toast:" + PasswordFormat(), "inputPassword"},
        {"confirmation differs", f([](Form& x) { x.confirm = "other1"; }), "toast:" + Localize::password_not_equal(), "inputPassword"},
        {"bad ID", f([](Form& x) { x.id = "110105194912310020"; }), "toast:" + Localize::need_idcard(), ""},
        {"all good", f([](Form&) {}), "", ""},
    };
    for (const Row& row : rows) {
        ClearToasts();
        // The focus outlives a row, so it is cleared first. Otherwise a check that sets none would
        // seem to have chosen the field of the row before.
        uikit::EventSystem::current()->SetSelectedGameObject(nullptr);
        RegisterPageByPhone* page = sdk.CreateRegisterPageByPhone();
        ASSERT_NE(page, nullptr);
        Fill(*page, row.form);
        const int32_t before = core::VossaHTTP::TaskCount();
        page->RegisterByPhone();
        EXPECT_EQ(Shown(), row.shown) << row.what;
        EXPECT_EQ(core::VossaHTTP::TaskCount() > before, row.shown.empty()) << row.what;
        engine::GameObject* focused = uikit::EventSystem::current()->currentSelectedGameObject();
        EXPECT_EQ(focused ? focused->name() : "", row.focused) << row.what;
        core::VossaHTTP::WaitForWorkers();
        engine::DestroyImmediate(page->gameObject());
    }
}

TEST_F(RegisterChecks, TheAgreementDialogOpensTheServicePolicyOnConfirm) {
    // Records the addresses instead of opening them.
    struct Browser : ext::IBrowser {
        std::vector<std::string> opened;
        void OpenURL(const std::string& url) override { opened.push_back(url); }
    };
    SDK& sdk = StartUI();
    auto browser = std::make_shared<Browser>();
    // Shared with the test, which reads the recorded addresses after the dialog has used it.
    sdk.browser = browser;
    RegisterPageByEmail* page = sdk.CreateRegisterPageByEmail();
    // The first field is empty as well, but the agreement check comes before it, so the dialog is
    // the one thing shown.
    Fill(*page, Form{.agreed = false});
    page->RegisterByEmail();
    ASSERT_EQ(Dialogs().size(), 1u);
    auto* box = Dialogs()[0];
    // Given a parent, the dialog sits under the page that asked for it and not under the UI's
    // canvas.
    EXPECT_EQ(box->gameObject().parent(), &page->gameObject());
    ASSERT_TRUE(uikit::EventSystem::Click(*box->gameObject().FindChild("btnConfirm")));
    EXPECT_EQ(browser->opened, std::vector<std::string>{Localize::service_policy_url()});
    // Confirming also closes the dialog, which is checked a frame after the click.
    engine::Engine::Step();
    EXPECT_TRUE(Dialogs().empty());
}

}  // namespace
