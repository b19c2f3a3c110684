#pragma once
// A probe for builds under test: full logging on, and while the touch is held, once a second, the
// hierarchy path of what the touch is over, to find what blocks input. This engine casts no rays:
// the UI camera's touch target stands for the ray's hit. Not visible to the scripts.
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

class TestBlocker : public engine::Component {
public:
    float touchTime = -1e9f;

    void Start() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<TestBlocker>& b);
};
