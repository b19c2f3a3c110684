// Util as the scripts see it: every member but the generic Add and Get.
#include <utility>

#include "core/Util.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Utils {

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

VOSSA_REGISTER_TYPE(Util, "Com.Vossa.Framework.Utils.Util");

}  // namespace Com::Vossa::Framework::Utils
