/*
 * Turns the app folder's host.json into a DeviceConfig. LoadDeviceConfig reads and parses the
 * text, hands the JSON to ParseDeviceConfig, then resolves the paths that depend on the folder or
 * the environment. ParseDeviceConfig checks each known key through a Reader, which notes a wrong
 * type and carries on. The caller's config is replaced only when everything passed, so a failed
 * load leaves it as it was.
 */
#include "platform/host/DeviceConfig.h"

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace host {

namespace {

// Ordered: a scripted answer written out keeps its members in the order host.json gives them.
using Json = nlohmann::ordered_json;

struct Reader {
    const Json& root;
    std::string* error;
    bool ok = true;

    // Only the first failure writes the message; later ones find ok already false, so the text
    // names the first bad key in reading order.
    bool Fail(const std::string& key, const char* want) {
        if (ok && error) *error = "host.json: \"" + key + "\" must be " + want;
        ok = false;
        return false;
    }

    // An absent key gives nullptr and leaves the field at its default. A key set to JSON null is
    // present, so the typed readers reject it.
    const Json* Find(const char* key) const {
        auto it = root.find(key);
        return it == root.end() ? nullptr : &*it;
    }

    void Text(const char* key, std::string& out) {
        if (const Json* v = Find(key)) {
            if (v->is_string()) out = v->get<std::string>();
            else Fail(key, "a string");
        }
    }
    void Text(const char* key, std::optional<std::string>& out) {
        if (const Json* v = Find(key)) {
            if (v->is_string()) out = v->get<std::string>();
            else Fail(key, "a string");
        }
    }
    void Int32(const char* key, int32_t& out) {
        if (const Json* v = Find(key)) {
            // The range is checked before the cast, so 3000000000 is an error and does not wrap to
            // a negative number. A fraction such as 5.0 is not an integer here and fails too.
            if (v->is_number_integer() && v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                v->get<int64_t>() <= std::numeric_limits<int32_t>::max())
                out = static_cast<int32_t>(v->get<int64_t>());
            else Fail(key, "a 32-bit integer");
        }
    }
    void Int64(const char* key, int64_t& out) {
        if (const Json* v = Find(key)) {
            // The JSON library stores large positive numbers as unsigned. 9223372036854775808, one
            // above the limit, would turn negative in get<int64_t>, so it is refused first.
            if (v->is_number_integer() && !(v->is_number_unsigned() && v->get<uint64_t>() > INT64_MAX))
                out = v->get<int64_t>();
            else Fail(key, "a 64-bit integer");
        }
    }
    void Bool(const char* key, bool& out) {
        if (const Json* v = Find(key)) {
            if (v->is_boolean()) out = v->get<bool>();
            else Fail(key, "true or false");
        }
    }
    void Names(const char* key, std::set<std::string>& out) {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_array()) {
            Fail(key, "an array of strings");
            return;
        }
        // Repeated names merge in the set. Names read before a bad item stay in out, but the
        // failure makes ParseDeviceConfig drop the whole config.
        for (const Json& item : *v) {
            if (!item.is_string()) {
                Fail(key, "an array of strings");
                return;
            }
            out.insert(item.get<std::string>());
        }
    }
};

}  // namespace

// Fills a local config and moves it to out at the end. Unknown top-level keys are ignored.
bool ParseDeviceConfig(const Json& json, DeviceConfig& out, std::string* error) {
    if (!json.is_object()) {
        if (error) *error = "host.json must hold a JSON object";
        return false;
    }
    DeviceConfig c;
    Reader r{json, error};

    std::string package;
    r.Text("package", package);
    c.package = package;
    if (const Json* s = r.Find("screen")) {
        auto member = [&](const char* name) -> const Json* {
            if (!s->is_object()) return nullptr;
            auto it = s->find(name);
            return it == s->end() ? nullptr : &*it;
        };
        const Json* w = member("width");
        const Json* h = member("height");
        // Both sides are required and must lie in 1 to 100000, which also keeps the casts to int
        // in range. A "screen" that is no object yields two null members and ends in the same
        // error.
        if (w && h && w->is_number_integer() && h->is_number_integer() && w->get<int64_t>() > 0 &&
            h->get<int64_t>() > 0 && w->get<int64_t>() <= 100000 && h->get<int64_t>() <= 100000)
            c.screen = ScreenSize{static_cast<int>(w->get<int64_t>()), static_cast<int>(h->get<int64_t>())};
        else r.Fail("screen", "{\"width\": pixels, \"height\": pixels}");
    }
    r.Text("uuid", c.uuid);
    r.Text("imei", c.imei);
    r.Text("androidId", c.androidId);
    r.Text("macAddress", c.macAddress);
    r.Text("adid", c.adid);
    r.Text("registrationToken", c.registrationToken);
    r.Int32("sysVersion", c.sysVersion);
    r.Text("appVersion", c.appVersion);
    r.Int32("appBuild", c.appBuild);
    r.Text("deviceName", c.deviceName);
    r.Text("deviceType", c.deviceType);
    r.Text("externalTempPath", c.externalTempPath);
    r.Text("tempPath", c.tempPath);
    r.Text("externalPersistentPath", c.externalPersistentPath);
    r.Text("persistentPath", c.persistentPath);
    r.Int64("availableInternalSpace", c.availableInternalSpace);
    r.Bool("debuggable", c.debuggable);
    if (const Json* v = r.Find("safeArea")) {
        // A string passes through unchanged, without a check that it holds JSON. An object goes
        // through the sorting JSON type, so {"y":1,"x":2} becomes {"x":2,"y":1}.
        if (v->is_string()) c.safeArea = v->get<std::string>();
        else if (v->is_object()) c.safeArea = nlohmann::json::parse(v->dump()).dump();  // as it always was: sorted
        else r.Fail("safeArea", "an object or a string");
    }
    if (const Json* v = r.Find("orientation")) {
        const char* expected = "{\"device\": a device orientation, \"screen\": a screen orientation}";
        if (!v->is_object()) {
            r.Fail("orientation", expected);
        } else {
            // Stricter than the top level: a key other than "device" or "screen" is an error, as
            // is an unknown name. Either key may be left out, which keeps its default.
            for (const auto& [key, value] : v->items()) {
                const std::string name = value.is_string() ? value.get<std::string>() : std::string();
                if (key == "device" && Orientation::DeviceFromName(name)) c.deviceOrientation = *Orientation::DeviceFromName(name);
                else if (key == "screen" && Orientation::ScreenFromName(name)) c.screenOrientation = *Orientation::ScreenFromName(name);
                else r.Fail("orientation", expected);
            }
        }
    }
    r.Names("installedApps", c.installedApps);
    r.Names("failing", c.failing);
    if (const Json* v = r.Find("answers")) {
        if (!v->is_object()) {
            r.Fail("answers", "an object of strings");
        } else {
            // One answer: a text, or an object sent as its JSON text.
            auto answer = [](const Json& a) -> std::optional<std::string> {
                if (a.is_string()) return a.get<std::string>();
                if (a.is_object()) return a.dump();
                return std::nullopt;
            };
            for (const auto& [method, value] : v->items()) {
                // A list such as ["x", {"k":1}] is stored in answerLists as the texts x and
                // {"k":1}; a single value goes to answers. An empty list falls through to the last
                // branch and is an error.
                if (value.is_array() && !value.empty()) {
                    std::vector<std::string>& list = c.answerLists[method];
                    for (const Json& item : value) {
                        if (auto text = answer(item)) list.push_back(*text);
                        else r.Fail("answers", "an object of texts, objects or lists of them");
                    }
                } else if (auto text = answer(value)) {
                    c.answers[method] = *text;
                } else {
                    r.Fail("answers", "an object of texts, objects or lists of them");
                }
            }
        }
    }
    if (const Json* v = r.Find("sdks")) {
        if (v->is_object()) c.sdks = v->dump();
        else r.Fail("sdks", "an object");
    }
    std::string caFile;
    r.Text("caFile", caFile);
    c.caFile = caFile;
    if (!r.ok) return false;
    out = std::move(c);
    return true;
}

bool LoadDeviceConfig(const std::filesystem::path& appFolder, DeviceConfig& out, std::string* error) {
    const std::filesystem::path file = appFolder / "host.json";
    std::error_code ec;
    // A missing host.json is no error and gives the default device. The error_code overload does
    // not throw, and a path that cannot be checked counts as missing.
    if (!std::filesystem::exists(file, ec)) {
        out = DeviceConfig{};
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return false;
    }
    // Parsing without exceptions turns bad text, an empty file included, into a discarded value
    // that is tested next.
    Json json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = file.string() + " is not valid JSON";
        return false;
    }
    DeviceConfig parsed;
    if (!ParseDeviceConfig(json, parsed, error)) return false;
    // "data" becomes appFolder/data, an absolute path stays as it is, and an empty one stays empty
    // so that it still reads as not set.
    if (!parsed.package.empty() && parsed.package.is_relative()) parsed.package = appFolder / parsed.package;
    // "$NAME" is replaced by the environment variable NAME, or by an empty path when it is unset.
    // This comes before the relative check below, so a relative path from the variable is also
    // taken from the app folder.
    if (const std::string ca = parsed.caFile.string(); ca.starts_with("$")) {
        const char* value = std::getenv(ca.c_str() + 1);
        parsed.caFile = value ? value : "";
    }
    if (!parsed.caFile.empty() && parsed.caFile.is_relative()) parsed.caFile = appFolder / parsed.caFile;
    out = std::move(parsed);
    return true;
}

}  // namespace host
