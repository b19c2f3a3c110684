#pragma once
// Messages into script tables, and the defaults that decoded tables serve for missing fields.
//
// A decoded message is a table holding the fields the bytes carried, plus an empty array for
// every repeated field that had no element. Its metatable's __index serves the rest: scalar
// fields read as their declared defaults, enums as their default value's name, and a missing
// message field as the shared read-only "absent" message of its type (a table whose own fields
// read as defaults; writing into it raises an error; encode treats it as still missing).
//
// These functions allocate Lua memory and may raise Lua errors; per Module.h they keep no C++
// objects with destructors on their frames.
#include "platform/lua/protobuf/Module.h"
#include "platform/lua/protobuf/WirePlan.h"

namespace luapb {

// `env` is the stack index of the module state's environment table in all of these.

// Pushes a decoded table of the message. `spare` backs the string getters.
void PushMessage(lua_State* L, int env, const google::protobuf::Message& message, std::string* spare);
// Pushes the outermost message of a plan (see WirePlan.h): the same table PushMessage makes of the
// library's message from the same bytes.
void PushPlanned(lua_State* L, int env, const DecodePlan& plan);
// Pushes one field's value as decode shows it: the carried value, or its default when absent.
void PushFieldOrDefault(lua_State* L, int env, const google::protobuf::Message& message,
                        const google::protobuf::FieldDescriptor* field, std::string* spare);
// Pushes a scalar or enum field's default value.
void PushDefault(lua_State* L, const google::protobuf::FieldDescriptor* field);
// Pushes the shared absent message of a type.
void PushAbsent(lua_State* L, int env, const google::protobuf::Descriptor* type);

// Sets every scalar and enum field whose key is nil in the table at `index` to its default and
// every such repeated field to a new empty array; message fields stay unset.
void FillDefaults(lua_State* L, int index, const google::protobuf::Descriptor* type);

// The type of a decoded (or absent) message table at `index`, or null for any other value.
const google::protobuf::Descriptor* DecodedType(lua_State* L, int env, int index, bool* absent);

// Makes the decoded table at `index` plain, in place and recursively: defaults written in,
// metatables removed, absent messages dropped. `depth` is 0 for the outermost message. Answers
// false when the nesting is too deep.
bool ExtractInPlace(lua_State* L, int env, int index, const google::protobuf::Descriptor* type, int depth);

}  // namespace luapb
