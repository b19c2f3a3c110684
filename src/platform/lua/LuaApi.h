#pragma once
// The Lua C API of whichever runtime the build selected: LuaJIT 2.1 by default, PUC Lua 5.1 with
// -DVOSSA_LUA_PUC=ON. Both speak the Lua 5.1 API; code here uses only that common part.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#if !defined(VOSSA_LUA_PUC)
#include <luajit.h>
#endif
int luaopen_lpeg(lua_State* L);
}
