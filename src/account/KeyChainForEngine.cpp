#include "account/KeyChainForEngine.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "account/AccountBridge.h"
#include "account/AccountSecrets.h"
#include "core/Debugger.h"
#include "core/Platform.h"

namespace Vossa::EngineSDK::Extension {

namespace {

using Json = nlohmann::ordered_json;
using Com::Vossa::Framework::Utils::Platform;

int64_t ParseTicks(const std::string& text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    return (ec == std::errc() && p == end && !text.empty()) ? v : 0;
}

// A JSON string: quotes, backslashes and control characters escaped; a byte that is not part of
// valid UTF-8 becomes U+FFFD, so the store always parses again.
void AppendJsonString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < s.size();) {
        // A run of bytes that need nothing goes in at once.
        size_t run = i;
        while (run < s.size()) {
            const unsigned char b = static_cast<unsigned char>(s[run]);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
            ++run;
        }
        if (run > i) {
            out.append(s.substr(i, run - i));
            i = run;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 0xF];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // The length of a valid sequence starting here, or 0.
        size_t n = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
        bool valid = n != 0 && i + n <= s.size();
        for (size_t k = 1; valid && k < n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            valid = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        valid = valid && !(n == 2 && cp < 0x80) && !(n == 3 && cp < 0x800) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                !(cp >= 0xD800 && cp <= 0xDFFF);
        if (valid) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
}

void AppendOptional(std::string& out, const std::optional<std::string>& v) {
    if (v) AppendJsonString(out, *v);
    else out += "null";
}

// A text field: a string, or null / absent for none. False when it is something else.
bool ReadOptional(const Json& record, const char* name, std::optional<std::string>& out) {
    auto it = record.find(name);
    if (it == record.end() || it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

int64_t innerAuth::getTimeStamp() const { return ParseTicks(timestamp); }

KeyChainForEngine::KeyChainForEngine() { Load(); }

int64_t KeyChainForEngine::NowTicks() {
    const auto now = std::chrono::system_clock::now();
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    return kUnixEpochTicks + ticks + static_cast<int64_t>(local.tm_gmtoff) * 10'000'000LL;
}

// ---- the store ----

void KeyChainForEngine::Load() {
    authDict_.clear();
    std::string text;
    try {
        text = Platform::KeyChainGet(kStoreKey);
    } catch (const std::exception& e) {
        Debugger::LogWarning(std::string("The key chain store could not be read: ") + e.what());
        Save();
        return;
    }
    if (text.empty()) return;

    const Json json = Json::parse(text, nullptr, false);
    bool ok = !json.is_discarded() && json.is_object();
    if (ok) {
        for (const auto& [key, value] : json.items()) {
            if (!value.is_object()) {
                ok = false;
                break;
            }
            auto record = std::make_unique<innerAuth>();
            std::optional<std::string> openId, keyString;
            ok = ReadOptional(value, "RealOpenId", record->RealOpenId) && ReadOptional(value, "OpenID", openId) &&
                 ReadOptional(value, "KeyString", keyString) && ReadOptional(value, "ExtraString", record->ExtraString);
            auto type = value.find("type");
            auto stamp = value.find("timestamp");
            auto realnamed = value.find("isRealnamed");
            ok = ok && type != value.end() && type->is_number_integer() &&
                 (stamp == value.end() || stamp->is_string() || stamp->is_null()) &&
                 (realnamed == value.end() || realnamed->is_boolean());
            if (!ok) break;
            record->type = static_cast<int32_t>(type->get<int64_t>());
            if (stamp != value.end() && stamp->is_string()) record->timestamp = stamp->get<std::string>();
            record->isRealnamed = realnamed != value.end() && realnamed->get<bool>();
            record->OpenID = openId.value_or("");
            const std::string stored = keyString.value_or("");
            record->KeyString = AccountSecrets::Reveal(stored);
            Entry entry{key, std::move(record), {}, {}};
            if (AccountSecrets::IsProtected(stored)) {
                // Only non-empty secrets are sealed, so an empty result means it did not decrypt.
                entry.sealedFor = entry.record->KeyString;
                entry.sealed = stored;
                entry.unreadable = entry.record->KeyString.empty();
            }
            Erase(key);
            authDict_.push_back(std::move(entry));
        }
    }
    if (!ok) {
        Debugger::LogWarning(std::string("The key chain store could not be read; it is kept under ") + kBackupKey);
        authDict_.clear();
        try {
            Platform::KeyChainSet(kBackupKey, text);
        } catch (const std::exception&) {
        }
        Save();
    }
}

std::string KeyChainForEngine::Serialize() {
    // Written straight as text: the store is rewritten whole at every change.
    std::string out;
    out.reserve(authDict_.size() * 256 + 2);
    out += '{';
    bool first = true;
    for (Entry& e : authDict_) {
        const innerAuth& r = *e.record;
        if (e.unreadable && r.KeyString.empty()) {
            // Kept as stored: writing "" would lose the secret for good once its key is back.
        } else if (r.KeyString.empty()) {
            e.sealedFor.clear();
            e.sealed.clear();
        } else if (e.sealed.empty() || e.sealedFor != r.KeyString) {
            e.sealed = AccountSecrets::Protect(r.KeyString);
            e.sealedFor = r.KeyString;
            e.unreadable = false;
        }
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, e.key);
        out += ":{\"RealOpenId\":";
        AppendOptional(out, r.RealOpenId);
        out += ",\"type\":";
        out += std::to_string(r.type);
        out += ",\"timestamp\":";
        AppendJsonString(out, r.timestamp);
        out += r.isRealnamed ? ",\"isRealnamed\":true,\"OpenID\":" : ",\"isRealnamed\":false,\"OpenID\":";
        AppendJsonString(out, r.OpenID);
        out += ",\"KeyString\":";
        AppendJsonString(out, e.sealed);
        out += ",\"ExtraString\":";
        AppendOptional(out, r.ExtraString);
        out += '}';
    }
    out += '}';
    return out;
}

void KeyChainForEngine::Save() {
    try {
        Platform::KeyChainSet(kStoreKey, Serialize());
    } catch (const std::exception& e) {
        Debugger::LogError(std::string("The key chain could not be saved: ") + e.what());
    }
}

KeyChainForEngine::Entry* KeyChainForEngine::FindEntry(const std::string& key) {
    for (Entry& e : authDict_)
        if (e.key == key) return &e;
    return nullptr;
}

innerAuth* KeyChainForEngine::Find(const std::string& key) {
    Entry* e = FindEntry(key);
    return e ? e->record.get() : nullptr;
}

innerAuth& KeyChainForEngine::Add(const std::string& key) {
    authDict_.push_back({key, std::make_unique<innerAuth>()});
    return *authDict_.back().record;
}

innerAuth& KeyChainForEngine::Replace(const std::string& key, const std::string& keyString) {
    Entry* e = FindEntry(key);
    innerAuth& r = e ? *e->record : Add(key);
    if (e) e->unreadable = false;
    r.KeyString = keyString;
    return r;
}

void KeyChainForEngine::Erase(const std::string& key) {
    for (auto it = authDict_.begin(); it != authDict_.end(); ++it) {
        if (it->key == key) {
            authDict_.erase(it);
            return;
        }
    }
}

std::vector<std::string> KeyChainForEngine::Keys() const {
    std::vector<std::string> keys;
    for (const Entry& e : authDict_) keys.push_back(e.key);
    return keys;
}

// ---- records ----

void KeyChainForEngine::setAccount(int32_t pType, const std::string& pOpenID, const std::string& pKeyString,
                                   const std::optional<std::string>& pExtraString,
                                   const std::optional<std::string>& pRealOpenId) {
    innerAuth* r = &Replace(pOpenID, pKeyString);
    r->OpenID = pOpenID;
    r->timestamp = std::to_string(NowTicks());
    r->type = pType;
    r->ExtraString = pExtraString;
    r->RealOpenId = pRealOpenId;
    Save();
}

innerAuth* KeyChainForEngine::getAccount(int32_t pType, const std::string& pAccount) {
    if (pType == 1 || pType == 2) {
        innerAuth* r = Find(pAccount);
        if (!r) Debugger::Log("Have no vossa or vossatourists account!");
        return r;
    }
    if (pType == 51 || pType == 52 || pType == 56) {
        innerAuth* best = nullptr;
        for (Entry& e : authDict_) {
            if (e.record->type != pType) continue;
            if (!best || e.record->getTimeStamp() > best->getTimeStamp()) best = e.record.get();
        }
        return best;
    }
    return nullptr;
}

innerAuth* KeyChainForEngine::getRecentUsedAccount(int32_t pType) {
    innerAuth* best = nullptr;
    for (Entry& e : authDict_) {
        if (e.key == RecentLoginInAccountKey || e.record->type != pType) continue;
        if (!best || e.record->getTimeStamp() > best->getTimeStamp()) best = e.record.get();
    }
    return best;
}

void KeyChainForEngine::setRecentLoginAccount(int32_t pType, const std::string& pOpenID, const std::string& pKeyString,
                                              const std::optional<std::string>& pExtraString) {
    if (pType != 0) {
        innerAuth* r = &Replace(RecentLoginInAccountKey, pKeyString);
        r->type = pType;
        r->OpenID = pOpenID;
        r->ExtraString = pExtraString;
        r->timestamp = std::to_string(NowTicks());
    } else {
        Erase(RecentLoginInAccountKey);
    }
    Save();
    AccountBridge::SDKManager().recordRecentLoginType(pType);
}

innerAuth* KeyChainForEngine::getRecentLoginAccount() { return Find(RecentLoginInAccountKey); }

void KeyChainForEngine::setRecentLoginGoogleGameSevices(bool pLoginSuccess) {
    innerAuth* r = &Replace(RecentLoginGoogleGameSevicesKey,
                            pLoginSuccess ? KeyChainForEngineConfig::LoginSuccess : KeyChainForEngineConfig::LoginFailed);
    r->type = 54;
    r->OpenID = RecentLoginGoogleGameSevicesKey;
    r->timestamp = std::to_string(NowTicks());
    Save();
}

innerAuth* KeyChainForEngine::getRecentLoginGoogleGameSevices() { return Find(RecentLoginGoogleGameSevicesKey); }

int64_t KeyChainForEngine::GetLastLoginTimestamp(const std::string& account) {
    const innerAuth* r = Find(account);
    return r ? (r->getTimeStamp() - kUnixEpochTicks) / 10'000'000LL : 0;
}

void KeyChainForEngine::DeleteAccountRecord(const std::string& pkey) {
    if (!Find(pkey)) return;
    Erase(pkey);
    Save();
}

void KeyChainForEngine::clearAccount(int32_t pType) {
    std::vector<std::string> keys;
    for (const Entry& e : authDict_)
        if (e.record->type == pType) keys.push_back(e.key);
    for (const std::string& k : keys) Erase(k);
    if (innerAuth* recent = Find(RecentLoginInAccountKey); recent && recent->type == pType) Erase(RecentLoginInAccountKey);
    Save();
}

void KeyChainForEngine::forgetAccount(int32_t pType, const std::string& pAccount) {
    const auto signsIn = [&](const Entry& e) {
        const innerAuth& r = *e.record;
        return r.type == pType && (r.OpenID == pAccount || r.RealOpenId == pAccount);
    };
    if (std::erase_if(authDict_, signsIn) > 0) Save();
}

void KeyChainForEngine::MarkAsRealNamed(const std::string& account) {
    innerAuth* r = Find(account);
    if (!r) return;
    r->isRealnamed = true;
    Save();
}

std::vector<std::pair<std::string, std::string>> KeyChainForEngine::Enumerate() const {
    std::vector<const innerAuth*> records;
    for (const Entry& e : authDict_) records.push_back(e.record.get());
    std::stable_sort(records.begin(), records.end(),
                     [](const innerAuth* a, const innerAuth* b) { return a->getTimeStamp() > b->getTimeStamp(); });
    std::vector<std::pair<std::string, std::string>> out;
    for (const innerAuth* r : records) out.emplace_back(r->OpenID, r->KeyString);
    return out;
}

std::vector<const innerAuth*> KeyChainForEngine::InHouseAccounts() const {
    std::vector<const innerAuth*> records;
    for (const Entry& e : authDict_) {
        if (e.key == RecentLoginInAccountKey || e.key == RecentLoginGoogleGameSevicesKey) continue;
        if (e.record->type == 1 || e.record->type == 2) records.push_back(e.record.get());
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const innerAuth* a, const innerAuth* b) { return a->getTimeStamp() > b->getTimeStamp(); });
    return records;
}

}  // namespace Vossa::EngineSDK::Extension
