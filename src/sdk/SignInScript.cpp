#include "sdk/SignInScript.h"

#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Debugger.h"
#include "platform/host/Activity.h"
#include "platform/sdks/SignInSdks.h"
#include "sdk/GlobalProviders.h"

namespace Com::Vossa::Framework::Manager::SignInScript {

namespace {

using Json = nlohmann::json;

// A missing key leaves the field as it came in, while a value of the wrong type throws inside and
// returns false. The outcome may be half filled by then, so the caller drops it.
bool ReadOutcome(const Json& j, sdks::Outcome& o) {
    if (!j.is_object()) return false;
    static const std::map<std::string, sdks::Answer> kAnswers{{"success", sdks::Answer::Success}, {"cancel", sdks::Answer::Cancel},
                                                             {"error", sdks::Answer::Error},     {"empty", sdks::Answer::Empty},
                                                             {"null", sdks::Answer::Null},       {"never", sdks::Answer::Never}};
    try {
        if (j.contains("answer")) {
            auto it = kAnswers.find(j.at("answer").get<std::string>());
            if (it == kAnswers.end()) return false;
            o.answer = it->second;
        }
        for (auto [key, field] : {std::pair{"userId", &o.userId}, {"token", &o.token}, {"name", &o.name},
                                  {"givenName", &o.givenName}, {"error", &o.error}, {"state", &o.state}})
            if (j.contains(key)) *field = j.at(key).get<std::string>();
        if (j.contains("code")) o.code = j.at("code").get<int32_t>();
        if (j.contains("bareFault")) o.bareFault = j.at("bareFault").get<bool>();
        if (j.contains("appleId")) o.appleId = j.at("appleId").get<bool>();
    } catch (const Json::exception&) {
        return false;
    }
    return true;
}

// An accepted outcome waiting for the rest of the text. The script pointer refers to the SDK's own
// script and is not owned here.
struct Queued {
    sdks::OutcomeScript* script;
    std::string operation;
    sdks::Outcome outcome;
};

}  // namespace

bool Apply(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is no object and so fails
    // the next check.
    const Json j = Json::parse(text, nullptr, false);
    auto fail = [](const std::string& why) {
        Debugger::LogError("The SDK stand-ins' script is not used: " + why);
        return false;
    };
    if (!j.is_object()) return fail("not a JSON object");
    const std::map<std::string, sdks::OutcomeScript*> scripts{{"facebook", &sdks::Facebook::Script()},
                                                               {"google", &sdks::GoogleSignIn::Script()},
                                                               {"line", &sdks::Line::Script()},
                                                               {"apple", &sdks::AppleAuth::Script()}};
    std::vector<Queued> queued;
    std::optional<bool> appleSupported;
    std::optional<std::string> webClientId;
    for (const auto& [sdk, ops] : j.items()) {
        auto script = scripts.find(sdk);
        if (script == scripts.end() || !ops.is_object()) return fail("\"" + sdk + "\" is not a known SDK's object");
        for (const auto& [op, value] : ops.items()) {
            // The type is part of the test: a "supported" holding a string goes on to the outcome
            // loop and is refused there.
            if (sdk == "apple" && op == "supported" && value.is_boolean()) {
                appleSupported = value.get<bool>();
                continue;
            }
            if (sdk == "google" && op == "webClientId" && value.is_string()) {
                webClientId = value.get<std::string>();
                continue;
            }
            // A lone outcome is treated as a list of one, and an empty list queues nothing.
            for (const Json& item : value.is_array() ? value : Json::array({value})) {
                sdks::Outcome o;
                if (!ReadOutcome(item, o)) return fail(sdk + "." + op + " holds something that is not an outcome");
                queued.push_back({script->second, op, std::move(o)});
            }
        }
    }
    // Pushing waits until here so that an error in the last entry cannot leave earlier entries
    // applied.
    for (Queued& q : queued) q.script->Push(q.operation, std::move(q.outcome));
    if (appleSupported) sdks::AppleAuth::SetSupported(*appleSupported);
    if (webClientId) Global_Google_SignIn_Config::WebClientId = *webClientId;
    return true;
}

void FromHost() {
    const std::string text = host::Activity::Current().config().sdks;
    if (!text.empty()) Apply(text);
}

}  // namespace Com::Vossa::Framework::Manager::SignInScript
