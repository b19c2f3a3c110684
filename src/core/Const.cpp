#include "core/Const.h"

namespace Com::Vossa::Framework::Utils {

std::string Const::LuaBasePath() { return "Assets/Lua"; }

std::string Const::LuaWrapPath() { return LuaBasePath() + "/Wrap"; }

}  // namespace Com::Vossa::Framework::Utils
