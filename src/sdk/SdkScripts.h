#pragma once
// The script host as the SDK room uses it: texts of the scripts' tables and calls of script
// functions. Without a host the text is empty and the call is dropped; a script error is reported
// by the host and ends only that call. Main thread.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/engine/Variant.h"

namespace Com::Vossa::Framework::Manager::SdkScripts {

std::string Text(std::string_view dottedPath);
void Call(std::string_view function, std::initializer_list<engine::Variant> args = {});

}  // namespace Com::Vossa::Framework::Manager::SdkScripts
