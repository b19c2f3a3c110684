/*
 * Builds the two script paths from the engine's data path and publishes the constants and switches
 * to the scripts. Each path is computed anew on every call, the second from the first, so a change
 * to the base folder reaches both.
 */
#include "core/Const.h"

#include "platform/engine/Application.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Utils {

// No closing slash: a data path of "/data" gives "/data/Lua", and "/data/Lua/Wrap" for the wrap
// folder.
std::string Const::LuaBasePath() { return engine::Application::dataPath() + "/Lua"; }

std::string Const::LuaWrapPath() { return LuaBasePath() + "/Wrap"; }

// ---- script members ----

void Const::Bind(engine::TypeBuilder<Const>& b) {
    // Switches are bound by the address of their variable. AppPrefix is joined from AppName once
    // at start-up, so a later change of AppName does not reach it.
    b.StaticReadOnly("LuaEncode", [] { return LuaEncode; })
        .StaticReadOnly("AutoWrapMode", [] { return AutoWrapMode; })
        .StaticReadOnly("IncrmentLocalDataPath", [] { return std::string(IncrmentLocalDataPath); })
        .StaticProperty("UsePbc", &UsePbc)
        .StaticProperty("UseLpeg", &UseLpeg)
        .StaticProperty("UsePbLua", &UsePbLua)
        .StaticProperty("UseCJson", &UseCJson)
        .StaticProperty("UseSproto", &UseSproto)
        .StaticProperty("TimerInterval", &TimerInterval)
        .StaticProperty("GameFrameRate", &GameFrameRate)
        .StaticProperty("TargetHWRate", &TargetHWRate)
        .StaticProperty("AppName", &AppName)
        .StaticProperty("AppPrefix", &AppPrefix)
        .StaticProperty("UserId", &UserId)
        .StaticProperty("roleTag", &roleTag)
        .StaticProperty("GlobalFont", &GlobalFont)
        .StaticProperty("htmlTag", &htmlTag)
        .StaticProperty("htmlTag2", &htmlTag2)
        .StaticProperty("notFoundTag", &notFoundTag)
        .StaticProperty("rangeInvalid", &rangeInvalid)
        .StaticReadOnly("LuaBasePath", &Const::LuaBasePath)
        .StaticReadOnly("LuaWrapPath", &Const::LuaWrapPath);
}

}  // namespace Com::Vossa::Framework::Utils
