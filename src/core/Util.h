#pragma once
// The framework's static utilities: preference keys and the operations built on them, the screen
// ratio and device class that fit the 9:16 portrait picture to any screen, the JSON reader entry,
// main-thread dispatch of reloads and script text, the reload confirmation, the reversible text
// scrambler, components and scene objects, value conversions, time stamps and byte arrays.
//
// Preference keys: AppPrefKey = Const::AppPrefix + name; AccountPrefKey = Const::AppPrefix +
// Const::UserId + "_" + name. Every preference operation's accountKey flag picks the account form.
// Writes delete the key, set the value and save the store at once; reads never save.
//
// Main thread, except Reload and RunOnMainThread, which only post to the dispatcher.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Variant.h"

namespace engine {
class BoneAnimation;
class Material;
class Renderer;
class Shader;
class BoneAnimationState;
class Prefab;
template <class T>
class TypeBuilder;
}  // namespace engine
namespace toolkit {
class UIButton;
}  // namespace toolkit

namespace Com::Vossa::Framework::Utils {

// A normalised rectangle (the camera viewport) and a size; scripts see tables with these fields.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};
struct Vector2 {
    float x = 0, y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

// Local calendar time, as GetTime(timeStamp) gives it.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// A byte array or null, viewed without copying: from a vector, a string, a span, or nullptr.
class ByteArg {
public:
    ByteArg(std::nullptr_t) {}
    ByteArg(const std::vector<uint8_t>& v) : data_(v.data()), size_(v.size()), null_(false) {}
    ByteArg(std::span<const uint8_t> s) : data_(s.data()), size_(s.size()), null_(false) {}
    ByteArg(std::string_view s)
        : data_(reinterpret_cast<const uint8_t*>(s.data())), size_(s.size()), null_(false) {}
    ByteArg(const std::string& s) : ByteArg(std::string_view(s)) {}
    template <size_t N>
    ByteArg(const std::array<uint8_t, N>& a) : data_(a.data()), size_(N), null_(false) {}

    bool null() const { return null_; }
    std::span<const uint8_t> span() const { return {data_, size_}; }
    size_t size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool null_ = true;
};

// What ConfirmReload needs of a dialog: show the text and report the button chosen
// (kOk for OK). The message box implements it.
class ConfirmDialog {
public:
    static constexpr int kOk = 1;
    virtual ~ConfirmDialog() = default;
    virtual void Init(const std::string& content, std::function<void(int result)> onAnswer) = 0;
};

class Util {
public:
    // ---- preference keys and operations ----
    static std::string GetKey(std::string_view name);
    static std::string GetAppKey(std::string_view name);
    static bool HasKey(std::string_view name, bool accountKey);
    static int32_t GetInt(std::string_view name, bool accountKey);
    static int32_t GetInt(std::string_view name, bool accountKey, int32_t defaultValue);
    static void SetInt(std::string_view name, int32_t value, bool accountKey);
    static float GetFloat(std::string_view name, float defaultValue, bool accountKey);
    static void SetFloat(std::string_view name, float value, bool accountKey);
    static std::string GetString(std::string_view name, bool accountKey);
    static void SetString(std::string_view name, std::string_view value, bool accountKey);
    // Deletes the key; the store is not saved at once.
    static void RemoveData(std::string_view name, bool accountKey);
    static void SetUserId(std::string id);

    // ---- screen and device ----
    // (screen height / screen width) / Const::TargetHWRate, in single precision.
    static float GetScreenScale();
    static bool IsLowHWRate();
    static bool IsHighHWRate();
    static Rect GetCameraViewport();
    static const std::string& GetDevice();
    static Vector2 GetDeviceSize();
    static std::string GetTargetDevice();
    static float GetScaling();

    // ---- scripts, dispatch and reload ----
    // The top-level JSON object as a table (objects tables with text keys, arrays lists, integers
    // exact 64-bit integers, other numbers doubles); nothing when the text is not a JSON object.
    // The flag is ignored.
    static std::optional<engine::Table> JsonToHashtable(std::string_view content, bool flag = false);
    // Null for an empty name, or without a script host (an error is logged); otherwise the file's
    // first result when that is a table.
    static std::optional<engine::Variant> RequireLua(const std::string& name);
    // Any thread: runs the text in the game manager's script host in a later frame.
    static void RunOnMainThread(std::string luaStr);
    // Any thread: GameManager::Reload in a later frame.
    static void Reload();
    // Shows content in the dialog; OK reloads, any other answer does nothing. A destroyed (or
    // missing) dialog does nothing.
    static void ConfirmReload(const engine::Ref<engine::Object>& msgBox, const std::string& content);
    static std::string EncryptString(std::string_view text);
    // Nothing (and the error "DecryptString Error!") for an odd length; std::invalid_argument for
    // a character that is not a hexadecimal digit.
    static std::optional<std::string> DecryptString(std::string_view text);
    // The scrambler's four key bytes: a setting of the build, which stored texts must match.
    static inline std::array<uint8_t, 4> m_keys{0x3B, 0xA7, 0x5E, 0xC1};

    // ---- components and scene objects ----
    // Destroys every T on the object (at the end of the frame) and adds a new one. Null for null.
    template <class T>
    static T* Add(engine::GameObject* go);
    template <class T>
    static T* Add(engine::Transform* t);
    // T on the object, or on the child at the "a/b" path below it; null when absent.
    template <class T>
    static T* Get(const engine::GameObject* go, std::string_view subnode = {});
    template <class T>
    static T* Get(const engine::Component* c, std::string_view subnode = {});
    // Instantiates the template under parent, with scale 1, position 0 and the given name.
    static engine::GameObject* InitObject(const engine::Prefab* asset, engine::Transform* parent, const std::string& name);
    // The registered type assembly + "." + classname, added to the object; null when unknown.
    static engine::Component* AddComponent(engine::GameObject* go, const std::string& assembly, const std::string& classname);
    static void ChangeLayerRecursively(engine::Transform* t, int32_t layer);
    // The button's state (0 normal, 1 hover, 2 pressed, 3 disabled) at once; disabled switches its
    // box collider off and normal on again, the other two leave it. Null or another state: nothing.
    static void SetButtonState(toolkit::UIButton* button, int32_t state);
    // Every tween on the transform's object back to its beginning; the index is not used.
    static void ResetTweenGroup(engine::Transform* t, int32_t index);
    // The first state; null for null, and null with an error logged when it has none.
    static engine::BoneAnimationState* GetBoneAnimState(engine::BoneAnimation* anim);
    // The renderer's shared material, else the first non-null of its shared materials; null for
    // none.
    static engine::Material* GetRenderMaterial(engine::Renderer* renderer);
    // A material already named "... (Dynamic)" is returned as it is (its shader replaced when one
    // is given). Otherwise a new copy of it named name + " (Dynamic)", not saved and not editable,
    // with every property and keyword of the source and the given shader or the source's. Null,
    // with an error on the engine's log, for a failure.
    static engine::Material* CreateMaterial(engine::Material* material, engine::Shader* shader);

    // ---- the engine's state ----
    static bool IsDebugBuild();
    static bool NetAvailable();
    static bool IsWifi();
    static bool IsMobileNetwork();
    // The handle of the active scene (it changes with every scene load).
    static int32_t AcitveScene();
    static bool isLogin();

    // ---- values and time ----
    // Integers as they are; numbers rounded half to even; texts parsed as decimal; booleans 1/0;
    // null 0. Out of range or an unparsable text throws std::invalid_argument.
    static int32_t Int(const engine::Variant& value);
    static int64_t Long(const engine::Variant& value);
    // To float, then rounded to 2 decimal places, halves to even.
    static float Float(const engine::Variant& value);
    // [min, max); min when max <= min.
    static int32_t Random(int32_t min, int32_t max);
    // [min, max].
    static float Random(float min, float max);
    static std::string Uid(std::string_view text);
    static bool IsNumber(std::string_view text);
    static std::string FormatString(std::string_view format, std::span<const engine::Variant> values);
    static std::string ConcatString(std::span<const engine::Variant> values);
    static int64_t GetTime();
    // Throws std::invalid_argument when the stamp is not a decimal integer.
    static LocalDateTime GetTime(std::string_view timeStamp);
    static bool IsTimeSameDay(std::string_view stamp1, std::string_view stamp2);
    static std::string getTimestamp();
    // There is no managed collector here; the scripts' own is the script host's.
    static void GcCollect() {}

    // ---- byte arrays ----
    static bool BytesStartsWith(ByteArg bytes, ByteArg toFind);
    static bool BytesEndsWith(ByteArg bytes, ByteArg toFind);
    // Every start position is tested, the last included, so an array ending with toFind holds it.
    static bool BytesContains(ByteArg bytes, ByteArg toFind);
    // The first count bytes (never more than the array holds) as uppercase hex pairs joined by sep.
    static std::string GetBytesHexString(ByteArg bytes, int32_t count, std::string_view sep);

    static void Bind(engine::TypeBuilder<Util>& b);
};

// ---- templates ----

template <class T>
T* Util::Add(engine::GameObject* go) {
    if (!go) return nullptr;
    for (T* old : go->GetComponents<T>()) engine::Destroy(old);
    return go->AddComponent<T>();
}

template <class T>
T* Util::Add(engine::Transform* t) {
    return t ? Add<T>(&t->gameObject()) : nullptr;
}

template <class T>
T* Util::Get(const engine::GameObject* go, std::string_view subnode) {
    if (!go) return nullptr;
    if (subnode.empty()) return go->GetComponent<T>();
    const engine::GameObject* child = go->FindChild(subnode);
    return child ? child->GetComponent<T>() : nullptr;
}

template <class T>
T* Util::Get(const engine::Component* c, std::string_view subnode) {
    return c ? Get<T>(&c->gameObject(), subnode) : nullptr;
}

}  // namespace Com::Vossa::Framework::Utils
