#pragma once
// Constants and switches of the framework. Everything but the three compile-time constants and the
// two derived paths may be changed by the scripts.
#include <string>
#include <string_view>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Com::Vossa::Framework::Utils {

class Const {
public:
    static constexpr bool LuaEncode = false;
    static constexpr bool AutoWrapMode = true;
    static constexpr std::string_view IncrmentLocalDataPath =
        "Assets/Scripts/Editor/KaphToolPackages/IncrementData/increment_data.lua.txt";

    static inline bool UsePbc = true;
    static inline bool UseLpeg = true;
    static inline bool UsePbLua = false;
    static inline bool UseCJson = false;
    static inline bool UseSproto = false;

    static inline int TimerInterval = 1;
    static inline int GameFrameRate = 30;
    static inline float TargetHWRate = 16.0f / 9.0f;

    static inline std::string AppName = "Fenwaxbrookdale";
    static inline std::string AppPrefix = AppName + "_";
    static inline std::string UserId;
    static inline int roleTag = 1;
    static inline std::string GlobalFont = "droidfont";

    // Byte markers the scripts test downloaded bodies against.
    static inline std::string htmlTag = "<html>";
    static inline std::string htmlTag2 = "<!DOCTYPE";
    static inline std::string notFoundTag = "404 Not Found";
    static inline std::string rangeInvalid = "416 Requested Range Not Satisfiable";

    static void Bind(engine::TypeBuilder<Const>& b);

    // Editor tooling paths under the engine's data path.
    static std::string LuaBasePath();
    static std::string LuaWrapPath();
};

}  // namespace Com::Vossa::Framework::Utils
