#pragma once
// The framework's door to the app's native plugin library "mylib" (key derivation and Blowfish,
// see mylib/mylib.h), plus the platform members that on Android answer without the host.
//
// The library is loaded with dlopen on first use: from the path set with SetLibraryPath, else
// ../lib/libmylib.so beside the executable, else the loader's own search path. A missing library
// or entry point throws std::runtime_error to the caller. Main thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PlatformPlugin {
public:
    static constexpr std::string_view MYDLL = "mylib";
    enum class BlowfishMode : std::int32_t { ECB = 0, CBC = 1, CFB = 2 };

    // First input of every key derivation; a setting of the build (VOSSA_REQ_ALERT_ERROR), which
    // must be the value the content was encrypted with.
    static const std::string reqAlertError;
    static inline std::vector<std::uint8_t> reqAlertBytes;
    static inline int reqAlertLen = 0;

    // Prepares reqAlertBytes and reqAlertLen; the derivation does it itself when nobody has.
    static void Init();

    // The working key derived from the first len bytes of seed p: len + 2 * reqAlertLen bytes.
    static std::vector<std::uint8_t> GetDllVersion(std::span<const std::uint8_t> p, int len);
    // The first len bytes of data, zero-padded to a multiple of 8, through the cipher. The result's
    // length is always a multiple of 8. len beyond data, or keyLen beyond key, throws
    // std::invalid_argument.
    static std::vector<std::uint8_t> BlowfishEncrypt(std::span<const std::uint8_t> key, int keyLen,
                                                     std::span<const std::uint8_t> data, int len, BlowfishMode mode);
    static std::vector<std::uint8_t> BlowfishDecrypt(std::span<const std::uint8_t> key, int keyLen,
                                                     std::span<const std::uint8_t> data, int len, BlowfishMode mode);
    static std::int32_t MyTest(std::int32_t i);

    // Backup exclusion does not exist on Android.
    static bool SkipBackup(const std::string& path) { return false; }
    static bool SkipBackupDir(const std::string& folder) { return false; }
    static std::string GetSafeArea() { return {}; }
    static void PushToSystemConfig() {}

    // Where the library is loaded from; empty restores the default. A loaded library is released.
    static void SetLibraryPath(std::string path);
};
