/*
 * Builds the slot view over C++ Variants and gives Callables a typed entry. CallTyped lets the
 * caller push its arguments into a vector of Variants, runs Call, then shows the first result
 * through a VariantArgs for the caller to read.
 */
#include "platform/engine/CallInterface.h"

#include <stdexcept>
#include <string>

namespace engine {

void CallArgs::WrongKind(int i, Variant::Kind want) const {
    throw std::invalid_argument("argument " + std::to_string(i + 1) + ": expected " + std::string(Variant::KindName(want)) + ", got " +
                                std::string(Variant::KindName(KindAt(i))));
}

// The base starts with no slots because buffer_ is not built until the body runs; Reset hands them
// over once filled. Text and object slots point into the Variants, so these must outlive the view.
VariantArgs::VariantArgs(std::span<const Variant> values) : CallArgs(nullptr, 0, *this), values_(values) {
    int n = static_cast<int>(values.size());
    Slot* slots = buffer_.Take(n);
    for (int i = 0; i < n; ++i) {
        const Variant& v = values[static_cast<size_t>(i)];
        Slot& s = slots[i];
        s = Slot{};
        s.kind = v.kind();
        switch (s.kind) {
            case Variant::Kind::Bool: s.boolean = v.AsBool(); break;
            case Variant::Kind::Integer: s.integer = v.ToInteger(); break;
            case Variant::Kind::Number: s.number = v.ToNumber(); break;
            case Variant::Kind::String:
                s.text = v.AsString().data();
                s.size = v.AsString().size();
                break;
            case Variant::Kind::Object: s.object = &v.AsObject(); break;
            default: break;
        }
    }
    Reset(slots, n);
}

void Callable::CallTyped(const TypedCall& call) {
    VariantResults args;
    call.push(call.args, args);
    std::vector<Variant> results = Call(args.values);
    if (!call.read) return;
    // A call without results reads as nil. The view points into this local, so it has to live
    // until read returns.
    Variant first = results.empty() ? Variant() : std::move(results.front());
    VariantArgs view(std::span<const Variant>(&first, 1));
    call.read(call.result, view);
}

}  // namespace engine
