#pragma once
// What the module's C functions share: the per-state schema, the per-call scratch and the cache
// tables of the decoded-message metatables.
//
// Rule for every function here: C++ objects with destructors live only in the module state or a
// call's scratch, both Lua userdata freed by their __gc. Functions that may raise a Lua error
// (anything that allocates Lua memory or calls luaL_error) keep no such objects on their own
// frame, so an error longjmp (PUC Lua) skips no destructor. Functions that build C++ values
// (strings, messages) read the Lua stack raw only, which never raises, and catch every exception.
#include "platform/lua/protobuf/LuaApi.h"
#include "platform/lua/protobuf/Schema.h"
#include "platform/lua/protobuf/WirePlan.h"

#include <memory>
#include <string>
#include <vector>

namespace luapb {

// One per Lua state that opened the module.
struct ModuleState {
    Schema schema;
    WireTypes wireTypes;
    // decode's plan, kept for the next call; a decode that starts while it is in use (from a
    // finalizer run by the collector during a push) plans in its own scratch.
    DecodePlan plan;
    bool planInUse = false;
};

// The userdata the module's functions carry as upvalue 1. Its __gc empties it; a call that finds it
// empty (only possible from another finalizer while the state closes) raises an error.
struct StateHolder {
    std::shared_ptr<ModuleState> state;
};

// Slots of the module state's environment table.
enum EnvSlot : int {
    kEnvMeta = 1,         // lightuserdata(Descriptor) -> metatable of decoded messages of that type
    kEnvAbsent = 2,       // lightuserdata(Descriptor) -> the shared read-only absent message of that type
    kEnvMetaTypes = 3,    // metatable of decoded messages -> lightuserdata(Descriptor)
    kEnvAbsentTypes = 4,  // metatable of absent messages -> lightuserdata(Descriptor)
    kEnvState = 5,        // the module state userdata itself (upvalue of the __index closures)
};

// A call's C++ work space, a userdata on the call's stack (see the rule above).
struct CallScratch {
    std::shared_ptr<ModuleState> keep;  // first: outlives the message, whose factory it owns
    std::unique_ptr<google::protobuf::Message> message;
    std::vector<const google::protobuf::FieldDescriptor*> fields;  // unpack's field list
    std::string bytes;   // encode output; also the string getters' spare buffer
    std::string error;
    std::unique_ptr<DecodePlan> ownPlan;  // decode's plan when the state's is in use
    // Hands the state's plan back when the call ends, also by an error (then at collection).
    struct PlanLease {
        ModuleState* state = nullptr;
        ~PlanLease() {
            if (state) state->planInUse = false;
        }
    } lease;
};

// Pushes a new scratch userdata and answers it.
CallScratch* NewScratch(lua_State* L, const std::shared_ptr<ModuleState>& state);

// The module state behind the holder at `index`, or null once the state is closing.
ModuleState* StateAt(lua_State* L, int index);

// Messages nest at most this many levels below the outermost one in encode, decode (the parser's
// own limit) and extract; deeper tables are refused, which also stops a table that contains itself.
inline constexpr int kMaxDepth = 100;

}  // namespace luapb
