#pragma once
// decode's direct road: the bytes are checked against the type and planned as tables in plain C++
// (PlanDecode), then pushed from the plan (PushPlanned, TablePusher.h) with no message object in
// between. The plan takes only what it is sure to read as the library does; for anything else
// (damaged bytes, missing required fields, enum numbers the enum does not name, a message field
// given twice, deep nesting, maps, oneofs, groups, extensions) it answers false and the library's
// parser decides, with its own result and messages.
#include <google/protobuf/descriptor.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace luapb {

struct WireType;

// One field of a type, as the plan reads it.
struct WireField {
    const google::protobuf::FieldDescriptor* field = nullptr;
    google::protobuf::FieldDescriptor::Type type = google::protobuf::FieldDescriptor::TYPE_INT32;
    bool repeated = false;
    bool packable = false;
    bool required = false;
    bool implicitPresence = false;  // proto3 singular scalars: a zero value is no value
    bool checkUtf8 = false;         // proto3 text
    mutable const WireType* message = nullptr;  // its message type, found on first use
};

struct WireType {
    const google::protobuf::Descriptor* type = nullptr;
    bool usable = false;  // none of what only the library reads (maps, oneofs, groups, message sets)
    int requiredCount = 0;
    std::vector<WireField> fields;  // by index in the type
    std::vector<int> byNumber;      // field number -> index + 1 (0: none) for the low numbers
};

// The types met so far in one module state.
class WireTypes {
public:
    const WireType& Of(const google::protobuf::Descriptor* type);

private:
    std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<WireType>> types_;
};

// One value (or a packed run of them) in the bytes.
struct PlanValue {
    std::uint32_t begin = 0, end = 0;  // the value's bytes; the payload of a length-delimited one
    std::uint32_t child = 0;           // message fields: the planned message
    std::uint32_t count = 1;           // elements (a packed run holds any number)
    std::uint16_t field = 0;           // index in its type
    std::uint8_t wire = 0;             // wire type as read
};

// A planned message: its values, grouped by field in field order, each field's in byte order.
struct PlanMessage {
    const WireType* type = nullptr;
    std::uint32_t first = 0, last = 0;  // range in DecodePlan::values
};

struct DecodePlan {
    const char* data = nullptr;
    std::vector<PlanMessage> messages;  // children before their parents; the outermost last
    std::vector<PlanValue> values;
    std::vector<std::vector<PlanValue>> levels;  // work space per nesting level
};

// Plans the table of a `type` message in `bytes` (which must outlive the plan). False when the
// library must decide. Never throws.
bool PlanDecode(WireTypes& types, const google::protobuf::Descriptor* type, std::string_view bytes, DecodePlan* plan);

}  // namespace luapb
