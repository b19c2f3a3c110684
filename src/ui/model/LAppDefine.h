#pragma once
// Fixed numbers of the character-model host.
namespace LAppDefine {

inline constexpr bool DEBUG_LOG = true;
inline constexpr bool DEBUG_TOUCH_LOG = false;
inline constexpr bool DEBUG_DRAW_HIT_AREA = false;

inline constexpr float VIEW_MAX_SCALE = 2.0f;
inline constexpr float VIEW_MIN_SCALE = 0.8f;
inline constexpr float VIEW_LOGICAL_LEFT = -1.0f;
inline constexpr float VIEW_LOGICAL_RIGHT = 1.0f;
inline constexpr float VIEW_LOGICAL_MAX_LEFT = -2.0f;
inline constexpr float VIEW_LOGICAL_MAX_RIGHT = 2.0f;
inline constexpr float VIEW_LOGICAL_MAX_BOTTOM = -2.0f;
inline constexpr float VIEW_LOGICAL_MAX_TOP = 2.0f;
inline constexpr float SCREEN_WIDTH = 20.0f;
inline constexpr float SCREEN_HEIGHT = 20.0f;

inline constexpr const char* MOTION_GROUP_IDLE = "idle";
inline constexpr const char* MOTION_GROUP_TAP_BODY = "tap_body";
inline constexpr const char* MOTION_GROUP_FLICK_HEAD = "flick_head";
inline constexpr const char* MOTION_GROUP_PINCH_IN = "pinch_in";
inline constexpr const char* MOTION_GROUP_PINCH_OUT = "pinch_out";
inline constexpr const char* MOTION_GROUP_SHAKE = "shake";

inline constexpr const char* HIT_AREA_HEAD = "head";
inline constexpr const char* HIT_AREA_BODY = "body";

inline constexpr int PRIORITY_NONE = 0;
inline constexpr int PRIORITY_IDLE = 1;
inline constexpr int PRIORITY_NORMAL = 2;
inline constexpr int PRIORITY_FORCE = 3;

}  // namespace LAppDefine
