/*
 * Turns protocol-buffer values into Lua values by two routes: PushMessage reads a parsed message
 * through reflection, and PushPlanned reads wire bytes through a DecodePlan. Both attach a
 * per-type metatable that EnsureType builds on first use and keeps in the environment table at
 * index env, whose slots map types to metatables and absent messages, and metatables back to
 * types. Reads of missing fields go through that metatable. ExtractInPlace undoes this,
 * recognising messages by their metatables and writing the defaults in. Stack indices passed
 * between these functions must not be relative to the top, since values are pushed while they are
 * in use.
 */
#include "platform/lua/protobuf/TablePusher.h"

#include "platform/lua/protobuf/Scalars.h"

#include <bit>
#include <cstring>

namespace luapb {

namespace gpb = google::protobuf;
using FD = gpb::FieldDescriptor;

namespace {

// Marks a repeated field in a type's defaults table: each read of a missing one gets a new array.
char kRepeatedTag;

// A type's descriptor address is its key in the environment's tables. The const is cast away only
// because lightuserdata takes a plain void pointer; the readers cast it back.
void* Key(const gpb::Descriptor* type) { return const_cast<gpb::Descriptor*>(type); }

void PushName(lua_State* L, const FD* field) {
    const std::string& name = field->name();
    lua_pushlstring(L, name.data(), name.size());
}

// 9007199254740992 (2^53) goes out as a number, 9007199254740993 as a string of digits. Lua copies
// the text, so the local buffer may end with the call.
void PushInt64(lua_State* L, int64_t v) {
    if (FitsDouble(v)) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return;
    }
    char buf[kDecimalBuffer];
    lua_pushlstring(L, buf, FormatInt64(v, buf));
}

void PushUInt64(lua_State* L, uint64_t v) {
    if (FitsDouble(v)) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return;
    }
    char buf[kDecimalBuffer];
    lua_pushlstring(L, buf, FormatUInt64(v, buf));
}

void PushEnum(lua_State* L, const FD* field, int number) {
    // A number that an open (proto3) enum does not name stays a number.
    const gpb::EnumValueDescriptor* value = field->enum_type()->FindValueByNumber(number);
    if (value == nullptr) {
        lua_pushnumber(L, number);
        return;
    }
    lua_pushlstring(L, value->name().data(), value->name().size());
}

void PushString(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

// __index of decoded and absent messages. Upvalues: the type's defaults table, the module state.
int DefaultsIndex(lua_State* L) {
    // This leaves the key on top, where the raw read replaces it with the entry from the defaults
    // table. A key that is no field reads as nil.
    lua_settop(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    // PushDefault never yields a lightuserdata, so one found here is a marker: the repeated tag or
    // the address of a message field's type.
    if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) return 1;
    void* tag = lua_touserdata(L, -1);
    if (tag == &kRepeatedTag) {
        // The new array is not stored in the message, so elements a script adds to it are lost
        // unless the script also assigns the array to the field.
        lua_newtable(L);
        return 1;
    }
    // The tag is now known to be a descriptor address, and it is followed only after the module
    // state is found open.
    if (StateAt(L, lua_upvalueindex(2)) == nullptr) return luaL_error(L, "protobuf: the module is closed");
    // The state's environment is the table that the other functions take as env; here it is
    // fetched from the upvalue, as a metamethod receives no such index.
    lua_getfenv(L, lua_upvalueindex(2));
    PushAbsent(L, lua_gettop(L), static_cast<const gpb::Descriptor*>(tag));
    return 1;
}

// __newindex of absent messages. Upvalues: lightuserdata of the type, the module state.
int AbsentNewIndex(lua_State* L) {
    if (StateAt(L, lua_upvalueindex(2)) == nullptr) return luaL_error(L, "protobuf: the module is closed");
    const auto* type = static_cast<const gpb::Descriptor*>(lua_touserdata(L, lua_upvalueindex(1)));
    // A key that is not a string is shown by its Lua type, so an assignment to index 1 reports
    // 'number'.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
    return luaL_error(L,
                      "protobuf: cannot set '%s' in a missing %s message (it is a shared default); "
                      "assign a table to the field that holds it",
                      key, type->full_name().c_str());
}

// Builds the defaults table, both metatables and the absent message of a type, once per state.
void EnsureType(lua_State* L, int env, const gpb::Descriptor* type) {
    luaL_checkstack(L, 10, "protobuf: out of stack");
    // An entry in kEnvMeta means the type has been built, so later calls stop after this one
    // lookup.
    lua_rawgeti(L, env, kEnvMeta);
    lua_pushlightuserdata(L, Key(type));
    lua_rawget(L, -2);
    bool known = !lua_isnil(L, -1);
    lua_pop(L, 2);
    if (known) return;

    // The indices below count from top, and the settop at the end drops everything above it, so
    // the caller's stack is unchanged.
    int top = lua_gettop(L);
    lua_createtable(L, 0, type->field_count());  // top+1: defaults
    int defaults = top + 1;
    for (int i = 0; i < type->field_count(); ++i) {
        const FD* field = type->field(i);
        PushName(L, field);
        // Storing a message field's type address instead of its absent message also keeps a type
        // that contains itself from recursing here without end.
        if (field->is_repeated())
            lua_pushlightuserdata(L, &kRepeatedTag);
        else if (field->cpp_type() == FD::CPPTYPE_MESSAGE)
            lua_pushlightuserdata(L, Key(field->message_type()));  // absent message made on first read
        else
            PushDefault(L, field);
        lua_rawset(L, defaults);
    }

    lua_createtable(L, 0, 1);  // top+2: metatable of decoded messages
    lua_pushvalue(L, defaults);
    lua_rawgeti(L, env, kEnvState);
    lua_pushcclosure(L, DefaultsIndex, 2);
    // One closure serves both metatables: this copy goes into the first, and the original stays on
    // the stack for the second.
    lua_pushvalue(L, -1);
    lua_setfield(L, top + 2, "__index");

    lua_createtable(L, 0, 2);  // metatable of the absent message, moved below the closure to top+3
    // The closure is at top+3 and the new table at top+4. The insert swaps them, so setfield can
    // pop the closure into the table.
    lua_insert(L, -2);
    lua_setfield(L, top + 3, "__index");
    lua_pushlightuserdata(L, Key(type));
    lua_rawgeti(L, env, kEnvState);
    lua_pushcclosure(L, AbsentNewIndex, 2);
    lua_setfield(L, top + 3, "__newindex");
    int meta = top + 2, absentMeta = top + 3;

    // Writes one entry into a slot's table, either from type to value or from value to type. The
    // first direction serves PushMeta and PushAbsent, the second lets DecodedType recognise a
    // table by its metatable.
    auto remember = [&](EnvSlot slot, int keyIndex, bool keyIsType) {
        lua_rawgeti(L, env, slot);
        if (keyIsType) {
            lua_pushlightuserdata(L, Key(type));
            lua_pushvalue(L, keyIndex);
        } else {
            lua_pushvalue(L, keyIndex);
            lua_pushlightuserdata(L, Key(type));
        }
        lua_rawset(L, -3);
        lua_pop(L, 1);
    };
    remember(kEnvMeta, meta, true);
    remember(kEnvMetaTypes, meta, false);
    remember(kEnvAbsentTypes, absentMeta, false);

    // This table has to stay empty: __newindex fires only for keys a table lacks, so a stored
    // field could be overwritten without the error.
    lua_newtable(L);  // the absent message itself
    lua_pushvalue(L, absentMeta);
    lua_setmetatable(L, -2);
    remember(kEnvAbsent, lua_gettop(L), true);
    lua_settop(L, top);
}

// Leaves just the metatable on the stack. EnsureType has to run first, or the first message of a
// type would find no entry.
void PushMeta(lua_State* L, int env, const gpb::Descriptor* type) {
    EnsureType(L, env, type);
    lua_rawgeti(L, env, kEnvMeta);
    lua_pushlightuserdata(L, Key(type));
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// spare is scratch space for GetStringReference, used when the message does not hold the value as
// a std::string. Lua copies the bytes at once, so one string serves a whole message tree.
void PushSingular(lua_State* L, int env, const gpb::Message& m, const FD* f, std::string* spare) {
    const gpb::Reflection* r = m.GetReflection();
    switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: lua_pushnumber(L, r->GetInt32(m, f)); return;
    case FD::CPPTYPE_UINT32: lua_pushnumber(L, r->GetUInt32(m, f)); return;
    case FD::CPPTYPE_INT64: PushInt64(L, r->GetInt64(m, f)); return;
    case FD::CPPTYPE_UINT64: PushUInt64(L, r->GetUInt64(m, f)); return;
    case FD::CPPTYPE_DOUBLE: lua_pushnumber(L, r->GetDouble(m, f)); return;
    case FD::CPPTYPE_FLOAT: lua_pushnumber(L, r->GetFloat(m, f)); return;
    case FD::CPPTYPE_BOOL: lua_pushboolean(L, r->GetBool(m, f)); return;
    // GetEnumValue answers the plain number, so a value the enum does not name still reaches
    // PushEnum.
    case FD::CPPTYPE_ENUM: PushEnum(L, f, r->GetEnumValue(m, f)); return;
    case FD::CPPTYPE_STRING: PushString(L, r->GetStringReference(m, f, spare)); return;
    case FD::CPPTYPE_MESSAGE: PushMessage(L, env, r->GetMessage(m, f), spare); return;
    }
    lua_pushnil(L);
}

void PushElement(lua_State* L, int env, const gpb::Message& m, const FD* f, int i, std::string* spare) {
    const gpb::Reflection* r = m.GetReflection();
    switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: lua_pushnumber(L, r->GetRepeatedInt32(m, f, i)); return;
    case FD::CPPTYPE_UINT32: lua_pushnumber(L, r->GetRepeatedUInt32(m, f, i)); return;
    case FD::CPPTYPE_INT64: PushInt64(L, r->GetRepeatedInt64(m, f, i)); return;
    case FD::CPPTYPE_UINT64: PushUInt64(L, r->GetRepeatedUInt64(m, f, i)); return;
    case FD::CPPTYPE_DOUBLE: lua_pushnumber(L, r->GetRepeatedDouble(m, f, i)); return;
    case FD::CPPTYPE_FLOAT: lua_pushnumber(L, r->GetRepeatedFloat(m, f, i)); return;
    case FD::CPPTYPE_BOOL: lua_pushboolean(L, r->GetRepeatedBool(m, f, i)); return;
    case FD::CPPTYPE_ENUM: PushEnum(L, f, r->GetRepeatedEnumValue(m, f, i)); return;
    case FD::CPPTYPE_STRING: PushString(L, r->GetRepeatedStringReference(m, f, i, spare)); return;
    case FD::CPPTYPE_MESSAGE: PushMessage(L, env, r->GetRepeatedMessage(m, f, i), spare); return;
    }
    lua_pushnil(L);
}

void PushArray(lua_State* L, int env, const gpb::Message& m, const FD* f, std::string* spare) {
    int n = m.GetReflection()->FieldSize(m, f);
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        PushElement(L, env, m, f, i, spare);
        // Field element 0 becomes array index 1.
        lua_rawseti(L, -2, i + 1);
    }
}

// ---- from a plan: the values as the library reads them off the wire ----

std::uint64_t VarintAt(const unsigned char* p) {
    // Each byte carries seven bits, lowest group first, and a clear top bit ends the number. For
    // E8 07, 0x68 is 104 and 7 << 7 is 896, which gives 1000. No length is passed, so p must start
    // a complete varint of at most ten bytes.
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint64_t b = *p++;
        v |= (b & 0x7f) << shift;
        if (b < 0x80) return v;
    }
}

const unsigned char* VarintEnd(const unsigned char* p) {
    while (*p >= 0x80) ++p;
    return p + 1;
}

static_assert(std::endian::native == std::endian::little, "fixed-width wire values are read in place");

template <class T>
T FixedAt(const unsigned char* p) {
    // Wire values have no alignment, so the bytes are copied instead of being read through a T
    // pointer.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Even codes are the non-negative numbers and odd codes the negative ones. For 3, v >> 1 is 1 and
// the mask is all ones, giving -2; for 4, the mask is 0, giving 2.
std::int32_t ZigZag32(std::uint32_t v) { return static_cast<std::int32_t>((v >> 1) ^ (~(v & 1) + 1)); }
std::int64_t ZigZag64(std::uint64_t v) { return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1)); }

// One scalar at p; answers where the next one starts.
const unsigned char* PushWireScalar(lua_State* L, const WireField& f, const unsigned char* p) {
    switch (f.type) {
    // The varint is read at 64 bits and then cut to the field's width. A negative int32 travels
    // sign-extended in ten bytes, and its low 32 bits give the number back.
    case FD::TYPE_INT32: lua_pushnumber(L, static_cast<std::int32_t>(VarintAt(p))); return VarintEnd(p);
    case FD::TYPE_UINT32: lua_pushnumber(L, static_cast<std::uint32_t>(VarintAt(p))); return VarintEnd(p);
    case FD::TYPE_SINT32: lua_pushnumber(L, ZigZag32(static_cast<std::uint32_t>(VarintAt(p)))); return VarintEnd(p);
    case FD::TYPE_INT64: PushInt64(L, static_cast<std::int64_t>(VarintAt(p))); return VarintEnd(p);
    case FD::TYPE_UINT64: PushUInt64(L, VarintAt(p)); return VarintEnd(p);
    case FD::TYPE_SINT64: PushInt64(L, ZigZag64(VarintAt(p))); return VarintEnd(p);
    case FD::TYPE_BOOL: lua_pushboolean(L, VarintAt(p) != 0); return VarintEnd(p);
    case FD::TYPE_ENUM: PushEnum(L, f.field, static_cast<std::int32_t>(VarintAt(p))); return VarintEnd(p);
    case FD::TYPE_FIXED32: lua_pushnumber(L, FixedAt<std::uint32_t>(p)); return p + 4;
    case FD::TYPE_SFIXED32: lua_pushnumber(L, FixedAt<std::int32_t>(p)); return p + 4;
    case FD::TYPE_FLOAT: lua_pushnumber(L, FixedAt<float>(p)); return p + 4;
    case FD::TYPE_FIXED64: PushUInt64(L, FixedAt<std::uint64_t>(p)); return p + 8;
    case FD::TYPE_SFIXED64: PushInt64(L, FixedAt<std::int64_t>(p)); return p + 8;
    case FD::TYPE_DOUBLE: lua_pushnumber(L, FixedAt<double>(p)); return p + 8;
    // Strings and messages are handled by PushPlannedValue and do not come here. p is returned
    // unmoved, as the size of such a value is not known.
    default: lua_pushnil(L); return p;
    }
}

// Whether a singular field without presence holds its zero, which the library does not count as set.
bool WireZero(const WireField& f, const PlanValue& v, const unsigned char* data) {
    const unsigned char* p = data + v.begin;
    switch (f.type) {
    case FD::TYPE_STRING:
    case FD::TYPE_BYTES: return v.end == v.begin;
    // Comparing bits instead of values keeps -0.0, whose sign bit is set, as a value that was
    // given.
    case FD::TYPE_FLOAT: return FixedAt<std::uint32_t>(p) == 0;
    case FD::TYPE_DOUBLE: return FixedAt<std::uint64_t>(p) == 0;
    case FD::TYPE_FIXED32:
    case FD::TYPE_SFIXED32: return FixedAt<std::uint32_t>(p) == 0;
    case FD::TYPE_FIXED64:
    case FD::TYPE_SFIXED64: return FixedAt<std::uint64_t>(p) == 0;
    case FD::TYPE_INT32:
    case FD::TYPE_UINT32:
    case FD::TYPE_SINT32:
    // The cut to 32 bits matches PushWireScalar: a varint of 2^32 would be pushed as 0, so it
    // counts as zero here too.
    case FD::TYPE_ENUM: return static_cast<std::uint32_t>(VarintAt(p)) == 0;
    // A message field has presence even when its content is empty.
    case FD::TYPE_MESSAGE: return false;
    // This covers bool and the 64-bit varints. Zigzag maps 0 to 0 and nothing else to it, so
    // sint64 needs no decoding first.
    default: return VarintAt(p) == 0;
    }
}

// Declared ahead because values and messages call each other for nested fields.
void PushPlannedMessage(lua_State* L, int env, const DecodePlan& plan, const PlanMessage& m);

void PushPlannedValue(lua_State* L, int env, const DecodePlan& plan, const WireField& f, const PlanValue& v) {
    const auto* data = reinterpret_cast<const unsigned char*>(plan.data);
    switch (f.type) {
    case FD::TYPE_STRING:
    case FD::TYPE_BYTES: lua_pushlstring(L, plan.data + v.begin, v.end - v.begin); return;
    case FD::TYPE_MESSAGE: PushPlannedMessage(L, env, plan, plan.messages[v.child]); return;
    default: PushWireScalar(L, f, data + v.begin); return;
    }
}

// In field order, as PushMessage sets them: the same keys in the same order make the same table.
void PushPlannedMessage(lua_State* L, int env, const DecodePlan& plan, const PlanMessage& m) {
    // While a child is pushed, this level keeps its table, a field name and perhaps an array on
    // the stack, so each level asks for room again.
    luaL_checkstack(L, 8, "protobuf: messages nest too deeply");
    const gpb::Descriptor* type = m.type->type;
    const auto* data = reinterpret_cast<const unsigned char*>(plan.data);
    lua_createtable(L, 0, type->field_count());
    const int table = lua_gettop(L);
    // The cursor passes once over values[first, last), which must be grouped by ascending field
    // index. A value out of that order would stop it, and the rest of the range would be left out.
    std::uint32_t at = m.first;
    for (int i = 0; i < type->field_count(); ++i) {
        const WireField& f = m.type->fields[static_cast<std::size_t>(i)];
        const std::uint32_t from = at;
        // Elements are counted, not occurrences: a packed run of three and one single value give
        // 4, the size the array is created with.
        int count = 0;
        while (at < m.last && plan.values[at].field == i) count += static_cast<int>(plan.values[at++].count);
        if (f.repeated) {
            PushName(L, f.field);
            lua_createtable(L, count, 0);
            int n = 0;
            for (std::uint32_t k = from; k < at; ++k) {
                const PlanValue& v = plan.values[k];
                // Strings and messages also arrive as wire type 2, so the packable test is needed
                // to tell a run of scalars from one length-delimited element. A field may mix both
                // forms; n carries the array index across them.
                if (v.wire == 2 && f.packable) {
                    const unsigned char* p = data + v.begin;
                    for (std::uint32_t e = 0; e < v.count; ++e) {
                        p = PushWireScalar(L, f, p);
                        lua_rawseti(L, -2, ++n);
                    }
                } else {
                    PushPlannedValue(L, env, plan, f, v);
                    lua_rawseti(L, -2, ++n);
                }
            }
            lua_rawset(L, table);
        } else if (from < at) {
            const PlanValue& v = plan.values[at - 1];  // the last one given wins
            // With the key left out, the metatable serves the default and rawget shows nil, as in
            // a table made by PushMessage.
            if (f.implicitPresence && WireZero(f, v, data)) continue;
            PushName(L, f.field);
            PushPlannedValue(L, env, plan, f, v);
            lua_rawset(L, table);
        }
    }
    PushMeta(L, env, type);
    lua_setmetatable(L, table);
}

}  // namespace

void PushPlanned(lua_State* L, int env, const DecodePlan& plan) {
    // The outermost message is the last entry of the plan's list, which therefore must not be
    // empty.
    PushPlannedMessage(L, env, plan, plan.messages.back());
}

// EnsureType, PushFieldOrDefault and FillDefaults deal with message fields before they call this;
// for such a field it pushes nil.
void PushDefault(lua_State* L, const FD* f) {
    switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: lua_pushnumber(L, f->default_value_int32()); return;
    case FD::CPPTYPE_UINT32: lua_pushnumber(L, f->default_value_uint32()); return;
    case FD::CPPTYPE_INT64: PushInt64(L, f->default_value_int64()); return;
    case FD::CPPTYPE_UINT64: PushUInt64(L, f->default_value_uint64()); return;
    case FD::CPPTYPE_DOUBLE: lua_pushnumber(L, f->default_value_double()); return;
    case FD::CPPTYPE_FLOAT: lua_pushnumber(L, f->default_value_float()); return;
    case FD::CPPTYPE_BOOL: lua_pushboolean(L, f->default_value_bool()); return;
    case FD::CPPTYPE_ENUM: PushEnum(L, f, f->default_value_enum()->number()); return;
    case FD::CPPTYPE_STRING: PushString(L, f->default_value_string()); return;
    case FD::CPPTYPE_MESSAGE: break;
    }
    lua_pushnil(L);
}

void PushAbsent(lua_State* L, int env, const gpb::Descriptor* type) {
    EnsureType(L, env, type);
    lua_rawgeti(L, env, kEnvAbsent);
    lua_pushlightuserdata(L, Key(type));
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void PushMessage(lua_State* L, int env, const gpb::Message& message, std::string* spare) {
    luaL_checkstack(L, 8, "protobuf: messages nest too deeply");
    const gpb::Descriptor* type = message.GetDescriptor();
    const gpb::Reflection* r = message.GetReflection();
    lua_createtable(L, 0, type->field_count());
    int table = lua_gettop(L);
    for (int i = 0; i < type->field_count(); ++i) {
        const FD* f = type->field(i);
        if (f->is_repeated()) {
            // The name is pushed before the value because rawset expects the key beneath it.
            // Repeated fields are split off first, as HasField accepts singular fields only.
            PushName(L, f);
            PushArray(L, env, message, f, spare);
            lua_rawset(L, table);
        } else if (r->HasField(message, f)) {
            PushName(L, f);
            PushSingular(L, env, message, f, spare);
            lua_rawset(L, table);
        }
    }
    PushMeta(L, env, type);
    lua_setmetatable(L, table);
}

void PushFieldOrDefault(lua_State* L, int env, const gpb::Message& message, const FD* field, std::string* spare) {
    luaL_checkstack(L, 4, "protobuf: out of stack");
    // Gives what a script would read from this field of the decoded table, without building that
    // table for the whole message.
    if (field->is_repeated())
        PushArray(L, env, message, field, spare);
    else if (message.GetReflection()->HasField(message, field))
        PushSingular(L, env, message, field, spare);
    else if (field->cpp_type() == FD::CPPTYPE_MESSAGE)
        PushAbsent(L, env, field->message_type());
    else
        PushDefault(L, field);
}

void FillDefaults(lua_State* L, int index, const gpb::Descriptor* type) {
    luaL_checkstack(L, 4, "protobuf: out of stack");
    for (int i = 0; i < type->field_count(); ++i) {
        const FD* f = type->field(i);
        if (!f->is_repeated() && f->cpp_type() == FD::CPPTYPE_MESSAGE) continue;
        PushName(L, f);
        // The raw read keeps a metatable from passing off a default as a value the table holds.
        // Only nil counts as missing, so a stored false is kept.
        lua_rawget(L, index);
        bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (present) continue;
        PushName(L, f);
        if (f->is_repeated())
            lua_newtable(L);
        else
            PushDefault(L, f);
        lua_rawset(L, index);
    }
}

// Identifies a message by which metatable it carries, not by its contents, and leaves the stack as
// it was. For a table whose metatable is in neither slot, the answer is null.
const gpb::Descriptor* DecodedType(lua_State* L, int env, int index, bool* absent) {
    *absent = false;
    // lua_getmetatable pushes nothing when there is no metatable, so this early return has nothing
    // to pop.
    if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return nullptr;
    for (EnvSlot slot : {kEnvMetaTypes, kEnvAbsentTypes}) {
        lua_rawgeti(L, env, slot);
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        void* type = lua_touserdata(L, -1);
        lua_pop(L, 2);
        if (type != nullptr) {
            lua_pop(L, 1);
            *absent = slot == kEnvAbsentTypes;
            return static_cast<const gpb::Descriptor*>(type);
        }
    }
    lua_pop(L, 1);
    return nullptr;
}

namespace {

// The plain form of a value held by a message field: extracted in place, or, for the shared absent
// message, nil (singular) or a new table of defaults (array element). Answers false when too deep.
bool ExtractValue(lua_State* L, int env, int index, bool inArray, int depth) {
    bool absent = false;
    const gpb::Descriptor* type = DecodedType(L, env, index, &absent);
    if (type == nullptr) return true;  // a plain table the script put there: left as it is
    if (!absent) return ExtractInPlace(L, env, index, type, depth + 1);
    if (inArray) {
        // A nil would leave a hole in the array, so the element becomes a table of its own that
        // the script may change.
        lua_newtable(L);
        FillDefaults(L, lua_gettop(L), type);
    } else {
        lua_pushnil(L);
    }
    // The replacement takes over the stack slot only; ExtractInPlace writes it back into the array
    // or message.
    lua_replace(L, index);
    return true;
}

}  // namespace

bool ExtractInPlace(lua_State* L, int env, int index, const gpb::Descriptor* type, int depth) {
    // On false, whatever was pushed stays on the stack, and tables already handled remain plain.
    if (depth > kMaxDepth) return false;
    luaL_checkstack(L, 8, "protobuf: out of stack");
    // Metatable first: a table met again below (the script made a loop) is then plain already.
    lua_pushnil(L);
    lua_setmetatable(L, index);
    // Message fields that are missing stay nil here, and the table test in the loop then skips
    // them.
    FillDefaults(L, index, type);
    for (int i = 0; i < type->field_count(); ++i) {
        const FD* f = type->field(i);
        if (f->cpp_type() != FD::CPPTYPE_MESSAGE) continue;
        PushName(L, f);
        lua_rawget(L, index);
        int value = lua_gettop(L);
        if (lua_type(L, value) == LUA_TTABLE) {
            if (f->is_repeated()) {
                int n = static_cast<int>(lua_objlen(L, value));
                for (int j = 1; j <= n; ++j) {
                    lua_rawgeti(L, value, j);
                    if (!ExtractValue(L, env, lua_gettop(L), true, depth)) return false;
                    lua_rawseti(L, value, j);
                }
            } else {
                if (!ExtractValue(L, env, value, false, depth)) return false;
                PushName(L, f);
                lua_pushvalue(L, value);
                // For an absent message the slot now holds nil, so this write removes the key; for
                // a decoded one it stores the same table again.
                lua_rawset(L, index);
            }
        }
        // Drops the field's value and anything pushed above it, so each round starts at the same
        // height.
        lua_settop(L, value - 1);
    }
    return true;
}

}  // namespace luapb
