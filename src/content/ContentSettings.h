#pragma once
// The content keys' build settings (apps/bundletool/CMakeLists.txt): the seeds of the two bundle
// keys and the constant that enciphered bundles XOR their stored name with. The bundle tool uses
// the same values, so content it enciphers opens here.
#include <cstdint>
#include <string_view>

#if !defined(VOSSA_BUNDLE_KEY_SEED) || !defined(VOSSA_LUA_KEY_SEED) || !defined(VOSSA_TRAILER_NAME_XOR)
#error "the content key settings come from the build (VOSSA_BUNDLE_KEY_SEED, VOSSA_LUA_KEY_SEED, VOSSA_TRAILER_NAME_XOR)"
#endif

namespace Com::Vossa::Framework::Manager::ContentSettings {

inline constexpr std::string_view kBundleKeySeed = VOSSA_BUNDLE_KEY_SEED;
inline constexpr std::string_view kLuaKeySeed = VOSSA_LUA_KEY_SEED;
inline constexpr std::uint8_t kTrailerNameXor = VOSSA_TRAILER_NAME_XOR;
static_assert(kBundleKeySeed.size() == 32 && kLuaKeySeed.size() == 32, "the key seeds are 32 characters long");

}  // namespace Com::Vossa::Framework::Manager::ContentSettings
