#pragma once
// The arguments and results of one call, as the binding (Lua stack) or C++ (Variants) sees them.
// Registered methods and properties take and give their values through these (TypeRegistry.h).
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Variant.h"

namespace engine {

class CallArgs {
public:
    virtual ~CallArgs() = default;
    virtual int Count() const = 0;
    virtual Variant::Kind KindAt(int i) const = 0;             // Nil past the end
    virtual const TypeInfo* ObjectTypeAt(int i) const = 0;    // for Object arguments
    virtual bool BoolAt(int i) const = 0;
    virtual double NumberAt(int i) const = 0;
    virtual int64_t IntegerAt(int i) const = 0;                // truncates; out of range throws
    virtual std::string_view StringAt(int i) const = 0;        // String arguments, valid for the call
    virtual ObjectRef ObjectAt(int i) const = 0;
    virtual FunctionRef FunctionAt(int i) const = 0;
    virtual Variant VariantAt(int i) const = 0;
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

class VariantArgs final : public CallArgs {
public:
    explicit VariantArgs(std::span<const Variant> values) : values_(values) {}
    int Count() const override { return static_cast<int>(values_.size()); }
    Variant::Kind KindAt(int i) const override { return i < Count() ? values_[i].kind() : Variant::Kind::Nil; }
    const TypeInfo* ObjectTypeAt(int i) const override;
    bool BoolAt(int i) const override { return values_[i].AsBool(); }
    double NumberAt(int i) const override { return values_[i].ToNumber(); }
    int64_t IntegerAt(int i) const override { return values_[i].ToInteger(); }
    std::string_view StringAt(int i) const override { return values_[i].AsString(); }
    ObjectRef ObjectAt(int i) const override { return values_[i].AsObject(); }
    FunctionRef FunctionAt(int i) const override;
    Variant VariantAt(int i) const override { return values_[i]; }

private:
    std::span<const Variant> values_;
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

}  // namespace engine
