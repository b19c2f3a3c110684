// Util: preference keys, screen and device, JSON, the reload confirmation and the scrambler.
#include "core/Util.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "core/Const.h"
#include "core/Debugger.h"
#include "core/Presentation.h"
#include "platform/engine/BoneAnimation.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIButton.h"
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

// ---- script members: every member but the generic Add and Get ----

namespace {

using engine::Table;
using engine::Variant;

Table RectTable(const Rect& r) {
    Table t;
    t.Set("x", r.x);
    t.Set("y", r.y);
    t.Set("width", r.width);
    t.Set("height", r.height);
    return t;
}

Table Vector2Table(const Vector2& v) {
    Table t;
    t.Set("x", v.x);
    t.Set("y", v.y);
    return t;
}

Table DateTable(const LocalDateTime& d) {
    Table t;
    t.Set("Year", d.year);
    t.Set("Month", d.month);
    t.Set("Day", d.day);
    t.Set("Hour", d.hour);
    t.Set("Minute", d.minute);
    t.Set("Second", d.second);
    t.Set("Millisecond", d.millisecond);
    return t;
}

ByteArg Bytes(const std::optional<std::string>& s) { return s ? ByteArg(*s) : ByteArg(nullptr); }

template <size_t>
using Value = Variant;

// Composite formatting and concatenation take their values as separate arguments; one overload
// per count, so that the count the script passed is the count formatted.
template <size_t... I>
void AddFormatOverloads(engine::TypeBuilder<Util>& b, std::index_sequence<I...>) {
    b.StaticMethod("FormatString", [](std::string format, Value<I>... values) {
        const Variant args[] = {Variant(), values...};
        return Util::FormatString(format, std::span<const Variant>(args + 1, sizeof...(I)));
    });
    b.StaticMethod("ConcatString", [](Value<I>... values) {
        const Variant args[] = {Variant(), values...};
        return Util::ConcatString(std::span<const Variant>(args + 1, sizeof...(I)));
    });
}

template <size_t... N>
void AddFormatFamily(engine::TypeBuilder<Util>& b, std::index_sequence<N...>) {
    (AddFormatOverloads(b, std::make_index_sequence<N>{}), ...);
}

}  // namespace

void Util::Bind(engine::TypeBuilder<Util>& b) {
    using S = std::string;
    b.StaticMethod("GetKey", [](const S& name) { return GetKey(name); })
        .StaticMethod("GetAppKey", [](const S& name) { return GetAppKey(name); })
        .StaticMethod("HasKey", [](const S& name, bool accountKey) { return HasKey(name, accountKey); })
        .StaticMethod("GetInt", [](const S& name, bool accountKey) { return GetInt(name, accountKey); })
        .StaticMethod("GetInt", [](const S& name, bool accountKey, int32_t d) { return GetInt(name, accountKey, d); })
        .StaticMethod("SetInt", [](const S& name, int32_t v, bool accountKey) { SetInt(name, v, accountKey); })
        .StaticMethod("GetFloat", [](const S& name, float d, bool accountKey) { return GetFloat(name, d, accountKey); })
        .StaticMethod("SetFloat", [](const S& name, float v, bool accountKey) { SetFloat(name, v, accountKey); })
        .StaticMethod("GetString", [](const S& name, bool accountKey) { return GetString(name, accountKey); })
        .StaticMethod("SetString", [](const S& name, const S& v, bool accountKey) { SetString(name, v, accountKey); })
        .StaticMethod("RemoveData", [](const S& name, bool accountKey) { RemoveData(name, accountKey); })
        .StaticMethod("SetUserId", [](const S& id) { SetUserId(id); })
        .StaticMethod("GetScreenScale", &Util::GetScreenScale)
        .StaticMethod("IsLowHWRate", &Util::IsLowHWRate)
        .StaticMethod("IsHighHWRate", &Util::IsHighHWRate)
        .StaticMethod("GetCameraViewport", [] { return RectTable(GetCameraViewport()); })
        .StaticMethod("GetDevice", [] { return GetDevice(); })
        .StaticMethod("GetDeviceSize", [] { return Vector2Table(GetDeviceSize()); })
        .StaticMethod("GetTargetDevice", &Util::GetTargetDevice)
        .StaticMethod("GetScaling", &Util::GetScaling)
        .StaticMethod(
            "JsonToHashtable",
            [](const S& content, std::optional<Table>& out, bool flag) { out = JsonToHashtable(content, flag); },
            {Variant(false)})
        .StaticMethod("RequireLua", [](const S& name) { return RequireLua(name); })
        .StaticMethod("RunOnMainThread", [](const S& text) { RunOnMainThread(text); })
        .StaticMethod("Reload", &Util::Reload)
        .StaticMethod("ConfirmReload",
                      [](engine::Ref<engine::Component> msgBox, const S& content) {
                          ConfirmReload(engine::Ref<engine::Object>(msgBox), content);
                      })
        .StaticMethod("EncryptString", [](const S& text) { return EncryptString(text); })
        .StaticMethod("DecryptString", [](const S& text) { return DecryptString(text); })
        .StaticMethod("InitObject", [](engine::Prefab* asset, engine::Transform* parent,
                                       const S& name) { return InitObject(asset, parent, name); })
        .StaticMethod("AddComponent", &Util::AddComponent)
        .StaticMethod("ChangeLayerRecursively", &Util::ChangeLayerRecursively)
        .StaticMethod("SetButtonState", &Util::SetButtonState)
        .StaticMethod("ResetTweenGroup", &Util::ResetTweenGroup)
        .StaticMethod("GetBoneAnimState", &Util::GetBoneAnimState)
        .StaticMethod("GetRenderMaterial", &Util::GetRenderMaterial)
        .StaticMethod("CreateMaterial", &Util::CreateMaterial)
        .StaticMethod("IsDebugBuild", &Util::IsDebugBuild)
        .StaticMethod("NetAvailable", &Util::NetAvailable)
        .StaticMethod("IsWifi", &Util::IsWifi)
        .StaticMethod("IsMobileNetwork", &Util::IsMobileNetwork)
        .StaticMethod("AcitveScene", &Util::AcitveScene)
        .StaticMethod("isLogin", &Util::isLogin)
        .StaticMethod("Int", &Util::Int)
        .StaticMethod("Long", &Util::Long)
        .StaticMethod("Float", &Util::Float)
        .StaticMethod("Random", engine::Overload<int32_t(int32_t, int32_t)>(&Util::Random))
        .StaticMethod("Random", engine::Overload<float(float, float)>(&Util::Random))
        .StaticMethod("Uid", [](const S& text) { return Uid(text); })
        .StaticMethod("IsNumber", [](const S& text) { return IsNumber(text); })
        .StaticMethod("GetTime", [] { return GetTime(); })
        .StaticMethod("GetTime", [](const S& stamp) { return DateTable(GetTime(stamp)); })
        .StaticMethod("IsTimeSameDay", [](const S& a, const S& c) { return IsTimeSameDay(a, c); })
        .StaticMethod("getTimestamp", &Util::getTimestamp)
        .StaticMethod("GcCollect", &Util::GcCollect)
        .StaticMethod("BytesStartsWith", [](const std::optional<S>& bytes, const std::optional<S>& toFind) {
            return BytesStartsWith(Bytes(bytes), Bytes(toFind));
        })
        .StaticMethod("BytesEndsWith", [](const std::optional<S>& bytes, const std::optional<S>& toFind) {
            return BytesEndsWith(Bytes(bytes), Bytes(toFind));
        })
        .StaticMethod("BytesContains", [](const std::optional<S>& bytes, const std::optional<S>& toFind) {
            return BytesContains(Bytes(bytes), Bytes(toFind));
        })
        .StaticMethod("GetBytesHexString", [](const std::optional<S>& bytes, int32_t count, const S& sep) {
            return GetBytesHexString(Bytes(bytes), count, sep);
        });
    AddFormatFamily(b, std::make_index_sequence<9>{});
}

}  // namespace Com::Vossa::Framework::Utils
