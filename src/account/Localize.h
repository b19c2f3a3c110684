#pragma once
// The keyed resource texts of the account pages, the account client's network errors, the Game
// Center and Play Games providers and the network diagnostics. One static accessor per key gives
// the key's text for the look-up culture, falling back from "th-TH" to "th" to the base culture
// (English), which has every key; the empty text when no culture has one.
//
// Culture: empty means the process's user-interface culture (LC_ALL, LC_MESSAGES or LANG, as
// "ll_CC.charset"); "C" and "POSIX" are the base culture.
//
// Format fills "{0}", "{1}", ... and never throws: a text whose placeholders do not fit keeps its
// own words, followed by the arguments.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#define VOSSA_LOCALIZE_KEYS(X)                                                                                  \
    X(can_not_get_uuid) X(check_game_exception) X(confirm_bind) X(confirm_cancel_bind) X(confirm_goto_register)   \
    X(confirm_guest_login) X(correct_email) X(correct_id_format) X(correct_password_format) X(default_cancel)     \
    X(default_confirm) X(game_title) X(guest_account_not_valid) X(guest_bind_confirm) X(guest_login_confirm)      \
    X(guestBind_GuestAccountNotFound) X(guestBindEmail_EmailNotEqual) X(guestBindEmail_InforNoComplete)           \
    X(guestBindEmail_PwdNotEqual) X(login_facebook_failed_change_password) X(login_facebook_get_userinfo_failed)  \
    X(login_facebook_login_cancelled) X(login_facebook_login_empty_response) X(login_facebook_login_failed)       \
    X(login_facebook_login_success) X(login_gamecanter_cancelled) X(login_gamecanter_error)                       \
    X(login_gamecanter_setting) X(login_gamecanter_success) X(login_google_cancelled) X(login_google_error)       \
    X(login_google_games_failed) X(login_google_success) X(login_tourists) X(logout_google_games_failed)          \
    X(need_idcard) X(need_read_agreement) X(need_realname) X(net_exception) X(network_not_reachable)              \
    X(not_get_remote_ip) X(password_cannot_be_empty) X(password_not_equal) X(phonenumber_is_empty)                \
    X(phonenumber_is_wrong) X(register_success) X(send_verify_code) X(service_policy_url)                         \
    X(share_facebook_cancelled) X(share_facebook_failed) X(share_facebook_success) X(share_twitter_cancelled)     \
    X(share_twitter_failed) X(share_twitter_success) X(ui_account_login) X(ui_account_register)                   \
    X(ui_agreement_read) X(ui_email_desc) X(ui_email_placeholder) X(ui_facebook_login) X(ui_forgetpass_by_email)  \
    X(ui_forgetpass_by_phone) X(ui_forgetpass_select) X(ui_gamecenter_login) X(ui_google_login)                   \
    X(ui_guest_login) X(ui_idcard_number_desc) X(ui_idcard_number_placeholder) X(ui_login_id)                     \
    X(ui_login_password) X(ui_login_title) X(ui_need_realname) X(ui_password_confirm_desc)                        \
    X(ui_password_confirm_placeholder) X(ui_password_desc) X(ui_password_placeholder) X(ui_phonenumber_desc)      \
    X(ui_phonenumber_placeholder) X(ui_realname_authorization) X(ui_realname_desc) X(ui_realname_placeholder)     \
    X(ui_register_by_email) X(ui_register_by_phone) X(ui_register_select_title) X(ui_register_title)              \
    X(ui_submit_register) X(ui_verify_code_desc) X(ui_verify_code_placeholder) X(update_downloadzip_tips)         \
    X(update_unzip_fail) X(update_unzip_fail_redownload) X(update_unzip_finish_tips) X(update_unzip_memory_out)   \
    X(update_unzip_network_fail) X(update_unzip_network_fail_cdn) X(update_unzip_network_fail_md5)                \
    X(update_unzip_tips) X(update_zip_change) X(username_cannot_be_empty) X(verify_code_is_wrong)                 \
    X(verify_code_sended) X(web_exception) X(zip_desc) X(zip_notice_fail) X(zip_notice_success)

class Localize {
public:
    // The look-up culture ("th-TH", "zh-CN", "en"); empty: the user-interface culture.
    static std::string Culture();
    static void SetCulture(std::string culture);
    // The culture the look-ups use now (Culture, else the user-interface culture), "" for the base.
    static std::string EffectiveCulture();

    // The key's text, with the fallback above; empty for an unknown key.
    static std::string Text(std::string_view key);
    // Whether any culture has a text for the key.
    static bool Has(std::string_view key);
    static std::vector<std::string> Keys();

    static std::string Format(std::string_view text, std::initializer_list<std::string> args);

#define VOSSA_LOCALIZE_ACCESSOR(key) \
    static std::string key() { return Text(#key); }
    VOSSA_LOCALIZE_KEYS(VOSSA_LOCALIZE_ACCESSOR)
#undef VOSSA_LOCALIZE_ACCESSOR
};
