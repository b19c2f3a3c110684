#pragma once
// Composite formatting as the framework's log lines use it: "{0}", "{1}", ... replaced by the
// arguments' text forms, "{{" and "}}" for literal braces, "{n,width}" pads, "{n:spec}" is accepted
// and ignored. Text that is not a valid format (a stray brace, an index past the arguments) yields
// nullopt; callers then keep the raw text.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Com::Vossa::Framework::Utils {

std::optional<std::string> TryCompositeFormat(std::string_view format, std::span<const std::string> args);

// Never fails: a bad format gives the raw text followed by the arguments, separated by blanks.
std::string CompositeFormat(std::string_view format, std::span<const std::string> args);

}  // namespace Com::Vossa::Framework::Utils
