#pragma once
// The account client's settings: client identity, the service bases, and one URL per endpoint.
//
// Settings come from the app folder's "sdk_settings.json", read when the class is first used:
//
//   {
//     "clientid": "10001",                         the client identifier
//     "clientkey": "............",                 the key mixed into every request signature
//     "remoteWebServer": "https://host/",          production web base (API base: + "v1/")
//     "remoteWebServerTest": "https://host/test/", test web base
//     "caFile": "certs/ca.pem"                     optional trust store of the managed road (PEM,
//                                                  relative to the app folder; "$NAME": the path
//                                                  in the environment variable NAME, none when it
//                                                  is unset); absent: the system's
//   }
//
// Every base must be an https URL ending in "/": another value is refused with a warning and the
// old one stays. The API bases are the web bases + "v1/" as the settings file gives them; after
// that each base is set on its own, and a web base set at run time does not move its API base.
// Each URL property is built at every read from the production bases when GameManager::isSDKDist
// is on (or there is no game manager), else from the test bases.
// None of these values is ever logged, and the client key is not visible to the scripts.
// Main thread.
#include <filesystem>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Vossa::EngineSDK::Core {

class SDKConfig {
public:
    static constexpr const char* kSettingsFile = "sdk_settings.json";

    // The screen ratio from which the account UI scales by height.
    static inline float TargetHWRate = 16.0f / 9.0f;

    static std::string clientid();
    static void set_clientid(std::string value);
    static std::string clientkey();
    static void set_clientkey(std::string value);
    static std::string remoteWebServer();
    static bool set_remoteWebServer(std::string value);
    static std::string remoteWebServerTest();
    static bool set_remoteWebServerTest(std::string value);
    static std::string remoteServer();
    static bool set_remoteServer(std::string value);
    static std::string remoteServerTest();
    static bool set_remoteServerTest(std::string value);
    static std::string caFile();
    static void set_caFile(std::string path);
    // The attribution event token of a login attempt through an outside provider's button.
    static std::string loginEventToken();
    static void set_loginEventToken(std::string token);

    // An https URL with a host, ending in "/".
    static bool IsValidBase(const std::string& url);
    static bool IsSDKDist();
    static std::string ApiBase();
    static std::string WebBase();

    static std::string registerAccountAPI() { return ApiBase() + "regaccount"; }
    static std::string registerPhoneAPI() { return ApiBase() + "regphone"; }
    static std::string loginAPI() { return ApiBase() + "login"; }
    static std::string verifyAPI() { return ApiBase() + "verify"; }
    static std::string genguestAPI() { return ApiBase() + "genguest"; }
    static std::string phonecodeAPI() { return ApiBase() + "phonecode"; }
    static std::string bindGuestAccountAPI() { return ApiBase() + "bindguestaccount"; }
    static std::string bindGuestPhoneAPI() { return ApiBase() + "bindguestphone"; }
    static std::string bindRealInfoAPI() { return ApiBase() + "bindrealinfo"; }
    static std::string getRealInfoAPI() { return ApiBase() + "getrealinfo"; }
    static std::string requestAnnounceAPI() { return ApiBase() + "announcelist"; }
    static std::string requestCommonConfigAPI() { return ApiBase() + "kvgameconfig"; }
    static std::string getrealconfigAPI() { return ApiBase() + "getrealconfig"; }
    static std::string forgetPasswordPageByPhone() { return WebBase() + "vqresetpass_phone"; }
    static std::string forgetPasswordPageByEmail() { return WebBase() + "vqresetpass_email_generator"; }
    static std::string modifyPasswordPage() { return WebBase() + "vqmodifypass"; }
    static std::string verifyPlatform() { return ApiBase() + "3rdlogin/login?"; }
    static std::string queryPlatforms() { return ApiBase() + "3rdlogin/name?"; }
    static std::string bindPlatform() { return ApiBase() + "3rdlogin/bind?"; }

    // Reads a settings file (keys as above; every key optional). False, with a reason that names
    // no value, when it cannot be read or is not a JSON object of texts; nothing changes then.
    static bool LoadSettings(const std::filesystem::path& file, std::string* error = nullptr);
    // Forgets every setting (tests); the next use reads the app folder's file again.
    static void Clear();

    static void Bind(engine::TypeBuilder<SDKConfig>& b);
};

}  // namespace Vossa::EngineSDK::Core
