#pragma once
// Script tables into messages, for encode and pack. Reads the Lua stack raw only (no metamethod
// runs, no Lua memory is allocated), so it never raises; failures come back as text.
// The caller reserves kReaderStackSlots stack slots first.
#include "platform/lua/protobuf/Module.h"

#include <string>

namespace luapb {

inline constexpr int kReaderStackSlots = 3 * (kMaxDepth + 1) + 16;

class TableReader {
public:
    // absentTypes: stack index of the environment's kEnvAbsentTypes table.
    TableReader(lua_State* L, int absentTypes);

    // Sets the fields named by the string keys of the table at `index`.
    bool FillMessage(int index, google::protobuf::Message* message);
    // Sets one field from the value at `index` (an array for a repeated field).
    bool SetField(int index, google::protobuf::Message* message, const google::protobuf::FieldDescriptor* field);

    // "root.path.to.field: what is wrong" for the last failure.
    std::string Error(const std::string& root) const;

private:
    bool Fill(int index, google::protobuf::Message* message);
    bool SetFromValue(int index, google::protobuf::Message* message, const google::protobuf::FieldDescriptor* field);
    bool SetArray(int index, google::protobuf::Message* message, const google::protobuf::FieldDescriptor* field);
    bool WriteOne(int index, google::protobuf::Message* message, const google::protobuf::FieldDescriptor* field,
                  bool add);
    bool IsAbsentMessage(int index) const;
    bool Fail(int index, const char* expected);
    bool Fail(std::string what);
    void Within(const std::string& segment);

    lua_State* L_;
    int absentTypes_;
    int depth_ = 0;
    std::string path_;
    std::string what_;
};

}  // namespace luapb
