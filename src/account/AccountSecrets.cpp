/*
 * Turns account secrets into texts fit for storage and back. Protect seals with one shared cipher
 * context, which CurrentSealer keys for the current data folder; Reveal makes a context per call
 * and never creates a key. Both get the key through TheKey, which caches it by file path and reads
 * or makes the file under one lock. Protect takes gSealMutex and then, inside TheKey, gKeysMutex,
 * so code that needs both must keep that order.
 */
#include "account/AccountSecrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/Base64.h"
#include "core/Debugger.h"
#include "core/Util.h"
#include "platform/engine/Application.h"

namespace Vossa::EngineSDK::Extension {

namespace {

using Key = std::array<unsigned char, 32>;
// GCM's default nonce length, so neither direction has to set one.
constexpr size_t kNonce = 12;
constexpr size_t kTag = 16;
// Bound into the tag but not stored: Protect and Reveal must pass the same bytes, and a change
// here makes earlier secrets unreadable.
constexpr std::string_view kAad = "vossa.account.secret";

std::mutex gKeysMutex;
std::map<std::string, Key>& Keys() {
    static std::map<std::string, Key> keys;
    return keys;
}

// Accepts a file of exactly 32 bytes. The loop gathers short reads, and the extra read afterwards
// tells a longer file, so 31 and 33 bytes both give no key.
std::optional<Key> ReadKeyFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Key key{};
    size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    char extra;
    const bool longer = ::read(fd, &extra, 1) > 0;
    ::close(fd);
    if (got != key.size() || longer) return std::nullopt;
    return key;
}

// Writes a new key file whole (temporary file, synced, then renamed into place).
Key CreateKeyFile(const std::string& path) {
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) throw std::runtime_error("no random bytes for the key");
    const std::filesystem::path file(path);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    ::chmod(file.parent_path().c_str(), 0700);
    // Beside the target, because rename cannot cross file systems; the process id keeps two
    // processes from writing the same temporary file.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    // The mode given here counts only when open creates the file; fchmod also narrows a leftover
    // one before the key is written.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the key file");
    ::fchmod(fd, 0600);
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot write the key file");
    }
    return key;
}

// The key of this data folder: read once, made when create is set and there is none.
std::optional<Key> TheKey(bool create) {
    const std::string path = AccountSecrets::KeyFilePath();
    // Held through both the read and the creation, or two threads could each make a key and one
    // would seal with a key that is then replaced.
    std::lock_guard lock(gKeysMutex);
    auto& keys = Keys();
    if (auto it = keys.find(path); it != keys.end()) return it->second;
    std::optional<Key> key = ReadKeyFile(path);
    if (!key && create) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) Debugger::LogWarning("The account key file is damaged; a new key replaces it");
        key = CreateKeyFile(path);
    }
    // A missing key is not cached, so a later call looks at the file again.
    if (key) keys[path] = *key;
    return key;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// The encryption context of the current data folder, keyed once: a save protects many secrets.
struct Sealer {
    std::string folder;
    Ctx ctx;
};
std::mutex gSealMutex;
Sealer gSealer;

EVP_CIPHER_CTX* CurrentSealer() {
    const std::string& folder = engine::Application::persistentDataPath();
    if (gSealer.ctx && gSealer.folder == folder) return gSealer.ctx.get();
    // Dropped before the new key is fetched: if that throws, no context of the former folder
    // remains and the next call starts afresh.
    gSealer.ctx.reset();
    const std::optional<Key> key = TheKey(true);
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nullptr) != 1)
        throw std::runtime_error("the cipher failed");
    gSealer.folder = folder;
    gSealer.ctx = std::move(ctx);
    return gSealer.ctx.get();
}

}  // namespace

std::string AccountSecrets::Protect(std::string_view clear) {
    if (clear.empty()) return {};
    std::lock_guard lock(gSealMutex);
    EVP_CIPHER_CTX* ctx = CurrentSealer();
    // Nonce, ciphertext and tag in one buffer. GCM keeps the length, so 5 clear bytes take 12 + 5
    // + 16 = 33 bytes, or 44 Base64 characters after the prefix.
    std::vector<unsigned char> out(kNonce + clear.size() + kTag);
    if (RAND_bytes(out.data(), kNonce) != 1) throw std::runtime_error("no random bytes for the nonce");
    int len = 0;
    // Null cipher and key keep those set by CurrentSealer; only the nonce changes. It must be new
    // for each text, since GCM breaks down when a nonce repeats under one key.
    bool ok = EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, out.data()) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.data()),
                                static_cast<int>(kAad.size())) == 1 &&
              EVP_EncryptUpdate(ctx, out.data() + kNonce, &len, reinterpret_cast<const unsigned char*>(clear.data()),
                                static_cast<int>(clear.size())) == 1;
    // Final adds no bytes in GCM but completes the tag, so it has to come before the tag is
    // fetched.
    ok = ok && EVP_EncryptFinal_ex(ctx, out.data() + kNonce + len, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTag), out.data() + kNonce + clear.size()) == 1;
    if (!ok) throw std::runtime_error("the cipher failed");
    return std::string(kPrefix) + Com::Vossa::Framework::Utils::Base64::EncodeBytes(out);
}

std::string AccountSecrets::Reveal(std::string_view stored) {
    if (!IsProtected(stored)) return std::string(stored);
    auto fail = [](const char* why) {
        Debugger::LogWarning(std::string("A protected account secret could not be read: ") + why);
        return std::string();
    };
    std::vector<uint8_t> bytes;
    try {
        bytes = Com::Vossa::Framework::Utils::Base64::DecodeToBytes(stored.substr(kPrefix.size()));
    } catch (const std::exception&) {
        return fail("not Base64");
    }
    // Also keeps the unsigned subtraction for n from wrapping; 33 bytes leave n = 5, and 28 leave
    // an empty text.
    if (bytes.size() < kNonce + kTag) return fail("too short");
    std::optional<Key> key;
    try {
        key = TheKey(false);
    } catch (const std::exception&) {
    }
    if (!key) return fail("no key");
    const size_t n = bytes.size() - kNonce - kTag;
    std::string clear(n, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), bytes.data()) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.data()),
                                static_cast<int>(kAad.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()), &len, bytes.data() + kNonce,
                                static_cast<int>(n)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTag), bytes.data() + kNonce + n) == 1;
    // Final compares the tag. Until it succeeds the decrypted bytes are unproven, so they are
    // returned only after this check.
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()) + len, &len) == 1;
    if (!ok) return fail("it does not match the key");
    return clear;
}

// Protect runs before SetString, so when it throws the stored preference keeps its former value.
void AccountSecrets::SetProtectedPreference(std::string_view name, std::string_view value) {
    Com::Vossa::Framework::Utils::Util::SetString(name, Protect(value), false);
}

std::string AccountSecrets::GetProtectedPreference(std::string_view name) {
    return Reveal(Com::Vossa::Framework::Utils::Util::GetString(name, false));
}

std::string AccountSecrets::KeyFilePath() {
    return (std::filesystem::path(engine::Application::persistentDataPath()) / kKeyFolder / kKeyFile).string();
}

// The sealer holds its own keyed context, so clearing the map alone would let Protect go on with
// the old key. The two locks are taken one after the other, not nested.
void AccountSecrets::ForgetKeys() {
    {
        std::lock_guard lock(gSealMutex);
        gSealer.ctx.reset();
    }
    std::lock_guard lock(gKeysMutex);
    Keys().clear();
}

}  // namespace Vossa::EngineSDK::Extension
