#pragma once
// The simulated device: what the host activity answers. Read from the app's optional "host.json"
// (in the app folder); every key is optional, and a missing one falls back to the engine's own value
// where the engine has one (paths, version, device model), else to the default below.
//
//   {
//     "package": "app.apk",              the app packed as a zip (files under "assets/"), relative
//                                        to the app folder; absent: the app folder itself
//     "screen": {"width": 1080, "height": 1920},
//     "uuid": "...", "imei": "...", "androidId": "...", "macAddress": "...",
//     "adid": "...",                     answered to "getADIDRequest"
//     "registrationToken": "...",        answered to "getRegistrationToken"
//     "sysVersion": 31, "appVersion": "1.0.0", "appBuild": 1,
//     "deviceName": "...", "deviceType": "phone",
//     "externalTempPath": "", "tempPath": "...",
//     "externalPersistentPath": "", "persistentPath": "...",
//     "availableInternalSpace": 8000000000,
//     "debuggable": false,
//     "safeArea": {...} or "...",        the safe-area JSON text (an object is written out as text)
//     "orientation": {"device": "portrait", "screen": "portrait"}
//                                        how the device is held and the screen drawn at start
//                                        (names in Orientation.h)
//     "installedApps": ["com.example.app"],
//     "failing": ["getIMEI"],            methods that fail on this device (the call throws)
//     "answers": {"login": "..."}        scripted answers: after a call of the named method, the
//                                        text goes to the callback that method answers through, at
//                                        the start of the next frame (never inside the call). An
//                                        object is sent as its JSON text; an array holds one answer
//                                        per call, in order, and its last answer repeats
//     "caFile": "certs/ca.pem"           the device's trust store for HTTPS (PEM, relative to the
//                                        app folder; "$NAME": the path in the environment variable
//                                        NAME, none when it is unset); absent: the system's
//     "sdks": {"facebook": {...}, ...}   the outside SDKs' scripted answers, kept as JSON text for
//                                        the SDK room, which feeds them to the stand-ins
//   }
//
// Other keys are left to the stand-ins that read them (the outside SDKs).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/host/Orientation.h"

namespace host {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct DeviceConfig {
    std::filesystem::path package;  // empty: the app folder
    std::optional<ScreenSize> screen;

    std::string uuid = "00000000-0000-4000-8000-000000000001";
    std::string imei = "860000000000001";
    std::string androidId = "a1b2c3d4e5f60718";
    std::string macAddress = "02:00:00:00:00:00";
    std::string adid = "00000000-0000-0000-0000-000000000000";
    std::string registrationToken = "headless-registration-token";
    int32_t sysVersion = 31;
    std::optional<std::string> appVersion;  // the engine's version
    int32_t appBuild = 1;
    std::optional<std::string> deviceName;  // the engine's device model
    std::string deviceType = "phone";
    std::string externalTempPath;
    std::optional<std::string> tempPath;        // the engine's temporary cache folder
    std::string externalPersistentPath;
    std::optional<std::string> persistentPath;  // the engine's persistent data folder
    int64_t availableInternalSpace = 8LL * 1024 * 1024 * 1024;
    bool debuggable = false;
    std::string safeArea = R"({"left":0,"top":0,"right":0,"bottom":0})";
    DeviceOrientation deviceOrientation = DeviceOrientation::Portrait;
    ScreenOrientation screenOrientation = ScreenOrientation::Portrait;
    std::set<std::string> installedApps;
    std::set<std::string> failing;
    std::map<std::string, std::string> answers;
    // Answers given one per call (the last one repeats); a method listed here is not in answers.
    std::map<std::string, std::vector<std::string>> answerLists;
    std::filesystem::path caFile;  // empty: the system's trust store
    std::string sdks;              // the "sdks" object's JSON text; empty: none
};

// Parses host.json's text. False with a one-line reason when it is not a JSON object or a known
// key has the wrong type.
bool ParseDeviceConfig(const nlohmann::ordered_json& json, DeviceConfig& out, std::string* error);
// Reads APP/host.json; a missing file gives the defaults. A relative "package" is resolved against
// appFolder.
bool LoadDeviceConfig(const std::filesystem::path& appFolder, DeviceConfig& out, std::string* error);

}  // namespace host
