#pragma once
// The Lua 5.1 C API, from LuaJIT or PUC Lua as the build selects (both ship C headers).
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
