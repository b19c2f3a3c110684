#pragma once
// The application package that "readFile" reads from: either a folder (the app folder, files at its
// top) or the app packed as a zip archive with its files under "assets/", as an installed package
// keeps them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Whether a requested name stays inside the package: relative, not empty, no "." or ".." part,
// no backslash or NUL. Names that fail are never looked up.
bool IsPackageName(std::string_view name);

// The whole file, or nothing (missing, unreadable, a folder, or a name that leaves the package).
// *why says which, for the host's warning.
std::optional<std::string> ReadPackageFile(const std::filesystem::path& package, std::string_view name,
                                           std::string* why = nullptr);

}  // namespace host
