#include "platform/engine/CallInterface.h"

namespace engine {

const TypeInfo* VariantArgs::ObjectTypeAt(int i) const {
    const ObjectRef* o = i < Count() ? values_[i].TryObject() : nullptr;
    return o ? o->type : nullptr;
}

FunctionRef VariantArgs::FunctionAt(int i) const { return values_[i].AsFunction(); }

}  // namespace engine
