#pragma once
// The framework's configuration: per-platform defaults, overwritten from the packaged "config.cfg"
// whenever its answer arrives, and values the SDK bridge and the scripts set at run time.
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
template <class T>
class TypeBuilder;
}

class GameConfig {
public:
    static constexpr bool CloseForIOSReview = false;
    static constexpr std::string_view configFile = "config.cfg";

    static inline bool LoadFinished = false;

    static inline std::string Master;
    static inline std::string GameName;
    static inline std::string Locale;
    static inline std::string Language;
    static inline std::string Platform;
    static inline int32_t PlatformSubType = 0;
    static inline int32_t ChannelID = 0;
    static inline bool QuitInGame = false;
    static inline std::string WeiboAppKey;
    static inline std::string WeiboAppSecret;
    static inline std::string Channel;
    static inline bool SupportShare = true;
    static inline int32_t PlatformType = 0;
    static inline std::string frameworkVersion;
    static inline bool iosNativeHttp = true;
    static inline bool androidNativeHttp = true;
    static inline int32_t httpTimeout = 5;
    static inline int32_t tcpSendTimeout = 1;
    static inline int32_t tcpReceiveTimeout = 2;
    static inline std::string ZipUrl;

    // The payment platform type; a stored 0 reads as 6.
    static int32_t RechargeType() { return rechargeType_ == 0 ? 6 : rechargeType_; }
    static void SetRechargeType(int32_t value) { rechargeType_ = value; }
    static void SetPlatformSubType(int32_t value) { PlatformSubType = value; }
    static void SetQuitInGame(bool value) { QuitInGame = value; }

    static bool IsVossaSDK() { return PlatformType == 1 || PlatformType == 2; }
    static void setPlatformType(int32_t type) { PlatformType = type; }

    static bool HttpDNS() { return httpDns_; }
    static void SetHttpDNS(bool on);
    static void SetHttpTimeout(int32_t seconds);

    // Asks the host to read "config.cfg"; the answer reaches LoadCallback.
    static void Load();
    static void LoadCallback(std::string_view text);

    // The per-platform defaults (tests choose the platform).
    static void ResetToDefaults(bool ios);
    // The running platform's defaults, once per process (the first use at start-up).
    static void EnsureDefaults();

    static void Bind(engine::TypeBuilder<GameConfig>& b);
    static bool RunningOnIOS() { return ios_; }

private:
    static inline int32_t rechargeType_ = 4;
    static inline bool httpDns_ = false;
    static inline bool ios_ = false;
    static inline bool defaultsSet_ = false;
};
