#pragma once
// How the account client keeps passwords and tokens at rest: AES-256-GCM with a 256-bit key that
// lives in its own file (mode 0600, folder 0700) under the persistent data folder, never in the
// preference store. A protected text is "gcm1:" + Base64(nonce | ciphertext | tag); any other
// stored text is a clear value from an older store, read as it is and protected at its next write.
// Every reader and writer of the key chain's KeyString and of the "vossaToken" preference goes
// through here. Thread-safe.
#include <string>
#include <string_view>

namespace Vossa::EngineSDK::Extension {

class AccountSecrets {
public:
    static constexpr std::string_view kPrefix = "gcm1:";
    static constexpr const char* kKeyFolder = "keystore";
    static constexpr const char* kKeyFile = "account.key";

    // The empty text stays empty (there is nothing to hide). Throws std::runtime_error when the
    // key cannot be made or the cipher fails.
    static std::string Protect(std::string_view clear);
    // A protected text decrypted; the empty text, with a warning, when it cannot be (a lost key, a
    // damaged text). Any other text is returned unchanged.
    static std::string Reveal(std::string_view stored);
    static bool IsProtected(std::string_view stored) { return stored.starts_with(kPrefix); }

    // An application preference (Util's AppPrefKey form) holding a secret.
    static void SetProtectedPreference(std::string_view name, std::string_view value);
    static std::string GetProtectedPreference(std::string_view name);

    // <persistent data folder>/keystore/account.key
    static std::string KeyFilePath();
    // Forgets keys read so far (tests that remove or replace the key file).
    static void ForgetKeys();
};

}  // namespace Vossa::EngineSDK::Extension
