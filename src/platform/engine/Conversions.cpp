/*
 * Builds the conversion errors as std::invalid_argument, counting arguments from one, so index 0
 * is reported as argument 1.
 */
#include "platform/engine/Conversions.h"

#include <stdexcept>
#include <string>

namespace engine {

void ThrowArgument(const CallArgs& args, int i, std::string_view expected) {
    Variant::Kind k = args.KindAt(i);
    // An object of a registered type is reported by its type's name, anything else by its kind.
    std::string got = k == Variant::Kind::Object && args.ObjectTypeAt(i) ? args.ObjectTypeAt(i)->name : std::string(Variant::KindName(k));
    throw std::invalid_argument("argument " + std::to_string(i + 1) + ": expected " + std::string(expected) + ", got " + got);
}

void ThrowDestroyed(const TypeInfo* type) {
    throw std::invalid_argument("the " + (type ? type->name : std::string("object")) + " has been destroyed");
}

void ThrowNotShared(const TypeInfo* type) {
    throw std::invalid_argument("the " + (type ? type->name : std::string("object")) + " is not a shared object");
}

}  // namespace engine
