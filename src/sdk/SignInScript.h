#pragma once
// The outside SDK stand-ins' scripted answers from the device (host.json's "sdks" object):
//
//   {"facebook": {"login": OUTCOME or [OUTCOME...], "graph": ..., "share": ..., "refresh": ..., "init": ...},
//    "google":   {"webClientId": "...", "signin": ...},
//    "line":     {"login": ..., "logout": ..., "profile": ...},
//    "apple":    {"supported": true, "state": ..., "quick": ..., "login": ...}}
//
// OUTCOME: {"answer": "success" | "cancel" | "error" | "empty" | "null" | "never", "userId", "token",
// "name", "givenName", "error", "code", "bareFault", "state", "appleId"}, every key optional.
// A list is answered one per call, in order; then the stand-in's default success.
#include <string>

namespace Com::Vossa::Framework::Manager::SignInScript {

// Queues the answers of the text; false, with the reason logged, when it is not such an object
// (nothing is queued then).
bool Apply(const std::string& json);
// The current host activity's "sdks" object, when it has one.
void FromHost();

}  // namespace Com::Vossa::Framework::Manager::SignInScript
