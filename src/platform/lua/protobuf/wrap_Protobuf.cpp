// The module's Lua functions. Each one checks its arguments, does its C++ work in an inner function
// that reads the stack raw and never raises (all C++ objects live in the call's scratch or die
// inside that function), and only then pushes results or raises (see Module.h).
#include "platform/lua/protobuf/Protobuf.h"

#include "platform/lua/protobuf/Module.h"
#include "platform/lua/protobuf/TablePusher.h"
#include "platform/lua/protobuf/TableReader.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

namespace luapb {

namespace gpb = google::protobuf;

namespace {

const char kStateMeta[] = "vossa.protobuf.state";
const char kScratchMeta[] = "vossa.protobuf.scratch";

// Runs the destructor alone, because Lua owns and frees the memory. The object is sure to be
// constructed by then: NewScratch attaches the metatable as its last step.
int ScratchGc(lua_State* L) {
    static_cast<CallScratch*>(lua_touserdata(L, 1))->~CallScratch();
    return 0;
}

// Drops the holder's reference but leaves an empty shared_ptr in place, so a module function
// called afterwards, during lua_close for instance, gets null from StateAt and raises instead of
// using a dead state. A scratch that still holds the state through keep delays its destruction.
int StateGc(lua_State* L) {
    static_cast<StateHolder*>(lua_touserdata(L, 1))->state.reset();
    return 0;
}

// Joins the function name and the text left in scratch, as in "protobuf.encode: unknown message
// type 'Foo'". lua_error jumps out and does not come back, so a caller must hold no local with a
// destructor here; the scratch is a userdata and is left to the collector.
int Raise(lua_State* L, const char* function, const CallScratch* scratch) {
    lua_pushstring(L, function);
    lua_pushstring(L, ": ");
    lua_pushlstring(L, scratch->error.data(), scratch->error.size());
    lua_concat(L, 3);
    return lua_error(L);
}

// Upvalue 1's state, or an error once it is closing.
ModuleState* CheckState(lua_State* L) {
    ModuleState* state = StateAt(L, lua_upvalueindex(1));
    if (state == nullptr) luaL_error(L, "protobuf: the module is closed");
    return state;
}

// CheckState has to pass first, since the holder's state is handed on without a test. The new
// userdata takes one slot on top of the caller's arguments.
CallScratch* Scratch(lua_State* L) {
    auto* holder = static_cast<StateHolder*>(lua_touserdata(L, lua_upvalueindex(1)));
    return NewScratch(L, holder->state);
}

// Pushes the module state's environment table and answers its index.
int PushEnv(lua_State* L) {
    lua_getfenv(L, lua_upvalueindex(1));
    return lua_gettop(L);
}

// The view points into Lua's own string, so it is good only while the argument stays in its stack
// slot. luaL_checklstring turns a number into a string in that slot. The length comes along, so
// bytes with embedded zeros pass whole.
std::string_view ArgView(lua_State* L, int index) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, index, &len);
    return {s, len};
}

// ---- inner functions: no Lua errors, no escaping exceptions ----

bool FindType(ModuleState* state, std::string_view name, const gpb::Descriptor** type, CallScratch* scratch) {
    *type = state->schema.FindMessage(name);
    if (*type == nullptr) scratch->error = "unknown message type '" + std::string(name) + "'";
    return *type != nullptr;
}

// Checks the required fields itself so that the error can list them, then uses the partial call,
// which does not check them again. What can still fail there is size: protobuf refuses to
// serialize more than INT_MAX bytes.
bool Serialize(const gpb::Message& message, CallScratch* scratch) {
    std::string missing = MissingRequired(message);
    if (!missing.empty()) {
        scratch->error = message.GetDescriptor()->full_name() + ": missing required fields: " + missing;
        return false;
    }
    if (!message.SerializePartialToString(&scratch->bytes)) {
        scratch->error = message.GetDescriptor()->full_name() + ": too large to encode";
        return false;
    }
    return true;
}

// The message goes into scratch and not into a local, because callers push values from it later
// and those pushes may raise; the collector then frees it.
bool ParseInto(ModuleState* state, const gpb::Descriptor* type, std::string_view bytes, CallScratch* scratch) {
    scratch->message = state->schema.NewMessage(type);
    // The size test comes first because the parser takes an int: 3,000,000,000 bytes would turn
    // negative in the cast.
    if (bytes.size() > static_cast<size_t>(INT_MAX) ||
        !scratch->message->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        scratch->error = "bytes are not a valid " + type->full_name() + " message";
        return false;
    }
    std::string missing = MissingRequired(*scratch->message);
    if (!missing.empty()) {
        scratch->error = type->full_name() + ": missing required fields: " + missing;
        return false;
    }
    return true;
}

// "typename field ..." into the type and scratch->fields.
bool ParseFormat(ModuleState* state, std::string_view format, const gpb::Descriptor** type, CallScratch* scratch) {
    // Splits on whitespace: "pkg.Item id name" gives the type pkg.Item and the fields id and name,
    // in that order. A format with a type alone succeeds with no fields.
    std::istringstream words{std::string(format)};
    std::string word;
    if (!(words >> word)) {
        scratch->error = "the format names no message type";
        return false;
    }
    if (!FindType(state, word, type, scratch)) return false;
    while (words >> word) {
        const gpb::FieldDescriptor* field = (*type)->FindFieldByName(word);
        if (field == nullptr) {
            scratch->error = "no field '" + word + "' in " + (*type)->full_name();
            return false;
        }
        for (const auto* seen : scratch->fields) {
            if (seen == field) {
                scratch->error = "field '" + word + "' is listed twice";
                return false;
            }
        }
        scratch->fields.push_back(field);
    }
    return true;
}

// The function-level try covers the whole body, so an exception ends as error text here instead of
// unwinding through Lua's C frames.
bool RegisterInner(ModuleState* state, std::string_view bytes, CallScratch* scratch) try {
    return state->schema.Register(bytes, &scratch->error);
} catch (const std::exception& e) {
    scratch->error = e.what();
    return false;
}

bool ReadFileInner(const char* path, CallScratch* scratch) try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        scratch->error = std::string("cannot read ") + path + ": not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (in) scratch->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The buffer iterators leave the stream's flags alone, so reaching the end of the file keeps
    // the stream good. A failed open sets failbit without eofbit and is reported here.
    if (!in && !in.eof()) {
        scratch->error = std::string("cannot read ") + path;
        return false;
    }
    return true;
} catch (const std::exception& e) {
    scratch->error = std::string("cannot read ") + path + ": " + e.what();
    return false;
}

// table and absentTypes are absolute stack indices. The caller has already reserved the reader's
// stack slots, since luaL_checkstack may raise and so has no place in here.
bool EncodeInner(lua_State* L, ModuleState* state, std::string_view typeName, int table, int absentTypes,
                 CallScratch* scratch) try {
    const gpb::Descriptor* type;
    if (!FindType(state, typeName, &type, scratch)) return false;
    std::unique_ptr<gpb::Message> message = state->schema.NewMessage(type);
    TableReader reader(L, absentTypes);
    if (!reader.FillMessage(table, message.get())) {
        scratch->error = reader.Error(type->full_name());
        return false;
    }
    return Serialize(*message, scratch);
} catch (const std::exception& e) {
    scratch->error = e.what();
    return false;
}

bool PackInner(lua_State* L, ModuleState* state, std::string_view format, int args, int absentTypes,
               CallScratch* scratch) try {
    const gpb::Descriptor* type;
    if (!ParseFormat(state, format, &type, scratch)) return false;
    if (static_cast<size_t>(args - 1) > scratch->fields.size()) {
        scratch->error = std::to_string(args - 1) + " values for " + std::to_string(scratch->fields.size()) +
                         " fields";
        return false;
    }
    std::unique_ptr<gpb::Message> message = state->schema.NewMessage(type);
    TableReader reader(L, absentTypes);
    for (size_t i = 0; i < scratch->fields.size(); ++i) {
        int index = static_cast<int>(i) + 2;
        // Field i takes its value from index i + 2, after the format. Fewer values than fields are
        // allowed, and nil also leaves a field unset. The index test matters: for pack("M a b", 1)
        // args is 2, and index 3, where b's value would be, holds the scratch userdata.
        if (index > args || lua_isnil(L, index)) continue;
        const gpb::FieldDescriptor* field = scratch->fields[i];
        if (!reader.SetField(index, message.get(), field)) {
            scratch->error = reader.Error(type->full_name() + "." + field->name());
            return false;
        }
    }
    return Serialize(*message, scratch);
} catch (const std::exception& e) {
    scratch->error = e.what();
    return false;
}

// Does nothing unless this call took the shared plan, so it may be called for a private plan or a
// second time.
void ReleasePlan(ModuleState* state, CallScratch* scratch) {
    if (scratch->lease.state != state) return;
    state->planInUse = false;
    scratch->lease.state = nullptr;
}

// The plan of a decode that needs no message object (see WirePlan.h), or null: then DecodeInner.
const DecodePlan* PlanInner(ModuleState* state, std::string_view typeName, std::string_view bytes, CallScratch* scratch) try {
    const gpb::Descriptor* type = state->schema.FindMessage(typeName);
    if (type == nullptr) return nullptr;
    DecodePlan* plan = &state->plan;
    // The state keeps one plan for reuse. A decode that starts while another still holds it gets a
    // private plan in scratch, so the first one's plan is not overwritten while it is being
    // pushed.
    if (state->planInUse) {
        scratch->ownPlan = std::make_unique<DecodePlan>();
        plan = scratch->ownPlan.get();
    } else {
        // The lease is recorded before PlanDecode runs, so both a refusal and an exception below
        // can give the plan back.
        state->planInUse = true;
        scratch->lease.state = state;
    }
    if (PlanDecode(state->wireTypes, type, bytes, plan)) return plan;
    ReleasePlan(state, scratch);
    return nullptr;
} catch (const std::exception&) {
    // Not yet an error for the script: null makes Decode go on to DecodeInner, which reports its
    // own failures.
    ReleasePlan(state, scratch);
    return nullptr;
}

bool DecodeInner(ModuleState* state, std::string_view typeName, std::string_view bytes, CallScratch* scratch) try {
    const gpb::Descriptor* type;
    return FindType(state, typeName, &type, scratch) && ParseInto(state, type, bytes, scratch);
} catch (const std::exception& e) {
    scratch->error = e.what();
    return false;
}

bool UnpackInner(ModuleState* state, std::string_view format, std::string_view bytes, CallScratch* scratch) try {
    const gpb::Descriptor* type;
    return ParseFormat(state, format, &type, scratch) && ParseInto(state, type, bytes, scratch);
} catch (const std::exception& e) {
    scratch->error = e.what();
    return false;
}

const gpb::Descriptor* LookupInner(ModuleState* state, std::string_view typeName, CallScratch* scratch) try {
    const gpb::Descriptor* type;
    return FindType(state, typeName, &type, scratch) ? type : nullptr;
} catch (const std::exception& e) {
    scratch->error = e.what();
    return nullptr;
}

// The value's number, or false with a message in scratch.
bool EnumInner(ModuleState* state, std::string_view enumName, std::string_view valueName, int* number,
               CallScratch* scratch) try {
    const gpb::EnumDescriptor* type = state->schema.FindEnum(enumName);
    if (type == nullptr) {
        scratch->error = "unknown enum type '" + std::string(enumName) + "'";
        return false;
    }
    const gpb::EnumValueDescriptor* value = type->FindValueByName(std::string(valueName));
    if (value == nullptr) {
        scratch->error = "enum " + type->full_name() + " has no value '" + std::string(valueName) + "'";
        return false;
    }
    *number = value->number();
    return true;
} catch (const std::exception& e) {
    scratch->error = e.what();
    return false;
}

// ---- the module's functions ----

int Register(lua_State* L) {
    std::string_view bytes = ArgView(L, 1);
    ModuleState* state = CheckState(L);
    CallScratch* scratch = Scratch(L);
    if (!RegisterInner(state, bytes, scratch)) return Raise(L, "protobuf.register", scratch);
    lua_pushboolean(L, 1);
    return 1;
}

int RegisterFile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    ModuleState* state = CheckState(L);
    CallScratch* scratch = Scratch(L);
    // The file's bytes stay in scratch->bytes while RegisterInner reads them through a view. The
    // || stops at the first failure, so the text raised belongs to the step that failed.
    if (!ReadFileInner(path, scratch) || !RegisterInner(state, scratch->bytes, scratch))
        return Raise(L, "protobuf.register_file", scratch);
    lua_pushboolean(L, 1);
    return 1;
}

int Encode(lua_State* L) {
    std::string_view typeName = ArgView(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    ModuleState* state = CheckState(L);
    luaL_checkstack(L, kReaderStackSlots, "protobuf.encode: out of stack");
    CallScratch* scratch = Scratch(L);
    int env = PushEnv(L);
    lua_rawgeti(L, env, kEnvAbsentTypes);
    if (!EncodeInner(L, state, typeName, 2, lua_gettop(L), scratch)) return Raise(L, "protobuf.encode", scratch);
    lua_pushlstring(L, scratch->bytes.data(), scratch->bytes.size());
    return 1;
}

int Decode(lua_State* L) {
    std::string_view typeName = ArgView(L, 1);
    std::string_view bytes = ArgView(L, 2);
    ModuleState* state = CheckState(L);
    CallScratch* scratch = Scratch(L);
    // The first attempt pushes straight from a plan. Null covers an unknown type, refused input
    // and an exception alike, and all three take the route through a message object below.
    if (const DecodePlan* plan = PlanInner(state, typeName, bytes, scratch)) {
        int env = PushEnv(L);
        PushPlanned(L, env, *plan);
        ReleasePlan(state, scratch);
        return 1;
    }
    // Undecodable bytes are an ordinary answer here, false plus a message, whereas unpack raises
    // for the same input.
    if (!DecodeInner(state, typeName, bytes, scratch)) {
        lua_pushboolean(L, 0);
        lua_pushlstring(L, scratch->error.data(), scratch->error.size());
        return 2;
    }
    int env = PushEnv(L);
    PushMessage(L, env, *scratch->message, &scratch->bytes);
    // Frees the message now; the scratch itself waits for the garbage collector, which may come
    // much later.
    scratch->message.reset();
    return 1;
}

int Pack(lua_State* L) {
    std::string_view format = ArgView(L, 1);
    int args = lua_gettop(L);
    ModuleState* state = CheckState(L);
    luaL_checkstack(L, kReaderStackSlots, "protobuf.pack: out of stack");
    CallScratch* scratch = Scratch(L);
    int env = PushEnv(L);
    lua_rawgeti(L, env, kEnvAbsentTypes);
    if (!PackInner(L, state, format, args, lua_gettop(L), scratch)) return Raise(L, "protobuf.pack", scratch);
    lua_pushlstring(L, scratch->bytes.data(), scratch->bytes.size());
    return 1;
}

int Unpack(lua_State* L) {
    std::string_view format = ArgView(L, 1);
    std::string_view bytes = ArgView(L, 2);
    ModuleState* state = CheckState(L);
    CallScratch* scratch = Scratch(L);
    if (!UnpackInner(state, format, bytes, scratch)) return Raise(L, "protobuf.unpack", scratch);
    int env = PushEnv(L);
    int count = static_cast<int>(scratch->fields.size());
    // Room for one result per field plus four working slots. Raising here with a parsed message
    // alive leaks nothing, since scratch owns it.
    luaL_checkstack(L, count + 4, "protobuf.unpack: too many fields");
    // Values go up in format order and the return hands back the top count slots, so each push has
    // to leave exactly one value. A format without fields returns nothing.
    for (const gpb::FieldDescriptor* field : scratch->fields)
        PushFieldOrDefault(L, env, *scratch->message, field, &scratch->bytes);
    scratch->message.reset();
    return count;
}

int Check(lua_State* L) {
    std::string_view typeName = ArgView(L, 1);
    ModuleState* state = CheckState(L);
    CallScratch* scratch = Scratch(L);
    lua_pushboolean(L, LookupInner(state, typeName, scratch) != nullptr);
    return 1;
}

int EnumId(lua_State* L) {
    std::string_view enumName = ArgView(L, 1);
    std::string_view valueName = ArgView(L, 2);
    ModuleState* state = CheckState(L);
    CallScratch* scratch = Scratch(L);
    int number = 0;
    if (!EnumInner(state, enumName, valueName, &number, scratch)) {
        lua_pushnil(L);
        lua_pushlstring(L, scratch->error.data(), scratch->error.size());
        return 2;
    }
    lua_pushnumber(L, number);
    return 1;
}

int Default(lua_State* L) {
    std::string_view typeName = ArgView(L, 1);
    bool given = !lua_isnoneornil(L, 2);
    if (given) luaL_checktype(L, 2, LUA_TTABLE);
    ModuleState* state = CheckState(L);
    CallScratch* scratch = Scratch(L);
    const gpb::Descriptor* type = LookupInner(state, typeName, scratch);
    if (type == nullptr) return Raise(L, "protobuf.default", scratch);
    // A given table is filled and returned itself, not as a copy.
    if (given)
        lua_pushvalue(L, 2);
    else
        lua_newtable(L);
    FillDefaults(L, lua_gettop(L), type);
    return 1;
}

int Extract(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    CheckState(L);
    int env = PushEnv(L);
    bool absent = false;
    const gpb::Descriptor* type = DecodedType(L, env, 1, &absent);
    // A table for which DecodedType finds no type comes back unchanged, so extract accepts such
    // tables without an error.
    if (type == nullptr) {
        lua_settop(L, 1);
        return 1;
    }
    // An absent message yields a new table of defaults, and the argument is left as it is.
    if (absent) {
        lua_newtable(L);
        FillDefaults(L, lua_gettop(L), type);
        return 1;
    }
    if (!ExtractInPlace(L, env, 1, type, 0))
        return luaL_error(L, "protobuf.extract: messages nest deeper than %d levels", kMaxDepth);
    lua_settop(L, 1);
    return 1;
}

// The null pair ends the registration loop in luaopen_protobuf_c. A function added here gets the
// state userdata as upvalue 1 there, which CheckState, Scratch and PushEnv rely on.
const luaL_Reg kFunctions[] = {
    {"register", Register}, {"register_file", RegisterFile}, {"encode", Encode}, {"decode", Decode},
    {"pack", Pack},         {"unpack", Unpack},              {"check", Check},   {"enum_id", EnumId},
    {"default", Default},   {"extract", Extract},            {nullptr, nullptr},
};

// holder arrives as raw memory and leaves as a constructed object on both paths. After a failure
// it is an empty one, so StateGc can still run on it.
bool CreateState(StateHolder* holder) try {
    new (holder) StateHolder{std::make_shared<ModuleState>()};
    return true;
} catch (const std::exception&) {
    new (holder) StateHolder{};
    return false;
}

}  // namespace

// Leaves the new userdata on top of the stack, and the caller must keep it there: that slot is
// what protects the scratch from collection during the call.
CallScratch* NewScratch(lua_State* L, const std::shared_ptr<ModuleState>& state) {
    void* memory = lua_newuserdata(L, sizeof(CallScratch));
    // The metatable may raise (memory); the object is made only once nothing else can.
    if (luaL_newmetatable(L, kScratchMeta)) {
        lua_pushcfunction(L, ScratchGc);
        lua_setfield(L, -2, "__gc");
    }
    auto* scratch = new (memory) CallScratch{};
    scratch->keep = state;
    // From here on the collector will run ScratchGc; any earlier, it could have run the destructor
    // on raw memory.
    lua_setmetatable(L, -2);
    return scratch;
}

ModuleState* StateAt(lua_State* L, int index) {
    auto* holder = static_cast<StateHolder*>(lua_touserdata(L, index));
    return holder == nullptr ? nullptr : holder->state.get();
}

}  // namespace luapb

extern "C" int luaopen_protobuf_c(lua_State* L) {
    using namespace luapb;
    luaL_checkstack(L, 8, "protobuf: out of stack");
    auto* holder = static_cast<StateHolder*>(lua_newuserdata(L, sizeof(StateHolder)));
    int state = lua_gettop(L);
    if (luaL_newmetatable(L, kStateMeta)) {
        lua_pushcfunction(L, StateGc);
        lua_setfield(L, -2, "__gc");
    }
    bool created = CreateState(holder);
    // Attached after construction and before the error below, so a holder whose state could not be
    // made is finalized like any other.
    lua_setmetatable(L, state);
    if (!created) return luaL_error(L, "protobuf: out of memory");

    lua_createtable(L, kEnvState, 0);
    for (int slot = kEnvMeta; slot <= kEnvAbsentTypes; ++slot) {
        lua_newtable(L);
        lua_rawseti(L, -2, slot);
    }
    // The environment refers back to the userdata, so code given just the environment can reach
    // the state. The cycle does not leak, because Lua's collector handles cycles.
    lua_pushvalue(L, state);
    lua_rawseti(L, -2, kEnvState);
    lua_setfenv(L, state);

    lua_newtable(L);
    for (const luaL_Reg* f = kFunctions; f->name != nullptr; ++f) {
        lua_pushvalue(L, state);
        lua_pushcclosure(L, f->func, 1);
        lua_setfield(L, -2, f->name);
    }
    return 1;
}

// Prefers package.preload, where require("protobuf") finds the opener and runs it on first use.
// Without a preload table it opens the module at once and stores it in the registry's _LOADED
// table, which require consults. Both ways leave the stack at its starting height.
void vossa_open_protobuf(lua_State* L) {
    luaL_checkstack(L, 4, "protobuf: out of stack");
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "preload");
        if (lua_istable(L, -1)) {
            lua_pushcfunction(L, luaopen_protobuf_c);
            lua_setfield(L, -2, "protobuf");
            lua_pop(L, 2);
            return;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    luaL_findtable(L, LUA_REGISTRYINDEX, "_LOADED", 1);
    lua_pushcfunction(L, luaopen_protobuf_c);
    lua_call(L, 0, 1);
    lua_setfield(L, -2, "protobuf");
    lua_pop(L, 1);
}
