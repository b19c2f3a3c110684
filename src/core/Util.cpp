// Util: preference keys, screen and device, JSON, the reload confirmation and the scrambler.
#include "core/Util.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/Const.h"
#include "core/Debugger.h"
#include "core/Presentation.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"

namespace Com::Vossa::Framework::Utils {

using engine::PlayerPrefs;

namespace {

std::string KeyOf(std::string_view name, bool accountKey) {
    return accountKey ? Util::GetKey(name) : Util::GetAppKey(name);
}

}  // namespace

// ---- preferences ----

std::string Util::GetKey(std::string_view name) { return Const::AppPrefix + Const::UserId + "_" + std::string(name); }

std::string Util::GetAppKey(std::string_view name) { return Const::AppPrefix + std::string(name); }

bool Util::HasKey(std::string_view name, bool accountKey) { return PlayerPrefs::HasKey(KeyOf(name, accountKey)); }

int32_t Util::GetInt(std::string_view name, bool accountKey) { return GetInt(name, accountKey, 0); }

int32_t Util::GetInt(std::string_view name, bool accountKey, int32_t defaultValue) {
    return PlayerPrefs::GetInt(KeyOf(name, accountKey), defaultValue);
}

void Util::SetInt(std::string_view name, int32_t value, bool accountKey) {
    const std::string key = KeyOf(name, accountKey);
    PlayerPrefs::DeleteKey(key);
    PlayerPrefs::SetInt(key, value);
    PlayerPrefs::Save();
}

float Util::GetFloat(std::string_view name, float defaultValue, bool accountKey) {
    return PlayerPrefs::GetFloat(KeyOf(name, accountKey), defaultValue);
}

void Util::SetFloat(std::string_view name, float value, bool accountKey) {
    const std::string key = KeyOf(name, accountKey);
    PlayerPrefs::DeleteKey(key);
    PlayerPrefs::SetFloat(key, value);
    PlayerPrefs::Save();
}

std::string Util::GetString(std::string_view name, bool accountKey) { return PlayerPrefs::GetString(KeyOf(name, accountKey)); }

void Util::SetString(std::string_view name, std::string_view value, bool accountKey) {
    const std::string key = KeyOf(name, accountKey);
    PlayerPrefs::DeleteKey(key);
    PlayerPrefs::SetString(key, value);
    PlayerPrefs::Save();
}

void Util::RemoveData(std::string_view name, bool accountKey) { PlayerPrefs::DeleteKey(KeyOf(name, accountKey)); }

void Util::SetUserId(std::string id) { Const::UserId = std::move(id); }

// ---- screen and device ----

float Util::GetScreenScale() {
    const float h = static_cast<float>(engine::Screen::height());
    const float w = static_cast<float>(engine::Screen::width());
    return (h / w) / Const::TargetHWRate;
}

bool Util::IsLowHWRate() {
    const float s = GetScreenScale();
    return s < 1.0f - 2.0f * s / static_cast<float>(engine::Screen::height());
}

bool Util::IsHighHWRate() {
    const float s = GetScreenScale();
    return s > 1.0f + 2.0f * s / static_cast<float>(engine::Screen::height());
}

Rect Util::GetCameraViewport() {
    Rect r{0, 0, 1, 1};
    const float s = GetScreenScale();
    if (IsLowHWRate()) {
        r.width = s;
        r.x = (1.0f - s) / 2.0f;
    } else if (s > 1.0f) {
        r.height = 1.0f / s;
        r.y = (1.0f - 1.0f / s) / 2.0f;
    }
    return r;
}

const std::string& Util::GetDevice() {
    static const std::string device = "i6";
    return device;
}

Vector2 Util::GetDeviceSize() { return Vector2{750, 1334}; }

std::string Util::GetTargetDevice() {
    switch (engine::Application::platform()) {
        case engine::PlatformKind::IOS: return "iOS";
        case engine::PlatformKind::Android: return "Android";
        default: return "StandaloneWindows64";  // the editor runs on Linux here
    }
}

float Util::GetScaling() {
    // The UI root's pixel-size adjustment; unscaled until the UI stack exists.
    return Presentation::Get().Scaling();
}

// ---- JSON ----

std::optional<engine::Table> Util::JsonToHashtable(std::string_view content, bool flag) {
    nlohmann::json json = nlohmann::json::parse(content, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    engine::Variant v = engine::FromJson(json);
    return std::move(v.AsTable());
}

// ---- reload confirmation ----

void Util::ConfirmReload(const engine::Ref<engine::Object>& msgBox, const std::string& content) {
    if (!msgBox) return;
    auto* dialog = dynamic_cast<ConfirmDialog*>(msgBox.get());
    if (!dialog) return;
    dialog->Init(content, [](int result) {
        if (result == ConfirmDialog::kOk) Reload();
    });
}

// ---- scrambler ----

std::string Util::EncryptString(std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]) ^ static_cast<uint8_t>((i + m_keys[i % 4]) % 256);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::optional<std::string> Util::DecryptString(std::string_view text) {
    if (text.size() % 2 != 0) {
        Debugger::LogError("DecryptString Error!");
        return std::nullopt;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("DecryptString: not a hexadecimal digit");
    };
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size() / 2; ++i) {
        const int value = digit(text[2 * i]) * 16 + digit(text[2 * i + 1]);
        out += static_cast<char>(static_cast<uint8_t>(value) ^ static_cast<uint8_t>((i + m_keys[i % 4]) % 256));
    }
    return out;
}

}  // namespace Com::Vossa::Framework::Utils
