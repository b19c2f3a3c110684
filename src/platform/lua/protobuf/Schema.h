#pragma once
// The message types one script state knows: a descriptor pool filled from serialized descriptor
// sets (what `protoc -o out.pb --include_imports` writes) and the dynamic-message factory over it.
// Plain C++; the Lua side lives in wrap_Protobuf.cpp and its helpers.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <string_view>

namespace luapb {

class Schema {
public:
    Schema();
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    // Adds every file of a serialized FileDescriptorSet. Files may come in any order and may
    // import files registered earlier; a file already present with identical content is kept.
    // On failure answers false with a message; files built before the failing one stay.
    bool Register(std::string_view descriptorSet, std::string* error);

    // Fully qualified names, with or without the leading '.'; null when unknown.
    const google::protobuf::Descriptor* FindMessage(std::string_view name) const;
    const google::protobuf::EnumDescriptor* FindEnum(std::string_view name) const;

    std::unique_ptr<google::protobuf::Message> NewMessage(const google::protobuf::Descriptor* type);

private:
    google::protobuf::DescriptorPool pool_;
    google::protobuf::DynamicMessageFactory factory_;  // after pool_: its messages refer to the pool
};

// The required fields a message lacks, as script paths with 1-based array indices
// ("id, phones[1].number"); empty when none is missing.
std::string MissingRequired(const google::protobuf::Message& message);

}  // namespace luapb
