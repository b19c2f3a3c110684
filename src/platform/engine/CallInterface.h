#pragma once
// The arguments and results of one call, as the binding (Lua stack) or C++ (Variants) sees them.
// Registered methods and properties take and give their values through these (TypeRegistry.h).
//
// CallArgs is concrete: whoever holds the arguments reads each one once into a slot (its kind and,
// for the plain kinds, its value), so the conversions generated for a bound signature read them
// inline. Functions and whole values (tables, any) are asked of the holder.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Variant.h"

namespace engine {

class CallArgs {
public:
    // One argument: its kind and, for the plain kinds, its value (strings and objects stay where
    // the holder keeps them, valid for the call). Only the field of its kind is set.
    struct Slot {
        Variant::Kind kind;
        bool boolean;
        union {
            double number;
            int64_t integer;
            const char* text;
            const ObjectRef* object;  // null: an object of no registered type (another library's)
        };
        size_t size;  // of text
    };
    // What a slot does not carry, read from where the arguments live.
    class Source {
    public:
        virtual FunctionRef Function(int i) const = 0;
        virtual Variant Value(int i) const = 0;

    protected:
        ~Source() = default;
    };

    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;

    int Count() const { return count_; }
    Variant::Kind KindAt(int i) const { return i >= 0 && i < count_ ? slots_[i].kind : Variant::Kind::Nil; }
    // For Object arguments; null for foreign ones and other kinds.
    const TypeInfo* ObjectTypeAt(int i) const {
        return KindAt(i) == Variant::Kind::Object && slots_[i].object ? slots_[i].object->type : nullptr;
    }
    // These read an argument of their kind (Integer and Number read as each other); another kind
    // throws std::invalid_argument.
    bool BoolAt(int i) const { return Expect(i, Variant::Kind::Bool).boolean; }
    double NumberAt(int i) const {
        const Slot& s = Number(i);
        return s.kind == Variant::Kind::Number ? s.number : static_cast<double>(s.integer);
    }
    int64_t IntegerAt(int i) const {  // truncates; out of range throws
        const Slot& s = Number(i);
        return s.kind == Variant::Kind::Integer ? s.integer : NumberToInteger(s.number);
    }
    std::string_view StringAt(int i) const {
        const Slot& s = Expect(i, Variant::Kind::String);
        return std::string_view(s.text, s.size);
    }
    // The object argument (null for a foreign one), without copying its reference.
    const ObjectRef* ObjectPtrAt(int i) const { return Expect(i, Variant::Kind::Object).object; }
    ObjectRef ObjectAt(int i) const {
        const ObjectRef* o = ObjectPtrAt(i);
        return o ? *o : ObjectRef();
    }
    FunctionRef FunctionAt(int i) const {
        Expect(i, Variant::Kind::Function);
        return source_.Function(i);
    }
    Variant VariantAt(int i) const { return KindAt(i) == Variant::Kind::Nil ? Variant() : source_.Value(i); }

protected:
    CallArgs(const Slot* slots, int count, const Source& source) : slots_(slots), count_(count), source_(source) {}
    ~CallArgs() = default;
    void Reset(const Slot* slots, int count) {
        slots_ = slots;
        count_ = count;
    }

private:
    const Slot& Expect(int i, Variant::Kind kind) const {
        if (KindAt(i) != kind) WrongKind(i, kind);
        return slots_[i];
    }
    const Slot& Number(int i) const {
        Variant::Kind k = KindAt(i);
        if (k != Variant::Kind::Number && k != Variant::Kind::Integer) WrongKind(i, Variant::Kind::Number);
        return slots_[i];
    }
    [[noreturn]] void WrongKind(int i, Variant::Kind want) const;

    const Slot* slots_;
    int count_;
    const Source& source_;
};

// Slots for a call's arguments: on the stack for the usual few, on the heap beyond. Filled by the
// holder, so left uninitialised.
class SlotBuffer {
public:
    CallArgs::Slot* Take(int n) {
        if (n <= kInline) return inline_;
        heap_.reset(new CallArgs::Slot[static_cast<size_t>(n)]);
        return heap_.get();
    }

private:
    static constexpr int kInline = 8;
    CallArgs::Slot inline_[kInline];
    std::unique_ptr<CallArgs::Slot[]> heap_;
};

class CallResults {
public:
    virtual ~CallResults() = default;
    virtual void Push(Variant value) = 0;
    virtual void PushNil() { Push(Variant()); }
    virtual void PushBool(bool v) { Push(Variant(v)); }
    virtual void PushNumber(double v) { Push(Variant(v)); }
    virtual void PushInteger(int64_t v) { Push(Variant(v)); }
    virtual void PushString(std::string_view v) { Push(Variant(v)); }
    virtual void PushObject(ObjectRef v) { Push(Variant(std::move(v))); }
};

class VariantArgs final : public CallArgs, private CallArgs::Source {
public:
    explicit VariantArgs(std::span<const Variant> values);

private:
    FunctionRef Function(int i) const override { return values_[i].AsFunction(); }
    Variant Value(int i) const override { return values_[i]; }
    std::span<const Variant> values_;
    SlotBuffer buffer_;
};

class VariantResults final : public CallResults {
public:
    void Push(Variant value) override { values.push_back(std::move(value)); }
    std::vector<Variant> values;
};

// Keeps the first value pushed, without allocating a vector.
class SingleResult final : public CallResults {
public:
    void Push(Variant v) override {
        if (!set) value = std::move(v);
        set = true;
    }
    Variant value;
    bool set = false;
};

// A call of a Callable with typed arguments (Callable::CallTyped): `push` writes them in order to
// what receives them, as a method writes its results; `read`, when set, takes the first result.
struct TypedCall {
    int argCount = 0;
    void (*push)(const void* args, CallResults& to) = nullptr;
    const void* args = nullptr;
    void (*read)(void* result, const CallArgs& from) = nullptr;
    void* result = nullptr;
};

}  // namespace engine
