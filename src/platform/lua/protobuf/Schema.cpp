/*
 * Holds a pool of message and enum types that grows file by file, and makes dynamic messages from
 * it. Register parses a serialized set and builds its files in dependency order; the lookups then
 * hand out descriptors that the pool owns, and NewMessage turns one into an empty message. Those
 * descriptors and messages must not outlive the Schema. MissingRequired needs no Schema: it walks
 * a message and names the required fields that are unset.
 */
#include "platform/lua/protobuf/Schema.h"

#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <vector>

namespace luapb {

namespace gpb = google::protobuf;

namespace {

// Keeps the pool's complaints instead of letting the library log them.
class CollectErrors : public gpb::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const gpb::Message*,
                  ErrorLocation, const std::string& message) override {
        // One file can bring several complaints, so they are joined into a single line.
        if (!text.empty()) text += "; ";
        text += element.empty() ? filename : element;
        text += ": ";
        text += message;
    }
    std::string text;
};

std::string WithoutLeadingDot(std::string_view name) {
    if (!name.empty() && name.front() == '.') name.remove_prefix(1);
    return std::string(name);
}

}  // namespace

Schema::Schema() : factory_(&pool_) {}

bool Schema::Register(std::string_view descriptorSet, std::string* error) {
    gpb::FileDescriptorSet set;
    // ParseFromArray takes its length as an int, so a larger size is refused before the cast could
    // change it.
    if (descriptorSet.size() > static_cast<size_t>(INT32_MAX) ||
        !set.ParseFromArray(descriptorSet.data(), static_cast<int>(descriptorSet.size()))) {
        *error = "not a serialized FileDescriptorSet";
        return false;
    }

    // Build files once their imports are in the pool, so the set's order does not matter.
    std::vector<const gpb::FileDescriptorProto*> pending;
    // The pointers lead into set, which stays alive and unchanged until Register returns.
    for (const auto& file : set.file()) pending.push_back(&file);
    // Each round builds what it can. If a imports b and the set lists a first, round one skips a
    // and builds b, and round two builds a. A round that builds nothing ends in the error below,
    // so the loop cannot run forever.
    while (!pending.empty()) {
        bool progressed = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const gpb::FileDescriptorProto& file = **it;
            bool ready = true;
            for (const std::string& dep : file.dependency()) {
                if (pool_.FindFileByName(dep) == nullptr) {
                    ready = false;
                    break;
                }
            }
            if (!ready) {
                ++it;
                continue;
            }
            CollectErrors errors;
            if (pool_.BuildFileCollectingErrors(file, &errors) == nullptr) {
                *error = "file " + file.name() + ": " + (errors.text.empty() ? "rejected" : errors.text);
                return false;
            }
            it = pending.erase(it);
            progressed = true;
        }
        if (!progressed) {
            // Nothing was built in a whole round, so each file left waits for an import; the first
            // one is reported with its first missing import.
            const gpb::FileDescriptorProto& file = *pending.front();
            for (const std::string& dep : file.dependency()) {
                if (pool_.FindFileByName(dep) == nullptr) {
                    *error = "file " + file.name() + ": imports " + dep +
                             ", which is neither registered nor in the set (or the imports form a cycle)";
                    return false;
                }
            }
            *error = "file " + file.name() + ": cannot be built";
            return false;
        }
    }
    return true;
}

const gpb::Descriptor* Schema::FindMessage(std::string_view name) const {
    return pool_.FindMessageTypeByName(WithoutLeadingDot(name));
}

const gpb::EnumDescriptor* Schema::FindEnum(std::string_view name) const {
    return pool_.FindEnumTypeByName(WithoutLeadingDot(name));
}

namespace {

void CollectMissing(const gpb::Message& message, const std::string& prefix, std::string* out) {
    const gpb::Descriptor* type = message.GetDescriptor();
    const gpb::Reflection* r = message.GetReflection();
    for (int i = 0; i < type->field_count(); ++i) {
        const gpb::FieldDescriptor* f = type->field(i);
        // A required field is singular, which HasField demands: it may not be asked about a
        // repeated field.
        if (f->is_required() && !r->HasField(message, f)) {
            if (!out->empty()) *out += ", ";
            *out += prefix + f->name();
        }
        if (f->cpp_type() != gpb::FieldDescriptor::CPPTYPE_MESSAGE) continue;
        if (f->is_repeated()) {
            for (int j = 0; j < r->FieldSize(message, f); ++j) {
                const gpb::Message& element = r->GetRepeatedMessage(message, f, j);
                // Only incomplete elements are entered, so complete branches cost no walk. If the
                // second element of phones lacks number, the path becomes phones[2].number.
                if (!element.IsInitialized())
                    CollectMissing(element, prefix + f->name() + "[" + std::to_string(j + 1) + "].", out);
            }
        } else if (r->HasField(message, f) && !r->GetMessage(message, f).IsInitialized()) {
            CollectMissing(r->GetMessage(message, f), prefix + f->name() + ".", out);
        }
    }
}

}  // namespace

std::string MissingRequired(const gpb::Message& message) {
    std::string out;
    if (!message.IsInitialized()) CollectMissing(message, "", &out);
    return out;
}

std::unique_ptr<gpb::Message> Schema::NewMessage(const gpb::Descriptor* type) {
    // The prototype belongs to the factory; only the message that New makes passes to the caller.
    const gpb::Message* prototype = factory_.GetPrototype(type);
    return std::unique_ptr<gpb::Message>(prototype->New());
}

}  // namespace luapb
