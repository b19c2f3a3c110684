/*
 * Copies Lua tables into protobuf messages through reflection, matching string keys to field
 * names. Control enters at FillMessage or SetField, which turn C++ exceptions into failure texts,
 * and goes through SetFromValue and, for repeated fields, SetArray into WriteOne, which calls Fill
 * again for a nested message. A failure is a false return: the innermost method records what went
 * wrong, and its callers put their field name or array position in front on the way out, for Error
 * to join. Stack indexes passed in must be absolute, since keys and values are pushed above them
 * during the walk.
 */
#include "platform/lua/protobuf/TableReader.h"

#include "platform/lua/protobuf/Scalars.h"

#include <google/protobuf/stubs/common.h>

#include <cstdio>

namespace luapb {

namespace gpb = google::protobuf;
using FD = gpb::FieldDescriptor;

namespace {

// The view points into Lua's own string, so it holds only while that string stays reachable. The
// length comes from Lua, so zero bytes inside the text are kept.
std::string_view ViewOf(lua_State* L, int index) {
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);  // only ever called on strings: no conversion
    return {s, len};
}

// A short picture of a script value for error texts.
std::string Describe(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNUMBER: {
        char buf[40];
        // Seventeen digits tell different finite doubles apart, and the longest text, 7 characters
        // of prefix and 24 of number, fits the buffer. lua_tonumber leaves the value as it is,
        // where lua_tolstring would convert it in place and allocate Lua memory.
        std::snprintf(buf, sizeof buf, "number %.17g", lua_tonumber(L, index));
        return buf;
    }
    case LUA_TSTRING: {
        std::string_view s = ViewOf(L, index);
        std::string text = "string \"";
        text.append(s.substr(0, 40));
        if (s.size() > 40) text += "...";
        return text + "\"";
    }
    default:
        return lua_typename(L, lua_type(L, index));
    }
}

// The file that declares the enum decides, not the one that declares the field: a proto2 message
// may use a proto3 enum.
bool OpenEnum(const FD* field) {
    // Enums of proto3 files keep numbers they do not name; proto2 enums are closed.
    return field->enum_type()->file()->syntax() == gpb::FileDescriptor::SYNTAX_PROTO3;
}

}  // namespace

TableReader::TableReader(lua_State* L, int absentTypes) : L_(L), absentTypes_(absentTypes) {}

std::string TableReader::Error(const std::string& root) const {
    if (path_.empty()) return root + ": " + what_;
    // An array position joins without a dot. With root "msg", the path "items[2].name" gives
    // "msg.items[2].name", while "[2]", left by SetField on a repeated field, gives "msg[2]".
    return root + (path_.front() == '[' ? "" : ".") + path_ + ": " + what_;
}

bool TableReader::Fail(std::string what) {
    what_ = std::move(what);
    return false;
}

bool TableReader::Fail(int index, const char* expected) {
    return Fail(std::string("expected ") + expected + ", got " + Describe(L_, index));
}

void TableReader::Within(const std::string& segment) {
    // Runs from the innermost failure outward, so each segment goes in front: "name", then "[2]",
    // then "items" builds "items[2].name".
    path_ = path_.empty() ? segment : segment + (path_.front() == '[' ? "" : ".") + path_;
    constexpr size_t kLongest = 160;  // a table that contains itself makes endless paths
    // Cutting the tail keeps the outermost segments, and the path stays within 163 characters
    // however many levels follow.
    if (path_.size() > kLongest) path_.replace(kLongest, std::string::npos, "...");
}

// The metatable marks absence: it is the key looked up in the absentTypes table. The raw lookup
// replaces it on the stack with the result, so one pop restores the top.
bool TableReader::IsAbsentMessage(int index) const {
    if (!lua_getmetatable(L_, index)) return false;
    lua_rawget(L_, absentTypes_);
    bool absent = !lua_isnil(L_, -1);
    lua_pop(L_, 1);
    return absent;
}

bool TableReader::FillMessage(int index, gpb::Message* message) {
    try {
        return Fill(index, message);
    } catch (const std::exception& e) {
        return Fail(std::string("internal failure: ") + e.what());
    }
}

bool TableReader::SetField(int index, gpb::Message* message, const FD* field) {
    try {
        return SetFromValue(index, message, field);
    } catch (const std::exception& e) {
        return Fail(std::string("internal failure: ") + e.what());
    }
}

bool TableReader::Fill(int index, gpb::Message* message) {
    if (lua_type(L_, index) != LUA_TTABLE) return Fail(index, "a table");
    // Levels 0 to kMaxDepth pass. Each holds at most a key, a value and an array element on the
    // Lua stack, which accounts for the 3 * (kMaxDepth + 1) in kReaderStackSlots.
    if (depth_ > kMaxDepth) return Fail("messages nest deeper than " + std::to_string(kMaxDepth) +
                                        " levels (does a table contain itself?)");
    ++depth_;
    const gpb::Descriptor* type = message->GetDescriptor();
    const gpb::Reflection* reflection = message->GetReflection();
    lua_pushnil(L_);
    // lua_next continues from the key, so a finished round pops the value alone. A failing return
    // leaves both behind, and the stack top is then higher than before the call.
    while (lua_next(L_, index) != 0) {
        int value = lua_gettop(L_);
        if (lua_type(L_, value - 1) != LUA_TSTRING)
            return Fail("field names are strings; found a key of type " +
                        std::string(lua_typename(L_, lua_type(L_, value - 1))));
        std::string name(ViewOf(L_, value - 1));
        const FD* field = type->FindFieldByName(name);
        if (field == nullptr) return Fail("no field '" + name + "' in " + type->full_name());
        // Two members of one oneof would leave the result to the table's iteration order.
        if (const gpb::OneofDescriptor* oneof = field->real_containing_oneof()) {
            // The message itself remembers which member was set. With members a and b, {a=1, b=2}
            // fails at whichever key comes second.
            const FD* chosen = reflection->GetOneofFieldDescriptor(*message, oneof);
            if (chosen != nullptr && chosen != field)
                return Fail("fields '" + chosen->name() + "' and '" + field->name() +
                            "' are both members of oneof '" + oneof->name() + "'");
        }
        if (!SetFromValue(value, message, field)) {
            Within(name);
            return false;
        }
        lua_pop(L_, 1);
    }
    --depth_;
    return true;
}

bool TableReader::SetFromValue(int index, gpb::Message* message, const FD* field) {
    if (field->is_repeated()) return SetArray(index, message, field);
    return WriteOne(index, message, field, false);
}

bool TableReader::SetArray(int index, gpb::Message* message, const FD* field) {
    if (lua_type(L_, index) != LUA_TTABLE) return Fail(index, "an array table");
    size_t count = lua_objlen(L_, index);
    // Every key must be one of 1..count, or values would silently be dropped.
    size_t keys = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
        lua_pop(L_, 1);
        double k = lua_type(L_, -1) == LUA_TNUMBER ? lua_tonumber(L_, -1) : 0;
        // The range is tested before the cast, because converting a double that does not fit
        // size_t is undefined. A key of 1.5 casts to 1, differs from itself and is refused.
        if (lua_type(L_, -1) != LUA_TNUMBER || k < 1 || k > static_cast<double>(count) ||
            static_cast<double>(static_cast<size_t>(k)) != k) {
            std::string key = Describe(L_, -1);
            lua_pop(L_, 1);
            return Fail("expected an array (keys 1.." + std::to_string(count) + "), found key " + key);
        }
        ++keys;
    }
    // The keys are distinct whole numbers in 1..count by now, so an equal number of them means
    // none is missing. For {1, nil, 3} the length may be 3, which fails here with two keys, or 1,
    // which fails above at key 3.
    if (keys != count) return Fail("expected an array without holes");
    for (size_t i = 1; i <= count; ++i) {
        lua_rawgeti(L_, index, static_cast<int>(i));
        if (!WriteOne(lua_gettop(L_), message, field, true)) {
            Within("[" + std::to_string(i) + "]");
            return false;
        }
        lua_pop(L_, 1);
    }
    return true;
}

bool TableReader::WriteOne(int index, gpb::Message* message, const FD* field, bool add) {
    // With `add` the value is appended to a repeated field, otherwise it sets a singular one. The
    // Lua type is tested before a number is read, since lua_tonumber also converts numeric
    // strings: "12" is refused for an int32.
    const gpb::Reflection* r = message->GetReflection();
    const int type = lua_type(L_, index);
    switch (field->cpp_type()) {
    case FD::CPPTYPE_INT32: {
        int32_t v;
        if (type != LUA_TNUMBER || !ToInt32(lua_tonumber(L_, index), &v)) return Fail(index, "an int32 number");
        add ? r->AddInt32(message, field, v) : r->SetInt32(message, field, v);
        return true;
    }
    case FD::CPPTYPE_UINT32: {
        uint32_t v;
        if (type != LUA_TNUMBER || !ToUInt32(lua_tonumber(L_, index), &v)) return Fail(index, "a uint32 number");
        add ? r->AddUInt32(message, field, v) : r->SetUInt32(message, field, v);
        return true;
    }
    case FD::CPPTYPE_INT64: {
        int64_t v;
        // Strings are taken too because a double cannot hold every 64-bit integer:
        // 9007199254740993 written as a number would arrive as 9007199254740992.
        bool ok = type == LUA_TNUMBER   ? ToInt64(lua_tonumber(L_, index), &v)
                  : type == LUA_TSTRING ? ParseInt64(ViewOf(L_, index), &v)
                                        : false;
        if (!ok) return Fail(index, "an int64 number or decimal string");
        add ? r->AddInt64(message, field, v) : r->SetInt64(message, field, v);
        return true;
    }
    case FD::CPPTYPE_UINT64: {
        uint64_t v;
        bool ok = type == LUA_TNUMBER   ? ToUInt64(lua_tonumber(L_, index), &v)
                  : type == LUA_TSTRING ? ParseUInt64(ViewOf(L_, index), &v)
                                        : false;
        if (!ok) return Fail(index, "a uint64 number or decimal string");
        add ? r->AddUInt64(message, field, v) : r->SetUInt64(message, field, v);
        return true;
    }
    case FD::CPPTYPE_DOUBLE: {
        if (type != LUA_TNUMBER) return Fail(index, "a number");
        double v = lua_tonumber(L_, index);
        add ? r->AddDouble(message, field, v) : r->SetDouble(message, field, v);
        return true;
    }
    case FD::CPPTYPE_FLOAT: {
        if (type != LUA_TNUMBER) return Fail(index, "a number");
        float v = ToFloat(lua_tonumber(L_, index));
        add ? r->AddFloat(message, field, v) : r->SetFloat(message, field, v);
        return true;
    }
    case FD::CPPTYPE_BOOL: {
        if (type != LUA_TBOOLEAN) return Fail(index, "a boolean");
        bool v = lua_toboolean(L_, index) != 0;
        add ? r->AddBool(message, field, v) : r->SetBool(message, field, v);
        return true;
    }
    case FD::CPPTYPE_ENUM: {
        const gpb::EnumDescriptor* e = field->enum_type();
        if (type == LUA_TSTRING) {
            const gpb::EnumValueDescriptor* value = e->FindValueByName(std::string(ViewOf(L_, index)));
            if (value == nullptr) return Fail(Describe(L_, index) + " is not a value of enum " + e->full_name());
            add ? r->AddEnum(message, field, value) : r->SetEnum(message, field, value);
            return true;
        }
        int32_t v;
        if (type != LUA_TNUMBER || !ToInt32(lua_tonumber(L_, index), &v))
            return Fail(index, ("a value name or number of enum " + e->full_name()).c_str());
        // Reflection would file an unnamed number of a closed enum under the unknown fields and
        // leave the field unset, so it is refused here.
        if (!OpenEnum(field) && e->FindValueByNumber(v) == nullptr)
            return Fail(std::to_string(v) + " is not a value of enum " + e->full_name());
        add ? r->AddEnumValue(message, field, v) : r->SetEnumValue(message, field, v);
        return true;
    }
    case FD::CPPTYPE_STRING: {
        if (type != LUA_TSTRING) return Fail(index, field->type() == FD::TYPE_BYTES ? "a byte string" : "a string");
        // The validator takes its length as an int, so the size test below has to come before the
        // cast.
        std::string_view s = ViewOf(L_, index);
        // proto3 peers refuse such text when they parse it, so refuse it here.
        if (field->type() == FD::TYPE_STRING && field->file()->syntax() == gpb::FileDescriptor::SYNTAX_PROTO3 &&
            (s.size() > static_cast<size_t>(INT32_MAX) ||
             !gpb::internal::IsStructurallyValidUTF8(s.data(), static_cast<int>(s.size()))))
            return Fail("text is not valid UTF-8 (use a bytes field for binary data)");
        add ? r->AddString(message, field, std::string(s)) : r->SetString(message, field, std::string(s));
        return true;
    }
    case FD::CPPTYPE_MESSAGE: {
        if (type != LUA_TTABLE) return Fail(index, ("a table of " + field->message_type()->full_name()).c_str());
        if (IsAbsentMessage(index)) {
            // The stand-in that decode hands out for a missing message: still missing.
            if (!add) return true;
            // Leaving the element out would shift those after it, so it becomes an empty message
            // and the array keeps its length.
            r->AddMessage(message, field);
            return true;
        }
        gpb::Message* sub = add ? r->AddMessage(message, field) : r->MutableMessage(message, field);
        return Fill(index, sub);
    }
    }
    return Fail("unsupported field type");
}

}  // namespace luapb
