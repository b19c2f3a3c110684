#pragma once
// A box collider, as far as anything reads one here: whether it is switched on (the component's
// enabled flag). Nothing is hit-tested against it.
#include "platform/engine/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

class BoxCollider : public Component {
public:
    static void Bind(TypeBuilder<BoxCollider>& b);
};

}  // namespace engine
